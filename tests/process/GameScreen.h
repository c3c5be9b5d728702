#pragma once
// The running game as a person sees it, for tests under xvfb-run: the game
// started from a working folder with its own data folders and no sound, its
// 800 x 600 picture read back from the X server, and real key presses and
// clicks sent through XTest.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "ProcessSupport.h"

// A rectangle of the game's picture (800 x 600 coordinates), and a point.
struct PictureArea {
    int x, y, w, h;
};
struct Point {
    int x, y;
};

class GameScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The share of an area's pixels below which it is as it was (a text
    // caret blinking in it differs by less).
    static constexpr double kUnchanged = 0.001;

    // A working folder of its own holding a copy of the built assets, with
    // mainScript (when given) as scripts/mainloop.lua; its path.
    std::string GameFolder(const char* mainScript = nullptr);

    // Starts the game with "-wd=" the folder (the build folder by default)
    // and waits until its window is up, idle and focused.
    void StartGame(const std::string& workingFolder = std::string());
    // Closes the window as a window manager does and expects exit code 0.
    void CloseGame();
    std::string ReadLog();

    // The area's pixels as 0xRRGGBB, row by row; empty when unreadable.
    std::vector<unsigned long> Pixels(const PictureArea& area);
    // The share of pixels that differ (1 for grabs of different sizes).
    static double Difference(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b);
    // The area's pixels after `pause`, once the game's event loop has
    // turned twice since (it answered two pings): a frame it was due to
    // draw, however slowly, has been presented.
    std::vector<unsigned long> NextPixels(const PictureArea& area, std::chrono::milliseconds pause);
    // The area's pixels once they have stayed the same for `stillSamples`
    // samples a tenth of a second apart, each after a turn of the game's
    // event loop; as they are after fifteen seconds when they never rest.
    std::vector<unsigned long> Settled(const PictureArea& area, int stillSamples = 3);
    // Clicks the point until `share` of the area differs from how it was at
    // rest before the first click, the pointer resting at `rest` while the
    // area is read. The click is made again only while less than half that
    // share differs once the area is at rest (a button drawn pressed by a
    // click that was lost): a click that landed late has changed more, and
    // another would act on what came after.
    bool ClickUntilChange(Point click, const PictureArea& area, double share, Point rest);

    void PressKey(unsigned long keysym);
    void MovePointer(int pictureX, int pictureY);
    // Moves the pointer there first, as a hand does, then clicks.
    void ClickAt(int pictureX, int pictureY);
    // Window pixels per picture pixel.
    double PictureScale() const { return mScale; }

    XClient mX;
    TempFolder mGame;
    TempFolder mData;
    TempFolder mRuntime;
    pid_t mPid = -1;
    Window mWindow = 0;
    // QUILLORY_AUDIO for the next start.
    std::string mAudio = "null";
    // Command-line arguments of the next start after "-wd=".
    std::vector<std::string> mArguments;

private:
    int ToWindowX(int x) const { return mOffsetX + int(x * mScale); }
    int ToWindowY(int y) const { return mOffsetY + int(y * mScale); }

    int mRootX = 0, mRootY = 0;
    double mScale = 1.0;
    int mOffsetX = 0, mOffsetY = 0;
};
