// The money display and a flunk-out frame on the GL device under Xvfb, with
// the sheets and fonts the build makes, compared pixel for pixel with the
// same pictures drawn by hand from the same textures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "game/base/event/CoreEvents.h"
#include "game/base/event/EventManager.h"
#include "game/stage/anim/AnimManager.h"
#include "game/stage/anim/FlunkDropAnim.h"
#include "game/stage/anim/MoneyAnim.h"
#include "platform/Timer.h"
#include "render/AnimatedTexture.h"
#include "render/BuiltinFontData.h"
#include "render/FontCache.h"
#include "render/MiniVecDraw.h"
#include "render/Sprite.h"
#include "render/TextLayout.h"
#include "render/TextServices.h"
#include "render/Texture.h"
#include "render/pixels/PlatformScreen.h"
#include "support/ScopedHook.h"

namespace {

// The animations' clock in milliseconds, moved only by the tests. It is never reset between tests,
// so each test relies only on time passed since its own start, and the value never being 0 lets
// lastStepAt use 0 as "not seen yet".
uint32_t gNow = 10000;
uint32_t Now()
{
    return gNow;
}

class StageAnimPixels : public PlatformScreenTest {
protected:
    StageAnimPixels() : PlatformScreenTest("stagepixels") {}

    // Time comes from Now for the rest of the test, so every frame's timing is exact rather than
    // taken from the wall clock.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenScreen("Stage", true));
        ScanAssetFolder(TString(QUILLORY_ASSET_DIR "/anim"), TString("anim/"));
        ScanAssetFolder(TString(QUILLORY_ASSET_DIR "/fonts"), TString("fonts/"));
        mDraw = std::make_unique<TDnMiniVecDraw>();
        mDraw->Calibrate();
        // The text services keep the raw pointer from mDraw, so TearDown clears them before mDraw
        // is freed.
        SetTextServices(&mFonts, mDraw.get());
        mClock.emplace(&SetTimerSource, Now);
        // The event manager is destroyed and allowed to be made again here and in TearDown, so no
        // event queued by an earlier test runs in this one.
        KEvent::EventManager::Destroy();
        KEvent::EventManager::AllowRecreateForTests();
    }

    void TearDown() override
    {
        // The display singletons are destroyed before the event manager, then the clock hook and
        // text services go, and only then is the screen closed.
        KAnim::MoneyDisplay::Destroy();
        Quillory::CurrentFlunkDrop::Destroy();
        KAnim::AnimManager::Destroy();
        KEvent::EventManager::Destroy();
        KEvent::EventManager::AllowRecreateForTests();
        mClock.reset();
        SetTextServices(nullptr, nullptr);
        mDraw.reset();
        CloseScreen();
    }

    // A black screen, draw inside a 2D pass, the screen read back.
    template <class F>
    std::vector<uint32_t> Frame(F draw)
    {
        const float black[4] = {0, 0, 0, 1};
        TRenderer& r = Renderer();
        EXPECT_TRUE(r.BeginDraw(false));
        r.FillRect(TRect(0, 0, kWidth, kHeight), black);
        EXPECT_TRUE(r.Begin2d());
        draw();
        r.End2d();
        r.EndDraw(false);
        // ReadScreen overwrites mScreen on every call, so each caller keeps the copy returned
        // here.
        ReadScreen();
        return mScreen;
    }

    // Counts pixels whose colour differs, with alpha ignored, plus the difference in length; for 3
    // and 5 pixels with one colour mismatch that is 1 + 2 = 3.
    static int32_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int32_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
        return n + int32_t(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }
    // Counts pixels that are not black, with alpha ignored.
    static int32_t Lit(const std::vector<uint32_t>& screen)
    {
        int32_t n = 0;
        for (uint32_t p : screen)
            n += (p & 0xFFFFFFu) != 0;
        return n;
    }

    std::unique_ptr<TDnMiniVecDraw> mDraw;
    TFontCache mFonts{kBuiltinFontData, sizeof kBuiltinFontData};
    std::optional<TScopedHook<TimerSource>> mClock;
};

