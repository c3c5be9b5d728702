// Soak: many whole shows in one process, from the game's own main script.
// The main menu (scripts/mainloop.lua, mainmenu.lua) starts each show with a
// click on New Show or Continue; the loading screen (loading.lua) loads the
// set, the cast and the questions and opens the stage (demo.lua, stage.lua);
// the show plays to an ending and pops back to the menu. Everything runs on
// the recording display with a fake clock moved 50 ms a pass, with the
// whole-show fixture's questions, classmates and set (screens, no meshes)
// and no sound; the player clicks through the window manager.
// Endings rotate: win, flunk out at the board, flunk out at the final, drop
// out at the offer, drop out at the board, and a show left at the board by
// the stage's main-menu button then resumed by the menu's Continue; the win
// uses Peek and Copy, and once a rotation the menu's options and studio
// tour open and close before the show.
//
// Prints a line every ten shows (shows, resident MB, seconds), then the peak
// resident memory, the resident memory after show 10 and after the last,
// the growth per show in between and the unexpected log lines. Exits
// non-zero on a log error, a stuck show, windows left behind, or growth
// above the limit.
//
//   soak_shows [SHOWS] [MAX_KB_PER_SHOW]   (defaults 100, 16; run it
//   through tools/bench/run soak-shows)
//
// The limit: resident memory is read in whole pages and the allocator and
// the Lua collector move it a little from show to show (0 to 2 KB a show
// over 90 shows here), while a leak of a show's windows, question records
// or textures is tens of KB a show at the least; 32 KB held each show reads
// as 34 KB a show.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench-timing.h"
#include "game/show/SettingsTestSupport.h"
#include "game/show/WholeShowFixture.h"
#include "game/show/GameMain.h"
#include "game/show/GameSettings.h"
#include "game/show/ShowScriptLua.h"
#include "game/show/event/EventTrigger.h"
#include "game/show/screens/MainMenu.h"
#include "game/show/screens/QContinue.h"
#include "game/stage/StageLua.h"
#include "game/stage/StageWindow.h"
#include "game/stage/anim/ShowAnimLua.h"
#include "platform/AssetNames.h"

namespace {

// One round from the menu back to the menu, after a visit to the options
// and the studio tour when extras is set. Board moves, one per board visit:
// 'R' right, 'W' wrong, 'p' Peek then right, 'c' Copy, 'D' the answer
// window's Drop Out, 'M' the stage's main-menu button (the show is saved at
// the board). At the final offer: 'C' continue, 'D' drop out, 0 none
// expected. Then the show states the round must log from the offer on.
struct Round {
    const char* name;
    bool extras;
    bool resume;
    const char* board;
    char offer;
    bool finalRight;
    std::vector<int> ending;
};

const Round kRounds[] = {
    {"win with help", false, false, "RpcRRRRRRR", 'C', true, {14, 15, 16, 19, 20}},
    {"flunk out at the board", true, false, "RRWW", 0, false, {17, 20}},
    {"flunk out at the final", false, false, "RRRRRRRRRR", 'C', false, {14, 15, 16, 17, 20}},
    {"drop out at the offer", false, false, "RRRRRRRRRR", 'D', false, {14, 18, 20}},
    {"save at the board", false, false, "RRRM", 0, false, {20}},
    {"continue to a win", false, true, "RRRRRRR", 'C', true, {14, 15, 16, 19, 20}},
    {"drop out at the board", false, false, "RRRRD", 0, false, {18, 20}},
};

// Resident and peak resident memory of the process, in KB.
long StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

struct Figures {
    int shows = 0;
    int maxGrowthKb = 16;
    std::vector<long> rssKb; // after each show
    std::vector<std::string> errors;
    int errorCount = 0;
    std::vector<std::string> faults;
};
Figures gFigures;

class SoakShows : public wholeshow::WholeShowFixture {
protected:
    void SetUp() override
    {
        WholeShowFixture::SetUp();
        // The menu's loading screen pushes the show's layers itself.
        mManager->DoPopModal(TString("loading_window"));
        DeleteDeferred();
        ForgetDeletedStudio();

        const std::string root = mLog.Path();
        std::filesystem::create_directories(root + "/user");
        SetAssetFolders((root + "/user").c_str(), (root + "/common").c_str(), (root + "/desktop").c_str());
        mSettingsHost.windows = mManager.get();
        GameSettings::Create(&mSettingsHost);
        GameSettings::Instance()->CreateNewUser(TString("Ada"));

        for (const char* name : {"mainloop.lua", "mainmenu.lua", "loading.lua", "demo.lua", "stage.lua",
                                 "stagebuttons.lua", "chooseplayer.lua", "entername.lua", "deleteplayer.lua",
                                 "options.lua", "credits.lua"})
            AddScript(name);
        for (const char* font : {"fonts/default.mvec", "fonts/bold.mvec"})
            RegisterMemoryFile(font, mFace.data(), uint32_t(mFace.size()));
        for (const char* face : {"button_normal", "button_pressed", "button_rollover", "button_on"})
            screentest::gPictures[std::string("ui/") + face + ".png"] = {160, 40};
        for (const char* part : {"slider_top", "slider_mid", "slider_bot"})
            screentest::gPictures[std::string("ui/") + part + ".png"] = {12, 12};
        for (const char* part : {"slider_thumb", "slider_thumb_roll"})
            screentest::gPictures[std::string("ui/") + part + ".png"] = {22, 22};
        for (const char* box : {"check_off", "check_on"})
            screentest::gPictures[std::string("ui/") + box + ".png"] = {24, 24};
        screentest::gPictures["ui/panel.png"] = {480, 400};
        screentest::gPictures["ui/title_backdrop.png"] = {800, 600};
        screentest::gPictures["ui/loading_frame.png"] = {600, 44};
        screentest::gPictures["ui/loading_bar.png"] = {580, 24};

        RegisterGameWindowTypes(mManager.get());
        RegisterShowAnimationLua(mScript->GetState());
        RegisterStageLua(mScript->GetState());
        RegisterShowScriptLua(mScript->GetState());
        mTrigger.reset(KEvent::InstallEventTrigger(mHost.tasks, [] { KAnim::AnimManager::Instance()->Update(); }));
        ASSERT_TRUE(mScript->RunFile(TString("scripts/mainloop.lua"))) << mLog.Text();
    }

