// The show's other endings played by the automated player, in five parts
// that run side by side. A new show answers the board right, choosing the
// classmates in turn, in three parts: the first four questions, then four
// more and the last two continued from the show saved before them (written
// as the game writes it, its player stored as the game stores players), the
// last taking the final offer and winning the top prize, which the menu then
// shows. A player named at the first start starts a show from the player
// choice's Play and leaves it with the answer window's Drop Out at its
// first question. A show saved with one board question left is continued
// to the final offer, whose money is taken: nothing of the offer stays on
// screen behind the drop-out.

// Google Test first: X11's macros (None, Bool) break its headers.
#include "GamePlayer.h"

#include <cstdint>
#include <fstream>
#include <string>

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
// Where the drop-out banners rest: top right, clear of the studio screen.
constexpr PictureArea kRestingBanner{528, 108, 264, 112};
// The question numbers in file order, a board the game may deal.
const std::vector<int32_t> kFileOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// The show saved at the board after `played` questions (an even number),
// each right with no help used: the classmates chosen in turn, one after
// the opening and one after every second question, the last still at hand.
SavedShowFile BoardSavedAfter(const std::vector<int32_t>& board, size_t played)
{
    SavedShowFile show;
    show.rightAnswers = int32_t(played);
    show.board = board;
    show.played.assign(played, true);
    show.final = int32_t(kBoardQuestions);
    show.current = played > 0 && played <= board.size() ? board[played - 1] : -1;
    show.classmatesUsed.assign(5, false);
    for (size_t card = 0; card <= played / 2 && card < 5; ++card)
        show.classmatesUsed[card] = true;
    show.classmate = int32_t(played / 2);
    return show;
}

// The show's states from its start over the board's questions after
// `played` up to `last`, each right: a new show's opening and classmate
// choice, or a continued show's board; a classmate choice after every
// second question but the last; the board again when questions are left.
std::vector<ShowState> BoardStates(size_t played, size_t last)
{
    std::vector<ShowState> states{kShowStart};
    if (played == 0)
        states.insert(states.end(), {kIntroduction, kChooseClassmate});
    for (size_t question = played + 1; question <= last; ++question) {
        states.insert(states.end(), {kQuestionBoard, kQuestion, kAnswerGiven, kVerdict, kRightAnswer, kNextQuestion});
        if (question % 2 == 0 && question < kBoardQuestions)
            states.push_back(kChooseClassmate);
    }
    if (last < kBoardQuestions)
        states.push_back(kQuestionBoard);
    return states;
}

class GameEndingsTest : public GamePlayer {
protected:
    void SetUp() override
    {
        GamePlayer::SetUp();
        mFolder = GameFolder();
        std::ofstream(mFolder + "/assets/questions.xml") << TrueQuestions();
    }

    void NamePlayerAndGoToTheMenu();
    void StartWithAShowSavedAfter(size_t played, const char* run);
    void ChooseClassmate(int card);
    void PlayTheBoardRight(size_t played, size_t last);
    void PlayFourQuestionsAndClose(size_t played, const char* run);
    void WinTheFinal();
    void DropOutAtTheFirstQuestion();
    void SaveAShowWithOneQuestionLeft();
    void TakeTheMoneyAtTheOffer();

    size_t mChoices = 0;
};

// The saved show of the player, as the game writes it at its board: one
// help of each kind left, nine of the ten board questions (the first nine
// of the file, in file order) played and right, the final the file's last
// question, no classmate chosen.
void GameEndingsTest::SaveAShowWithOneQuestionLeft()
{
    SavedShowFile show;
    show.rightAnswers = int32_t(kBoardQuestions) - 1;
    show.board = kFileOrder;
    show.played.assign(kBoardQuestions - 1, true);
    show.final = int32_t(kBoardQuestions);
    show.classmatesUsed.assign(5, false);
    WriteSavedShow(show);
    ASSERT_EQ(SaveFileSize(), 107);
}

// The first start: a player named, the menu reached by the player choice's
// Back.
void GameEndingsTest::NamePlayerAndGoToTheMenu()
{
    ASSERT_NO_FATAL_FAILURE(NamePlayerAtFirstStart());
    ASSERT_TRUE(ClickUntilChange(kChoiceBack, kChoicePanel)) << "Back did not close the player choice\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kWhole));
}

