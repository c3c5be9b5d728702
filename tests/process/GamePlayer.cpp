// The automated player's moves: reading the show's states from the log,
// watching the picture and clicking and typing into the game's window.

// Google Test first: X11's macros (None, Bool) break its headers.
#include "GamePlayer.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "game/base/ScreenSize.h"
#include "game/show/GameSettings.h"
#include "platform/AssetNames.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "support/ImageWriter.h"

using namespace std::chrono_literals;
using namespace player;
using namespace KShow;

// Builds a question file of eleven questions, each true with True as its correct answer: two for
// each grade from 1 to 5 and one for grade 6, which comes last. Grade 1 is Math and the rest
// Science. Questions of the grade equal to typedGrade get type "6" and no incorrect1, and the
// others get type "2" with False as incorrect1; with typedGrade 3, for example, only the two
// grade-3 questions differ.
std::string player::TrueQuestions(int typedGrade)
{
    std::string text = "<questions>\n";
    for (int grade = 1; grade <= 6; ++grade)
        for (int i = 0; i < (grade == 6 ? 1 : 2); ++i)
            text += std::string("<question><type>") + (grade == typedGrade ? "6" : "2") + "</type><grade>" +
                    std::to_string(grade) + "</grade><subject>" + (grade == 1 ? "Math" : "Science") +
                    "</subject><question>Statement " + std::to_string(grade) + "." + std::to_string(i) +
                    " is true.</question><correct>True</correct>" +
                    (grade == typedGrade ? "" : "<incorrect1>False</incorrect1>") + "</question>\n";
    return text + "</questions>\n";
}

void GamePlayer::SetUp()
{
    // The base setup runs first, and the assignment then replaces any arguments it left in
    // mArguments.
    GameScreenTest::SetUp();
    // 25 frames a second: the player looks at what the screens show, not
    // how often they are drawn, and a two-core machine keeps the time for
    // the rest of the suite beside it.
    mArguments = {"options=frameinterval=40"};
    // With no screenshot folder in the environment, mShotDir stays empty, so Screenshot and
    // ExpectCleanLog write no files.
    if (const char* dir = std::getenv("QUILLORY_SCREENSHOT_DIR"))
        mShotDir = dir;
    if (!mShotDir.empty())
        ClearShotFolder();
}

// Rereads the whole log on every call, so states come in log order and counts cover everything
// logged since Start removed the old log file.
std::vector<ShowState> GamePlayer::States()
{
    std::vector<ShowState> states;
    const std::string log = ReadLog();
    const std::string line = "Show: state ";
    // Searching again from at + 1 finds each occurrence once; an occurrence with no digits after
    // it is skipped, and "Show: state 12" gives state 12.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        size_t end = at + line.size();
        int state = 0;
        bool digits = false;
        for (; end < log.size() && std::isdigit(static_cast<unsigned char>(log[end])); ++end) {
            state = state * 10 + (log[end] - '0');
            digits = true;
        }
        if (digits)
            states.push_back(ShowState(state));
    }
    return states;
}

// The count is cumulative, which is why callers wait for the Nth occurrence of a state rather than
// for the state alone.
size_t GamePlayer::StateCount(ShowState state)
{
    size_t count = 0;
    for (ShowState s : States())
        count += s == state;
    return count;
}

bool GamePlayer::WaitForState(ShowState state, size_t count, std::chrono::milliseconds timeout)
{
    return WaitUntil([&] { return StateCount(state) >= count; }, timeout);
}

// Returns true at once if done already holds. Otherwise it clicks every point, parks the pointer
// and gives done 500 ms, repeating until the Patient(60s) deadline.
bool GamePlayer::ClickUntil(std::initializer_list<Point> points, const std::function<bool()>& untouched,
                            const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + Patient(60s);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        for (Point p : points)
            ClickAt(p.x, p.y);
        Rest();
        if (WaitUntil(done, 500ms))
            return true;
        // The screen has changed, so the click landed: clicking again could hit whatever replaced
        // it, so only done is awaited, for up to 120 s.
        if (!untouched())
            return WaitUntil(done, 120s);
    }
    return true;
}

bool GamePlayer::ClickUntil(std::initializer_list<Point> points, const PictureArea& screen, double share,
                            ShowState state, size_t count)
{
    // The screen counts as untouched while, once settled, more than `share` of it is green; with
    // kTiles and 0.5, clicks repeat while the board is still over half green.
    const auto up = [&] {
        Settled(screen);
        return GreenShare(screen) > share;
    };
    return ClickUntil(points, up, [&] { return StateCount(state) >= count; });
}

