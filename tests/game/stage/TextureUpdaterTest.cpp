// After a display restore the studio screens get their picture back: the
// screen window's, or the clean blackboard.
#include <gtest/gtest.h>

#include <memory>

#include "AnimTestSupport.h"
#include "game/show/ShowController.h"
#include "game/stage/TextureUpdater.h"
#include "game/stage/WRenderable.h"
#include "game/stage/scene/SceneSet.h"
#include "render/Texture.h"

namespace {

// Two screen models, both named mainscreen_*, which every test loads into the scene set.
constexpr char kScreens[] = R"(<scene><models>
<model><Name>mainscreen_1</Name></model>
<model><Name>mainscreen_2</Name></model>
</models></scene>)";

// A screen window that hands back a fixed texture and counts how often it is asked to render.
class Picture : public KScene::WRenderable {
public:
    explicit Picture(TTextureRef texture) : mTexture(std::move(texture)) {}
    TTextureRef RenderToTexture() override
    {
        ++renders;
        return mTexture;
    }
    int renders = 0;

private:
    TTextureRef mTexture;
};

class TextureUpdaterTest : public animtest::AnimFixture {
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        AddFile("mesh/set/Set.xml", kScreens);
        KScene::KSceneSet::Instance()->Load(TString("mesh/set/Set.xml"), true);
    }
    void TearDown() override
    {
        ShowController::Destroy();
        KScene::KSceneSet::Destroy();
        AnimFixture::TearDown();
    }
    static TTextureRef Screen(const char* name)
    {
        return KScene::KSceneSet::Instance()->GetElementTexture(TString(name));
    }
};

TEST_F(TextureUpdaterTest, OnlyARunningShowHasItsScreensPutBack)
{
    ShowController* show = ShowController::Instance();
    TTextureRef picture = TTexture::CreateRenderTarget(16, 16, false);
    auto owned = std::make_unique<Picture>(picture);
    Picture* window = owned.get();
    show->SetScreenWindow(std::move(owned));
    KUtil::TextureUpdater updater;

    // Run returns true here although the show is not running, and nothing is rendered or set.
    EXPECT_TRUE(updater.Run());
    EXPECT_EQ(window->renders, 0);
    EXPECT_FALSE(Screen("mainscreen_1"));

    // Once the show is running, one Run renders the window once and puts its texture on both
    // screens.
    show->SetRunning(true);
    EXPECT_TRUE(updater.Run());
    EXPECT_EQ(window->renders, 1);
    EXPECT_EQ(Screen("mainscreen_1"), picture);
    EXPECT_EQ(Screen("mainscreen_2"), picture);

    // No screen window (or one that cannot render): the blackboard, whose
    // file this test does not have, so the screens end up untextured.
    show->SetScreenWindow(std::make_unique<TWindow>());
    EXPECT_TRUE(updater.Run());
    // A plain TWindow does not render: the show ends up with no screen window, and the blackboard
    // is tried instead.
    EXPECT_EQ(show->GetScreenWindow(), nullptr);
    EXPECT_FALSE(Screen("mainscreen_1"));
    EXPECT_FALSE(Screen("mainscreen_2"));
}

TEST_F(TextureUpdaterTest, WithNoShowRegisteredTheScreensAreLeftAlone)
{
    TTextureRef picture = TTexture::CreateRenderTarget(16, 16, false);
    // The screen is textured first, so the test can see that without a show the updater leaves it
    // as it was.
    KScene::KSceneSet::Instance()->SetElementTexture(TString("mainscreen_1"), picture);
    KUtil::TextureUpdater updater;
    EXPECT_TRUE(updater.Run()) << "it stays on the restore list";
    EXPECT_EQ(ShowController::Existing(), nullptr) << "the updater makes no show";
    EXPECT_EQ(Screen("mainscreen_1"), picture);
}

} // namespace
