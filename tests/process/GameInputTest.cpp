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
constexpr Point kBackButton{kPanel.x + 260 + 80, kPanel.y + 350 + 20};
constexpr Point kDoneButton{kPanel.x + 260 + 80, kPanel.y + 330 + 20};
// The menu's Options button; where the pointer rests, over no button.
constexpr Point kOptionsButton{400, 410};
constexpr Point kPointerRest{60, 60};

using GameInputTest = GameScreenTest;

// Each click goes again while its screen may not be taking clicks yet (a
// machine busy with other tests), but only while the panel is still as it
// was: a second click on Done once the menu is back would land on the menu.
TEST_F(GameInputTest, ClicksLeaveThePlayerChoiceAndOpenAndCloseTheOptions)
{
    StartGame();
    if (HasFatalFailure())
        return;
    MovePointer(kPointerRest.x, kPointerRest.y);
    ASSERT_FALSE(Settled(kPanel).empty()) << "the window's pixels cannot be read";

    ASSERT_TRUE(ClickUntilChange(kBackButton, kPanel, 0.2, kPointerRest))
        << "the player choice did not close on a click on Back";
    const std::vector<unsigned long> menu = Settled(kPanel);

    ASSERT_TRUE(ClickUntilChange(kOptionsButton, kPanel, 0.2, kPointerRest)) << "the options did not open";
    // They stay up on their own: at rest, the picture is still theirs.
    EXPECT_GT(Difference(Settled(kPanel), menu), 0.2);

    ASSERT_TRUE(ClickUntilChange(kDoneButton, kPanel, 0.2, kPointerRest)) << "Done did not close the options";
    EXPECT_TRUE(WaitUntil([&] { return Difference(Pixels(kPanel), menu) < 0.01; }, 10s))
        << "Done did not bring the menu back (" << Difference(Pixels(kPanel), menu) << " differs)";

    // The menu still answers: the options open again.
    EXPECT_TRUE(ClickUntilChange(kOptionsButton, kPanel, 0.2, kPointerRest))
        << "the menu did not take a click after the options closed";

    CloseGame();
}

} // namespace