    void TearDown() override
    {
        mTrigger.reset();
        mManager->DoPopModal(TString("main menu"));
        DeleteDeferred();
        WholeShowFixture::TearDown();
        GameSettings::Destroy();
        for (const char* font : {"fonts/default.mvec", "fonts/bold.mvec"})
            RegisterMemoryFile(font, nullptr, 0);
        SetAssetFolders("", "", "");
    }

    // The game's script under the names its readers use.
    void AddScript(const std::string& name)
    {
        AddSource("scripts/" + name);
        std::ifstream in(std::string(QUILLORY_SOURCE_DIR) + "/assets/scripts/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        AddFile("assets/scripts/" + name, text.str());
    }

    // One pass of the game's loop: the idle pass of the application tasks
    // and the main script, then the window manager's idle work (messages,
    // a frame with the frame pass of the tasks, deferred deletions).
    void Step()
    {
        uitest::gNow += wholeshow::kPassMs;
        // The recording display keeps every call; only the memory of the
        // game counts here.
        GfxRecordingLog().Clear();
        mHost.tasks.RunAll(kPassIdle);
        if (mScript->IsReady(kPassIdle))
            mScript->Run();
        mManager->Invalidate();
        mManager->HandleEvent(uitest::Ev(kEventIdle));
        mManager->DispatchMessages();
    }
    void StepFor(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += wholeshow::kPassMs)
            Step();
    }

    // A shown window of the kind anywhere on screen that the player has not
    // acted on yet.
    template <class W>
    W* Unseen(TWindow* root = nullptr)
    {
        if (!root)
            root = mManager->GetRootWindow();
        auto* window = dynamic_cast<W*>(root);
        if (window && window->HasFlags(kWindowShown) && !window->FindChild(TString(kSeen)))
            return window;
        for (TWindow* child : root->GetChildren())
            if (W* found = Unseen<W>(child))
                return found;
        return nullptr;
    }
    // The first window of the kind anywhere on screen.
    template <class W>
    W* Find(TWindow* root = nullptr)
    {
        if (!root)
            root = mManager->GetRootWindow();
        if (auto* window = dynamic_cast<W*>(root))
            return window;
        for (TWindow* child : root->GetChildren())
            if (W* found = Find<W>(child))
                return found;
        return nullptr;
    }
    TMainMenu* Menu()
    {
        TModalWindow* top = mManager->GetTopModal();
        return top ? TWindow::Cast<TMainMenu>(top->FindChild(TString("main_menu"))) : nullptr;
    }
    static std::string FirstShown(TWindow* root, const std::string& prefix, int first, int last)
    {
        for (int i = first; i <= last; ++i) {
            std::string name = prefix + (prefix == "btn" && i < 10 ? "0" : "") + std::to_string(i);
            TWindow* button = root->FindChild(TString(name.c_str()));
            if (button && button->HasFlags(kWindowShown))
                return name;
        }
        return std::string();
    }

    // Waits at most ms of show time for the menu to be on top.
    bool AtMenu(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms && !Menu(); t += wholeshow::kPassMs)
            Step();
        return Menu() != nullptr;
    }

