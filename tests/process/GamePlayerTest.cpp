// A whole game played by the automated player: the first start makes a
// player, a new show goes through the loading screen and the opening to the
// board, where a right answer, the three helps and a wrong answer rescued
// by the Save are played before the game is closed; a restart continues the
// saved show, where Enter on an empty typed answer answers nothing and a
// wrong word flunks it out, and the menu's Quit button ends the program.

// Google Test first: X11's macros (None, Bool) break its headers.
#include "GamePlayer.h"

#include <X11/keysym.h>

#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using namespace player;

namespace {

class GamePlayerTest : public GamePlayer {
protected:
    void MakePlayerAtFirstStart();
    void VisitOptionsAndCredits();
    void PlayFirstQuestions();
    void UseCopy(int tile, size_t turn);
    void UseSave(int tile, size_t turn);
    void UsePeek(int tile, size_t turn);
    void ContinueToTheBoard(size_t boards);
    void FlunkOut();

    std::vector<unsigned long> mNoContinue;
};

// The first start: the player choice is up; a new player is named by key
// presses, and Back returns to the menu, which greets the player.
void GamePlayerTest::MakePlayerAtFirstStart()
{
    NamePlayerAtFirstStart();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ClickUntilChange(kChoiceBack, kChoicePanel)) << "Back did not close the player choice\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("main-menu");
    // Nothing saved yet: no Continue button. The welcome is checked against
    // the loading screen, whose backdrop is the menu's.
    mNoContinue = Pixels(kContinueButton);
    mWelcome = Pixels(kWelcome);
}

// Options, and the credits from there; the menu comes back as it was.
void GamePlayerTest::VisitOptionsAndCredits()
{
    const std::vector<unsigned long> menu = Pixels(kWhole);
    ASSERT_TRUE(ClickUntilChange(kOptions, kChoicePanel)) << "the options did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("options");
    ASSERT_TRUE(ClickUntilChange(kCredits, kWhole)) << "the credits did not open\n" << ReadLog();
    std::this_thread::sleep_for(1s);
    Screenshot("credits");
    ASSERT_TRUE(ClickUntilChange(kCreditsClose, kWhole)) << "the credits did not close\n" << ReadLog();
    ASSERT_TRUE(ClickUntilChange(kOptionsDone, kChoicePanel)) << "the options did not close\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kWhole));
    EXPECT_LT(Difference(Pixels(kWhole), menu), 0.001) << "the menu did not come back as it was";
}

// A Copy from Tobin: his answer counts, and it is right.
void GamePlayerTest::UseCopy(int tile, size_t turn)
{
    ASSERT_TRUE(WaitForState(3, turn)) << ReadLog();
    ASSERT_TRUE(ClickUntil({Tile(tile)}, 4, turn)) << "tile " << tile << " did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    const std::vector<unsigned long> question = Pixels(kMainScreen);
    ASSERT_TRUE(ClickUntil({kCopy}, 6, 1)) << "Copy was not taken\n" << ReadLog();
    Rest();
    EXPECT_TRUE(WaitForMainScreen(question)) << "the copied answer was not shown";
    Screenshot("help-copy");
    ASSERT_TRUE(WaitForState(9, turn)) << "the copied answer was not right\n" << ReadLog();
}

// A wrong answer, rescued by the Save: Tobin's answer counts instead.
void GamePlayerTest::UseSave(int tile, size_t turn)
{
    ASSERT_TRUE(WaitForState(3, turn)) << ReadLog();
    ASSERT_TRUE(ClickUntil({Tile(tile)}, 4, turn)) << "tile " << tile << " did not open\n" << ReadLog();
    Answer(kFalse, 1, nullptr);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForState(10, 1)) << ReadLog();
    const std::vector<unsigned long> verdict = Pixels(kMainScreen);
    ASSERT_TRUE(WaitForState(12, 1)) << "the Save did not come\n" << ReadLog();
    EXPECT_TRUE(WaitForMainScreen(verdict)) << "the saving answer was not shown";
    Screenshot("help-save");
    ASSERT_TRUE(WaitForState(9, turn)) << "the saved answer was not right\n" << ReadLog();
}

