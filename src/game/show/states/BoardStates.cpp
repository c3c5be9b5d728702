// States 3 and 4: the question board and the question.
#include "game/show/QuestionTimer.h"
#include "game/show/ShowController.h"
#include "game/show/ShowSequences.h"
#include "game/show/cast/CastAnims.h"
#include "game/show/cast/IdleAnimController.h"
#include "game/show/cast/KChild.h"
#include "game/base/event/CoreEvents.h"
#include "game/show/event/ShowEvents.h"
#include "game/show/event/SoundEvents.h"
#include "game/show/event/StageEvents.h"
#include "game/base/event/WindowEvents.h"
#include "game/show/states/ShowStateWindow.h"
#include "game/show/states/ShowStates.h"
#include "game/show/states/StateSteps.h"
#include "game/show/states/StateSupport.h"
#include "game/show/vo/VOBuilders.h"
#include "game/show/vo/VOIds.h"
#include "game/stage/camera/CameraEvent.h"
#include "game/stage/camera/CameraShots.h"
#include "platform/Log.h"
#include "sound/SoundGroup.h"
#include "ui/WindowManager.h"

namespace KShow {

namespace {

bool NoHelpsLeft(const GameRecord& record)
{
    // True only when all three helps are used up; a count below zero counts as none.
    return record.saveCount <= 0 && record.peekCount <= 0 && record.copyCount <= 0;
}

// The helping classmate thinks, writes and lights the pedestal.
void ChainHelperWrites(Quillory::KChild& classmate, const std::shared_ptr<KEvent::Event>& reveal,
                       const std::shared_ptr<KEvent::Event>& advance)
{
    const int32_t thinkMs = classmate.GetThinkTime();
    // A negative think time is clamped to 0 so the unsigned wait does not wrap.
    std::shared_ptr<KEvent::Event> think = KEvent::MakeWaitTime(uint32_t(thinkMs > 0 ? thinkMs : 0));
    // After the think wait, the StandWrite animation leads to the advance. On a separate branch
    // the pedestal colour is set 3060 ms after the thinking ends.
    reveal->Then(think)->Then(PlayKidsAnim(-1, "StandWrite"))->Then(advance);
    think->Then(KEvent::MakeWaitTime(3060))->Then(KEvent::MakePodiumColor(0.33f, 1.0f, 90));
}

} // namespace

void QuestionBoard(ShowController& show)
{
    GameRecord& record = show.GetRecord();
    record.mainMenuButtonShown = true;
    // Every return to the board is a point the show can be continued from.
    record.Save();
    TWindow* board = nullptr;
    // Without a board factory, board stays null and the chain below is still built around it.
    if (auto make = GetShowStateParts().makeQuestionBoard)
        board = PlaceableWindow(show, make());
    else
        WriteLog("Show: no question board");
    std::shared_ptr<KEvent::Event> camera = KScene::MakeCameraMove(KScene::kBoardShot, 1000);
    std::shared_ptr<KEvent::Event> shown = MakeShowStateWindow(WindowParent(show), board);
    std::shared_ptr<KEvent::Event> closed = KEvent::MakeWaitForWindowClose(board);
    std::shared_ptr<KEvent::Event> back = KScene::MakeCameraReturn(100);
    std::shared_ptr<KEvent::Event> settle = KEvent::MakeWaitTime(600);
    std::shared_ptr<KEvent::Event> beforeRemark = KEvent::MakeWaitTime(1500);
    std::shared_ptr<KEvent::Event> advance = KEvent::MakeAdvanceScript();
    // The host's remark about the board goes its own way.
    beforeRemark->Then(KVO::VOBoard());
    // On the first branch the window is shown and waited on until it closes, then the camera
    // returns, settles for 600 ms and advances. The second branch resets the model position and
    // also leads to back.
    camera->Then(shown)->Then(closed)->Then(back)->Then(settle)->Then(advance);
    camera->Then(KEvent::MakeResetModelPos())->Then(back);
    Quillory::IdleAnimController::Instance()->Start();
    // The state is set before any of the chain above plays, so the next advance enters the
    // question.
    record.state = kQuestion;
    show.ClearMainScreens();
}

void Question(ShowController& show)
{
    GameRecord& record = show.GetRecord();
    std::shared_ptr<KEvent::Event> reveal;
    // reveal is only filled in by QuestionEvents, so anything after it must be chained after this
    // call.
    std::shared_ptr<KEvent::Event> question = QuestionEvents(record, reveal);
    std::shared_ptr<KEvent::Event> intro = KVO::VOQuestionIntro();
    std::shared_ptr<KEvent::Event> advance = KEvent::MakeAdvanceScript();
    intro->Then(reveal);
    // The no-helps line plays only while the flag is unset, so it does not repeat on later
    // questions.
    if (NoHelpsLeft(record) && !record.noHelpsVoicePlayed) {
        record.noHelpsVoicePlayed = true;
        reveal->Then(PlayVORow(KVO::Id::kNoHelpsLeft));
    }
    question->Then(KEvent::MakeWaitTime(1000))->Then(advance);
    intro->Then(advance);
    // The empty "?group=" puts the music in group 0 (music), whatever group
    // the event adds after it.
    show.SetCurrentMusic(KEvent::MakePlaySound(TString("music/question.ogg?group="), kSoundGroupEffects));
    advance->Then(KEvent::MakeStopMusic());
    if (Quillory::KChild* classmate = record.currentClassmate)
        ChainHelperWrites(*classmate, reveal, advance);
    // The other classmates write after the reveal, alongside the helper's branch when there is
    // one.
    reveal->Then(Quillory::MakeClassmatesWrite())->Then(advance);

    TWindowManager* windows = GetWindowManager();
    // The timer is tied to the top modal window, or to none when there is no window manager.
    show.SetQuestionTimer(Quillory::QuestionTimer::Create(windows ? windows->GetTopModal() : nullptr));
    record.state = kAnswerGiven;
    // The help flags start clear for each question; the answer states set them when a help is
    // used.
    record.helpUsed = false;
    record.saveUsed = false;
    record.peekUsed = false;
    record.copyUsed = false;
}

} // namespace KShow
