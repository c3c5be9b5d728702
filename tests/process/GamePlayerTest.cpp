// A whole game played in the running program from its real main script, by
// real key presses and clicks, as a person plays it: the first start makes
// a player, a new show goes through the loading screen and the opening to
// the board, where a right answer, the three helps and a wrong answer
// rescued by the Save are played before the game is closed; a restart
// continues the saved show, a wrong answer flunks it out, and the menu's
// Quit button ends the program. The test goes by the show's log lines
// ("Show: state N") and by what the window shows. Every question is true
// or false with "True" right, so the player knows the answers.
//
// With QUILLORY_SCREENSHOT_DIR set, each screen met is saved there as
// NN-what.png, and the game's logs beside them.

// Google Test first: X11's macros (None, Bool) break its headers.
#include "GameScreen.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ImageWriter.h"

using namespace std::chrono_literals;

namespace {

// Two questions of each board grade and a final one, every one true. The
// first grade's are Math, Tobin's best subject: at that grade his answers
// are always right, so his Copy and his Save both count.
std::string TrueQuestions()
{
    std::string text = "<questions>\n";
    for (int grade = 1; grade <= 6; ++grade)
        for (int i = 0; i < (grade == 6 ? 1 : 2); ++i)
            text += "<question><type>2</type><grade>" + std::to_string(grade) + "</grade><subject>" +
                    (grade == 1 ? "Math" : "Science") + "</subject><question>Statement " + std::to_string(grade) +
                    "." + std::to_string(i) +
                    " is true.</question><correct>True</correct><incorrect1>False</incorrect1></question>\n";
    return text + "</questions>\n";
}

struct Point {
    int x, y;
};

// The 800 x 600 picture. The main menu's buttons (160 x 40 at x = 320).
constexpr Point kNewShow{400, 260}, kContinue{400, 310}, kOptions{400, 410}, kQuit{400, 530};
constexpr PictureArea kWelcome{0, 120, 800, 34};
constexpr PictureArea kContinueButton{320, 290, 160, 40};
// The player choice (480 x 400, centred) and the name entry (360 x 300).
constexpr Point kNewPlayer{250, 421}, kChoiceBack{500, 470};
constexpr PictureArea kChoicePanel{160, 100, 480, 400};
constexpr PictureArea kNameEntry{220, 150, 360, 300};
// The options (480 x 400, centred) and the credits.
constexpr Point kCredits{300, 450}, kOptionsDone{500, 450}, kCreditsClose{400, 556};
// The loading screen's progress frame.
constexpr PictureArea kLoadingFrame{100, 400, 600, 44};
// The stage's buttons, a classmate's card, the board's tiles.
constexpr Point kSkip{90, 570}, kStageMainMenu{710, 570};
Point Card(int i)
{
    return {96 + 152 * i, 290};
}
Point Tile(int i)
{
    return {90 + (i % 2) * 320 + 150, 110 + (i / 2) * 90 + 39};
}
// The answer window: true, false, the answer button and the helps' tray.
constexpr Point kTrue{249, 444}, kFalse{551, 444}, kAnswer{400, 540};
constexpr Point kPeek{566, 56}, kCopy{654, 56};
constexpr PictureArea kPeekButton{528, 18, 76, 76};
// The middle of the answer window's chalkboard, and of the studio's main
// screen above it.
constexpr PictureArea kChalkboard{110, 372, 580, 200};
constexpr PictureArea kMainScreen{290, 185, 200, 100};
// Where the pointer rests between clicks: over no button of any screen.
constexpr Point kRest{400, 20};
constexpr PictureArea kWhole{0, 0, 800, 600};

const char* const kPlayerName = "Quinn Ada";
// The player's saved show: the name lower-cased, blanks as "_".
const char* const kSaveFile = "/Dunmere/Quillory/saves/quinn_ada";

class GamePlayerTest : public GameScreenTest {
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        if (const char* dir = std::getenv("QUILLORY_SCREENSHOT_DIR"))
            mShotDir = dir;
        if (!mShotDir.empty())
            ClearShotFolder();
    }

