/*
 * Registers the handler of each show state with ShowController, and keeps the table of factories
 * (ShowStateParts) that the states use to make the studio's windows, reveal chains, text
 * transitions, skip-button hiding and money banners. gParts starts as the studio's own parts.
 * SetShowStateParts replaces the whole table, StudioStateParts gives a fresh copy of the studio
 * defaults, and GetShowStateParts reads the current table. The window factories return windows
 * made with new, and the caller then owns them.
 */
#include "game/show/states/ShowStates.h"

#include "game/show/ShowController.h"
#include "game/show/states/StateSteps.h"
#include "game/show/states/StateSupport.h"
#include "game/show/screens/ChooseClassmate.h"
#include "game/show/screens/QContinue.h"
#include "game/show/screens/QuestionBoard.h"
#include "game/show/screens/QuestionReveal.h"
#include "game/show/screens/StudioScreens.h"
#include "game/base/event/WindowEvents.h"
#include "game/show/question/Question.h"
#include "game/stage/anim/FlunkDropAnim.h"

namespace KShow {

namespace {

TWindow* MakeClassmateWindow()
{
    return new Quillory::ChooseClassmate();
}

TWindow* MakeQuestionBoard()
{
    return new KQuestion::QuestionBoard();
}

// The question is dereferenced, so it must be non-null; QuestionEvents checks this before calling.
std::shared_ptr<KEvent::Event> MakeRevealChain(KQuestion::QBase* question, std::shared_ptr<KEvent::Event>& reveal)
{
    return ::MakeQuestionRevealChain(*question, reveal);
}

void HideSkipButton()
{
    ::HideSkipVOButton();
}

TWindow* MakeContinueWindow()
{
    return new KQuestion::QContinue();
}

// The banner drops in at the top right and holds its last frame.
std::shared_ptr<KEvent::Event> MakeMoneyBanner(const TString& file, const TString& text)
{
    const TDrawParams params(TVec2(560, 40), 1.0f, 1.0f, 0);
    return Quillory::MakeFlunkDropAnim(file, text, params, TString("1-30,30[100]"))->GetEvent();
}

// The studio's own parts.
ShowStateParts StudioPartsOf()
{
    ShowStateParts parts;
    parts.makeClassmateWindow = &MakeClassmateWindow;
    parts.makeQuestionBoard = &MakeQuestionBoard;
    parts.makeRevealChain = &MakeRevealChain;
    parts.makeTextTransition = &MakeScreenTransition;
    parts.hideSkipVOButton = &HideSkipButton;
    parts.makeContinueWindow = &MakeContinueWindow;
    parts.makeMoneyBanner = &MakeMoneyBanner;
    return parts;
}

// Filled from the studio defaults when the program starts, so GetShowStateParts has parts before
// any SetShowStateParts call.
ShowStateParts gParts = StudioPartsOf();

} // namespace

void RegisterShowStates()
{
    ShowController::SetState(kShowStart, &ShowStart);
    ShowController::SetState(kIntroduction, &Introduction);
    ShowController::SetState(kChooseClassmate, &ChooseClassmate);
    ShowController::SetState(kQuestionBoard, &QuestionBoard);
    ShowController::SetState(kQuestion, &Question);
    // Peeking and copying share one handler: kPeekAnswer and kCopyAnswer both go to
    // ClassmateAnswer.
    ShowController::SetState(kPeekAnswer, &ClassmateAnswer);
    ShowController::SetState(kCopyAnswer, &ClassmateAnswer);
    ShowController::SetState(kAnswerGiven, &AnswerGiven);
    ShowController::SetState(kVerdict, &Verdict);
    ShowController::SetState(kRightAnswer, &RightAnswer);
    ShowController::SetState(kWrongAnswer, &WrongAnswer);
    ShowController::SetState(kExplanation, &Explanation);
    ShowController::SetState(kSaveHelp, &SaveHelp);
    ShowController::SetState(kNextQuestion, &NextQuestion);
    ShowController::SetState(kFinalOffer, &FinalOffer);
    ShowController::SetState(kFinalQuestion, &FinalQuestion);
    ShowController::SetState(kFinalVerdict, &FinalVerdict);
    ShowController::SetState(kFlunkOut, &FlunkOut);
    ShowController::SetState(kDropOut, &DropOut);
    ShowController::SetState(kWin, &Win);
    ShowController::SetState(kShowEnd, &ShowEnd);
}

// Every member is replaced. A null member turns that part off: TextTransition and QuestionEvents
// then log and fall back to dummy events, and HideSkipVOButton does nothing.
void SetShowStateParts(const ShowStateParts& parts)
{
    gParts = parts;
}

ShowStateParts StudioStateParts()
{
    return StudioPartsOf();
}

// The reference stays valid, but a later SetShowStateParts changes what it refers to.
const ShowStateParts& GetShowStateParts()
{
    return gParts;
}

} // namespace KShow