bool GamePlayer::WaitForChange(const PictureArea& area, const std::vector<unsigned long>& before, double share,
                               std::chrono::milliseconds timeout)
{
    return WaitUntil([&] { return Difference(Pixels(area), before) >= share; }, timeout);
}

// Steady means two reads 250 ms apart differ by less than kUnchanged; the first comparison is
// against the read taken before waiting.
bool GamePlayer::WaitForSteady(const PictureArea& area, std::chrono::milliseconds timeout)
{
    std::vector<unsigned long> last = Pixels(area);
    return WaitUntil(
        [&] {
            std::vector<unsigned long> now = NextPixels(area, 250ms);
            const bool same = Difference(now, last) < kUnchanged;
            last = std::move(now);
            return same;
        },
        timeout);
}

bool GamePlayer::ClickUntilChange(Point point, const PictureArea& area, double share)
{
    return GameScreenTest::ClickUntilChange(point, area, share, kRest);
}

// The pointer is parked at kRest so that hovering over a button does not change the pixels
// compared afterwards.
void GamePlayer::Rest()
{
    MovePointer(kRest.x, kRest.y);
}

// Pixels are read as 0xRRGGBB. An empty area gives 0.0 rather than dividing by zero.
double GamePlayer::Share(const PictureArea& area, bool (*colour)(int r, int g, int b))
{
    const std::vector<unsigned long> pixels = Pixels(area);
    size_t count = 0;
    for (unsigned long p : pixels)
        count += colour(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
    return pixels.empty() ? 0.0 : double(count) / double(pixels.size());
}

double GamePlayer::GreenShare(const PictureArea& area)
{
    // Green means g beats r by more than 15 and beats b; for 0x204A10, r 32, g 74 and b 16 pass
    // since 74 > 47 and 74 > 16.
    return Share(area, [](int r, int g, int b) { return g > r + 15 && g > b; });
}

bool GamePlayer::WaitForChalk(const PictureArea& area, double share)
{
    // The && means the steadiness wait runs only if the green share came within 20 s.
    return WaitUntil([&] { return GreenShare(area) > share; }, 20s) && WaitForSteady(area);
}

bool GamePlayer::WaitForAnswerWindow()
{
    // The answer window is taken as up once more than 90% of the chalkboard is green.
    return WaitUntil([&] { return GreenShare(kChalkboard) > 0.9; }, 60s);
}

bool GamePlayer::WaitForMainScreen(const std::vector<unsigned long>& before)
{
    return WaitForChange(kMainScreen, before, 0.02, 20s) && WaitForSteady(kMainScreen);
}

// Each character is pressed and released through XTest, with Shift held for capitals. The keysym
// is the lowercased character's code, which matches X's keysyms for letters and digits; space
// needs XK_space.
void GamePlayer::TypeText(const std::string& text)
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
        // Each key is flushed to the server and followed by an 80 ms pause before the next.
        XSync(d, False);
        std::this_thread::sleep_for(80ms);
    }
}

