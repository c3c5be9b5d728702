/*
 * Create fills the fields, clamps the font size, stamps a change number and lays the text out when
 * it is not empty. Each setter lays out again only when its value differs, except SetRotation,
 * which always does. Changed stamps a number from one counter that every layout shares, so a cache
 * can spot any change by comparing numbers. GetBounds, GetLinkAt and FindLineAt walk mLines from
 * the first visible line; the first two measure from mOriginY + mYOffset and step down by each
 * line's height plus lineSpacing.
 */
#include "render/TextLayout.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "render/FontCache.h"
#include "render/TextMath.h"

std::unique_ptr<TTextLayout> TTextLayout::Create(const TString& text, int32_t boxWidth, int32_t boxHeight,
                                                 int32_t flags, const char* fontName, int32_t fontSize,
                                                 const float* colour)
{
    std::unique_ptr<TTextLayout> layout(new TTextLayout());
    layout->mText = text;
    layout->mBoxWidth = boxWidth;
    layout->mBoxHeight = boxHeight;
    layout->mFlags = uint32_t(flags);
    layout->mFontName = (fontName && *fontName) ? TString(fontName) : TString(TFontCache::kDefaultName);
    // mShownSize starts equal to the font size; only a fitting pass can lower it later.
    layout->mFontSize = std::clamp(fontSize, 0, kMaxFontSize);
    layout->mShownSize = layout->mFontSize;
    layout->mColour = colour ? TVec4(colour) : TVec4(1, 1, 1, 1);
    layout->Changed();
    if (!text.IsEmpty())
        layout->Layout();
    return layout;
}

void TTextLayout::Changed()
{
    // The counter is static and shared, so two layouts never hold the same number until the 32-bit
    // value wraps.
    static std::atomic<uint32_t> sequence{0};
    mChangeCount = ++sequence;
}

void TTextLayout::SetText(const TString& text)
{
    if (text == mText)
        return;
    mText = text;
    Layout();
}

void TTextLayout::SetColor(const float rgba[4])
{
    // Floats are compared exactly, so any tiny difference in a component lays the text out again.
    if (rgba[0] == mColour.x && rgba[1] == mColour.y && rgba[2] == mColour.z && rgba[3] == mColour.w)
        return;
    mColour = TVec4(rgba);
    Layout();
}

void TTextLayout::SetRotation(float degrees, int32_t originX, int32_t originY)
{
    const double radians = double(degrees) * 3.14159265358979323846 / 180.0;
    mCos = float(std::cos(radians));
    mSin = float(std::sin(radians));
    // Angles within 0.0001 of zero snap to exactly cos 1, sin 0, so drawing skips the rotation and
    // the cache sees the text as unrotated.
    if (std::fabs(mCos - 1.0f) < 0.0001f && std::fabs(mSin) < 0.0001f) {
        mCos = 1;
        mSin = 0;
    }
    mRotationX = originX;
    mRotationY = originY;
    Layout();
}

size_t TTextLayout::FirstVisibleIndex() const
{
    if (!(mFirstVisible > 0))
        return 0;
    return mFirstVisible >= float(mLines.size()) ? mLines.size() : size_t(mFirstVisible);
}

void TTextLayout::GetBounds(TRect& out) const
{
    bool any = false;
    int32_t left = 0, right = 0;
    for (size_t i = FirstVisibleIndex(); i < mLines.size(); ++i) {
        const TTextLine& line = *mLines[i];
        if (line.runs.empty())
            continue;
        // Lines without runs are skipped. If every line is empty, left and right both stay 0.
        const double base = double(line.x) + line.xOffset;
        // The sums are clamped to ±2e9 before the cast so the conversion stays within int32.
        int32_t l = int32_t(std::clamp(line.runs.front().xStart + base, -2e9, 2e9));
        int32_t r = int32_t(std::clamp(line.runs.back().xEnd + base, -2e9, 2e9));
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, r) : r;
        any = true;
    }
    out.left = left;
    out.right = right;
    out.top = int32_t(std::clamp(double(mOriginY) + mYOffset, -2e9, 2e9));
    // The addition is done in 64 bits and clamped, so a huge total height cannot overflow bottom.
    out.bottom = int32_t(std::clamp(int64_t(out.top) + mTotalHeight, int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

void TTextLayout::GetLinkAt(TString& out, int32_t x, int32_t y, int32_t lineSpacing) const
{
    out = TString();
    double top = double(mOriginY) + mYOffset;
    for (size_t i = FirstVisibleIndex(); i < mLines.size(); ++i) {
        const TTextLine& line = *mLines[i];
        // A line's band includes the spacing gap above it. With height 20 and spacing 4, the
        // second line's top is 24 and its band is y 20..43. A hit inside a band but between runs
        // returns empty without trying later lines.
        if (top - lineSpacing <= y && y < top + line.height) {
            const double base = double(line.x) + line.xOffset;
            for (const TTextRun& run : line.runs)
                if (run.xStart + base <= x && x < run.xEnd + base) {
                    out = run.linkId;
                    return;
                }
            return;
        }
        top += double(line.height) + lineSpacing;
    }
}

bool TTextLayout::IsOverLink(const int32_t* point, int32_t lineSpacing)
{
    TString link;
    if (point)
        GetLinkAt(link, point[0], point[1], lineSpacing);
    // A null point leaves link empty, which clears the hover link. Changed runs only when the link
    // really differs.
    if (link == mHoverLink)
        return false;
    mHoverLink = link;
    Changed();
    return true;
}

int32_t TTextLayout::FindLineAt(float scale, int32_t lineSpacing) const
{
    double sum = 0;
    // Heights are summed from the last line backwards. With box height 50, four lines of 20,
    // spacing 0 and scale 1, the sums are 20, 40 and 60; 60 overflows at i = 1, so the result is
    // 2. The result is 0 when every line fits.
    for (size_t i = mLines.size(); i-- > 0;) {
        sum += (double(mLines[i]->height) + lineSpacing) * scale;
        if (sum > mBoxHeight)
            return int32_t(i + 1);
    }
    return 0;
}
