// The game played through real X input (XTest) under xvfb-run: on a first
// start the player choice is over the main menu; a click on its Back button
// leaves the menu, whose Options button opens the options and their Done
// button closes them again.

#include "GameScreen.h"

namespace {

using namespace std::chrono_literals;

// The player choice and the options are 480 x 400 panels in the middle of
// the picture; their Back and Done buttons sit at the same place in them.
constexpr PictureArea kPanel{160, 100, 480, 400};
constexpr int kBackX = kPanel.x + 260 + 80, kBackY = kPanel.y + 350 + 20;
constexpr int kDoneX = kPanel.x + 260 + 80, kDoneY = kPanel.y + 330 + 20;
// The menu's Options button.
constexpr int kOptionsX = 400, kOptionsY = 410;

using GameInputTest = GameScreenTest;

TEST_F(GameInputTest, ClicksLeaveThePlayerChoiceAndOpenAndCloseTheOptions)
{
    StartGame();
    if (HasFatalFailure())
        return;
    MovePointer(60, 60);
    const std::vector<unsigned long> choice = Settled(kPanel);
    ASSERT_FALSE(choice.empty()) << "the window's pixels cannot be read";

    ClickAt(kBackX, kBackY);
    ASSERT_TRUE(WaitUntil([&] { return Difference(Pixels(kPanel), choice) > 0.2; }, 10s))
        << "the player choice did not close on a click on Back";
    MovePointer(60, 60);
    const std::vector<unsigned long> menu = Settled(kPanel);

    ClickAt(kOptionsX, kOptionsY);
    ASSERT_TRUE(WaitUntil([&] { return Difference(Pixels(kPanel), menu) > 0.2; }, 10s))
        << "the options did not open";
    // They stay up on their own: at rest, the picture is still theirs.
    EXPECT_GT(Difference(Settled(kPanel), menu), 0.2);

    // Done again while the menu is not back: on a machine busy with other
    // tests the dialog may not be taking clicks yet. Its place is off the
    // menu's buttons.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        ClickAt(kDoneX, kDoneY);
        MovePointer(60, 60);
        closed = WaitUntil([&] { return Difference(Pixels(kPanel), menu) < 0.01; }, 10s);
    }
    EXPECT_TRUE(closed) << "Done did not bring the menu back";

    // The menu still answers: the options open again.
    ClickAt(kOptionsX, kOptionsY);
    EXPECT_TRUE(WaitUntil([&] { return Difference(Pixels(kPanel), menu) > 0.2; }, 10s))
        << "the menu did not take a click after the options closed";

    CloseGame();
}

} // namespace
