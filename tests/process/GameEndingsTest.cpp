// The show's other two endings played by the automated player: a player
// named at the first start goes into a show from the menu's player choice,
// answers the whole board right, takes the final offer and wins the top
// prize, which the menu then shows; a second show is left with the answer
// window's Drop Out at its first question. After a restart a show saved
// with one board question left (written as the game writes it) is
// continued to the final offer, whose money is taken: nothing of the offer
// stays on screen behind the drop-out.

// Google Test first: X11's macros (None, Bool) break its headers.
#include "GamePlayer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using namespace player;
using namespace KShow;

namespace {

constexpr size_t kBoardQuestions = 10;
// The labels of the final offer's two buttons, below the studio's main
// screen (whose chalkboard the drop-out wipes) and the drop-out banner: the
// buttons are hidden either way, the labels go only with the offer.
constexpr PictureArea kOfferLabels{95, 430, 610, 64};
// The money display down the left of the picture.
constexpr PictureArea kMoneyDisplay{10, 10, 130, 230};

class GameEndingsTest : public GamePlayer {
protected:
    void PlayTheBoardRight();
    void WinTheFinal();
    void DropOutAtTheFirstQuestion();
    void SaveAShowWithOneQuestionLeft();
    void TakeTheMoneyAtTheOffer();
};

// The saved show of the player, as the game writes it at its board: one
// help of each kind left, nine of the ten board questions (the first nine
// of the file, in file order) played and right, the final the file's last
// question, no classmate chosen.
void GameEndingsTest::SaveAShowWithOneQuestionLeft()
{
    std::string bytes;
    auto i32 = [&](int32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char(uint32_t(v) >> shift & 0xFF);
    };
    auto u8 = [&](bool v) { bytes += char(v ? 1 : 0); };
    for (int32_t help : {1, 1, 1})
        i32(help);
    i32(3);
    i32(3);
    // Right, no help, no Save, Peek or Copy used, not lost, no honours,
    // main-menu button shown.
    for (bool flag : {true, false, false, false, false, false, false, true})
        u8(flag);
    i32(int32_t(kBoardQuestions) - 1);
    i32(int32_t(kBoardQuestions));
    for (int32_t question = 0; question < int32_t(kBoardQuestions); ++question) {
        i32(question);
        u8(question < int32_t(kBoardQuestions) - 1);
    }
    i32(int32_t(kBoardQuestions));
    i32(-1);
    i32(5);
    for (int classmate = 0; classmate < 5; ++classmate)
        u8(false);
    i32(-1);
    const std::string file = mData.Path() + kSaveFile;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    ASSERT_EQ(SaveFileSize(), 107);
}

// Continue, the last board question, then the offer's Drop Out: the offer
// goes with its buttons before the banner comes, while the show is still on.
void GameEndingsTest::TakeTheMoneyAtTheOffer()
{
    ASSERT_TRUE(ClickUntilChange(kContinue, kLoadingFrame)) << "Continue did not open the loading screen\n"
                                                           << ReadLog();
    AnswerRight(int(kBoardQuestions - 1), 1, nullptr);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForState(kFinalOffer, 1)) << "no final offer after the board\n" << ReadLog();
    // The camera comes to the screens; the offer follows the host's lines.
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(WaitForSteady(kOfferLabels));
    const std::vector<unsigned long> studio = Pixels(kOfferLabels);
    ASSERT_TRUE(WaitForChange(kOfferLabels, studio, 0.2, 90s)) << "the offer did not come\n" << ReadLog();
    EXPECT_TRUE(WaitForSteady(kOfferLabels)) << "the offer did not come to rest";
    Screenshot("final-offer-stakes");
    ASSERT_TRUE(ClickUntil({kOfferDropOut}, kDropOut, 1)) << "the offer's Drop Out did not end the show\n" << ReadLog();
    Rest();
    // Nothing of the offer: the studio as it was before the offer came.
    EXPECT_TRUE(WaitUntil([&] { return Difference(Pixels(kOfferLabels), studio) < 0.02; }, 5s))
        << "the offer's labels stay on screen after taking the money: "
        << Difference(Pixels(kOfferLabels), studio) << " of them differ from the studio";
    Screenshot("money-taken");
    EXPECT_EQ(StateCount(kShowEnd), 0u) << "looked at after the show's end";
    ASSERT_TRUE(WaitForState(kShowEnd, 1)) << "the dropped show did not end\n" << ReadLog();
}