    TWindow* TopChild(const char* name)
    {
        TModalWindow* top = mManager->GetTopModal();
        return top ? top->FindChild(TString(name)) : nullptr;
    }
    void PressKey(int32_t key)
    {
        mManager->HandleEvent(uitest::Ev(kEventKeyDown, 0, 0, key));
        mManager->HandleEvent(uitest::Ev(kEventKeyUp, 0, 0, key));
        mManager->DispatchMessages();
    }

    void VisitMenuScreens();
    void PlayRound(const Round& round);
    void CheckLog(int show);
    // The show states of the log from the offer (14) on, in order; whether
    // the opening (state 1) ran.
    std::vector<int> EndingStates(bool* opening) const
    {
        std::vector<int> states;
        for (int state : LoggedStates()) {
            *opening = *opening || state == 1;
            if (state >= 14)
                states.push_back(state);
        }
        return states;
    }

    settingstest::FakeSettingsHost mSettingsHost;
    std::unique_ptr<KEvent::EventTrigger> mTrigger;
};

// The menu's other screens: the options, closed by their Done button, and
// the studio tour, a few shots and then Escape.
void SoakShows::VisitMenuScreens()
{
    Click(Menu(), "btn_Options");
    TWindow* options = nullptr;
    for (uint32_t t = 0; t < 5000 && !options; t += wholeshow::kPassMs) {
        Step();
        options = TopChild("options");
    }
    ASSERT_NE(options, nullptr) << "the options did not open\n" << mLog.Text();
    Click(options, "btn_exit");
    ASSERT_TRUE(AtMenu(5000)) << "the options did not close";

    Click(Menu(), "btn_Studio");
    StepFor(3000);
    ASSERT_NE(Find<KDemo>(), nullptr) << "no studio tour\n" << mLog.Text();
    for (int shot = 0; shot < 4; ++shot) {
        PressKey('A');
        StepFor(1500);
    }
    PressKey(27);
    ASSERT_TRUE(AtMenu(5000)) << "the studio tour did not end";
    EXPECT_EQ(Find<KDemo>(), nullptr);
}

void SoakShows::PlayRound(const Round& round)
{
    ASSERT_TRUE(AtMenu(5000)) << "no menu before " << round.name;
    if (round.extras) {
        ASSERT_NO_FATAL_FAILURE(VisitMenuScreens());
    }
    // The stage's main-menu button leaves a saved show the menu offers.
    Click(Menu(), round.resume ? "btn_ContinueGame" : "btn_NewGame");
    ASSERT_FALSE(HasFatalFailure());

    size_t moves = 0;
    char move = 0;
    bool offered = false;
    bool started = false;
    const uint32_t start = uitest::gNow;
    while (uitest::gNow - start < 30u * 60 * 1000 && !HasFatalFailure()) {
        Step();
        if (!Menu())
            started = true;
        else if (started)
            break;
        if (auto* choice = Unseen<Quillory::ChooseClassmate>()) {
            Mark(choice);
            Click(choice, FirstShown(choice, "btn", 1, 5));
        }
        if (auto* board = Unseen<KQuestion::QuestionBoard>()) {
            Mark(board);
            ASSERT_LT(moves, std::string(round.board).size()) << round.name << ": a board past the plan";
            move = round.board[moves++];
            if (move == 'M') {
                auto* stage = Find<KDemo>();
                ASSERT_NE(stage, nullptr);
                Click(stage, "btn_mainmenu");
                continue;
            }
            Click(board, FirstShown(board, "btn_q", 0, 9));
        }
        if (auto* offer = Unseen<KQuestion::QContinue>()) {
            ASSERT_NE(round.offer, 0) << round.name << ": an offer after " << moves << " moves";
            Mark(offer);
            offered = true;
            Click(offer, round.offer == 'C' ? "Btn_continue" : "btn_DropOut");
        }
        if (auto* window = Unseen<KQuestion::QWindow>()) {
            Mark(window);
            StepFor(1500);
            if (offered) {
                Answer(window, round.finalRight);
            } else if (move == 'D') {
                Click(window, "btn_DropOut");
            } else if (move == 'c') {
                // The classmate answers; the window closes by itself.
                Click(window, "btn_Copy");
            } else {
                if (move == 'p') {
                    Click(window, "btn_Peek");
                    StepFor(5500);
                }
                Answer(window, move != 'W');
            }
        }
    }
    ASSERT_TRUE(started && Menu()) << round.name << ": not back at the menu; state " << mShow->GetRecord().state
                                   << "\n" << mLog.Text();
    EXPECT_EQ(moves, std::string(round.board).size()) << round.name;
    if (round.offer) {
        EXPECT_TRUE(offered) << round.name;
    }
}

