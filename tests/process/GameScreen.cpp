/*
 * Drives the game as a child process under an X server through XTest. StartGame launches it with
 * its data and runtime folders in test folders, waits for its window, its "First idle event" log
 * line and the keyboard focus, then measures how the picture is scaled and centred in the window.
 * Pixels, MovePointer and ClickAt map picture coordinates into window or root coordinates with
 * that scale and those offsets, so they need StartGame first. Settled and ClickUntilChange build
 * on Pixels and Difference to wait for a still screen or a changed one. CloseGame expects a clean
 * exit, and TearDown kills a child still running.
 */
#include "GameScreen.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "game/base/ScreenSize.h"

using namespace std::chrono_literals;

namespace {

constexpr int kPictureWidth = kScreenWidth;
constexpr int kPictureHeight = kScreenHeight;

} // namespace

void GameScreenTest::SetUp()
{
    ASSERT_TRUE(mX.IsOpen()) << "no X server: run under xvfb-run";
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(mX.GetDisplay(), &event, &error, &major, &minor))
        << "the X server has no XTest extension";
}

void GameScreenTest::TearDown()
{
    // mPid is positive only while a child runs; CloseGame sets it to -1, so a game already closed
    // is not killed again.
    if (mPid > 0)
        KillChild(mPid);
}

void GameScreenTest::StartGame(const std::string& workingFolder)
{
    ChildOptions options;
    const std::string folder = workingFolder.empty()
                                   ? std::filesystem::path(QUILLORY_BINARY).parent_path().string()
                                   : workingFolder;
    // An empty folder means the one holding the built binary; the extra arguments come after the
    // working folder.
    options.arguments = {"-wd=" + folder};
    options.arguments.insert(options.arguments.end(), mArguments.begin(), mArguments.end());
    // The log that ReadLog reads sits under the XDG_DATA_HOME given here.
    options.environment = {"XDG_DATA_HOME=" + mData.Path(), "XDG_RUNTIME_DIR=" + mRuntime.Path(),
                           "QUILLORY_AUDIO=" + mAudio};
    for (std::string& entry : ChildSanitizerEnvironment())
        options.environment.push_back(std::move(entry));
    mPid = StartChild(options);
    ASSERT_GT(mPid, 0);
    mWindow = mX.WaitForWindowOfProcess(mPid, kStartTimeout);
    ASSERT_NE(mWindow, 0u) << "no window appeared";
    ASSERT_TRUE(WaitUntil([&] { return ReadLog().find("First idle event") != std::string::npos; }, kStartTimeout))
        << ReadLog();
    // Key presses go to the focused window, so typing needs the focus first.
    ASSERT_TRUE(WaitUntil([&] { return mX.GetFocus() == mWindow; }, 10s));

    Display* d = mX.GetDisplay();
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(d, mWindow, &root, &x, &y, &w, &h, &border, &depth));
    // XTest moves the pointer in root coordinates, so the window's origin on the root is kept.
    XTranslateCoordinates(d, mWindow, root, 0, 0, &mRootX, &mRootY, &child);
    // The smaller ratio keeps the picture's shape and centres it. For example, an 800 x 600
    // picture in a 1600 x 1000 window gives a scale of min(2, 1.667) = 1.667, a width of 1333,
    // mOffsetX = 133 and mOffsetY = 0.
    mScale = std::min(double(w) / kPictureWidth, double(h) / kPictureHeight);
    mOffsetX = int((w - kPictureWidth * mScale) / 2);
    mOffsetY = int((h - kPictureHeight * mScale) / 2);
}

void GameScreenTest::CloseGame()
{
    ASSERT_TRUE(mX.SendDeleteWindow(mWindow));
    std::optional<int> status = WaitChild(mPid, 10s);
    ASSERT_TRUE(status.has_value()) << "still running 10 s after the close";
    EXPECT_EQ(*status, 0);
    mPid = -1;
}

