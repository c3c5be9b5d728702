/*
 * Runs a show one state at a time and controls what the studio's two main screens display. A
 * file-level table maps each show state to a step function, which ShowStep calls with the
 * controller. The constructor links the controller into the event and scene layers and publishes
 * its script functions; the destructor removes only the links that still point at it. A screen
 * shows either a texture or a window rendered to a texture, and that window stays the screen
 * window until the next one replaces it. Board accessors read the record's dealt questions by
 * 1-based position.
 */
#include "game/show/ShowController.h"

#include "game/show/QuestionTimer.h"
#include "game/base/event/EventManager.h"
#include "game/show/event/ShowEvents.h"
#include "game/show/event/SoundEvents.h"
#include "game/show/question/Question.h"
#include "game/show/screens/QShow.h"
#include "game/show/screens/StudioScreens.h"
#include "game/show/vo/VOPlayer.h"
#include "game/stage/StageWindow.h"
#include "game/stage/scene/SceneSet.h"
#include "platform/Log.h"
#include "render/Texture.h"
#include "ui/LuaBinding.h"
#include "ui/ModalWindow.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"

namespace {

// One step per show state, shared by every controller. An empty entry does nothing when its state
// runs.
std::array<ShowController::State, KShow::kShowStateCount> gStates{};
// Lives for the whole program and is handed to the event layer while a controller exists.
StudioPodiumLights gPodiumLights;

const KQuestion::QBase* BoardAt(const GameRecord& record, int32_t position)
{
    // Positions count from 1, so position 1 is board[0]. Zero, negative positions and positions
    // past the board give null.
    if (position < 1 || size_t(position) > record.board.size())
        return nullptr;
    return record.board[size_t(position - 1)];
}

// The window's picture on both main screens; the window becomes the screen
// window (the one before goes).
void PutOnMainScreens(ShowController& show, std::unique_ptr<KScene::WRenderable> window)
{
    // The texture is taken before the window is moved, because after the move window no longer
    // holds it.
    show.SetMainScreensTexture(window->RenderToTexture());
    show.SetScreenWindow(std::move(window));
}

} // namespace

std::shared_ptr<KEvent::Event> ShowController::MakeSoundEvent(const TString& name, int32_t group)
{
    return KEvent::MakePlaySound(name, group);
}

std::shared_ptr<KEvent::Event> ShowController::MakeStopMusicEvent()
{
    return KEvent::MakeStopMusic();
}

ShowController::ShowController()
{
    // Without a window script the controller still works, but scripts cannot reach its functions.
    if (TWindowScript* script = GetWindowScript())
        RegisterLua(script->GetState());
    else
        WriteLog("ShowController: no window script; the show's Lua functions are not published");
    // Makes sure the event manager exists before the controller links itself into the event layer.
    KEvent::EventManager::Instance();
    KEvent::SetShowLink(this);
    KEvent::SetPodiumLights(&gPodiumLights);
    KScene::SetStageShow(this);
}

ShowController::~ShowController()
{
    // Each global link is cleared only if it still points here, so a link set by a newer owner is
    // left alone.
    if (KEvent::GetShowLink() == this)
        KEvent::SetShowLink(nullptr);
    if (KScene::GetStageShow() == this)
        KScene::SetStageShow(nullptr);
    if (KEvent::GetPodiumLights() == &gPodiumLights)
        KEvent::SetPodiumLights(nullptr);
    SetScreenWindow(nullptr);
    mUnshown.clear();
    mCurrentMusic.reset();
    mRecord.board.clear();
    mQuestionTimer.reset();
}

void ShowController::RegisterLua(lua_State* L)
{
    if (!L)
        return;
    using C = ShowController;
    LuaBind<&C::AdvanceNextFrame>(L, "AdvanceNextFrame", this);
    LuaBind<&C::ExitNextFrame>(L, "ExitNextFrame", this);
    LuaBind<&C::DropOut>(L, "DropOut", this);
    LuaBind<&C::SkipVO>(L, "SkipVO", this);
    LuaBind<&C::DealQuestions>(L, "DealQuestions", this);
    LuaBind<&C::GetBoardQuestion>(L, "GetBoardQuestion", this);
    LuaBind<&C::GetBoardLabel>(L, "GetBoardLabel", this);
    LuaBind<&C::TakeRefusal>(L, "TakeShowRefusal", this);
}

TString ShowController::TakeRefusal()
{
    // Hands the refusal over once. A second call returns an empty string until Refuse sets a new
    // one.
    TString refusal = mRefusal;
    mRefusal = TString();
    return refusal;
}

TString ShowController::GetBoardQuestion(int32_t position) const
{
    const KQuestion::QBase* question = BoardAt(mRecord, position);
    return question ? question->question : TString();
}

