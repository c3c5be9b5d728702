// A whole game played by the automated player, in three parts that run
// side by side. The first start makes a player, visits the menus, and a new
// show goes through the loading screen and the opening to the board, where
// Copy and a wrong answer rescued by the Save are played; the game, closed
// at the board, has saved the show. The second part continues such a saved
// show (written as the game writes it): a Peek, then a right answer with no
// help left, and the show is saved again. A restart continues that show:
// the stage's main-menu button leaves it during a question, Enter on an
// empty typed answer answers nothing and a wrong word flunks it out, and
// the menu's Quit button ends the program.

// Google Test first: X11's macros (None, Bool) break its headers.
#include "GamePlayer.h"

#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using namespace player;
using namespace KShow;

namespace {

// The shows the parts save and continue, `board` holding the question
// numbers in board order. After Copy and the Save: Tobin helped with the
// first two questions, Marek is chosen for the next.
SavedShowFile ShowSavedAfterCopyAndSave(const std::vector<int32_t>& board)
{
    SavedShowFile show;
    show.helps = {0, 1, 0};
    // The last answer was rescued by the Save.
    show.flags = {true, true, true, false, false, false, false, true};
    show.rightAnswers = 2;
    show.board = board;
    show.played = {true, true};
    show.final = 10;
    show.current = board.size() > 1 ? board[1] : -1;
    show.classmatesUsed = {true, true, false, false, false};
    show.classmate = 1;
    return show;
}

// After the Peek and one more right answer: every help used, so no
// classmate is at hand.
SavedShowFile ShowSavedAfterTheHelps(const std::vector<int32_t>& board)
{
    SavedShowFile show;
    show.helps = {0, 0, 0};
    show.rightAnswers = 4;
    show.board = board;
    show.played = {true, true, true, true};
    show.final = 10;
    show.current = board.size() > 3 ? board[3] : -1;
    show.classmatesUsed = {true, true, false, false, false};
    return show;
}

class GamePlayerTest : public GamePlayer {
protected:
    void SetUp() override
    {
        GamePlayer::SetUp();
        mFolder = GameFolder();
        // The third grade's questions are typed: the restart's flunk-out is one.
        std::ofstream(mFolder + "/assets/questions.xml") << TrueQuestions(3);
    }

    void MakePlayerWithSubtitles(bool visitTheCredits);
    // A help's button is in colour while the help is at hand (and pressed),
    // grey once it is used up; still at hand once it has come to rest.
    bool HelpAtHand(const PictureArea& button)
    {
        return Share(button, [](int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}) > 60; }) > 0.3;
    }
    bool HelpStillAtHand(const PictureArea& button)
    {
        Settled(button);
        return HelpAtHand(button);
    }
    void UseCopy(int tile, size_t turn);
    void UseSave(int tile, size_t turn);
    void UsePeek(int tile, size_t turn);
    void FlunkOut();

    std::vector<unsigned long> mNoContinue;
};

// The first start: the player choice is up; a new player is named by key
// presses, and Back returns to the menu, which greets the player. Then the
// options, the credits from there when asked for, and subtitles switched
// on: the show is played with them, so that its pictures show them beside
// everything else on each screen. Done brings the menu back as it was.
void GamePlayerTest::MakePlayerWithSubtitles(bool visitTheCredits)
{
    ASSERT_NO_FATAL_FAILURE(Start("first"));
    ASSERT_NO_FATAL_FAILURE(NamePlayerAtFirstStart());
    ASSERT_TRUE(ClickUntilChange(kChoiceBack, kChoicePanel)) << "Back did not close the player choice\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("main-menu");
    // Nothing saved yet: no Continue button. The welcome is checked against
    // the loading screen, whose backdrop is the menu's.
    mNoContinue = Pixels(kContinueButton);
    mWelcome = Pixels(kWelcome);
    const std::vector<unsigned long> menu = Pixels(kWhole);

    ASSERT_TRUE(ClickUntilChange(kOptions, kChoicePanel)) << "the options did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("options");
    if (visitTheCredits) {
        ASSERT_TRUE(ClickUntilChange(kCredits, kWhole)) << "the credits did not open\n" << ReadLog();
        EXPECT_TRUE(WaitForSteady(kCreditsHeading)) << "the credits did not come to rest";
        Screenshot("credits");
        // Their heading stays put while the roll moves: it goes with them.
        ASSERT_TRUE(ClickUntilChange(kCreditsClose, kCreditsHeading, 0.02)) << "the credits did not close\n"
                                                                          << ReadLog();
    }
    ASSERT_TRUE(ClickUntilChange(kSubtitlesSwitch, kSubtitlesBox)) << "the subtitles did not switch on\n" << ReadLog();
    ASSERT_TRUE(ClickUntilChange(kOptionsDone, kChoicePanel)) << "the options did not close\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kWhole));
    EXPECT_LT(Difference(Pixels(kWhole), menu), 0.001) << "the menu did not come back as it was";
}

