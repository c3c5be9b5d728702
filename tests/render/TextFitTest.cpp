// Text kept on one line (the fit flag): laid out in the synthetic font at
// 20 pixels, where "W" is 0.8 of the size wide and a line needs a pixel
// of margin on each side. A text that fits keeps its size; a longer one
// gets the largest size that fits; one too long even at the smallest size
// is cut before a character and ends in the ellipsis.
#include <gtest/gtest.h>

#include <string>

#include "render/TextFixture.h"

using namespace text_test;

namespace {

constexpr int32_t kFit = TTextLayout::kFitLine;
constexpr int32_t kSmallest = TTextLayout::kMinFitSize;

class TextFitTest : public TextTest {
protected:
    // One line whose ink lies inside the box's width.
    static void ExpectOneLineInside(const TTextLayout& layout, int32_t width)
    {
        EXPECT_EQ(layout.GetLineCount(), layout.GetText().IsEmpty() ? 0 : 1);
        TRect bounds;
        layout.GetBounds(bounds);
        EXPECT_GE(bounds.left, 0);
        EXPECT_LE(bounds.right, width);
    }
    // The text laid out without the flag at size wraps in the box.
    static bool Wraps(const TString& text, int32_t width, int32_t size)
    {
        static const float kWhite[4] = {1, 1, 1, 1};
        auto layout = TTextLayout::Create(text, width, 200, TTextLayout::kCentre, kFace, size, kWhite);
        return layout->GetLineCount() > 1;
    }
};

} // namespace

TEST_F(TextFitTest, ShrinksToTheLargestSizeThatFitsThenCuts)
{
    static const struct {
        const char* text;
        int32_t width;
        int32_t size;        // the size shown
        const char* shown;   // the text shown
    } cases[] = {
        // fits: as asked, in any alignment
        {"WW", 100, 20, "WW"},
        {"", 100, 20, ""},
        // 1 + 5 * 0.8 * size + 1 <= 60 first at 14
        {"WWWWW", 60, 14, "WWWWW"},
        // a space is no place to break a fitted line
        {"WW WW", 60, 17, "WW WW"},
        // 16 wide letters in a name button's label
        {"WWWWWWWWWWWWWWWW", 148, 11, "WWWWWWWWWWWWWWWW"},
        // at the smallest size a "W" is 8 pixels: cut after what fits with
        // the ellipsis (missing from the font, drawn in the fallback)
        {"WWWWWWWWWWWWWWWWWWWW", 60, kSmallest, nullptr},
        // the cut line may hold more than the wrapped one did
        {"WW WWWWWWWWWWWWWWWWWW", 60, kSmallest, nullptr},
        // escapes and tags are never cut through
        {"<b>\\<\\<\\<\\<\\<\\<\\<\\<\\<\\<\\<\\<\\<\\<</b>", 40, kSmallest, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in " << c.width);
        for (int32_t align : {0, int32_t(TTextLayout::kCentre), int32_t(TTextLayout::kRight)}) {
            SCOPED_TRACE(testing::Message() << "align " << align);
            auto layout = Make(c.text, c.width, kFit | align | TTextLayout::kMiddle, 32);
            EXPECT_EQ(layout->GetShownSize(), c.size);
            EXPECT_EQ(std::string(layout->GetText().c_str()), c.text) << "the text itself stays";
            if (c.shown) {
                EXPECT_EQ(std::string(layout->GetShownText().c_str()), c.shown);
            }
            ExpectOneLineInside(*layout, c.width);
        }
        auto layout = Make(c.text, c.width, kFit, 32);
        const TString shown = layout->GetShownText();
        if (c.size < 20) {
            EXPECT_TRUE(Wraps(shown, c.width, c.size + 1)) << "a larger size fits too";
        }
        if (c.shown)
            continue;
        // Cut: a prefix of whole characters, the ellipsis, and one more
        // character would not fit.
        const std::string text = c.text, cut = shown.c_str(), ellipsis = TTextLayout::kEllipsis;
        ASSERT_GT(cut.size(), ellipsis.size());
        const std::string kept = cut.substr(0, cut.size() - ellipsis.size());
        EXPECT_EQ(cut.substr(kept.size()), ellipsis);
        EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << cut;
        EXPECT_NE(kept.back(), '\\') << "an escape cut in two";
        const size_t step = text[kept.size()] == '\\' ? 2 : 1;
        const std::string longer = text.substr(0, kept.size() + step) + ellipsis;
        EXPECT_TRUE(Wraps(TString(longer.c_str()), c.width, kSmallest)) << longer;
    }
}

// The fit follows the text: a long name after a short one shrinks, a short
// one after it is shown whole and at full size again; a size already below
// the smallest is never raised.
TEST_F(TextFitTest, FollowsTheTextAndNeverGrows)
{
    auto layout = Make("WW", 60, kFit);
    layout->SetText(TString("WWWWWWWWWWWWWWWWWWWW"));
    EXPECT_EQ(layout->GetShownSize(), kSmallest);
    ExpectOneLineInside(*layout, 60);
    layout->SetText(TString("Wa"));
    EXPECT_EQ(layout->GetShownSize(), 20);
    EXPECT_EQ(std::string(layout->GetShownText().c_str()), "Wa");

    static const float kWhite[4] = {1, 1, 1, 1};
    auto small = TTextLayout::Create(TString("WWWWWWWWWW"), 30, 40, kFit, kFace, 6, kWhite);
    EXPECT_EQ(small->GetShownSize(), 6);
    ExpectOneLineInside(*small, 30);
}