std::string GameScreenTest::ReadLog()
{
    std::ifstream in(mData.Path() + "/Dunmere/Quillory/logfile.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<unsigned long> GameScreenTest::Pixels(const PictureArea& area)
{
    // The area is read at window size; the scaled sizes are truncated.
    const int w = int(area.w * mScale), h = int(area.h * mScale);
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(mX.GetDisplay(), mWindow, ToWindowX(area.x), ToWindowY(area.y), unsigned(w),
                              unsigned(h), AllPlanes, ZPixmap);
    // A failed read gives an empty vector, which Difference counts as wholly changed.
    if (!image)
        return pixels;
    pixels.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

double GameScreenTest::Difference(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    // A size mismatch or an empty read gives 1.0, so a failed read never passes for an unchanged
    // screen. Otherwise 3 differing pixels out of 12 give 0.25.
    if (a.size() != b.size() || a.empty())
        return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ += a[i] != b[i];
    return double(differ) / double(a.size());
}

std::vector<unsigned long> GameScreenTest::NextPixels(const PictureArea& area, std::chrono::milliseconds pause)
{
    std::this_thread::sleep_for(pause);
    // The second answer comes after the turn in which the first was read
    // has drawn its frame. A game that does not answer is read as it is.
    for (int turn = 0; turn < 2; ++turn)
        mX.Ping(mWindow, 10s);
    return Pixels(area);
}

std::vector<unsigned long> GameScreenTest::Settled(const PictureArea& area, int stillSamples)
{
    std::vector<unsigned long> last = Pixels(area);
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    // `still` counts unchanged samples in a row and drops to 0 on any change. After 15 s the last
    // sample is returned even if the area never came to rest.
    for (int still = 0; still < stillSamples && std::chrono::steady_clock::now() < deadline;) {
        std::vector<unsigned long> now = NextPixels(area, 100ms);
        still = Difference(now, last) < kUnchanged ? still + 1 : 0;
        last = std::move(now);
    }
    return last;
}

bool GameScreenTest::ClickUntilChange(Point click, const PictureArea& area, double share, Point rest)
{
    // The pointer rests first, so a button lit by hovering does not enter the picture compared
    // against.
    MovePointer(rest.x, rest.y);
    const std::vector<unsigned long> before = Settled(area);
    const auto changed = [&] { return Difference(Pixels(area), before) >= share; };
    const auto deadline = std::chrono::steady_clock::now() + Patient(20s);
    while (std::chrono::steady_clock::now() < deadline) {
        ClickAt(click.x, click.y);
        MovePointer(rest.x, rest.y);
        // Each click is given 1 s to show its change before the next one goes.
        if (WaitUntil(changed, 1s))
            return true;
        // A button drawn pressed by a click that was lost changes less.
        if (Difference(Settled(area), before) >= share / 2)
            return WaitUntil(changed, 20s);
    }
    return false;
}

void GameScreenTest::PressKey(unsigned long keysym)
{
    Display* d = mX.GetDisplay();
    const KeyCode code = XKeysymToKeycode(d, keysym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    // The release is sent with a 60 ms delay after the press.
    XTestFakeKeyEvent(d, code, False, 60);
    XFlush(d);
}

std::string GameScreenTest::GameFolder(const char* mainScript)
{
    namespace fs = std::filesystem;
    const fs::path built = fs::path(QUILLORY_BINARY).parent_path() / "assets";
    const fs::path assets = fs::path(mGame.Path()) / "assets";
    std::error_code failed;
    // Errors are reported without stopping the test; existing files are overwritten, so repeated
    // calls refresh the folder.
    fs::copy(built, assets, fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
    EXPECT_FALSE(failed) << failed.message();
    // A given main script replaces mainloop.lua in the copy.
    if (mainScript)
        std::ofstream(assets / "scripts" / "mainloop.lua") << mainScript;
    return mGame.Path();
}

void GameScreenTest::MovePointer(int pictureX, int pictureY)
{
    Display* d = mX.GetDisplay();
    XTestFakeMotionEvent(d, DefaultScreen(d), mRootX + ToWindowX(pictureX), mRootY + ToWindowY(pictureY),
                         CurrentTime);
    XFlush(d);
}

void GameScreenTest::ClickAt(int pictureX, int pictureY)
{
    Display* d = mX.GetDisplay();
    const int screen = DefaultScreen(d);
    const int x = mRootX + ToWindowX(pictureX), y = mRootY + ToWindowY(pictureY);
    // Each step is sent and waited out here: the server's own delays do
    // not keep a release ahead of the next click's motion.
    auto step = [d](std::chrono::milliseconds pause) {
        XSync(d, False);
        std::this_thread::sleep_for(pause);
    };
    // The pointer first lands 20, 10 away, so it always reaches the target by a movement, even
    // when it was already there.
    XTestFakeMotionEvent(d, screen, x - 20, y - 10, CurrentTime);
    step(std::chrono::milliseconds(40));
    XTestFakeMotionEvent(d, screen, x, y, CurrentTime);
    step(std::chrono::milliseconds(120));
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    step(std::chrono::milliseconds(120));
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    step(std::chrono::milliseconds(40));
}