// The game started at its menu, whose player has a show saved after
// `played` questions.
void GameEndingsTest::StartWithAShowSavedAfter(size_t played, const char* run)
{
    StorePlayer(false);
    ASSERT_NO_FATAL_FAILURE(WriteSavedShow(BoardSavedAfter(kFileOrder, played)));
    ASSERT_NO_FATAL_FAILURE(Start(run));
    ASSERT_TRUE(WaitForSteady(kWhole));
}

// A chosen classmate's card is gone: the next one's is up.
void GameEndingsTest::ChooseClassmate(int card)
{
    ASSERT_TRUE(WaitForState(kChooseClassmate, ++mChoices)) << "no classmate choice\n" << ReadLog();
    EXPECT_TRUE(WaitForChalk(CardArea(card), 0.4)) << "classmate choice " << card + 1 << " did not come to rest";
    ASSERT_TRUE(ClickUntil({Card(card)}, CardArea(card), 0.4, kQuestionBoard, StateCount(kQuestionBoard) + 1))
        << "classmate choice " << card + 1 << " did not close\n"
        << ReadLog();
}

// The board's questions after `played` up to `last`, each right. No help is
// used, so a classmate choice comes after the opening and after every
// second question but the last; a chosen classmate leaves it, so the five
// are chosen in turn.
void GameEndingsTest::PlayTheBoardRight(size_t played, size_t last)
{
    if (played == 0) {
        ASSERT_NO_FATAL_FAILURE(ChooseClassmate(0));
    }
    for (size_t question = played + 1; question <= last; ++question) {
        ASSERT_NO_FATAL_FAILURE(
            AnswerRight(int(question - 1), question - played, question == kBoardQuestions ? "last-question" : nullptr));
        if (question % 2 == 0 && question < kBoardQuestions) {
            ASSERT_NO_FATAL_FAILURE(ChooseClassmate(int(question / 2)));
        }
    }
}

// Continue, the last board question, then the offer's Drop Out: the offer
// goes with its buttons before the banner comes, while the show is still on.
void GameEndingsTest::TakeTheMoneyAtTheOffer()
{
    ASSERT_NO_FATAL_FAILURE(ContinueToTheBoard(1));
    ASSERT_NO_FATAL_FAILURE(AnswerRight(int(kBoardQuestions - 1), 1, nullptr));
    ASSERT_TRUE(WaitForState(kFinalOffer, 1)) << "no final offer after the board\n" << ReadLog();
    // The camera moves to the screens from the offer's start and comes to
    // rest; the offer follows the host's lines.
    ASSERT_TRUE(WaitForSteady(kOfferLabels));
    const std::vector<unsigned long> studio = Pixels(kOfferLabels);
    ASSERT_TRUE(WaitForChange(kOfferLabels, studio, 0.2, 90s)) << "the offer did not come\n" << ReadLog();
    EXPECT_TRUE(WaitForSteady(kOfferLabels)) << "the offer did not come to rest";
    Screenshot("final-offer-stakes");
    const std::vector<unsigned long> noBanner = Pixels(kRestingBanner);
    ASSERT_TRUE(ClickUntil({kOfferDropOut}, kOfferChoices, 0.5, kDropOut, 1))
        << "the offer's Drop Out did not end the show\n" << ReadLog();
    Rest();
    // The banner of what the player takes home comes over the studio, and
    // nothing of the offer stays: its labels' area is the studio as it was
    // before the offer came. Both in one look, taken before the show's end
    // (the log read after the pictures has no end yet), however slow a look.
    double banner = 0, labels = 1;
    bool ended = false;
    const bool seen = WaitUntil(
        [&] {
            banner = Difference(Pixels(kRestingBanner), noBanner);
            labels = Difference(Pixels(kOfferLabels), studio);
            ended = StateCount(kShowEnd) > 0;
            return (banner >= 0.3 && labels < 0.02) || ended;
        },
        30s);
    EXPECT_TRUE(seen && !ended) << "after taking the money, " << banner << " of the banner's area changed (0.3 awaited), "
                                << labels << " of the offer's labels differ from the studio (under 0.02 awaited)"
                                << (ended ? "; the show ended first" : "") << "\n"
                                << ReadLog();
    Screenshot("take-home-banner");
    ASSERT_TRUE(WaitForState(kShowEnd, 1)) << "the dropped show did not end\n" << ReadLog();
}

