/*
 * Builds the go-on-or-drop-out offer and handles its continue button. The constructor binds
 * TurnOffButtons into the window's Lua state, sizes the window to the screen, runs the offer
 * script to make the children and then fills the option texts from the show's record through
 * GetStakes. The destructor removes the Lua global only when its binding still points at this
 * window. A continue click sets mContinued, asks the show to advance and closes the window, at
 * most once per window.
 */
#include "game/show/screens/QContinue.h"

#include "game/base/ScreenSize.h"
#include "game/base/MoneyLadder.h"
#include "game/show/GameRecord.h"
#include "game/show/ShowController.h"
#include "game/show/screens/ScreenChildren.h"
#include "game/show/states/StateSupport.h"
#include "platform/Log.h"
#include "ui/LuaBinding.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"

namespace KQuestion {

namespace {

// The label's text with the amounts as its arguments.
TString OfferText(const char* label, const TString& first, const TString& second = TString())
{
    // Only the first two of the five label arguments are given; the others stay
    // default-constructed.
    const TString args[5] = {first, second};
    return ShowScreens::LookupLabel(TString(label), args);
}

} // namespace

QContinue::QContinue()
{
    TWindowScript* script = GetWindowScript();
    if (lua_State* L = script ? script->GetState() : nullptr)
        LuaBind<&QContinue::TurnOffButtons>(L, "TurnOffButtons", this);
    else
        WriteLog("QContinue: no window script; TurnOffButtons is not bound");
    // The size is set before the script runs, and FillOptions comes after it because the texts it
    // writes are children the script makes.
    MoveTo(0, 0);
    SetSize(kScreenWidth, kScreenHeight);
    TWindowManager* manager = GetWindowManager();
    if (!manager || !manager->RunWindowScript(this, TString(kScript)))
        WriteLog("QContinue: %s did not run; the offer has no buttons", kScript);
    FillOptions();
}

// The binding goes with its window, so that a drop-out from a later answer
// window finds no offer to turn off; a later offer's binding stays.
QContinue::~QContinue()
{
    TWindowScript* script = GetWindowScript();
    lua_State* L = script ? script->GetState() : nullptr;
    if (!L)
        return;
    // The global is read back and its first upvalue, the binding data, is compared with this
    // window; if a later QContinue has rebound the name the comparison fails and its binding is
    // left alone. Both values pushed are popped before any change, so the stack ends as it began.
    lua_getglobal(L, "TurnOffButtons");
    bool ours = false;
    if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1)) {
        auto* data = static_cast<LuaBindingDetail::TBindingData*>(lua_touserdata(L, -1));
        ours = data && data->object == static_cast<void*>(this);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (ours) {
        // With the global set to nil, a later script call finds no function at all instead of one
        // bound to a destroyed window.
        lua_pushnil(L);
        lua_setglobal(L, "TurnOffButtons");
    }
}

QContinue::Stakes QContinue::GetStakes(const GameRecord& record)
{
    Stakes stakes;
    stakes.kept = record.GetEarnings();
    // won asks for one more right answer than the record holds, left for the current count: with
    // correctCount 10, won is looked up for 11 and left for 10.
    stakes.won = ShowEarnings(true, record.correctCount + 1, record.honours);
    stakes.left = ShowEarnings(false, record.correctCount, record.honours);
    return stakes;
}

void QContinue::FillOptions()
{
    Stakes stakes;
    if (ShowController* show = ShowController::Existing())
        stakes = GetStakes(show->GetRecord());
    else
        WriteLog("QContinue: no show; the offer names no amounts");
    using KShow::DollarText;
    ShowScreens::SetShadowText(*this, "txt_opt0", OfferText("continue_continue", DollarText(stakes.won)));
    ShowScreens::SetShadowText(*this, "txt_opt1", OfferText("continue_dropout", DollarText(stakes.kept)));
    // What a wrong answer costs, and what it leaves.
    const int32_t cost = stakes.kept > stakes.left ? stakes.kept - stakes.left : 0;
    // The cost is clamped at zero, so a left amount at or above the kept one shows $0 instead of a
    // negative sum; kept 32000 and left 1000 give a cost of 31000.
    ShowScreens::SetShadowText(*this, "txt_stakes",
                               OfferText("continue_stakes", DollarText(cost), DollarText(stakes.left)));
}

void QContinue::TurnOffButtons()
{
    ShowScreens::HideChild(*this, "Btn_continue");
    ShowScreens::HideChild(*this, "btn_DropOut");
}

bool QContinue::OnMessage(TMessage* message)
{
    // The name test is exact, so "btn_DropOut" and every other button fall through unhandled to
    // the stage script.
    if (!message || message->GetType() != kMsgButtonPress || !(message->GetName() == "Btn_continue"))
        return false;
    // A click already on its way when the window closed must not move the
    // show on a second time.
    if (mContinued)
        return false;
    // The flag is set before the show is advanced, so any later click on this window returns
    // early.
    mContinued = true;
    if (ShowController* show = ShowController::Existing())
        show->AdvanceNextFrame();
    else
        WriteLog("QContinue: no show to continue");
    ShowScreens::CloseSelf(*this);
    return false;
}

} // namespace KQuestion