// No help is used, so the classmate choice comes back after every second
// question; a chosen classmate leaves it, so the five are chosen in turn.
void GameEndingsTest::PlayTheBoardRight()
{
    size_t choices = 0;
    for (size_t turn = 1; turn <= kBoardQuestions; ++turn) {
        // The next step after a question is the board or a classmate choice.
        ASSERT_TRUE(WaitUntil(
            [&] { return StateCount(kQuestionBoard) >= turn || StateCount(kChooseClassmate) > choices; }, 60s))
            << "no board before question " << turn << "\n"
            << ReadLog();
        if (StateCount(kChooseClassmate) > choices) {
            // A chosen classmate's card is gone: the next one's is up.
            EXPECT_TRUE(WaitForChalk(CardArea(int(choices)), 0.4))
                << "classmate choice " << choices + 1 << " did not come to rest";
            ASSERT_TRUE(ClickUntil({Card(int(choices))}, kQuestionBoard, turn))
                << "classmate choice " << choices + 1 << " did not close\n"
                << ReadLog();
            ++choices;
            Rest();
        }
        AnswerRight(int(turn - 1), turn, turn == kBoardQuestions ? "last-question" : nullptr);
        if (HasFatalFailure())
            return;
    }
}

// The final offer taken; the final question answered right.
void GameEndingsTest::WinTheFinal()
{
    ASSERT_TRUE(WaitForState(kFinalOffer, 1)) << "no final offer after the board\n" << ReadLog();
    EXPECT_TRUE(WaitForChalk(kOfferChoices, 0.5)) << "the final offer's choices did not come to rest";
    Screenshot("final-offer");
    ASSERT_TRUE(ClickUntil({kPlayTheFinal}, kFinalQuestion, 1)) << "the final was not taken\n" << ReadLog();
    Rest();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window for the final\n" << ReadLog();
    const std::vector<unsigned long> noPrize = Pixels(kMoneyDisplay);
    ClickAt(kTrue.x, kTrue.y);
    Rest();
    EXPECT_TRUE(WaitForSteady(kChalkboard)) << "the final question did not come to rest";
    Screenshot("final-question");
    ASSERT_TRUE(ClickUntil({kAnswer, kTrue}, kFinalVerdict, 1)) << "the final answer was not taken\n" << ReadLog();
    Rest();
    ASSERT_TRUE(WaitForState(kWin, 1)) << "the final was not won\n" << ReadLog();
    // The confetti keeps falling: the prize's money display comes to rest.
    EXPECT_TRUE(WaitForChange(kMoneyDisplay, noPrize, 0.3) && WaitForSteady(kMoneyDisplay))
        << "the prize was not shown";
    Screenshot("win");
    ASSERT_TRUE(WaitForState(kShowEnd, 1)) << "the won show did not end\n" << ReadLog();
}

void GameEndingsTest::DropOutAtTheFirstQuestion()
{
    ASSERT_TRUE(ClickUntil({Card(0)}, kQuestionBoard, kBoardQuestions + 1))
        << "the classmate choice did not close\n" << ReadLog();
    Rest();
    ASSERT_TRUE(ClickUntil({Tile(0)}, kQuestion, kBoardQuestions + 1)) << "tile 0 did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    ASSERT_TRUE(ClickUntil({kAnswerDropOut}, kDropOut, 1)) << "Drop Out did not end the show\n" << ReadLog();
    Rest();
    EXPECT_TRUE(WaitForSteady(kWhole)) << "the drop-out did not come to rest";
    Screenshot("drop-out");
    ASSERT_TRUE(WaitForState(kShowEnd, 2)) << "the dropped show did not end\n" << ReadLog();
}