// The four questions after `played` answered right: the board they come
// back to has saved the show; the game is closed there.
void GameEndingsTest::PlayFourQuestionsAndClose(size_t played, const char* run)
{
    const size_t last = played + 4;
    ASSERT_NO_FATAL_FAILURE(PlayTheBoardRight(played, last));
    ASSERT_TRUE(WaitForState(kQuestionBoard, 5)) << ReadLog();
    EXPECT_EQ(States(), BoardStates(played, last)) << ReadLog();
    ExpectSavedShow(int32_t(last), [&](const std::vector<int32_t>& board) { return BoardSavedAfter(board, last); });
    ExpectCleanLog(run);
    ASSERT_NO_FATAL_FAILURE(CloseGame());
    ExpectSoundIn(mWav);
}

// The final offer taken; the final question answered right.
void GameEndingsTest::WinTheFinal()
{
    ASSERT_TRUE(WaitForState(kFinalOffer, 1)) << "no final offer after the board\n" << ReadLog();
    EXPECT_TRUE(WaitForChalk(kOfferChoices, 0.5)) << "the final offer's choices did not come to rest";
    Screenshot("final-offer");
    ASSERT_TRUE(ClickUntil({kPlayTheFinal}, kOfferChoices, 0.5, kFinalQuestion, 1))
        << "the final was not taken\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window for the final\n" << ReadLog();
    const std::vector<unsigned long> noPrize = Pixels(kMoneyDisplay);
    ASSERT_NO_FATAL_FAILURE(Answer(kTrue, kFinalVerdict, 1, "final-question"));
    ASSERT_TRUE(WaitForState(kWin, 1)) << "the final was not won\n" << ReadLog();
    // The confetti keeps falling: the prize's money display comes to rest.
    EXPECT_TRUE(WaitForChange(kMoneyDisplay, noPrize, 0.3) && WaitForSteady(kMoneyDisplay))
        << "the prize was not shown";
    Screenshot("win");
    ASSERT_TRUE(WaitForState(kShowEnd, 1)) << "the won show did not end\n" << ReadLog();
}

void GameEndingsTest::DropOutAtTheFirstQuestion()
{
    ASSERT_TRUE(ClickUntil({Card(0)}, CardArea(0), 0.4, kQuestionBoard, 1))
        << "the classmate choice did not close\n" << ReadLog();
    Rest();
    ASSERT_TRUE(ClickUntil({Tile(0)}, kTiles, 0.5, kQuestion, 1)) << "tile 0 did not open\n" << ReadLog();
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    ASSERT_TRUE(ClickUntil({kAnswerDropOut}, kChalkboard, 0.9, kDropOut, 1))
        << "Drop Out did not end the show\n" << ReadLog();
    Rest();
    EXPECT_TRUE(WaitForSteady(kWhole)) << "the drop-out did not come to rest";
    Screenshot("drop-out");
    ASSERT_TRUE(WaitForState(kShowEnd, 1)) << "the dropped show did not end\n" << ReadLog();
}

TEST_F(GameEndingsTest, ANewShowAnswersItsFirstQuestionsRightAndIsSaved)
{
    StorePlayer(false);
    ASSERT_NO_FATAL_FAILURE(Start("opening"));
    ASSERT_TRUE(WaitForSteady(kWhole));
    mWelcome = Pixels(kWelcome);
    ASSERT_NO_FATAL_FAILURE(StartNewShow());
    PlayFourQuestionsAndClose(0, "opening");
}

TEST_F(GameEndingsTest, AContinuedShowAnswersFourMoreQuestionsRightAndIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAShowSavedAfter(4, "board"));
    ASSERT_NO_FATAL_FAILURE(ContinueToTheBoard(1));
    PlayFourQuestionsAndClose(4, "board");
}

