/*
 * Implements the stage window. Construction links it to the show controller, the scene set, the
 * camera animator and the money display. Each Draw runs one frame in a fixed order: it moves the
 * camera, by the animator's move or by the pointer's orbit, then draws the set, then the 3D
 * effects, then the 2D overlay and child windows. The destructor unlinks the stage only where it
 * is still the one registered.
 */
#include "game/stage/StageWindow.h"

#include <algorithm>
#include <optional>

#include "game/base/event/ShowLinks.h"
#include "game/stage/StageLinks.h"
#include "game/stage/anim/AnimManager.h"
#include "game/stage/anim/MoneyAnim.h"
#include "game/stage/camera/CameraAnimator.h"
#include "game/stage/effects/Confetti.h"
#include "game/stage/effects/LensFlare.h"
#include "game/stage/scene/SceneSet.h"
#include "render/Renderer.h"
#include "ui/WindowManager.h"

namespace {

// Yaw is kept in [0, kTwoPi) after every camera step.
constexpr float kTwoPi = 6.2831855f;

void Redraw()
{
    // Without a window manager nothing is scheduled.
    if (TWindowManager* windows = GetWindowManager())
        windows->Invalidate();
}

// The id of the window the pointer was last routed to; none without one.
std::optional<uint32_t> PointerWindowId()
{
    TWindowManager* windows = GetWindowManager();
    TWindow* hover = windows ? windows->GetHoverWindow() : nullptr;
    if (!hover)
        return std::nullopt;
    return hover->GetId();
}

} // namespace

TWindow* KDemo::GetCreator()
{
    return new KDemo();
}

KDemo::KDemo()
{
    if (KScene::StageShow* show = KScene::GetStageShow()) {
        show->SetStage(this);
        // During a studio tour the stage is linked but the show is not advanced.
        if (!show->IsStudioTour())
            show->AdvanceNextFrame();
    }
    mScene = KScene::KSceneSet::Instance();
    // A new stage always starts from the default shot.
    KScene::CameraAnimator::Instance()->ResetToDefault();
    KAnim::SetMoneyDisplayParent(this);
}

KDemo::~KDemo()
{
    mConfetti.reset();
    // The controller outlives stages; a later show event must not reach
    // this one.
    if (KScene::StageShow* show = KScene::GetStageShow(); show && show->GetStage() == this)
        show->SetStage(nullptr);
    if (KAnim::GetMoneyDisplayParent() == this)
        KAnim::SetMoneyDisplayParent(nullptr);
    if (KScene::SubtitleHost* subtitles = KScene::GetSubtitleHost(); subtitles && subtitles->GetSubtitleParent() == this)
        subtitles->SetSubtitleParent(nullptr);
}

void KDemo::PostInit(const TStyle& style)
{
    if (KScene::SubtitleHost* subtitles = KScene::GetSubtitleHost())
        subtitles->SetSubtitleParent(this);
    TWindow::PostInit(style);
}

bool KDemo::OnMouseMove(TPoint point)
{
    // The left zone gives a positive speed and the right zone a negative one. For example, at
    // width 800 and x 750, fromRight is 50, so the speed is -(100 - 50) * 0.00015 = -0.0075.
    const int32_t fromRight = GetWidth() - point.x;
    if (point.x < kEdgeZone)
        mOrbitSpeed = float(double(kEdgeZone - point.x) * double(kOrbitRate));
    else if (fromRight < kEdgeZone)
        mOrbitSpeed = float(-double(kEdgeZone - fromRight) * double(kOrbitRate));
    else
        mOrbitSpeed = 0;
    // Recording the hover window lets MoveCamera tell when the pointer has gone on elsewhere.
    mOrbitPointerWindow = PointerWindowId();
    Redraw();
    return false;
}

void KDemo::ShowQuestionWindow(TWindow* window)
{
    if (!window)
        return;
    mQuestionWindow = window;
    AddChild(window, true);
}

TWindow* KDemo::GetQuestionWindow() const
{
    const std::vector<TWindow*>& children = GetChildren();
    // The kept pointer is handed out only while it is still among the children.
    if (!mQuestionWindow || std::find(children.begin(), children.end(), mQuestionWindow) == children.end())
        return nullptr;
    return mQuestionWindow;
}

void KDemo::ClearQuestionWindow(const TWindow* window)
{
    if (window && window == mQuestionWindow)
        mQuestionWindow = nullptr;
}

void KDemo::Draw()
{
    // The camera moves before the set draws, so this frame already uses the new yaw.
    ++mFrameCount;
    MoveCamera();
    mScene->Draw();
    DrawEffects();
    DrawOverlay();
}

void KDemo::MoveCamera()
{
    KScene::CameraAnimator* animator = KScene::CameraAnimator::Instance();
    KScene::CameraRecord& camera = mScene->GetCamera();
    if (animator->IsActive()) {
        // A camera move ends the orbit; the pointer starts it again.
        mOrbitSpeed = 0;
        animator->Advance();
        Redraw();
    } else {
        // The pointer went on to another window (an answer button, say)
        // and the stage never saw it leave the edge: the orbit stops.
        const std::optional<uint32_t> pointerWindow = PointerWindowId();
        // With no hover window at all, the orbit keeps going.
        if (pointerWindow && pointerWindow != mOrbitPointerWindow)
            mOrbitSpeed = 0;
        if (mOrbitSpeed != 0) {
            Redraw();
            mScene->CameraCommand(mOrbitSpeed, 9);
        }
        // The yaw limits apply only to pointer orbiting; animator moves are not clamped.
        camera.yaw = std::clamp(camera.yaw, mYawMin, mYawMax);
    }
    // Only one turn is wrapped, so 6.5 becomes about 0.2168.
    if (camera.yaw > kTwoPi)
        camera.yaw -= kTwoPi;
    if (camera.yaw < 0)
        camera.yaw += kTwoPi;
}

void KDemo::DrawEffects()
{
    TRenderer* renderer = TRenderer::Get();
    T3dGuard pass;
    pass.Begin3d();
    KScene::LensFlare::Instance()->Draw();
    if (KScene::StageCast* cast = KScene::GetStageCast())
        cast->Draw(renderer);
    if (mConfetti) {
        auto* canon = dynamic_cast<ConfettiCanon*>(mConfetti.get());
        if (canon)
            canon->Draw(renderer);
        // Anything other than a live canon is released, so the slot empties once all the pieces
        // have fallen.
        if (!canon || !canon->IsAlive())
            mConfetti.reset();
    }
}

void KDemo::DrawOverlay()
{
    T2dGuard pass;
    pass.Begin2d();
    if (TWindow* button = FindChild(TString("btn_mainmenu"))) {
        KScene::StageShow* show = KScene::GetStageShow();
        // When hidden, every flag is cleared, not just the shown flag.
        button->SetFlags(show && show->IsMainMenuButtonShown() ? uint32_t(kWindowShown) : 0u);
    }
    TWindow::Draw();
    // Inside the 2D pass the renderer is drawing, so this runs the animations' Draw pass.
    KAnim::AnimManager::Instance()->Update();
    // The frame is always requested again, so the stage draws continuously.
    Redraw();
}
