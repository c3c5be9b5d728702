// The game's cross-sell screen (assets/xsell.lua with assets/xsell/xsell.xml)
// run by the window script without a display: every entry filled and shown,
// buttons on the screen, a click opening the game's page, Back closing it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/base/ScreenSize.h"
#include "ui/Button.h"
#include "ui/HostedScriptSupport.h"
#include "ui/Text.h"

namespace {

// Fixture that registers the screen's script, its layout and the three button faces as hosted
// assets, then finds windows on the top modal and clicks them as a user would.
class XSellScreenTest : public uitest::HostedScriptFixture {
protected:
    void SetUp() override
    {
        HostedScriptFixture::SetUp();
        // Each file is read from the source tree but registered under the name the script or
        // layout asks for, such as "xsell/xsell.xml".
        AddFile("assets/xsell.lua", std::string(QUILLORY_SOURCE_DIR) + "/assets/xsell.lua");
        AddFile("xsell/xsell.xml", std::string(QUILLORY_SOURCE_DIR) + "/assets/xsell/xsell.xml");
        for (const char* face : {"button_normal", "button_pressed", "button_rollover"})
            AddFile(std::string("ui/") + face + ".png", std::string(QUILLORY_ASSET_DIR) + "/ui/" + face + ".png");
    }
    void AddFile(const std::string& name, const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // An ASSERT in a void helper returns only from AddFile, so a missing file fails the test
        // while SetUp goes on registering the rest.
        ASSERT_TRUE(in) << path;
        std::ostringstream text;
        text << in.rdbuf();
        AddAsset(name, text.str());
    }
    // Searches only the top modal, so the screen must already be open.
    TWindow* Find(const std::string& name) { return mManager->GetTopModal()->FindChild(TString(name.c_str())); }
    void Click(TWindow* window)
    {
        ASSERT_NE(window, nullptr);
        // Aims at the window's centre: for a 100 by 40 button, client point (50, 20) turned into
        // screen coordinates.
        const TPoint p = window->ClientToScreen({window->GetWidth() / 2, window->GetHeight() / 2});
        for (int32_t type : {kEventMouseMove, kEventLeftDown, kEventLeftUp})
            mManager->HandleEvent(uitest::Ev(type, p.x, p.y));
        // Three 20 ms ticks, each followed by a pump, give the click's handlers and the script
        // time to act before the test checks.
        for (int i = 0; i < 3; ++i) {
            Tick(20);
            Pump();
        }
    }
};

TEST_F(XSellScreenTest, EveryGameIsListedAndOpensItsPage)
{
    // The script opens the screen modally and stores its return value in the global result, which
    // is read back after Back.
    ASSERT_TRUE(Run("return function() result = DoModal('xsell.lua') end")) << mLog.Text();
    ASSERT_TRUE(mScript->IsWaiting());
    ASSERT_NE(Find("xsell"), nullptr);
    const TRect screen(0, 0, kScreenWidth, kScreenHeight);
    // For entries 1 to 7, the text must embed an anchor whose id names its button, and that button
    // must be shown and lie wholly on the screen.
    for (int n = 1; n <= 7; ++n) {
        const std::string number = std::to_string(n);
        auto* text = TWindow::Cast<TText>(Find("descrip" + number));
        ASSERT_NE(text, nullptr) << n;
        const std::string content = text->GetText().c_str();
        EXPECT_NE(content.find("<a id='xsellbutton" + number + "'>"), std::string::npos) << content;
        TWindow* button = Find("xsellbutton" + number);
        ASSERT_NE(button, nullptr) << n;
        EXPECT_TRUE(button->GetFlags() & kWindowShown) << n;
        const TRect rect = button->GetScreenRect();
        EXPECT_TRUE(rect.left >= screen.left && rect.right <= screen.right && rect.top >= screen.top &&
                    rect.bottom <= screen.bottom)
            << n;
    }
    EXPECT_TRUE(Find("gamesite")->GetFlags() & kWindowShown);
    EXPECT_EQ(std::string(TWindow::Cast<TText>(Find("centertext1"))->GetText().c_str()),
              "More games from Larkspur Lane");

    // The game's page and then the site's page are expected to open in click order.
    Click(Find("xsellbutton3"));
    Click(Find("gamesite"));
    std::vector<std::string> want = {"https://larkspur-lane.example/games/sum-garden",
                                     "https://larkspur-lane.example/"};
    EXPECT_EQ(mApp.opened, want);

    Click(Find("back"));
    EXPECT_EQ(Eval("result"), "back");
}

} // namespace