// A Copy from Tobin: his answer counts, and it is right.
void GamePlayerTest::UseCopy(int tile, size_t turn)
{
    ASSERT_TRUE(WaitForState(kQuestionBoard, turn)) << ReadLog();
    ASSERT_TRUE(ClickUntil({Tile(tile)}, kTiles, 0.5, kQuestion, turn))
        << "tile " << tile << " did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    const std::vector<unsigned long> question = Pixels(kMainScreen);
    ASSERT_TRUE(WaitUntil([&] { return HelpAtHand(kCopyButton); }, 20s)) << "no Copy at hand\n" << ReadLog();
    ASSERT_TRUE(ClickUntil({kCopy}, [&] { return HelpStillAtHand(kCopyButton); },
                           [&] { return StateCount(kCopyAnswer) >= 1; }))
        << "Copy was not taken\n" << ReadLog();
    Rest();
    EXPECT_TRUE(WaitForMainScreen(question)) << "the copied answer was not shown";
    Screenshot("help-copy");
    ASSERT_TRUE(WaitForState(kRightAnswer, turn)) << "the copied answer was not right\n" << ReadLog();
}

// A wrong answer, rescued by the Save: Tobin's answer counts instead.
void GamePlayerTest::UseSave(int tile, size_t turn)
{
    ASSERT_TRUE(WaitForState(kQuestionBoard, turn)) << ReadLog();
    ASSERT_TRUE(ClickUntil({Tile(tile)}, kTiles, 0.5, kQuestion, turn))
        << "tile " << tile << " did not open\n" << ReadLog();
    ASSERT_NO_FATAL_FAILURE(Answer(kFalse, kAnswerGiven, 1, nullptr));
    ASSERT_TRUE(WaitForState(kWrongAnswer, 1)) << ReadLog();
    const std::vector<unsigned long> verdict = Pixels(kMainScreen);
    ASSERT_TRUE(WaitForState(kSaveHelp, 1)) << "the Save did not come\n" << ReadLog();
    EXPECT_TRUE(WaitForMainScreen(verdict)) << "the saving answer was not shown";
    Screenshot("help-save");
    ASSERT_TRUE(WaitForState(kRightAnswer, turn)) << "the saved answer was not right\n" << ReadLog();
}

// A Peek: its button gives way to the used-up picture, the studio's screen
// shows the classmate's answer, and the player answers right.
void GamePlayerTest::UsePeek(int tile, size_t turn)
{
    ASSERT_TRUE(WaitForState(kQuestionBoard, turn)) << ReadLog();
    ASSERT_TRUE(ClickUntil({Tile(tile)}, kTiles, 0.5, kQuestion, turn))
        << "tile " << tile << " did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    const std::vector<unsigned long> question = Pixels(kMainScreen);
    ASSERT_TRUE(WaitUntil([&] { return HelpAtHand(kPeekButton); }, 20s)) << "no Peek at hand\n" << ReadLog();
    ASSERT_TRUE(ClickUntil({kPeek}, [&] { return HelpStillAtHand(kPeekButton); },
                           [&] { return !HelpAtHand(kPeekButton); }))
        << "Peek was not taken\n" << ReadLog();
    EXPECT_TRUE(WaitForMainScreen(question)) << "the peeked answer was not shown";
    Screenshot("help-peek");
    ASSERT_NO_FATAL_FAILURE(Answer(kTrue, kAnswerGiven, StateCount(kAnswerGiven) + 1, nullptr));
    ASSERT_TRUE(WaitForState(kRightAnswer, turn)) << "question " << turn << " was not right\n" << ReadLog();
}

