// The question board, the continue offer and the classmate choice, built
// from the game's own scripts by the window script without a display:
// what each shows, what a press does to the show, and when each closes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/show/GoneProbe.h"
#include "game/base/event/EventTestSupport.h"
#include "game/base/ScreenSize.h"
#include "game/base/MoneyLadder.h"
#include "game/show/GameRecord.h"
#include "game/show/ShowController.h"
#include "game/show/cast/KChildManager.h"
#include "game/base/event/EventManager.h"
#include "game/base/event/WindowEvents.h"
#include "game/show/question/Question.h"
#include "game/show/screens/ChooseClassmate.h"
#include "game/show/screens/QContinue.h"
#include "game/show/screens/QuestionBoard.h"
#include "game/show/states/StateSupport.h"
#include "platform/StringTable.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/HostedScriptSupport.h"

namespace {

// Counts how often the handler installed for state 14 runs. SetUp sets it back to zero, and the
// tests read it to tell whether a press moved the show on.
int gSteps = 0;
// Installed by SetUp as the only state handler. It ignores the controller and only counts the
// call.
void CountStep(ShowController&)
{
    ++gSteps;
}

class ShowScreensTest : public uitest::HostedScriptFixture {
protected:
    // Each screen script is read from the source tree into a memory file under "scripts/<name>",
    // where the windows load it. Every state handler is cleared and CountStep is put on state 14,
    // and the record is set to state 14 as well, so a step of the show lands in CountStep. The
    // stage is sized to the screen and handed to the top modal window as an owned child.
    void SetUp() override
    {
        HostedScriptFixture::SetUp();
        eventtest::FreshEventManager();
        for (const char* name : {"QuestionBoard.lua", "Continue.lua", "chooseclassmate.lua"})
            AddSource("scripts/" + std::string(name), "/assets/scripts/" + std::string(name));
        gSteps = 0;
        // Clearing every slot first leaves CountStep as the only handler, whatever an earlier test
        // installed.
        for (int state = 0; state < KShow::kShowStateCount; ++state)
            ShowController::SetState(state, nullptr);
        ShowController::SetState(14, &CountStep);
        mShow = ShowController::Instance();
        mShow->GetRecord().state = 14;
        mStage = new TWindow();
        mStage->SetSize(kScreenWidth, kScreenHeight);
        mManager->GetTopModal()->AddChild(mStage, true);
    }
    // The stage, and with it every window a test opened, goes first. The idle event then runs
    // deferred deletions before the singletons go. The fresh event manager keeps this test's
    // events out of the next test.
    void TearDown() override
    {
        delete mStage;
        mManager->HandleEvent(uitest::Ev(kEventIdle));
        ShowController::Destroy();
        Quillory::KChildManager::Destroy();
        ShowController::SetState(14, nullptr);
        eventtest::FreshEventManager();
        HostedScriptFixture::TearDown();
    }