    // The folder made, without the pictures and logs of an earlier run.
    void ClearShotFolder()
    {
        namespace fs = std::filesystem;
        std::error_code failed;
        fs::create_directories(mShotDir, failed);
        EXPECT_FALSE(failed) << mShotDir << ": " << failed.message();
        for (const fs::directory_entry& entry : fs::directory_iterator(mShotDir, failed)) {
            const std::string name = entry.path().filename().string();
            const bool picture = name.size() > 7 && std::isdigit(static_cast<unsigned char>(name[0])) &&
                                 std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '-' &&
                                 entry.path().extension() == ".png";
            const bool log = name.rfind("log-", 0) == 0 && entry.path().extension() == ".txt";
            if (picture || log)
                fs::remove(entry.path(), failed);
        }
    }

    // The show's states in the order the log has them.
    std::vector<int> States()
    {
        std::vector<int> states;
        const std::string log = ReadLog();
        const std::string line = "Show: state ";
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            size_t end = at + line.size();
            int state = 0;
            bool digits = false;
            for (; end < log.size() && std::isdigit(static_cast<unsigned char>(log[end])); ++end) {
                state = state * 10 + (log[end] - '0');
                digits = true;
            }
            if (digits)
                states.push_back(state);
        }
        return states;
    }

    size_t StateCount(int state)
    {
        size_t count = 0;
        for (int s : States())
            count += s == state;
        return count;
    }

    bool WaitForState(int state, size_t count, std::chrono::milliseconds timeout = 120s)
    {
        return WaitUntil([&] { return StateCount(state) >= count; }, timeout);
    }

    // Clicks the points in turn, again and again (a window may not be up
    // yet), until the show has run the state `count` times.
    bool ClickUntil(std::initializer_list<Point> points, int state, size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (StateCount(state) < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            for (Point p : points) {
                ClickAt(p.x, p.y);
                std::this_thread::sleep_for(250ms);
            }
            std::this_thread::sleep_for(300ms);
        }
        return true;
    }

    // Waits until the share of the area's pixels that differ from `before`
    // is at least `share`.
    bool WaitForChange(const PictureArea& area, const std::vector<unsigned long>& before, double share = 0.2,
                       std::chrono::milliseconds timeout = 10s)
    {
        return WaitUntil([&] { return Difference(Pixels(area), before) >= share; }, timeout);
    }

    // Waits until the area looks the same twice in a row.
    bool WaitForSteady(const PictureArea& area, std::chrono::milliseconds timeout = 10s)
    {
        std::vector<unsigned long> last = Pixels(area);
        return WaitUntil(
            [&] {
                std::this_thread::sleep_for(250ms);
                std::vector<unsigned long> now = Pixels(area);
                const bool same = Difference(now, last) == 0.0;
                last = std::move(now);
                return same;
            },
            timeout);
    }

    // Clicks the point until the area changes (a screen opens or closes);
    // the pointer goes back to rest, out of the pictures.
    bool ClickUntilChange(Point point, const PictureArea& area, double share = 0.2)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Rest();
            const std::vector<unsigned long> before = Pixels(area);
            ClickAt(point.x, point.y);
            if (WaitForChange(area, before, share, 4s)) {
                Rest();
                return true;
            }
        }
        return false;
    }

    void Rest() { MovePointer(kRest.x, kRest.y); }

    // The share of the area's pixels that are chalkboard green.
    double GreenShare(const PictureArea& area)
    {
        const std::vector<unsigned long> pixels = Pixels(area);
        size_t green = 0;
        for (unsigned long p : pixels) {
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            green += g > r + 15 && g > b;
        }
        return pixels.empty() ? 0.0 : double(green) / double(pixels.size());
    }

    // The answer window is up once its chalkboard covers the studio.
    bool WaitForAnswerWindow()
    {
        return WaitUntil([&] { return GreenShare(kChalkboard) > 0.9; }, 60s);
    }

    // The studio's main screen changes from what it showed (the question)
    // and settles: a classmate's answer is up.
    bool WaitForMainScreen(const std::vector<unsigned long>& before)
    {
        return WaitForChange(kMainScreen, before, 0.02, 20s) && WaitForSteady(kMainScreen);
    }

    // Key presses for the text, with Shift for capitals.
    void TypeText(const std::string& text)
    {
        Display* d = mX.GetDisplay();
        const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
        for (char c : text) {
            const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
            const KeySym sym = c == ' ' ? XK_space : KeySym(std::tolower(static_cast<unsigned char>(c)));
            const KeyCode code = XKeysymToKeycode(d, sym);
            if (upper)
                XTestFakeKeyEvent(d, shift, True, CurrentTime);
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            XTestFakeKeyEvent(d, code, False, CurrentTime);
            if (upper)
                XTestFakeKeyEvent(d, shift, False, CurrentTime);
            XSync(d, False);
            std::this_thread::sleep_for(80ms);
        }
    }

    // The whole picture as it is now, saved as NN-what.png.
    void Screenshot(const char* what)
    {
        if (mShotDir.empty())
            return;
        const std::vector<unsigned long> pixels = Pixels(kWhole);
        TPngSpec spec;
        spec.width = uint32_t(800 * PictureScale());
        spec.height = uint32_t(600 * PictureScale());
        char name[96];
        std::snprintf(name, sizeof name, "%02d-%s.png", ++mShots, what);
        ASSERT_EQ(pixels.size(), size_t(spec.width) * spec.height) << "the picture for " << name << " was not read";
        spec.rows.reserve(pixels.size() * 3);
        for (unsigned long p : pixels) {
            spec.rows.push_back(uint8_t(p >> 16));
            spec.rows.push_back(uint8_t(p >> 8));
            spec.rows.push_back(uint8_t(p));
        }
        const std::vector<uint8_t> png = MakePng(spec);
        ASSERT_FALSE(png.empty()) << "the picture for " << name << " was not made";
        std::ofstream(mShotDir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }

    // No line of the log tells of trouble; the log is kept with the pictures.
    void ExpectCleanLog(const char* run)
    {
        const std::string log = ReadLog();
        for (const char* trouble : {"rror", "Cannot", "not found", "does not load", "Could not", "no show state"})
            EXPECT_EQ(log.find(trouble), std::string::npos) << trouble << "\n" << log;
        if (!mShotDir.empty())
            std::ofstream(mShotDir + "/log-" + run + ".txt") << log;
    }

    // The sound the game mixed into its WAV file: not silence.
    void ExpectSoundIn(const std::string& wav)
    {
        std::ifstream in(wav, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        ASSERT_GT(data.size(), 44u) << wav << " holds no sound";
        EXPECT_EQ(data.compare(0, 4, "RIFF"), 0);
        EXPECT_NE(data.find_first_not_of('\0', 44), std::string::npos) << wav << " is silent";
    }

    long SaveFileSize()
    {
        std::error_code failed;
        const auto size = std::filesystem::file_size(mData.Path() + kSaveFile, failed);
        return failed ? -1 : long(size);
    }

    // Starts the game with its sound written into a WAV file of this run.
    void Start(const char* run)
    {
        mWav = mSound.Path() + "/" + run + ".wav";
        mAudio = "wav:" + mWav;
        std::remove((mData.Path() + "/Dunmere/Quillory/logfile.txt").c_str());
        StartGame(mFolder);
        if (!HasFatalFailure())
            Rest();
    }

    void MakePlayerAtFirstStart();
    void VisitOptionsAndCredits();
    void StartNewShow();
    void PlayFirstQuestions();
    void UseCopy(int tile, size_t turn);
    void UseSave(int tile, size_t turn);
    void UsePeek(int tile, size_t turn);
    void Answer(Point choice, size_t answered, const char* picture);
    void AnswerRight(int tile, size_t turn, const char* picture);
    void ContinueToTheBoard(size_t boards);
    void FlunkOut();

    std::string mFolder;
    std::string mShotDir;
    std::string mWav;
    TempFolder mSound;
    int mShots = 0;
    std::vector<unsigned long> mNoContinue;
    std::vector<unsigned long> mWelcome;
};

// The first start: the player choice is up; a new player is named by key
// presses, and Back returns to the menu, which greets the player.
void GamePlayerTest::MakePlayerAtFirstStart()
{
    ASSERT_TRUE(WaitForSteady(kWhole)) << ReadLog();
    Screenshot("player-choice");
    ASSERT_TRUE(ClickUntilChange(kNewPlayer, kNameEntry)) << "New Player did not open the name entry\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kNameEntry));
    const std::vector<unsigned long> prompt = Pixels(kNameEntry);
    TypeText(kPlayerName);
    EXPECT_TRUE(WaitForChange(kNameEntry, prompt, 0.001)) << "the typed name is not shown";
    Screenshot("name-entry");
    const std::vector<unsigned long> typed = Pixels(kNameEntry);
    PressKey(XK_Return);
    ASSERT_TRUE(WaitForChange(kNameEntry, typed)) << "Enter did not accept the name\n" << ReadLog();
    ASSERT_TRUE(WaitForSteady(kChoicePanel));
    Screenshot("player-made");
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

// New Show: the loading screen, then the opening, its voice-over skipped
// line by line, up to the classmate choice.
void GamePlayerTest::StartNewShow()
{
    ASSERT_TRUE(ClickUntilChange(kNewShow, kLoadingFrame)) << "New Show did not open the loading screen\n"
                                                          << ReadLog();
    Screenshot("loading");
    EXPECT_GT(Difference(mWelcome, Pixels(kWelcome)), 0.01) << "the menu had no welcome over its backdrop";
    ASSERT_TRUE(WaitForState(0, 1)) << "the show did not start\n" << ReadLog();
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (StateCount(2) == 0 && std::chrono::steady_clock::now() < deadline) {
        ClickAt(kSkip.x, kSkip.y);
        Rest();
        std::this_thread::sleep_for(1500ms);
    }
    ASSERT_EQ(StateCount(2), 1u) << "no classmate choice after the opening\n" << ReadLog();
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

// Once the answer window is up: the choice, then the answer button until
// the show has the answer (its `answered`-th); the picture, when asked for,
// is taken between the two.
void GamePlayerTest::Answer(Point choice, size_t answered, const char* picture)
{
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    ClickAt(choice.x, choice.y);
    Rest();
    std::this_thread::sleep_for(300ms);
    if (picture)
        Screenshot(picture);
    ASSERT_TRUE(ClickUntil({kAnswer}, 7, answered)) << "the answer was not taken\n" << ReadLog();
    Rest();
}

// A question picked and answered right.
void GamePlayerTest::AnswerRight(int tile, size_t turn, const char* picture)
{
    ASSERT_TRUE(WaitForState(3, turn)) << ReadLog();
    ASSERT_TRUE(ClickUntil({Tile(tile)}, 4, turn)) << "tile " << tile << " did not open\n" << ReadLog();
    Answer(kTrue, StateCount(7) + 1, picture);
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
// to the menu. The board came back with its played questions gone.
void GamePlayerTest::FlunkOut()
{
    ClickAt(Tile(0).x, Tile(0).y);
    Rest();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(StateCount(4), 0u) << "a question played before the restart opened again";
    ASSERT_TRUE(ClickUntil({Tile(4)}, 4, 1)) << "tile 4 did not open\n" << ReadLog();
    Answer(kFalse, 1, nullptr);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForState(17, 1)) << "the show did not flunk out\n" << ReadLog();
    Rest();
    std::this_thread::sleep_for(2500ms);
    Screenshot("flunk-out");
    ASSERT_TRUE(WaitForState(20, 2)) << "the show did not end\n" << ReadLog();
}

TEST_F(GamePlayerTest, APlayerMadeAtTheFirstStartPlaysAShowSavedAtTheBoardAndFlunksItOutAfterARestart)
{
    mFolder = GameFolder();
    std::ofstream(mFolder + "/assets/questions.xml") << TrueQuestions();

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
    // The stage's main-menu button leaves the show at its board; it stays
    // saved there.
    ContinueToTheBoard(1);
    if (HasFatalFailure())
        return;
    Rest();
    std::this_thread::sleep_for(2s);
    Screenshot("board-continued");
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
    const std::vector<int> continued{0, 3, 20, 0, 3, 4, 7, 8, 10, 17, 20};
    EXPECT_EQ(States(), continued) << ReadLog();

    // Quit.
    ClickAt(kQuit.x, kQuit.y);
    const std::optional<int> status = WaitChild(mPid, 15s);
    ASSERT_TRUE(status.has_value()) << "still running after Quit\n" << ReadLog();
    EXPECT_EQ(*status, 0);
    mPid = -1;
    ExpectCleanLog("second");
    ExpectSoundIn(mWav);
}

} // namespace