// A wrong answer with no Save left: the show flunks out, ends and returns
// to the menu. The board came back with its played questions gone, and
// with the one left for the main menu still there: each try clicks tile 0,
// played before the restart, then tile 4, and the game takes clicks in
// order, so once one question has opened and it is tile 4's (typed: its
// line takes keys), tile 0 opened nothing. Enter on the empty line first
// answers nothing, and the question stays for the wrong word typed after
// it.
void GamePlayerTest::FlunkOut()
{
    const size_t asked = StateCount(kQuestion);
    EXPECT_TRUE(WaitForChalk(kTiles, 0.5)) << "the board did not come to rest";
    ASSERT_TRUE(ClickUntil({Tile(0), Tile(4)}, kTiles, 0.5, kQuestion, asked + 1))
        << "tile 4 did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    const size_t answers = StateCount(kAnswerGiven);
    // The line takes keys once the window is up and the game has the
    // keyboard, which a busy machine gives later: a press on the line and a
    // letter, until one shows; then it is rubbed out.
    const std::vector<unsigned long> empty = Pixels(kAnswerLine);
    ASSERT_TRUE(WaitUntil(
        [&] {
            ClickAt(kAnswerLine.x + kAnswerLine.w / 2, kAnswerLine.y + kAnswerLine.h / 2);
            Rest();
            TypeText("W");
            return WaitForChange(kAnswerLine, empty, 0.02, 1s);
        },
        60s))
        << "the answer line takes no keys: tile 4's typed question did not open\n" << ReadLog();
    EXPECT_EQ(StateCount(kQuestion), asked + 1) << "a question played before the restart opened again";
    for (int i = 0; i < 16; ++i)
        PressKey(XK_BackSpace);
    ASSERT_TRUE(WaitUntil([&] { return Difference(Pixels(kAnswerLine), empty) < 0.01; }, 20s))
        << "the answer line was not rubbed out";
    PressKey(XK_Return);
    // Keys go in order: the word shows only if the window outlived the Enter.
    TypeText("Wrong");
    EXPECT_TRUE(WaitForChange(kAnswerLine, empty, 0.02)) << "the typed word is not shown";
    Screenshot("typed-after-empty-enter");
    EXPECT_EQ(StateCount(kAnswerGiven), answers) << "the empty answer was judged\n" << ReadLog();
    EXPECT_GT(GreenShare(kChalkboard), 0.9) << "the answer window went with the empty answer";
    PressKey(XK_Return);
    ASSERT_TRUE(WaitForState(kAnswerGiven, answers + 1)) << "the typed answer was not taken\n" << ReadLog();
    ASSERT_TRUE(WaitForState(kFlunkOut, 1)) << "the show did not flunk out\n" << ReadLog();
    Rest();
    EXPECT_TRUE(WaitForSteady(kWhole)) << "the flunk-out did not come to rest";
    Screenshot("flunk-out");
    ASSERT_TRUE(WaitForState(kShowEnd, 2)) << "the show did not end\n" << ReadLog();
}


TEST_F(GamePlayerTest, APlayerMadeAtTheFirstStartVisitsTheMenusAndIsHelpedByCopyAndTheSave)
{
    ASSERT_NO_FATAL_FAILURE(MakePlayerWithSubtitles(true));
    ASSERT_NO_FATAL_FAILURE(StartNewShow());
    ASSERT_TRUE(WaitForState(kChooseClassmate, 1));
    EXPECT_TRUE(WaitForChalk(kCards, 0.4)) << "the classmate choice did not come to rest";
    Screenshot("classmate-choice");
    ASSERT_TRUE(ClickUntil({Card(0)}, CardArea(0), 0.4, kQuestionBoard, 1))
        << "the classmate choice did not close\n" << ReadLog();
    EXPECT_TRUE(WaitForChalk(kTiles, 0.5)) << "the board did not come to rest";
    Screenshot("board");
    // Tobin helps with the first two questions.
    ASSERT_NO_FATAL_FAILURE(UseCopy(0, 1));
    ASSERT_NO_FATAL_FAILURE(UseSave(1, 2));
    // A classmate who has helped leaves the choice: Marek is next.
    ASSERT_TRUE(WaitForState(kChooseClassmate, 2)) << "no classmate choice after two questions\n" << ReadLog();
    ASSERT_TRUE(ClickUntil({Card(1)}, CardArea(1), 0.4, kQuestionBoard, 3))
        << "the second classmate choice did not close\n"
                                                                  << ReadLog();
    // Every step in order: the next question after each; the classmate
    // choice after the second; Copy and the Save.
    const std::vector<ShowState> played{
        kShowStart, kIntroduction, kChooseClassmate,
        kQuestionBoard, kQuestion, kCopyAnswer, kRightAnswer, kNextQuestion,
        kQuestionBoard, kQuestion, kAnswerGiven, kVerdict, kWrongAnswer, kSaveHelp, kRightAnswer, kNextQuestion,
        kChooseClassmate, kQuestionBoard};
    EXPECT_EQ(States(), played) << ReadLog();
    ExpectSavedShow(2, ShowSavedAfterCopyAndSave);
    ExpectCleanLog("first");
    ASSERT_NO_FATAL_FAILURE(CloseGame());
    ExpectSoundIn(mWav);
}

