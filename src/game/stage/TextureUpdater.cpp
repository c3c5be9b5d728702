/*
 * Each run gives the main screens the screen window's rendered texture, or clears them.
 */
#include "game/stage/TextureUpdater.h"

#include "game/stage/StageLinks.h"
#include "game/stage/WRenderable.h"

namespace KUtil {

bool TextureUpdater::Run()
{
    KScene::StageShow* show = KScene::GetStageShow();
    if (!show || !show->IsRunning())
        return true;
    auto* screen = TWindow::Cast<KScene::WRenderable>(show->GetScreenWindow());
    if (screen)
        show->SetMainScreensTexture(screen->RenderToTexture());
    else
        show->ClearMainScreens();
    // Returning true keeps the task running.
    return true;
}

} // namespace KUtil