// Does nothing without a folder. Otherwise it names the picture from a running count, so the third
// picture taken, "loading", becomes "03-loading.png", the pattern ClearShotFolder removes.
void GamePlayer::Screenshot(const char* what)
{
    if (mShotDir.empty())
        return;
    const std::vector<unsigned long> pixels = Pixels(kWhole);
    TPngSpec spec;
    spec.width = uint32_t(kScreenWidth * PictureScale());
    spec.height = uint32_t(kScreenHeight * PictureScale());
    char name[96];
    std::snprintf(name, sizeof name, "%02d-%s.png", ++mShots, what);
    // The picture must have exactly the scaled screen's pixel count before it is split into RGB
    // bytes.
    ASSERT_EQ(pixels.size(), size_t(spec.width) * spec.height) << "the picture for " << name << " was not read";
    spec.rows.reserve(pixels.size() * 3);
    for (unsigned long p : pixels) {
        spec.rows.push_back(uint8_t(p >> 16));
        spec.rows.push_back(uint8_t(p >> 8));
        spec.rows.push_back(uint8_t(p));
    }
    const std::vector<uint8_t> png = MakePng(spec);
    ASSERT_FALSE(png.empty()) << "the picture for " << name << " was not made";
    // The temporary stream is written and closed within this one statement.
    std::ofstream(mShotDir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

void GamePlayer::ExpectCleanLog(const char* run)
{
    const std::string log = ReadLog();
    // "rror" catches both "Error" and "error". The log is copied to log-<run>.txt only when a
    // screenshot folder is set.
    for (const char* trouble : {"rror", "Cannot", "not found", "does not load", "Could not", "no show state"})
        EXPECT_EQ(log.find(trouble), std::string::npos) << trouble << "\n" << log;
    if (!mShotDir.empty())
        std::ofstream(mShotDir + "/log-" + run + ".txt") << log;
}

void GamePlayer::ExpectSoundIn(const std::string& wav)
{
    std::ifstream in(wav, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    // A missing file reads as empty and fails here. 44 bytes is the size of a canonical WAV
    // header, so the sound must go past it, begin with RIFF, and hold some nonzero byte after the
    // header.
    ASSERT_GT(data.size(), 44u) << wav << " holds no sound";
    EXPECT_EQ(data.compare(0, 4, "RIFF"), 0);
    EXPECT_NE(data.find_first_not_of('\0', 44), std::string::npos) << wav << " is silent";
}

long GamePlayer::SaveFileSize()
{
    std::error_code failed;
    const auto size = std::filesystem::file_size(mData.Path() + kSaveFile, failed);
    // Gives -1 for a missing file, so the tests' EXPECT_LE(SaveFileSize(), 0) accepts either no
    // file or an empty one.
    return failed ? -1 : long(size);
}

std::optional<SavedShowFile> GamePlayer::ReadSavedShow()
{
    std::ifstream in(mData.Path() + kSaveFile, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return SavedShowFile::Read(bytes.str());
}

void GamePlayer::WriteSavedShow(const SavedShowFile& show)
{
    const std::string file = mData.Path() + kSaveFile;
    // The temporary ofstream is destroyed at the end of its statement, flushing the bytes before
    // the size check reads the file.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    const std::string bytes = show.Bytes();
    std::ofstream(file, std::ios::binary) << bytes;
    ASSERT_EQ(SaveFileSize(), long(bytes.size())) << file << " was not written";
}

void GamePlayer::ExpectSavedShow(int32_t right,
                                 const std::function<SavedShowFile(const std::vector<int32_t>&)>& expected)
{
    std::optional<SavedShowFile> saved;
    // Polls for up to 10 s for a save holding `right` answers; a timeout is not itself a failure,
    // and the assertions below judge the last file read.
    WaitUntil(
        [&] {
            saved = ReadSavedShow();
            return saved && saved->rightAnswers == right;
        },
        10s);
    ASSERT_TRUE(saved.has_value()) << "the show was not saved at the board";
    ASSERT_EQ(saved->board.size(), 10u) << *saved;
    // Each tile must hold a question from its own pair in file order: tile 3 may hold question 2
    // or 3, since 2 / 2 and 3 / 2 both equal 3 / 2.
    for (size_t tile = 0; tile < saved->board.size(); ++tile)
        EXPECT_EQ(size_t(saved->board[tile]) / 2, tile / 2) << "tile " << tile << ": " << *saved;
    // The expected show is built from the board actually saved, so the game's order within each
    // pair does not fail the comparison.
    EXPECT_EQ(*saved, expected(saved->board));
}

void GamePlayer::StorePlayer(bool subtitles)
{
    // The preferences are written with the game's key and folders, all under the test's data
    // folder.
    const std::string user = mData.Path() + "/Dunmere/Quillory";
    std::filesystem::create_directories(user);
    SetConfig("encryptionkey", GameSettings::kPrefsKey);
    ClearRegisteredFiles();
    SetAssetFolders(user.c_str(), user.c_str(), user.c_str());
    {
        TPrefs prefs(true);
        prefs.SetString("name", kPlayerName, 0, false);
        prefs.SetInt(GameSettings::kSubtitlesKey, subtitles ? 1 : 0, 0, false);
        prefs.SetInt("curuser", 0, -1, true);
    }
    ClearConfig();
    ClearRegisteredFiles();
    SetAssetFolders("", "", "");
}

void GamePlayer::Start(const char* run)
{
    // Each run writes its sound to its own .wav, which ExpectSoundIn later checks.
    mWav = mSound.Path() + "/" + run + ".wav";
    mAudio = "wav:" + mWav;
    // The old log is removed so that state counts start from this run.
    std::remove((mData.Path() + "/Dunmere/Quillory/logfile.txt").c_str());
    StartGame(mFolder);
    if (!HasFatalFailure())
        Rest();
}

// The folder made, without the pictures and logs of an earlier run.
void GamePlayer::ClearShotFolder()
{
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::create_directories(mShotDir, failed);
    EXPECT_FALSE(failed) << mShotDir << ": " << failed.message();
    // Only names of two digits, a dash and .png, longer than 7 characters, and log-*.txt files are
    // removed; any other file in the folder stays.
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

void GamePlayer::NamePlayerAtFirstStart()
{
    // The name entry must change once typing starts and again on Enter before the player choice
    // panel is waited on.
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
}

void GamePlayer::SkipOpening(size_t show)
{
    ASSERT_TRUE(WaitForState(kShowStart, show)) << "show " << show << " did not start\n" << ReadLog();
    // The opening lasts seconds: its classmate choice is still to come.
    const size_t choices = StateCount(kChooseClassmate) + 1;
    const auto chosen = [&] { return StateCount(kChooseClassmate) >= choices; };
    const auto deadline = std::chrono::steady_clock::now() + Patient(120s);
    while (!chosen() && std::chrono::steady_clock::now() < deadline) {
        // A press a line: the show gives no sign of a line's start, so the
        // next press waits the time a line takes to start after a skip.
        ClickAt(kSkip.x, kSkip.y);
        Rest();
        WaitUntil(chosen, 500ms);
    }
    ASSERT_EQ(StateCount(kChooseClassmate), choices) << "no classmate choice after the opening\n" << ReadLog();
}

void GamePlayer::StartNewShow()
{
    // Counting shows first lets SkipOpening wait for the new one. mWelcome must have been captured
    // by the caller before this is called.
    const size_t shows = StateCount(kShowStart);
    ASSERT_TRUE(ClickUntilChange(kNewShow, kLoadingFrame)) << "New Show did not open the loading screen\n"
                                                          << ReadLog();
    Screenshot("loading");
    EXPECT_GT(Difference(mWelcome, Pixels(kWelcome)), 0.01) << "the menu had no welcome over its backdrop";
    SkipOpening(shows + 1);
}

void GamePlayer::Answer(Point choice, ShowState answered, size_t count, const char* picture)
{
    ASSERT_TRUE(WaitForAnswerWindow()) << "no answer window\n" << ReadLog();
    // For a picture, the choice is clicked once on its own so that the shot shows the selection
    // before it is answered.
    if (picture) {
        ClickAt(choice.x, choice.y);
        Rest();
        EXPECT_TRUE(WaitForSteady(kChalkboard)) << "the answer window did not come to rest";
        Screenshot(picture);
    }
    // The choice again with each try: a click lost while the window settles
    // would leave the answer button without an answer to give. Both go
    // again only while the window is up, not yet gone with the answer.
    ASSERT_TRUE(ClickUntil({choice, kAnswer}, kChalkboard, 0.9, answered, count)) << "the answer was not taken\n"
                                                                                 << ReadLog();
}

void GamePlayer::ContinueToTheBoard(size_t boards)
{
    ASSERT_TRUE(ClickUntilChange(kContinue, kLoadingFrame)) << "Continue did not open the loading screen\n"
                                                           << ReadLog();
    ASSERT_TRUE(WaitForState(kQuestionBoard, boards)) << "the saved show did not come back to the board\n"
                                                      << ReadLog();
    // A continued show must log no introduction at all.
    EXPECT_EQ(StateCount(kIntroduction), 0u) << "the opening ran again\n" << ReadLog();
}

// `turn` serves both as the board and question count to reach and as the right-answer count
// expected, counted from the run's start.
void GamePlayer::AnswerRight(int tile, size_t turn, const char* picture)
{
    ASSERT_TRUE(WaitForState(kQuestionBoard, turn)) << ReadLog();
    ASSERT_TRUE(ClickUntil({Tile(tile)}, kTiles, 0.5, kQuestion, turn))
        << "tile " << tile << " did not open\n" << ReadLog();
    ASSERT_NO_FATAL_FAILURE(Answer(kTrue, kAnswerGiven, StateCount(kAnswerGiven) + 1, picture));
    ASSERT_TRUE(WaitForState(kRightAnswer, turn)) << "question " << turn << " was not right\n" << ReadLog();
}

void GamePlayer::Quit()
{
    ClickAt(kQuit.x, kQuit.y);
    // One click on Quit; the game must exit within 15 s with status 0.
    const std::optional<int> status = WaitChild(mPid, 15s);
    ASSERT_TRUE(status.has_value()) << "still running after Quit\n" << ReadLog();
    EXPECT_EQ(*status, 0);
    mPid = -1;
}