// Marek helps with a Peek; the question after it has no help left.
TEST_F(GamePlayerTest, ASavedShowIsHelpedByAPeekAndHasNoHelpLeftAfterIt)
{
    StorePlayer(true);
    ASSERT_NO_FATAL_FAILURE(WriteSavedShow(ShowSavedAfterCopyAndSave({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})));
    ASSERT_NO_FATAL_FAILURE(Start("helps"));
    ASSERT_TRUE(WaitForSteady(kWhole));
    ASSERT_NO_FATAL_FAILURE(ContinueToTheBoard(1));
    ASSERT_NO_FATAL_FAILURE(UsePeek(2, 1));
    ASSERT_NO_FATAL_FAILURE(AnswerRight(3, 2, "question"));
    // No helps left: straight back to the board, where the show is saved.
    ASSERT_TRUE(WaitForState(kQuestionBoard, 3)) << ReadLog();
    // The Peek has no state of its own.
    const std::vector<ShowState> played{
        kShowStart,
        kQuestionBoard, kQuestion, kAnswerGiven, kVerdict, kRightAnswer, kNextQuestion,
        kQuestionBoard, kQuestion, kAnswerGiven, kVerdict, kRightAnswer, kNextQuestion,
        kQuestionBoard};
    EXPECT_EQ(States(), played) << ReadLog();
    ExpectSavedShow(4, ShowSavedAfterTheHelps);
    ExpectCleanLog("helps");
    ASSERT_NO_FATAL_FAILURE(CloseGame());
    ExpectSoundIn(mWav);
}

TEST_F(GamePlayerTest, ASavedShowContinuedAfterARestartIsLeftByTheMainMenuButtonAndFlunksOut)
{
    // The player made at the first start, with subtitles on; the show the
    // second part saves, written as the game writes it.
    ASSERT_NO_FATAL_FAILURE(MakePlayerWithSubtitles(false));
    ExpectCleanLog("first");
    ASSERT_NO_FATAL_FAILURE(CloseGame());
    ASSERT_NO_FATAL_FAILURE(WriteSavedShow(ShowSavedAfterTheHelps({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})));

    // The restart: the menu offers Continue.
    ASSERT_NO_FATAL_FAILURE(Start("second"));
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("menu-continue");
    EXPECT_GT(Difference(Pixels(kContinueButton), mNoContinue), 0.2) << "no Continue button";
    // The stage's main-menu button, in sight beside the answer window,
    // leaves the show during a question; it stays saved at its board.
    ASSERT_NO_FATAL_FAILURE(ContinueToTheBoard(1));
    Rest();
    EXPECT_TRUE(WaitForChalk(kTiles, 0.5)) << "the continued board did not come to rest";
    Screenshot("board-continued");
    ASSERT_TRUE(ClickUntil({Tile(4)}, kTiles, 0.5, kQuestion, 1)) << "tile 4 did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    Rest();
    Screenshot("question-main-menu");
    EXPECT_LT(GreenShare(kStageMainMenuButton), 0.05) << "the answer window covers the main-menu button";
    ASSERT_TRUE(ClickUntil({kStageMainMenu}, kChalkboard, 0.9, kShowEnd, 1))
        << "the main-menu button did not end the show\n"
                                                           << ReadLog();
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    EXPECT_GT(Difference(Pixels(kContinueButton), mNoContinue), 0.2) << "Continue is gone after the main menu";
    ASSERT_NO_FATAL_FAILURE(ContinueToTheBoard(2));
    ASSERT_NO_FATAL_FAILURE(FlunkOut());
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("menu-after-show");
    EXPECT_LT(Difference(Pixels(kContinueButton), mNoContinue), 0.001) << "Continue is shown after the show's end";
    EXPECT_LE(SaveFileSize(), 0) << "the ended show is still saved";
    const std::vector<ShowState> continued{
        kShowStart, kQuestionBoard, kQuestion, kShowEnd,
        kShowStart, kQuestionBoard, kQuestion, kAnswerGiven, kVerdict, kWrongAnswer, kFlunkOut, kShowEnd};
    EXPECT_EQ(States(), continued) << ReadLog();

    ASSERT_NO_FATAL_FAILURE(Quit());
    ExpectCleanLog("second");
    ExpectSoundIn(mWav);
}

} // namespace
