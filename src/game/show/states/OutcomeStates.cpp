// States 9 to 11 and 13: right or wrong, the explanation, and on to the
// next question.
#include "game/show/ShowController.h"
#include "game/show/ShowSequences.h"
#include "game/show/cast/CastAnims.h"
#include "game/base/event/CoreEvents.h"
#include "game/show/event/ShowEvents.h"
#include "game/show/event/SoundEvents.h"
#include "game/show/event/StageEvents.h"
#include "game/show/question/Question.h"
#include "game/show/states/StateSteps.h"
#include "game/show/states/StateSupport.h"
#include "game/show/vo/VOBuilders.h"
#include "platform/Log.h"
#include "sound/SoundGroup.h"

namespace KShow {

namespace {

// The hues passed first to MakePodiumColor: kRightHue for a right answer, kWrongHue for a wrong
// one.
constexpr float kRightHue = 0.66f;
constexpr float kWrongHue = 0.0f;
// Durations passed as MakePodiumColor's third argument. The short one goes with level 1.0 to light
// the podium. The long one goes with level 0.0 for the fade that is chained after the advance.
constexpr int32_t kLightUpMs = 90;
constexpr int32_t kFadeMs = 5000;
constexpr uint32_t kReadingMs = 5000;
// Compared with CountPlayed in NextQuestion. The halfway line is queued only when exactly five
// questions have been played and the last one was right.
constexpr int32_t kHalfway = 5;

// Decides whether the explanation state runs. A missing question is logged and counts as no
// explanation, so the states move straight on.
bool HasExplanation(const GameRecord& record)
{
    if (!record.currentQuestion) {
        WriteLog("Show: an answer without a current question");
        return false;
    }
    return !record.currentQuestion->explanation.IsEmpty();
}

} // namespace

void RightAnswer(ShowController& show)
{
    GameRecord& record = show.GetRecord();
    record.correctCount += 1;
    // A question with no explanation text sends the show straight to kNextQuestion.
    record.state = HasExplanation(record) ? kExplanation : kNextQuestion;
    std::shared_ptr<KEvent::Event> advance = KEvent::MakeAdvanceScript();
    AudienceReactionSound();
    std::shared_ptr<KEvent::Event> noStart;
    std::shared_ptr<KEvent::Event> money = record.StartMoneyAnim(noStart, nullptr);
    KEvent::MakePodiumColor(kRightHue, 1.0f, kLightUpMs);
    std::shared_ptr<KEvent::Event> fade = KEvent::MakePodiumColor(kRightHue, 0.0f, kFadeMs);
    // The advance is chained after the classmates' clap. When the explanation is skipped and a
    // money animation was made, the advance is also chained after that animation. The podium fade
    // follows the advance.
    Quillory::MakeClassmatesClap()->Then(advance);
    if (record.state != kExplanation && money)
        money->Then(advance);
    advance->Then(fade);
}

void WrongAnswer(ShowController& show)
{
    GameRecord& record = show.GetRecord();
    std::shared_ptr<KEvent::Event> current = CurrentVoiceOver();
    KEvent::MakePodiumColor(kWrongHue, 1.0f, kLightUpMs);
    std::shared_ptr<KEvent::Event> fade = KEvent::MakePodiumColor(kWrongHue, 0.0f, kFadeMs);
    std::shared_ptr<KEvent::Event> advance = KEvent::MakeAdvanceScript();
    AudienceReactionSound();
    // A save is offered only while saveCount is above zero and the copy help is unused. For
    // example, saveCount 1 with copyUsed false goes to kSaveHelp, advances after the current
    // voice-over and leaves lost untouched.
    if (record.saveCount > 0 && !record.copyUsed) {
        record.state = kSaveHelp;
        current->Then(advance);
    } else {
        record.lost = true;
        record.state = HasExplanation(record) ? kExplanation : kFlunkOut;
        // The revealed text is the "answerReveal" label, a line break, then the correct answer
        // when there is a question.
        TString text = LabelText("answerReveal") + "\n";
        if (record.currentQuestion)
            text += record.currentQuestion->GetCorrect();
        std::shared_ptr<KEvent::Event> update = KEvent::MakeUpdateMainScreens(text);
        // The advance is chained after the screen update. With an explanation still to come, it is
        // also chained after a kReadingMs wait; otherwise it is chained after the current
        // voice-over.
        TextTransition(text)->Then(update)->Then(advance);
        if (record.state == kExplanation)
            update->Then(KEvent::MakeWaitTime(kReadingMs))->Then(advance);
        else
            current->Then(advance);
    }
    advance->Then(fade);
}

void Explanation(ShowController& show)
{
    GameRecord& record = show.GetRecord();
    // The next state is chosen before the explanation shows: a right answer goes on to the next
    // question, a wrong one to kFlunkOut.
    record.state = record.answerCorrect ? kNextQuestion : kFlunkOut;
    const KQuestion::QBase* question = record.currentQuestion;
    const TString explanation = question ? question->explanation : TString();
    std::shared_ptr<KEvent::Event> advance = KEvent::MakeAdvanceScript();
    std::shared_ptr<KEvent::Event> update = KEvent::MakeUpdateMainScreens(explanation);
    // Without a question, the screens show an empty text. The advance waits on the transition, the
    // update and a kReadingMs pause.
    TextTransition(explanation)->Then(update)->Then(KEvent::MakeWaitTime(kReadingMs))->Then(advance);
    // When the question has a recorded explanation, the advance is also chained after the current
    // voice-over and the explanation's own sound.
    if (question && !question->explanation_vo.IsEmpty())
        CurrentVoiceOver()->Then(KEvent::MakePlaySound(question->explanation_vo, kSoundGroupVoice))->Then(advance);
}

void NextQuestion(ShowController& show)
{
    GameRecord& record = show.GetRecord();
    const int32_t played = record.CountPlayed();
    // Once all the board's questions have been played, the show offers the final question.
    if (played >= GameRecord::kBoardSize) {
        record.state = kFinalOffer;
    } else {
        // With helps left, 4 played picks kChooseClassmate and 3 played picks kQuestionBoard; 0
        // played also counts as even.
        const bool helpsLeft = record.HasHelpsLeft();
        // Without helps, the classmate is cleared so none carries into the next question.
        if (!helpsLeft)
            record.currentClassmate = nullptr;
        // With helps left the player picks a classmate after every second question.
        record.state = helpsLeft && played % 2 == 0 ? kChooseClassmate : kQuestionBoard;
    }
    std::shared_ptr<KEvent::Event> advance = KEvent::MakeAdvanceScript();
    if (played == kHalfway && record.answerCorrect)
        KVO::VOHalfway()->Then(advance);
}

} // namespace KShow