// Counts the log lines of the show that the headless run does not explain
// (the whole-show fixture's list, and those below), then starts a new log.
void SoakShows::CheckLog(int show)
{
    static const char* const kHeadless[] = {
        // The whole-show set is the studio's screens and lights, no meshes.
        "Scene: Cannot load model ",
        "LensFlare: texture \"textures/lensflare\" not found",
        // The typed answer's clicks.
        "Sound asset not found: sfx/",
    };
    for (const std::string& line : UnexpectedLogLines()) {
        bool headless = false;
        for (const char* piece : kHeadless)
            headless = headless || line.find(piece) != std::string::npos;
        if (headless)
            continue;
        ++gFigures.errorCount;
        if (std::getenv("SOAK_ALL_ERRORS"))
            std::fprintf(stderr, "%s\n", line.c_str());
        if (gFigures.errors.size() < 8)
            gFigures.errors.push_back("show " + std::to_string(show) + ": " + line);
    }
    mLog.Restart();
}

TEST_F(SoakShows, ShowsFromTheMenuBackToTheMenu)
{
    ASSERT_TRUE(AtMenu(5000)) << mLog.Text();
    StepFor(500);
    const size_t menuWindows = CountWindows(mManager->GetRootWindow());
    const double start = NowMs();
    for (int show = 1; show <= gFigures.shows && !HasFatalFailure(); ++show) {
        const Round& round = kRounds[size_t(show - 1) % std::size(kRounds)];
        PlayRound(round);
        StepFor(2000);
        bool allGone = true;
        for (size_t mark = 0; mark < mGone.size(); ++mark)
            allGone = allGone && Gone(mark);
        // A probe still on screen writes its flag when its window goes.
        if (allGone)
            mGone.clear();
        else
            gFigures.faults.push_back("show " + std::to_string(show) + ": a window the player met is still there");
        const size_t windows = CountWindows(mManager->GetRootWindow());
        if (windows != menuWindows)
            gFigures.faults.push_back("show " + std::to_string(show) + ": " + std::to_string(windows) +
                                      " windows at the menu, " + std::to_string(menuWindows) + " after start-up");
        bool opening = false;
        const std::vector<int> ending = EndingStates(&opening);
        std::string states;
        for (int state : ending)
            states += " " + std::to_string(state);
        if (ending != round.ending)
            gFigures.faults.push_back("show " + std::to_string(show) + " (" + round.name + "): states" + states);
        // A resumed show goes straight to its board.
        if (opening == round.resume)
            gFigures.faults.push_back("show " + std::to_string(show) + " (" + round.name + "): opening " +
                                      (opening ? "played" : "missing"));
        CheckLog(show);
        gFigures.rssKb.push_back(StatusKb("VmRSS"));
        if (show % 10 == 0 || show == gFigures.shows)
            std::printf("shows %3d  resident %7.1f MB  %7.1f s\n", show, double(gFigures.rssKb.back()) / 1024.0,
                        (NowMs() - start) / 1000.0);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    gFigures.shows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    gFigures.maxGrowthKb = argc > 2 ? std::max(0, std::atoi(argv[2])) : 16;
    int count = 1;
    testing::InitGoogleTest(&count, argv);
    testing::GTEST_FLAG(brief) = true;
    const bool passed = RUN_ALL_TESTS() == 0;

    const std::vector<long>& rss = gFigures.rssKb;
    const size_t warm = std::min<size_t>(10, rss.size());
    long peak = StatusKb("VmHWM");
    for (long kb : rss)
        peak = std::max(peak, kb);
    std::printf("shows played: %zu of %d\n", rss.size(), gFigures.shows);
    std::printf("peak resident memory: %.1f MB\n", double(peak) / 1024.0);
    double growth = 0;
    if (warm > 0) {
        std::printf("resident after show %zu: %.1f MB\n", warm, double(rss[warm - 1]) / 1024.0);
        std::printf("resident after show %zu: %.1f MB\n", rss.size(), double(rss.back()) / 1024.0);
    }
    if (rss.size() > warm) {
        growth = double(rss.back() - rss[warm - 1]) / double(rss.size() - warm);
        std::printf("growth per show after show %zu: %.1f KB (limit %d KB)\n", warm, growth, gFigures.maxGrowthKb);
    }
    std::printf("log errors: %d\n", gFigures.errorCount);
    for (const std::string& line : gFigures.errors)
        std::printf("  %s\n", line.c_str());
    for (const std::string& fault : gFigures.faults)
        std::printf("fault: %s\n", fault.c_str());
    const bool flat = growth <= gFigures.maxGrowthKb;
    if (!flat)
        std::printf("memory grows by more than %d KB a show\n", gFigures.maxGrowthKb);
    return passed && flat && gFigures.errorCount == 0 && gFigures.faults.empty() ? 0 : 1;
}