TEST_F(StageAnimPixels, TheMoneyDisplayHoldingAfterThreeStepsIsItsPiecesDrawnByHand)
{
    std::shared_ptr<KEvent::Event> out;
    std::shared_ptr<KEvent::Event> end = KAnim::MakeMoneyAnim(out, 3, nullptr, nullptr, false, nullptr);
    std::shared_ptr<KAnim::MultiAnim> display = KAnim::MoneyDisplay::Instance()->Get();
    ASSERT_TRUE(display);
    // Played at 50 ms a frame until a second after the third step has lit
    // up: the counter holds, the steps' fades and flares are over.
    std::vector<uint32_t> shown;
    // Stays 0 until the display first has three tracks, then holds the time of that frame.
    uint32_t lastStepAt = 0;
    std::shared_ptr<KEvent::Event> wait;
    // 400 frames of 50 ms cap the wait at 20 s of clock time.
    for (int frame = 0; frame < 400; ++frame) {
        gNow += 50;
        KEvent::EventManager::Instance()->Update();
        shown = Frame([&] { display->Draw(); });
        if (!lastStepAt && display->GetTrackCount() == 3)
            lastStepAt = gNow; // the flares' track is gone
        if (lastStepAt && gNow - lastStepAt >= 1000)
            break;
    }
    // The step must have been seen, and the end event must still be running, so the counter is
    // caught holding rather than finished.
    ASSERT_NE(lastStepAt, 0u);
    ASSERT_FALSE(end->IsFinished());

    auto counter = TAnimatedTexture::Get(TString("anim/money.xml"));
    ASSERT_TRUE(counter);
    std::vector<std::unique_ptr<TTextLayout>> labels;
    const float white[4] = {1, 1, 1, 1};
    // The eleven ladder labels, each laid out to fit its own rectangle.
    for (int32_t i = 0; i < 11; ++i) {
        const TRect r = KAnim::LadderTextRect(0, i);
        labels.push_back(TTextLayout::Create(KAnim::LadderLabel(i), r.Width(), r.Height(), 5, "fonts/Centry.mvec",
                                             16, white));
    }
    TSpriteRef highlight = TSprite::Create(0, TTexture::Get(TString("anim/blue_static"), 0));
    ASSERT_TRUE(highlight->GetTexture()) << "the still image loads";
    // The pieces are drawn in the same order as the display draws them, so overlaps blend the same
    // way.
    const std::vector<uint32_t> expected = Frame([&] {
        counter->SetFrame(28);
        counter->Draw(TDrawParams(TVec2(0, 0), 1, 1, 0));
        for (int32_t k = 0; k < 3; ++k)
            highlight->Draw(TDrawParams(KAnim::HighlightPosition(k), 1, 1, 0), -1);
        for (int32_t i = 0; i < 11; ++i)
            labels[size_t(i)]->Draw(KAnim::LadderTextRect(0, i), 1, 0, 1, TTextureRef());
    });
    // Without this, two black frames would also compare equal.
    EXPECT_GT(Lit(expected), 1000) << "the pieces are visible";
    EXPECT_EQ(Differences(shown, expected), 0);
}

TEST_F(StageAnimPixels, AFlunkOutFrameCarriesTheAmountAtItsAnchor)
{
    const TDrawParams place(TVec2(560, 40), 1, 1, 0);
    // The amount is shown through the frame's text anchor, and the string gives the frame list the
    // animation plays.
    auto anim = Quillory::MakeFlunkDropAnim(TString("anim/flunkout.xml"), TString("$25,000"), place,
                                            TString("1-30,30[100]"));
    ASSERT_TRUE(anim->GetTexture());
    anim->GetEvent()->Start();
    // The first frame starts the clock; 3 s later the list holds frame 30.
    Frame([&] { KAnim::AnimManager::Instance()->DrawAll(); });
    gNow += 3000;
    const std::vector<uint32_t> shown = Frame([&] { KAnim::AnimManager::Instance()->DrawAll(); });
    ASSERT_EQ(anim->GetTexture()->GetFrame(), 30);
    TRect rect;
    ASSERT_TRUE(anim->GetTextRect(rect)) << "the held frame has a \"Text\" anchor";

    const float white[4] = {1, 1, 1, 1};
    // The amount is laid out again by hand and drawn into the anchor rectangle the animation
    // reported.
    auto text = TTextLayout::Create(TString("$25,000"), 130, 26, 1, "fonts/century.mvec", 17, white);
    const std::vector<uint32_t> expected = Frame([&] {
        anim->GetTexture()->Draw(place);
        text->Draw(rect, 1, 0, 1, TTextureRef());
    });
    // The same frame without the text, to prove the text adds pixels; otherwise shown and expected
    // could match with the amount missing from both.
    const std::vector<uint32_t> frameOnly = Frame([&] { anim->GetTexture()->Draw(place); });
    EXPECT_GT(Differences(expected, frameOnly), 20) << "the amount shows";
    EXPECT_EQ(Differences(shown, expected), 0);
}

} // namespace