// A Peek: its button gives way to the used-up picture, the studio's screen
// shows the classmate's answer, and the player answers right.
void GamePlayerTest::UsePeek(int tile, size_t turn)
{
    ASSERT_TRUE(WaitForState(3, turn)) << ReadLog();
    ASSERT_TRUE(ClickUntil({Tile(tile)}, 4, turn)) << "tile " << tile << " did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    const std::vector<unsigned long> question = Pixels(kMainScreen);
    bool peeked = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!peeked && std::chrono::steady_clock::now() < deadline) {
        MovePointer(kPeek.x, kPeek.y);
        std::this_thread::sleep_for(300ms);
        const std::vector<unsigned long> peek = Pixels(kPeekButton);
        ClickAt(kPeek.x, kPeek.y);
        std::this_thread::sleep_for(600ms);
        peeked = Difference(Pixels(kPeekButton), peek) > 0.2;
    }
    ASSERT_TRUE(peeked) << "Peek was not taken\n" << ReadLog();
    Rest();
    EXPECT_TRUE(WaitForMainScreen(question)) << "the peeked answer was not shown";
    Screenshot("help-peek");
    Answer(kTrue, StateCount(7) + 1, nullptr);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForState(9, turn)) << "question " << turn << " was not right\n" << ReadLog();
}

// Two classmates and four questions: Tobin helps with the first two (Copy,
// then Save), Marek with the next two (Peek); no help is left after them.
void GamePlayerTest::PlayFirstQuestions()
{
    ASSERT_TRUE(WaitForState(2, 1));
    std::this_thread::sleep_for(1500ms);
    Screenshot("classmate-choice");
    ASSERT_TRUE(ClickUntil({Card(0)}, 3, 1)) << "the classmate choice did not close\n" << ReadLog();
    Rest();
    std::this_thread::sleep_for(2s);
    Screenshot("board");
    UseCopy(0, 1);
    if (HasFatalFailure())
        return;
    UseSave(1, 2);
    if (HasFatalFailure())
        return;
    // A classmate who has helped leaves the choice: Marek is next.
    ASSERT_TRUE(WaitForState(2, 2)) << "no classmate choice after two questions\n" << ReadLog();
    ASSERT_TRUE(ClickUntil({Card(1)}, 3, 3)) << "the second classmate choice did not close\n" << ReadLog();
    UsePeek(2, 3);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForState(3, 4)) << ReadLog();
    AnswerRight(3, 4, "question");
    if (HasFatalFailure())
        return;
    // No helps left: straight back to the board, where the show is saved.
    ASSERT_TRUE(WaitForState(3, 5)) << ReadLog();
}

// Continue from the menu: the loading screen, then the saved board without
// the opening.
void GamePlayerTest::ContinueToTheBoard(size_t boards)
{
    ASSERT_TRUE(ClickUntilChange(kContinue, kLoadingFrame)) << "Continue did not open the loading screen\n"
                                                           << ReadLog();
    ASSERT_TRUE(WaitForState(3, boards)) << "the saved show did not come back to the board\n" << ReadLog();
    EXPECT_EQ(StateCount(1), 0u) << "the opening ran again\n" << ReadLog();
}