TEST_F(GameEndingsTest, ABoardAnsweredRightAndTheFinalWinTheTopPrizeThenANewShowIsDroppedOut)
{
    mFolder = GameFolder();
    std::ofstream(mFolder + "/assets/questions.xml") << TrueQuestions();
    Start("endings");
    if (HasFatalFailure())
        return;
    NamePlayerAtFirstStart();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ClickUntilChange(kChoiceBack, kChoicePanel)) << "Back did not close the player choice\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kWhole));
    const std::vector<unsigned long> nothingWon = Pixels(kRankAndWinnings);
    // Players, then Play: a new show for the chosen player.
    ASSERT_TRUE(ClickUntilChange(kPlayers, kChoicePanel)) << "Players did not open the player choice\n"
                                                         << ReadLog();
    ASSERT_TRUE(WaitForSteady(kChoicePanel));
    ASSERT_TRUE(ClickUntilChange(kChoicePlay, kChoicePanel)) << "Play did not start a show\n" << ReadLog();
    SkipOpening(1);
    if (HasFatalFailure())
        return;
    PlayTheBoardRight();
    if (HasFatalFailure())
        return;
    WinTheFinal();
    if (HasFatalFailure())
        return;
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("menu-after-win");
    EXPECT_GT(Difference(Pixels(kRankAndWinnings), nothingWon), 0.01) << "the menu does not show the prize won";
    EXPECT_LE(SaveFileSize(), 0) << "the won show is still saved";
    mWelcome = Pixels(kWelcome);
    const std::vector<unsigned long> winnings = Pixels(kRankAndWinnings);

    StartNewShow();
    if (HasFatalFailure())
        return;
    DropOutAtTheFirstQuestion();
    if (HasFatalFailure())
        return;
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    EXPECT_LT(Difference(Pixels(kRankAndWinnings), winnings), 0.001)
        << "dropping out with nothing won changed the winnings";
    EXPECT_LE(SaveFileSize(), 0) << "the dropped show is still saved";

    // Each question: board, question, answer, verdict, right, next; a
    // classmate choice after every second one while helps are left (all
    // three are). Then the offer, the final, its verdict, the win, the end;
    // the second show's opening, board, question and drop out.
    std::vector<ShowState> played{kShowStart, kIntroduction, kChooseClassmate};
    for (size_t turn = 1; turn <= kBoardQuestions; ++turn) {
        played.insert(played.end(), {kQuestionBoard, kQuestion, kAnswerGiven, kVerdict, kRightAnswer, kNextQuestion});
        if (turn % 2 == 0 && turn < kBoardQuestions)
            played.push_back(kChooseClassmate);
    }
    played.insert(played.end(), {kFinalOffer, kFinalQuestion, kFinalVerdict, kWin, kShowEnd});
    played.insert(played.end(),
                  {kShowStart, kIntroduction, kChooseClassmate, kQuestionBoard, kQuestion, kDropOut, kShowEnd});
    EXPECT_EQ(States(), played) << ReadLog();
    Quit();
    if (HasFatalFailure())
        return;
    ExpectCleanLog("endings");
    ExpectSoundIn(mWav);

    // The restart: a show saved with one question left, its money taken at
    // the offer; the menu then shows the prize and the money together.
    SaveAShowWithOneQuestionLeft();
    if (HasFatalFailure())
        return;
    Start("offer");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForSteady(kWhole));
    TakeTheMoneyAtTheOffer();
    if (HasFatalFailure())
        return;
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    EXPECT_GT(Difference(Pixels(kRankAndWinnings), winnings), 0.001) << "the money taken is not in the winnings";
    EXPECT_LE(SaveFileSize(), 0) << "the show dropped at the offer is still saved";
    EXPECT_EQ(States(), (std::vector<ShowState>{kShowStart, kQuestionBoard, kQuestion, kAnswerGiven, kVerdict,
                                                kRightAnswer, kNextQuestion, kFinalOffer, kDropOut, kShowEnd}))
        << ReadLog();
    Quit();
    if (HasFatalFailure())
        return;
    ExpectCleanLog("offer");
}

} // namespace