    // The file is read whole, in binary, from QUILLORY_SOURCE_DIR plus the path. If it cannot be
    // opened, ASSERT_TRUE returns from this void function, so nothing is registered and the path
    // is reported.
    void AddSource(const std::string& name, const std::string& path)
    {
        std::ifstream in(std::string(QUILLORY_SOURCE_DIR) + path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::ostringstream text;
        text << in.rdbuf();
        AddText(name, text.str());
    }
    // Each text is kept in mTexts for the life of the fixture. The unique_ptr keeps the string's
    // buffer in place as the vector grows, so the pointer and size handed to RegisterMemoryFile
    // stay valid.
    void AddText(const std::string& name, const std::string& text)
    {
        mTexts.push_back(std::make_unique<std::string>(text));
        RegisterMemoryFile(name.c_str(), mTexts.back()->data(), uint32_t(mTexts.back()->size()));
    }

    // Ten questions "Math 1".."Math 10", grades 1 to 5; the listed slots
    // already played.
    void DealBoard(std::initializer_list<int> played = {})
    {
        // mQuestions owns the questions and the record's board holds raw pointers to them. Both
        // are rebuilt together, so the board holds only questions from this deal.
        mQuestions.clear();
        mShow->GetRecord().board.clear();
        for (int i = 0; i < 10; ++i) {
            auto question = std::make_unique<KQuestion::QMult>();
            // Two questions per grade: slots 0 and 1 are grade 1, slots 2 and 3 grade 2, and so on
            // up to slots 8 and 9 at grade 5.
            question->grade = 1 + i / 2;
            question->subject = StrFormat("Math %d", i + 1);
            mShow->GetRecord().board.push_back(question.get());
            mQuestions.push_back(std::move(question));
        }
        // Each listed slot must be 0 to 9, because operator[] does no bounds check.
        for (int slot : played)
            mQuestions[size_t(slot)]->used = true;
    }

    // A window of the kind under the stage, with a probe that notes its end.
    template <class W>
    W* Open()
    {
        // mGone is reset on each Open, so it follows only the latest window: the probe is that
        // window's owned child and goes when the window does.
        auto* window = new W();
        mGone = false;
        window->AddChild(new GoneProbe(&mGone), true);
        mStage->AddChild(window, true);
        return window;
    }

    // Sends the press straight to the window as a kMsgButtonPress carrying the button name, with
    // no mouse events. The ASSERT makes a missing button fail with its name instead of crashing.
    static void Press(TWindow* from, const char* name)
    {
        ASSERT_NE(from, nullptr) << name;
        from->SendMessage(std::make_unique<TMessage>(kMsgButtonPress, TString(name)));
    }
    // One event: deferred deletions, then an event-manager pass.
    void NextEvent()
    {
        // The idle event makes the window manager run deferred deletions. Update then runs one
        // event-manager pass, which is where closes and show steps take effect.
        mManager->HandleEvent(uitest::Ev(kEventIdle));
        KEvent::EventManager::Instance()->Update();
    }
    // A left click at the window's centre, through the window manager.
    void Click(TWindow* window)
    {
        // The window's centre is turned into screen coordinates. Move, press and release then go
        // through the window manager, and DispatchMessages delivers the resulting button message
        // before Click returns.
        ASSERT_NE(window, nullptr);
        const TPoint p = window->ClientToScreen({window->GetWidth() / 2, window->GetHeight() / 2});
        for (int32_t type : {kEventMouseMove, kEventLeftDown, kEventLeftUp})
            mManager->HandleEvent(uitest::Ev(type, p.x, p.y));
        mManager->DispatchMessages();
    }
    // Checks the window's own flag only. A shown button inside a hidden parent still counts as
    // shown here.
    static bool Shown(TWindow* window) { return window && (window->GetFlags() & kWindowShown); }
    // Shown with every window above it up to the root.
    static bool Drawn(TWindow* window, TWindow* root)
    {
        for (; window && window != root; window = window->GetParent())
            if (!Shown(window))
                return false;
        // True only when the walk reached root with every window on the way shown. A window
        // outside root's subtree walks up to null and fails.
        return window == root;
    }
    static std::string TextOf(TWindow* window, const char* name)
    {
        auto* text = TWindow::Cast<TText>(window->FindChild(TString(name)));
        return text ? std::string(text->GetText().c_str()) : std::string("<none>");
    }

    ShowController* mShow = nullptr;
    TWindow* mStage = nullptr;
    bool mGone = false;
    // Owns the questions that the record's board points to, so they outlive the board window.
    std::vector<std::unique_ptr<KQuestion::QMult>> mQuestions;
    // Backing storage for every memory file this fixture registered.
    std::vector<std::unique_ptr<std::string>> mTexts;
};

TEST_F(ShowScreensTest, TheBoardLabelsEverySlotAndHidesThePlayedOnes)
{
    // Slots 0, 3, 4 and 9 are played. The ASSERT on the last button checks that the script built
    // the board at all, and prints the script log otherwise.
    DealBoard({0, 3, 4, 9});
    auto* board = Open<KQuestion::QuestionBoard>();
    ASSERT_NE(board->FindChild("btn_q9"), nullptr) << mLog.Text();
    for (int slot = 0; slot < 10; ++slot) {
        SCOPED_TRACE(slot);
        TString label;
        mQuestions[size_t(slot)]->GetLabel(label);
        // Each label is drawn three times, once plain and twice as shadows, and all three must
        // carry the question's own label.
        for (const char* suffix : {"", "_shadow1", "_shadow2"})
            EXPECT_EQ(TextOf(board, StrFormat("txt_q%d%s", slot, suffix).c_str()), label.c_str()) << suffix;
        const bool played = slot == 0 || slot == 3 || slot == 4 || slot == 9;
        EXPECT_EQ(Shown(board->FindChild(StrFormat("btn_q%d", slot))), !played);
        EXPECT_TRUE(Shown(board->FindChild(StrFormat("txt_q%d", slot)))) << "a played label stays, greyed";
    }
}

// Cutting the board to seven leaves slots 7 to 9 with no question. Slot 8 keeps the script's empty
// text and its shown button, and pressing it picks nothing.
TEST_F(ShowScreensTest, ASlotPastAShortBoardKeepsItsScriptDefaults)
{
    DealBoard();
    mShow->GetRecord().board.resize(7);
    auto* board = Open<KQuestion::QuestionBoard>();
    EXPECT_EQ(TextOf(board, "txt_q8"), "");
    EXPECT_TRUE(Shown(board->FindChild("btn_q8")));
    Press(board->FindChild("btn_q8"), "btn_q8");
    EXPECT_FALSE(board->IsPicked()) << "no question behind the slot";
    EXPECT_EQ(mShow->GetRecord().currentQuestion, nullptr);
}

TEST_F(ShowScreensTest, OnlyTheFirstPickCountsAndTheBoardClosesAtTheNextPassWithoutALine)
{
    DealBoard({1});
    auto* board = Open<KQuestion::QuestionBoard>();
    // The pick sets the current question and hides the tile, but only the reveal later marks the
    // question used.
    Press(board->FindChild("btn_q5"), "btn_q5");
    EXPECT_TRUE(board->IsPicked());
    EXPECT_EQ(mShow->GetRecord().currentQuestion, mQuestions[5].get());
    EXPECT_FALSE(Shown(board->FindChild("btn_q5")));
    EXPECT_FALSE(mQuestions[5]->used) << "the reveal marks it played, not the pick";

    // Later presses, on another tile or the same one, leave the first pick and the other tiles as
    // they were.
    Press(board->FindChild("btn_q6"), "btn_q6");
    Press(board->FindChild("btn_q5"), "btn_q5");
    EXPECT_EQ(mShow->GetRecord().currentQuestion, mQuestions[5].get());
    EXPECT_TRUE(Shown(board->FindChild("btn_q6")));

    // The close waits for a dummy: a pass for it, one for the close, and
    // the deletion at the start of the event after.
    EXPECT_FALSE(mGone);
    // At most three events, stopping as soon as the probe reports the board gone.
    for (int i = 0; i < 3 && !mGone; ++i)
        NextEvent();
    EXPECT_TRUE(mGone);
}

TEST_F(ShowScreensTest, AMouseClickOnATilePicksItsQuestion)
{
    DealBoard();
    auto* board = Open<KQuestion::QuestionBoard>();
    // Goes through the real mouse path, unlike Press. The second click must not replace the first
    // pick.
    Click(board->FindChild("btn_q3"));
    EXPECT_TRUE(board->IsPicked()) << mLog.Text();
    EXPECT_EQ(mShow->GetRecord().currentQuestion, mQuestions[3].get());
    Click(board->FindChild("btn_q4"));
    EXPECT_EQ(mShow->GetRecord().currentQuestion, mQuestions[3].get());
}

TEST_F(ShowScreensTest, APickDuringALineClosesTheBoardWhenTheLineEnds)
{
    DealBoard();
    auto* board = Open<KQuestion::QuestionBoard>();
    // A hand-finished event that stands for the host's line. The board's close waits on it, so
    // five events pass without the board going.
    auto line = eventtest::Manual("line");
    KEvent::EventManager::Instance()->Update();
    board->PickQuestion(2, line);
    for (int i = 0; i < 5; ++i)
        NextEvent();
    EXPECT_FALSE(mGone) << "the host is still talking";
    line->Finish();
    // Once the line is finished, two events are enough for the close to run and the deletion to
    // follow.
    NextEvent();
    NextEvent();
    EXPECT_TRUE(mGone);
}

// The board is deleted while its close still waits on the line. The probe reports it gone at once,
// and the close that runs later finds no board and leaves the stage empty.
TEST_F(ShowScreensTest, ABoardGoneBeforeItsCloseLeavesTheCloseHarmless)
{
    DealBoard();
    auto* board = Open<KQuestion::QuestionBoard>();
    auto line = eventtest::Manual("line");
    board->PickQuestion(0, line);
    delete board;
    EXPECT_TRUE(mGone);
    line->Finish();
    NextEvent();
    NextEvent();
    EXPECT_TRUE(mStage->GetChildren().empty());
}

TEST_F(ShowScreensTest, TheContinueOfferShowsItsOptionsAndTurnsOffItsButtons)
{
    // The offer's captions come from these two string labels, through mApp.strings.
    mApp.strings["continue_continue"] = "Go on";
    mApp.strings["continue_dropout"] = "Stop here";
    auto* offer = Open<KQuestion::QContinue>();
    for (const char* suffix : {"", "_shadow1", "_shadow2"}) {
        EXPECT_EQ(TextOf(offer, (std::string("txt_opt0") + suffix).c_str()), "Go on");
        EXPECT_EQ(TextOf(offer, (std::string("txt_opt1") + suffix).c_str()), "Stop here");
    }
    ASSERT_TRUE(Shown(offer->FindChild("Btn_continue")));
    ASSERT_TRUE(Shown(offer->FindChild("btn_DropOut")));
    // TurnOffButtons is a script global bound to the open offer, and it hides both of the offer's
    // buttons.
    ASSERT_TRUE(Run("TurnOffButtons()")) << mLog.Text();
    EXPECT_FALSE(Shown(offer->FindChild("Btn_continue")));
    EXPECT_FALSE(Shown(offer->FindChild("btn_DropOut")));

    // A later offer takes the binding over; the earlier one's end leaves it.
    auto* later = Open<KQuestion::QContinue>();
    // The earlier offer is deleted after the later one has bound TurnOffButtons. The call must
    // still reach the later offer and must log no use of a deleted object.
    delete offer;
    ASSERT_TRUE(Run("TurnOffButtons()")) << mLog.Text();
    EXPECT_FALSE(Shown(later->FindChild("btn_DropOut")));
    EXPECT_FALSE(mLog.Has("after its object was deleted")) << mLog.Text();
}

TEST_F(ShowScreensTest, ContinueAdvancesOnceAndTheWindowIsGoneAtTheNextEvent)
{
    auto* offer = Open<KQuestion::QContinue>();
    // A press named "btn_continue" in lower case, sent to the offer itself, and a drop-out press
    // both leave gSteps at zero.
    Press(offer, "btn_continue");
    Press(offer->FindChild("btn_DropOut"), "btn_DropOut");
    KEvent::EventManager::Instance()->Update();
    EXPECT_EQ(gSteps, 0) << "only Btn_continue moves the show";
    EXPECT_FALSE(mGone);

    // The real click hides the offer. The show's step comes only at the next event-manager Update,
    // and it comes once even with the extra press below.
    Click(offer->FindChild("Btn_continue"));
    // A press already on its way when the window closed.
    Press(offer->FindChild("Btn_continue"), "Btn_continue");
    EXPECT_FALSE(Shown(offer));
    KEvent::EventManager::Instance()->Update();
    EXPECT_EQ(gSteps, 1);
    // The window itself goes at the following event, and its going does not step the show a second
    // time.
    NextEvent();
    EXPECT_TRUE(mGone);
    EXPECT_EQ(gSteps, 1);
    // The binding goes with the window: a later drop-out from an answer
    // window calls nothing.
    EXPECT_TRUE(Run("assert(TurnOffButtons == nil)")) << mLog.Text();
}

TEST_F(ShowScreensTest, TheOfferNamesTheMoneyKeptWonAndLeftOnTheLadder)
{
    // %1% and %2% are filled with dollar amounts by the offer.
    mApp.strings["continue_continue"] = "Play for %1%";
    mApp.strings["continue_dropout"] = "Take the money: %1%";
    mApp.strings["continue_stakes"] = "Costs %1%, leaves %2%";
    // A whole board answered right; the ladder's tenth and eleventh steps
    // (one step higher with honours), and the safe amount of a wrong final.
    const struct {
        bool honours;
        const char *won, *kept, *stakes;
    } cases[] = {
        {false, "Play for $1,000,000", "Take the money: $500,000", "Costs $475,000, leaves $25,000"},
        {true, "Play for $5,000,000", "Take the money: $1,000,000", "Costs $950,000, leaves $50,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.honours ? "honours" : "no honours");
        GameRecord& record = mShow->GetRecord();
        record.correctCount = 10;
        record.answerCorrect = true;
        record.honours = c.honours;
        auto* offer = Open<KQuestion::QContinue>();
        for (const char* suffix : {"", "_shadow1", "_shadow2"}) {
            EXPECT_EQ(TextOf(offer, (std::string("txt_opt0") + suffix).c_str()), c.won);
            EXPECT_EQ(TextOf(offer, (std::string("txt_opt1") + suffix).c_str()), c.kept);
        }
        EXPECT_EQ(TextOf(offer, "txt_stakes"), c.stakes);
        EXPECT_EQ(TextOf(offer, "txt_stakes_shadow1"), c.stakes);
        // What dropping out banks is what the offer says it keeps.
        EXPECT_EQ("Take the money: " + std::string(KShow::DollarText(record.GetEarnings()).c_str()), c.kept);
        // Each case opens its own offer, so the next case's Open starts fresh.
        delete offer;
    }
    // Pins the two ladder steps that the first case's amounts rest on.
    EXPECT_EQ(MoneyLadderAmount(10), 500000);
    EXPECT_EQ(MoneyLadderAmount(11), 1000000);
}

// The stage script's drop-out: at the final offer the offer goes before the
// show drops out, so nothing of it stays behind the banner; from an answer
// window there is no offer to close.
TEST_F(ShowScreensTest, TheStagesDropOutClosesTheFinalOffer)
{
    AddSource("scripts/stagebuttons.lua", "/assets/scripts/stagebuttons.lua");
    // DropOut is defined after ReadFile has run, so it replaces any DropOut the file defined. It
    // only counts calls, so the show never really drops out.
    ASSERT_TRUE(Run("ReadFile('scripts/stagebuttons.lua') "
                    "function DropOut() gDropOuts = (gDropOuts or 0) + 1 end"))
        << mLog.Text();
    TWindow* layer = mManager->GetTopModal();

    // With no offer open, the stage's drop-out just calls DropOut.
    ASSERT_TRUE(mManager->RunWindowString(layer, TString("gStageButtons.btn_DropOut()"))) << mLog.Text();
    EXPECT_EQ(Eval("gDropOuts"), "1");

    auto* offer = Open<KQuestion::QContinue>();
    // A click on the offer's own drop-out button, followed by the stage's drop-out, must hide the
    // offer's buttons, close the offer at the next event and leave gSteps at zero.
    Click(offer->FindChild("btn_DropOut"));
    ASSERT_TRUE(mManager->RunWindowString(layer, TString("gStageButtons.btn_DropOut()"))) << mLog.Text();
    EXPECT_EQ(Eval("gDropOuts"), "2");
    EXPECT_FALSE(Shown(offer->FindChild("Btn_continue")));
    NextEvent();
    EXPECT_TRUE(mGone) << "the offer is still up";
    EXPECT_EQ(gSteps, 0) << "dropping out does not continue the show";
    EXPECT_EQ(mLog.Text().find("no current parent"), std::string::npos) << mLog.Text();
}

TEST_F(ShowScreensTest, TheContinueClickStillReachesTheWaitingScript)
{
    // Records the name of every message that reaches it. It returns false, so each message is
    // reported as not handled.
    struct Watch : TWindow {
        std::vector<std::string> seen;
        bool OnMessage(TMessage* message) override
        {
            seen.push_back(message->GetName().c_str());
            return false;
        }
    };
    auto* watch = new Watch();
    mStage->AddChild(watch, true);
    auto* offer = new KQuestion::QContinue();
    watch->AddChild(offer, true);
    // The continue press must come up to the parent exactly once, under its own button name.
    Press(offer->FindChild("Btn_continue"), "Btn_continue");
    EXPECT_EQ(watch->seen, std::vector<std::string>{"Btn_continue"});
}

TEST_F(ShowScreensTest, EveryLabelTheWindowsShowIsInTheGamesStringTable)
{
    // Reads the game's real string table. Every label must be present and non-empty, and it is
    // copied into mApp.strings so the windows find the same text.
    AddSource("strings.xml", "/assets/strings.xml");
    TStringTable table;
    ASSERT_TRUE(table.Load(TString("strings.xml")));
    for (const char* label : {"board_title", "continue_title", "continue_continue", "continue_dropout",
                              "classmate_title", "classmate_best"}) {
        TString text;
        EXPECT_TRUE(table.GetString(text, TString(label))) << label;
        EXPECT_FALSE(text.IsEmpty()) << label;
        mApp.strings[label] = text.c_str();
    }
    // As in the game: the scripts' captions are labels.
    mManager->SetTranslateLabels(true);
    DealBoard();
    auto* board = Open<KQuestion::QuestionBoard>();
    EXPECT_EQ(TextOf(board, "board_title"), mApp.strings["board_title"]);
    // Slot 0 is a grade 1 question, so its label reads "1st Grade" followed by the subject.
    EXPECT_EQ(TextOf(board, "txt_q0"), "1st Grade Math 1");
    auto* offer = Open<KQuestion::QContinue>();
    EXPECT_EQ(TextOf(offer, "continue_title"), mApp.strings["continue_title"]);
    EXPECT_EQ(TextOf(offer, "txt_opt1"), mApp.strings["continue_dropout"]);
}

class ChooseClassmateTest : public ShowScreensTest {
protected:
    // Builds childAI.xml in memory. Every child gets Math at 0.2, art at 0.6 and History at 0.4.
    void Roster(std::initializer_list<const char*> names)
    {
        std::string text = "<children>";
        for (const char* name : names)
            text += std::string("<child name=\"") + name + "\"><subject name=\"Math\" aptitude=\"0.2\"/>" +
                    "<subject name=\"art\" aptitude=\"0.6\"/><subject name=\"History\" aptitude=\"0.4\"/></child>";
        AddText("childAI.xml", text + "</children>");
    }
    // Returns whatever FindByName gives, which may be null for a name not in the roster.
    Quillory::KChild* Kid(const char* name)
    {
        return Quillory::KChildManager::Instance()->FindByName(TString(name));
    }
};

TEST_F(ChooseClassmateTest, UsedClassmatesAreHiddenAndAPressMakesTheChoice)
{
    Roster({"Tobin", "Marek", "Imelda", "Caspar", "Rosalind"});
    // Tobin and Imelda, in card slots 0 and 2, are marked used before the window opens.
    Kid("Tobin")->SetUsed(true);
    Kid("Imelda")->SetUsed(true);
    auto* choice = Open<Quillory::ChooseClassmate>();
    // The show's wait for the window must finish only when the window goes.
    auto wait = KEvent::MakeWaitForWindowClose(choice);
    KEvent::EventManager::Instance()->Update();
    const bool shown[] = {false, true, false, true, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Shown(choice->FindChild(Quillory::ChooseClassmate::ButtonName(i))), shown[i]) << i;
        EXPECT_EQ(TextOf(choice, StrFormat("txt%02d_name", i + 1).c_str()),
                  Quillory::ChooseClassmate::ClassmateName(i).c_str());
        // A used classmate's texts go with the card; nothing floats.
        for (const char* part : {"_name", "_name_shadow1", "_best", "_subjects"}) {
            TWindow* text = choice->FindChild(StrFormat("txt%02d%s", i + 1, part));
            ASSERT_NE(text, nullptr) << i << part;
            EXPECT_EQ(Drawn(text, choice), shown[i]) << i << part;
        }
    }
    // With these aptitudes Marek's card lists Art, then History, and leaves Math at 0.2 out.
    EXPECT_EQ(TextOf(choice, "txt02_subjects"), "Art, History");

    // btn03 is Imelda, already used. btn05 is Rosalind: she is chosen and marked used, and the
    // later btn02 press changes nothing.
    Press(choice->FindChild("btn03"), "btn03");
    EXPECT_EQ(mShow->GetRecord().currentClassmate, nullptr) << "a used classmate cannot be chosen again";
    Click(choice->FindChild("btn05"));
    EXPECT_EQ(mShow->GetRecord().currentClassmate, Kid("Rosalind"));
    EXPECT_TRUE(Kid("Rosalind")->IsUsed());
    Press(choice->FindChild("btn02"), "btn02");
    EXPECT_EQ(mShow->GetRecord().currentClassmate, Kid("Rosalind"));
    EXPECT_FALSE(Kid("Marek")->IsUsed());
    EXPECT_FALSE(mGone);
    EXPECT_FALSE(wait->IsFinished());
    NextEvent();
    EXPECT_TRUE(mGone);
    EXPECT_TRUE(wait->IsFinished()) << "the show's wait for the window ends with it";
}

TEST_F(ChooseClassmateTest, AClassmateMissingFromTheRosterCannotBeChosen)
{
    // Caspar, the fourth card, is absent from this roster. His card shows an empty name and a
    // hidden button, a press on it neither chooses nor closes, and the log names him.
    Roster({"Tobin", "Marek", "Imelda", "Rosalind"});
    auto* choice = Open<Quillory::ChooseClassmate>();
    EXPECT_FALSE(Shown(choice->FindChild("btn04")));
    EXPECT_EQ(TextOf(choice, "txt04_name"), "");
    Press(choice->FindChild("btn04"), "btn04");
    EXPECT_EQ(mShow->GetRecord().currentClassmate, nullptr);
    NextEvent();
    EXPECT_FALSE(mGone);
    EXPECT_TRUE(LogHas("the roster has no Caspar"));
}

} // namespace