TEST_F(GameEndingsTest, AContinuedShowAnswersTheLastQuestionsAndTheFinalRightAndWinsTheTopPrize)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAShowSavedAfter(8, "win"));
    const std::vector<unsigned long> nothingWon = Pixels(kRankAndWinnings);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheBoard(1));
    ASSERT_NO_FATAL_FAILURE(PlayTheBoardRight(8, kBoardQuestions));
    ASSERT_NO_FATAL_FAILURE(WinTheFinal());
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    Screenshot("menu-after-win");
    EXPECT_GT(Difference(Pixels(kRankAndWinnings), nothingWon), 0.01) << "the menu does not show the prize won";
    EXPECT_LE(SaveFileSize(), 0) << "the won show is still saved";
    // Then the offer, the final, its verdict, the win, the end.
    std::vector<ShowState> played = BoardStates(8, kBoardQuestions);
    played.insert(played.end(), {kFinalOffer, kFinalQuestion, kFinalVerdict, kWin, kShowEnd});
    EXPECT_EQ(States(), played) << ReadLog();
    ASSERT_NO_FATAL_FAILURE(Quit());
    ExpectCleanLog("win");
    ExpectSoundIn(mWav);
}

TEST_F(GameEndingsTest, AShowStartedFromThePlayerChoiceIsDroppedOutAtItsFirstQuestion)
{
    ASSERT_NO_FATAL_FAILURE(Start("drop-out"));
    ASSERT_NO_FATAL_FAILURE(NamePlayerAndGoToTheMenu());
    const std::vector<unsigned long> winnings = Pixels(kRankAndWinnings);
    // Players, then Play: a new show for the chosen player.
    ASSERT_TRUE(ClickUntilChange(kPlayers, kChoicePanel)) << "Players did not open the player choice\n"
                                                         << ReadLog();
    ASSERT_TRUE(WaitForSteady(kChoicePanel));
    ASSERT_TRUE(ClickUntilChange(kChoicePlay, kChoicePanel)) << "Play did not start a show\n" << ReadLog();
    ASSERT_NO_FATAL_FAILURE(SkipOpening(1));
    ASSERT_NO_FATAL_FAILURE(DropOutAtTheFirstQuestion());
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    EXPECT_LT(Difference(Pixels(kRankAndWinnings), winnings), 0.001)
        << "dropping out with nothing won changed the winnings";
    EXPECT_LE(SaveFileSize(), 0) << "the dropped show is still saved";
    // The opening, board, question and drop out.
    EXPECT_EQ(States(), (std::vector<ShowState>{kShowStart, kIntroduction, kChooseClassmate, kQuestionBoard, kQuestion,
                                                kDropOut, kShowEnd}))
        << ReadLog();
    ASSERT_NO_FATAL_FAILURE(Quit());
    ExpectCleanLog("drop-out");
    ExpectSoundIn(mWav);
}

// A show saved with one question left, its money taken at the offer; the
// menu then shows the money.
TEST_F(GameEndingsTest, AShowContinuedWithOneQuestionLeftTakesTheMoneyAtTheFinalOffer)
{
    StorePlayer(false);
    ASSERT_NO_FATAL_FAILURE(SaveAShowWithOneQuestionLeft());
    ASSERT_NO_FATAL_FAILURE(Start("offer"));
    ASSERT_TRUE(WaitForSteady(kWhole));
    const std::vector<unsigned long> nothingWon = Pixels(kRankAndWinnings);
    ASSERT_NO_FATAL_FAILURE(TakeTheMoneyAtTheOffer());
    Rest();
    ASSERT_TRUE(WaitForSteady(kWhole));
    EXPECT_GT(Difference(Pixels(kRankAndWinnings), nothingWon), 0.001) << "the money taken is not in the winnings";
    EXPECT_LE(SaveFileSize(), 0) << "the show dropped at the offer is still saved";
    EXPECT_EQ(States(), (std::vector<ShowState>{kShowStart, kQuestionBoard, kQuestion, kAnswerGiven, kVerdict,
                                                kRightAnswer, kNextQuestion, kFinalOffer, kDropOut, kShowEnd}))
        << ReadLog();
    ASSERT_NO_FATAL_FAILURE(Quit());
    ExpectCleanLog("offer");
}

} // namespace
