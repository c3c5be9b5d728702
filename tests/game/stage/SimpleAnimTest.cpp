// Frame animations: the frame-list grammar, playing once, in loops, without
// end or until an owner event finishes, the clock starting at the first
// drawn frame, and animations with nothing to show.
#include "AnimTestSupport.h"

#include <sstream>

#include "game/base/event/CoreEvents.h"
#include "game/stage/anim/FrameList.h"
#include "game/stage/anim/SimpleAnim.h"

namespace {

using KAnim::FrameList;
using KAnim::SimpleAnim;

// Builds the inclusive list first, first+1, …, last; when first is greater than last the loop
// never runs and the list is empty.
std::vector<int32_t> Range(int32_t first, int32_t last)
{
    std::vector<int32_t> out;
    for (int32_t i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

// Takes a by value so it can append b to that copy and return it without changing the caller's
// vector.
std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Adds helpers that place an animation on screen and sample which frame it showed at chosen times.
class SimpleAnimTest : public animtest::AnimFixture {
protected:
    // Draw parameters that put an animation at (x, y); the other constructor arguments are the
    // same in every test.
    static TDrawParams At(float x, float y) { return TDrawParams(TVec2(x, y), 1.0f, 1.0f, 0); }

    // Draws the animation at each time (ms after base) and returns what each
    // pass showed: the frame index, or "-" when nothing was drawn.
    std::string Play(const std::vector<uint32_t>& times, const SimpleAnim& anim,
                     const std::function<void(uint32_t)>& before = nullptr)
    {
        std::string shown;
        for (uint32_t t : times) {
            // The clock is set before the callback runs, so the callback sees the same time as the
            // draw that follows.
            uitest::gNow = kBase + t;
            // Runs before the draw, so an owner finished at time t already affects the pass drawn
            // at t.
            if (before)
                before(t);
            const size_t quads = DrawPass();
            shown += shown.empty() ? "" : " ";
            // The frame is read from the texture after the draw; a pass that recorded no quads
            // counts as showing nothing.
            shown += quads == 0 ? "-" : std::to_string(anim.GetTexture()->GetFrame());
        }
        return shown;
    }

    // Every time given to Play is an offset from this clock value.
    static constexpr uint32_t kBase = 20000;
};

// Each case checks the expanded frames, the count, and that the original text is kept exactly as
// it was given.
TEST_F(SimpleAnimTest, FrameListGrammar)
{
    TAnimatedTextureRef run = TAnimatedTexture::Get("anim/run");
    ASSERT_TRUE(run);
    // The empty-text case expects frames 0 to 39, so this texture must have exactly 40 frames.
    ASSERT_EQ(run->GetFrameCount(), 40);
    const struct {
        const char* text;
        std::vector<int32_t> frames;
    } cases[] = {
        {"1-30,30[100]", Join(Range(1, 30), std::vector<int32_t>(100, 30))},
        {"28[10]", std::vector<int32_t>(10, 28)},
        {"1-3,7", {1, 2, 3, 7}},
        {"5-3", {}},
        {"4-4", {4}},
        {"1 - 3", {1}},          // a blank before the dash stops the range
        {" 2- 4", {2, 3, 4}},    // blanks before a number are skipped
        {"2,,4,", {2, 4}},
        {"2--5", {}},            // the last number is -5
        {"-2", {-2}},            // not checked against the texture
        {"3[0],3[-2]", {}},
        {"6[2", {6, 6}},         // the closing bracket is optional
        {"7]x", {7}},            // what follows the last number is ignored
        {"x,5,[2],-", {5}},
        {"", Range(0, 39)},      // every frame of the texture
        {",", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FrameList list(run, c.text);
        EXPECT_EQ(list.GetFrames(), c.frames);
        EXPECT_EQ(list.Count(), int32_t(c.frames.size()));
        // The text comes back unchanged even when it expands to no frames.
        EXPECT_STREQ(list.GetText().c_str(), c.text);
    }
    EXPECT_EQ(FrameList(nullptr, "").Count(), 0) << "no texture, no frames";
}

// Each text would expand to more than kMaxEntries entries: two billion repeats, a range of 2^31
// values, or the whole int32 span. Each one must stop at exactly the limit and log a single line.
TEST_F(SimpleAnimTest, HugeFrameListsAreCutAtTheLimitWithALogLine)
{
    for (const char* text : {"0[2000000000]", "0-2147483647", "-2147483648-2147483647,1"}) {
        SCOPED_TRACE(text);
        // The log is cleared for each text, so the count of one belongs to that case alone.
        mLog.Restart();
        // There is no texture here, yet the list still expands, as the count at the limit shows.
        FrameList list(nullptr, text);
        EXPECT_EQ(list.Count(), FrameList::kMaxEntries);
        EXPECT_EQ(mLog.Count("longer than"), 1);
    }
}

// An empty text gives one empty piece, and an empty separator leaves the text whole.
TEST_F(SimpleAnimTest, SplitStringKeepsEmptyPieces)
{
    const struct {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b", ",", {"a", "b"}},
        {",a,", ",", {"", "a", ""}},
        {"abc", ",", {"abc"}},
        {"", ",", {""}},
        {"a::b::", "::", {"a", "b", ""}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        for (const TString& piece : KAnim::SplitString(c.text, c.separator))
            got.push_back(piece.c_str());
        EXPECT_EQ(got, c.pieces);
    }
}

// Worked example for the first case, "1-3" at 10 fps, where each entry lasts 100 ms: at 0 and 99
// it shows 1, at 100 it shows 2, at 250 and 299 it shows 3. At 300 the pass ends and 3 is drawn
// once more; from 301 on nothing is drawn.
TEST_F(SimpleAnimTest, PlayModes)
{
    const struct {
        const char* what;
        const char* list;
        int32_t loops;   // ignored with an owner
        bool withOwner;  // played until an owner event finishes
        uint32_t ownerFinishesAt;
        int32_t fps;
        std::vector<uint32_t> times;
        const char* shown;
        bool finished;
    } cases[] = {
        {"once: the last entry is drawn once more as it stops", "1-3", 0, false, 0, 10,
         {0, 99, 100, 250, 299, 300, 301, 400}, "1 1 2 3 3 3 - -", true},
        {"two loops: three passes, each clock from its first draw", "1-2", 2, false, 0, 10,
         {0, 100, 200, 300, 400, 500, 600, 700}, "1 2 1 2 1 2 2 -", true},
        {"endless: the overshoot is shown once, then a new pass", "1-2", -1, false, 0, 10,
         {0, 150, 230, 330, 5030}, "1 2 1 2 1", false},
        {"owner finishing mid-pass: the pass ends, then nothing is drawn", "1-3", 0, true, 150, 10,
         {0, 100, 200, 299, 300, 400}, "1 2 3 3 - -", true},
        {"owner still running: the list loops", "1-3", 0, true, 100000, 10,
         {0, 100, 200, 300, 400}, "1 2 3 1 2", false},
        {"fps 0 holds the first entry", "4-9", 0, false, 0, 0, {0, 5000, 100000}, "4 4 4", false},
        {"a negative rate counts as 0", "4-9", 0, false, 0, -30, {0, 5000}, "4 4", false},
        {"a huge rate wraps without overflow", "1-3", -1, false, 0, 2000000000, {0, 1, 4000}, "1 3 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager is rebuilt for each case, so the final count covers only this case's
        // animation.
        KAnim::AnimManager::Destroy();
        uitest::gNow = kBase;
        // An owner is created even when the case does not use it; only CreateLooping is given it.
        std::shared_ptr<KEvent::Event> owner = eventtest::Manual("owner");
        std::shared_ptr<SimpleAnim> anim =
            c.withOwner ? SimpleAnim::CreateLooping("anim/run", At(100, 100), owner, c.list, true)
                        : SimpleAnim::Create("anim/run", At(100, 100), c.loops, c.list, true);
        anim->SetFps(c.fps);
        EventPass(); // the event starts the animation
        ASSERT_TRUE(anim->IsRunning());
        // The owner is finished once, at the first sampled time at or after ownerFinishesAt.
        const std::string shown = Play(c.times, *anim, [&](uint32_t t) {
            if (c.withOwner && t >= c.ownerFinishesAt && !owner->IsFinished())
                owner->Finish();
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(anim->GetEvent()->IsFinished(), c.finished);
        EXPECT_EQ(anim->IsRunning(), !c.finished);
        EXPECT_EQ(Anims().GetCount(), c.finished ? 0u : 1u) << "a stopped animation leaves the manager";
    }
}

// The position follows elapsed×30/1000. At 966 ms that is 28.98, so entry 28 is shown, which is
// frame 29. At 999 ms it is 29.97, so frame 30 is shown, and frame 30 is held through the 100
// repeats.
TEST_F(SimpleAnimTest, AHeldListAtThirtyFramesASecondFinishesAfterItsLastEntry)
{
    // 130 entries at 30 fps: 4,333 ms and a third.
    auto anim = SimpleAnim::Create("anim/run", At(400, 300), 0, "1-30,30[100]", true);
    auto after = eventtest::Instant("after");
    // Chaining an event after the animation's event shows that finishing the animation lets the
    // chain go on.
    anim->GetEvent()->Then(after);
    EventPass();
    EXPECT_EQ(Play({0, 966, 999, 1000, 4333}, *anim), "1 29 30 30 30");
    EXPECT_FALSE(anim->GetEvent()->IsFinished());
    // At 4334 the last entry is drawn once more as the animation ends, and at 4400 nothing is
    // drawn.
    EXPECT_EQ(Play({4334, 4400}, *anim), "30 -");
    EXPECT_TRUE(anim->GetEvent()->IsFinished());
    EventPass(2);
    EXPECT_TRUE(after->IsFinished()) << "the chain goes on";
}

TEST_F(SimpleAnimTest, TheClockStartsAtTheFirstDrawnFrameAndASecondStartReplays)
{
    auto anim = SimpleAnim::Create("anim/run", At(100, 100), 0, "1-9", true);
    anim->SetFps(10);
    EventPass();
    // Started but not drawn for 5 s: it has not advanced.
    EXPECT_EQ(Play({5000, 5100, 5200}, *anim), "1 2 3");
    // Restarting makes the next draw, at 9000, the new time zero; 9033 is less than one 100 ms
    // entry later, so 1 is still shown.
    anim->Start();
    EXPECT_EQ(Play({9000, 9033}, *anim), "1 1") << "from the first entry, timed from its draw";
    EXPECT_EQ(Play({9100}, *anim), "2");
}

// In every case nothing can be drawn, so the first draw pass ends the animation and finishes its
// event.
TEST_F(SimpleAnimTest, AnAnimationWithNothingToShowEndsAtItsFirstDraw)
{
    const struct {
        const char* what;
        const char* file;
        const char* list;
        const char* logged; // by the animation; a missing file is logged by its loader
    } cases[] = {
        {"missing file", "anim/missing", "", nullptr},
        {"a list of nothing", "anim/run", "5-3", "has no frames to show"},
        {"a list of no item", "anim/run", "x,,y", "has no frames to show"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log and the event trace are cleared for each case, so the counts below belong to
        // this case only.
        mLog.Restart();
        eventtest::gTrace.clear();
        auto anim = SimpleAnim::Create(c.file, At(10, 10), -1, c.list, true);
        anim->GetEvent()->Then(eventtest::Instant("after"));
        EventPass();
        ASSERT_TRUE(anim->IsRunning());
        EXPECT_EQ(DrawPass(), 0u);
        EXPECT_FALSE(anim->IsRunning());
        EXPECT_TRUE(anim->GetEvent()->IsFinished());
        // Once ended, the animation stays ended, and later passes still draw nothing.
        EXPECT_EQ(DrawPass(), 0u);
        if (c.logged) {
            EXPECT_EQ(mLog.Count(c.logged), 1);
        }
        EventPass(2);
        // Only the chained event should appear among the finishes recorded in the trace.
        EXPECT_EQ(eventtest::Only("finish"), std::vector<std::string>{"0:after"});
        EXPECT_EQ(Anims().GetCount(), 0u);
    }
}

TEST_F(SimpleAnimTest, UnregisteredAnimationsAreDrawnOnlyByTheirOwner)
{
    // Passing false leaves the animation out of the manager, so the manager's draw pass never
    // reaches it.
    auto anim = SimpleAnim::Create("anim/run", At(10, 10), 0, "2", false);
    EXPECT_EQ(Anims().GetCount(), 0u);
    EventPass();
    EXPECT_TRUE(anim->IsRunning()) << "its event starts it all the same";
    EXPECT_EQ(DrawPass(), 0u);
    // Its owner draws it inside a 2D pass, once: one entry, played.
    TRenderer& renderer = *TRenderer::Get();
    ASSERT_TRUE(renderer.BeginDraw(false));
    ASSERT_TRUE(renderer.Begin2d());
    GfxRecordingLog().draws.clear();
    anim->Draw();
    // The two direct draws 40 ms apart both record a draw, and the single-entry list has finished
    // after them.
    uitest::gNow += 40;
    anim->Draw();
    EXPECT_EQ(GfxRecordingLog().draws.size(), 2u);
    renderer.End2d();
    renderer.EndDraw(false);
    EXPECT_TRUE(anim->GetEvent()->IsFinished());
}

} // namespace
