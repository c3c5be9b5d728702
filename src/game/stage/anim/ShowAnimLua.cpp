/*
 * Makes script functions that play the money display and the two banner animations. They draw over
 * the stage's money-display parent or, failing that, the window manager's top modal window. Each
 * one logs and returns false when there is no window to draw on. A banner is built as a
 * FlunkDropAnim at the show's banner position with a fixed frame list, put alone in a MultiAnim
 * track, and shown through that group's animation window.
 */
#include "game/stage/anim/ShowAnimLua.h"

#include "game/base/event/Event.h"
#include "game/stage/anim/FlunkDropAnim.h"
#include "game/stage/anim/MoneyAnim.h"
#include "game/stage/anim/MultiAnim.h"
#include "platform/Log.h"
#include "ui/LuaBinding.h"
#include "ui/ModalWindow.h"
#include "ui/WindowManager.h"

namespace {

// How the show's banners play.
constexpr const char* kBannerFrames = "1-30,30[100]";

// Prefers the stage parent; null only when there is neither a stage parent nor a window manager
// with a top modal.
TWindow* AnimationParent()
{
    if (TWindow* stage = KAnim::GetMoneyDisplayParent())
        return stage;
    TWindowManager* windows = GetWindowManager();
    return windows ? windows->GetTopModal() : nullptr;
}

bool PlayMoneyDisplay(int32_t count, bool honours)
{
    TWindow* parent = AnimationParent();
    if (!parent) {
        WriteLog("PlayMoneyDisplay: no screen to show it on");
        return false;
    }
    std::shared_ptr<KEvent::Event> start;
    // The start event is not kept; success only means that MakeMoneyAnim returned an animation.
    return KAnim::MakeMoneyAnim(start, count, nullptr, nullptr, honours, parent) != nullptr;
}

// The banner in a group of its own, shown in an animation window, so it is
// drawn with or without a stage.
bool PlayBanner(const char* file, const TString& text)
{
    TWindow* parent = AnimationParent();
    if (!parent) {
        WriteLog("%s: no screen to show it on", file);
        return false;
    }
    const TDrawParams place(TVec2(kShowBannerX, kShowBannerY), 1, 1, 0);
    std::shared_ptr<Quillory::FlunkDropAnim> banner =
        Quillory::MakeFlunkDropAnim(TString(file), text, place, TString(kBannerFrames));
    if (!banner)
        return false;
    std::shared_ptr<KAnim::MultiAnim> group = KAnim::MultiAnim::Create();
    // A single track holding the banner, so the group ends when the banner's event finishes and
    // the window then closes.
    group->AddTrack()->AppendAnim(banner);
    std::shared_ptr<KEvent::Event> start;
    group->ShowInWindow(start, parent);
    return start != nullptr;
}

bool PlayFlunkOut(const TString& text)
{
    return PlayBanner("anim/flunkout.xml", text);
}

bool PlayDropOut(const TString& text)
{
    return PlayBanner("anim/dropout.xml", text);
}

} // namespace

void RegisterShowAnimationLua(lua_State* L)
{
    // With no Lua state nothing is bound.
    if (!L)
        return;
    LuaBind<&PlayMoneyDisplay>(L, "PlayMoneyDisplay");
    LuaBind<&PlayFlunkOut>(L, "PlayFlunkOut");
    LuaBind<&PlayDropOut>(L, "PlayDropOut");
}