TString ShowController::GetBoardLabel(int32_t position) const
{
    TString label;
    if (const KQuestion::QBase* question = BoardAt(mRecord, position))
        question->GetLabel(label);
    return label;
}

void ShowController::SetState(int32_t state, State step)
{
    // A state outside 0 to kShowStateCount - 1 is ignored without a log.
    if (state >= 0 && state < KShow::kShowStateCount)
        gStates[size_t(state)] = step;
}

void ShowController::SetScreenWindow(std::unique_ptr<TWindow> window)
{
    mScreenWindow = std::move(window);
}

void ShowController::SetMainScreensTexture(const TTextureRef& texture)
{
    KScene::KSceneSet* scene = KScene::KSceneSet::Instance();
    // Both screen elements get the same texture.
    scene->SetElementTexture(TString("mainscreen_1"), texture);
    scene->SetElementTexture(TString("mainscreen_2"), texture);
}

void ShowController::ClearMainScreens()
{
    // The clean blackboard image replaces any screen picture, and the screen window is deleted.
    SetMainScreensTexture(TTexture::Get(TString("backgrounds/blackboard_clear"), 0));
    SetScreenWindow(nullptr);
}

void ShowController::AdvanceNextFrame()
{
    // The next state runs through the advance event made here, not inside this call.
    KEvent::MakeAdvanceScript();
}

void ShowController::ExitNextFrame()
{
    // The end state is set before the advance, so the step that follows runs the show's end.
    mRecord.state = KShow::kShowEnd;
    AdvanceNextFrame();
}

void ShowController::DropOut()
{
    // The drop-out state is set first. Then the screens return to the bare chalkboard, the
    // question window's flags are cleared, and voice and music stop before the advance.
    mRecord.state = KShow::kDropOut;
    ShowChalkboardText(TString());
    if (TWindow* question = mStage ? mStage->GetQuestionWindow() : nullptr)
        question->SetFlags(0);
    SkipVO();
    AdvanceNextFrame();
}

void ShowController::SkipVO()
{
    if (KVO::VOPlayer* player = KVO::VOPlayer::Existing())
        player->SkipAll();
    // Music stops even when no voice-over player exists.
    KEvent::MakeStopMusic();
}

void ShowController::ShowStep()
{
    const int32_t state = mRecord.state;
    // previousState is updated even when the state is out of range and nothing runs.
    mRecord.previousState = state;
    if (state < 0 || state >= KShow::kShowStateCount) {
        WriteLog("ShowController: no show state %d", state);
        return;
    }
    // One line a step: a player's log tells how far the show went.
    WriteLog("Show: state %d", state);
    // A state with no step only logs and updates previousState.
    if (State step = gStates[size_t(state)])
        step(*this);
}

void ShowController::ShowQuestionOnMainScreens(KEvent::QuestionView* question)
{
    if (!question)
        return;
    // A full question record gets its own display window; any other view shows just its text in a
    // plain text window.
    if (auto* record = dynamic_cast<KQuestion::QBase*>(question))
        PutOnMainScreens(*this, MakeQuestionDisplayWindow(*record));
    else
        PutOnMainScreens(*this, std::make_unique<KQuestion::QShow>(question->GetQuestionText()));
}

void ShowController::ShowCurrentQuestionOnMainScreens()
{
    if (mRecord.currentQuestion)
        ShowQuestionOnMainScreens(mRecord.currentQuestion);
    else
        WriteLog("ShowController: no current question to show on the screens");
}

void ShowController::ShowChalkboardText(const TString& text)
{
    // Empty text shows the small bare chalkboard image with no screen window.
    if (text.IsEmpty()) {
        SetMainScreensTexture(TTexture::Get(TString("backgrounds/chalkboard_sm"), 0));
        SetScreenWindow(nullptr);
        return;
    }
    PutOnMainScreens(*this, std::make_unique<KQuestion::QShow>(text));
}

void ShowController::ShowQuestionWindow(TWindow* window)
{
    if (!window)
        return;
    // With a stage, only the stage is tried.
    if (mStage) {
        mStage->ShowQuestionWindow(window);
        return;
    }
    // Without a stage, the top screen holds question windows.
    TWindowManager* windows = GetWindowManager();
    TModalWindow* top = windows ? windows->GetTopModal() : nullptr;
    // If there is no top screen or it refuses the window, the window goes into mUnshown. The
    // controller then still owns it, and it is deleted with the controller.
    if (top && top->AddChild(window, true))
        return;
    WriteLog("ShowController: no screen to show a question window on");
    mUnshown.emplace_back(window);
}