// A wrong answer with no Save left: the show flunks out, ends and returns
// to the menu. The board came back with its played questions gone, and
// with the one left for the main menu still there. The question is typed:
// Enter on the empty line first answers nothing, and the question stays
// for the wrong word typed after it.
void GamePlayerTest::FlunkOut()
{
    const size_t asked = StateCount(4);
    ClickAt(Tile(0).x, Tile(0).y);
    Rest();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(StateCount(4), asked) << "a question played before the restart opened again";
    ASSERT_TRUE(ClickUntil({Tile(4)}, 4, asked + 1)) << "tile 4 did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    const size_t answers = StateCount(7);
    PressKey(XK_Return);
    // Keys go in order: the word shows only if the window outlived the Enter.
    const std::vector<unsigned long> empty = Pixels(kAnswerLine);
    TypeText("Wrong");
    EXPECT_TRUE(WaitForChange(kAnswerLine, empty, 0.02)) << "the typed word is not shown";
    Screenshot("typed-after-empty-enter");
    EXPECT_EQ(StateCount(7), answers) << "the empty answer was judged\n" << ReadLog();
    EXPECT_GT(GreenShare(kChalkboard), 0.9) << "the answer window went with the empty answer";
    PressKey(XK_Return);
    ASSERT_TRUE(WaitForState(7, answers + 1)) << "the typed answer was not taken\n" << ReadLog();
    ASSERT_TRUE(WaitForState(17, 1)) << "the show did not flunk out\n" << ReadLog();
    Rest();
    std::this_thread::sleep_for(2500ms);
    Screenshot("flunk-out");
    ASSERT_TRUE(WaitForState(20, 2)) << "the show did not end\n" << ReadLog();
}


TEST_F(GamePlayerTest, APlayerMadeAtTheFirstStartPlaysAShowSavedAtTheBoardAndFlunksItOutAfterARestart)
{
    mFolder = GameFolder();
    // The third grade's questions are typed: the restart's flunk-out is one.
    std::ofstream(mFolder + "/assets/questions.xml") << TrueQuestions(3);

    Start("first");
    if (HasFatalFailure())
        return;
    MakePlayerAtFirstStart();
    if (HasFatalFailure())
        return;
    VisitOptionsAndCredits();
    if (HasFatalFailure())
        return;
    StartNewShow();
    if (HasFatalFailure())
        return;
    PlayFirstQuestions();
    if (HasFatalFailure())
        return;
    // Every step in order: 13 after each question; the classmate choice
    // after the second; Copy (6), the Save (10, 12) and Peek (no state).
    const std::vector<int> played{0, 1, 2, 3, 4, 6, 9, 13, 3, 4, 7, 8, 10, 12, 9, 13,
                                  2, 3, 4, 7, 8, 9, 13, 3, 4, 7, 8, 9, 13, 3};
    EXPECT_EQ(States(), played) << ReadLog();
    EXPECT_GT(SaveFileSize(), 0) << "the show was not saved at the board";
    ExpectCleanLog("first");
    CloseGame();
    if (HasFatalFailure())
        return;
    ExpectSoundIn(mWav);

    // The restart: the menu offers Continue.
    Start("second");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("menu-continue");
    EXPECT_GT(Difference(Pixels(kContinueButton), mNoContinue), 0.2) << "no Continue button";
    // The stage's main-menu button, in sight beside the answer window,
    // leaves the show during a question; it stays saved at its board.
    ContinueToTheBoard(1);
    if (HasFatalFailure())
        return;
    Rest();
    std::this_thread::sleep_for(2s);
    Screenshot("board-continued");
    ASSERT_TRUE(ClickUntil({Tile(4)}, 4, 1)) << "tile 4 did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    Rest();
    Screenshot("question-main-menu");
    EXPECT_LT(GreenShare(kStageMainMenuButton), 0.05) << "the answer window covers the main-menu button";
    ASSERT_TRUE(ClickUntil({kStageMainMenu}, 20, 1)) << "the main-menu button did not end the show\n" << ReadLog();
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    EXPECT_GT(Difference(Pixels(kContinueButton), mNoContinue), 0.2) << "Continue is gone after the main menu";
    ContinueToTheBoard(2);
    if (HasFatalFailure())
        return;
    FlunkOut();
    if (HasFatalFailure())
        return;
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("menu-after-show");
    EXPECT_LT(Difference(Pixels(kContinueButton), mNoContinue), 0.001) << "Continue is shown after the show's end";
    EXPECT_LE(SaveFileSize(), 0) << "the ended show is still saved";
    const std::vector<int> continued{0, 3, 4, 20, 0, 3, 4, 7, 8, 10, 17, 20};
    EXPECT_EQ(States(), continued) << ReadLog();

    Quit();
    if (HasFatalFailure())
        return;
    ExpectCleanLog("second");
    ExpectSoundIn(mWav);
}

} // namespace
