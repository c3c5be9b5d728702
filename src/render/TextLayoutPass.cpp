// The layout pass: reads the marked-up text once, from scratch, into lines
// and runs. Horizontal arithmetic is in quarter pixels.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "render/FontCache.h"
#include "render/TextChars.h"
#include "render/TextLayout.h"
#include "render/TextMath.h"
#include "render/TextServices.h"
#include "render/VecFont.h"

class TLayoutPass {
public:
    // The pointer and length of mShown are taken here, so a new pass must be made whenever mShown
    // changes. FitLine does this before each Run.
    explicit TLayoutPass(TTextLayout& layout)
        : L(layout), S(layout.mState), mText(layout.mShown.c_str()), mLength(layout.mShown.Length()),
          mCache(GetFontCache())
    {
    }
    void Run();

private:
    // The last space of the line: where a wrap goes back to.
    struct Space {
        bool set = false;
        // at is where the space starts and where a wrap closes the run; next is where reading
        // resumes after it.
        size_t at = 0, next = 0; // the space's bytes
        // The pen before the space was added, so a wrap drops the space's width. Zero means
        // nothing comes before the space on the line.
        double pen = 0;
        int32_t runChars = 0;
        bool hasGlyph = false;
        double firstAdd = 0;
        float firstOutline = 0, lastOutline = 0;
        // Taken when a run closes after the space: what to restore.
        bool saved = false;
        // The number of closed runs on the line when the snapshot was taken; a wrap cuts the line
        // back to it.
        size_t runCount = 0;
        TTextRun run;
        TMarkupState state;
    };

    void StartLine();
    void EndLine();
    void Break(size_t resumeAt);
    TVecFont* FaceFont();
    void OpenRun(size_t at, TVecFont* font, TVecFont* markupFont);
    void CloseRun(size_t end, bool countsAsChar);
    void SaveAtSpace();

    size_t Tag(size_t at, size_t end);
    bool AlignmentTag();
    void StyleTag();
    size_t Char(size_t at, size_t next, uint32_t code);
    int32_t FindGlyphSwitching(size_t at, uint32_t code);
    size_t WrapAtSpace();

    TTextLayout& L;
    TMarkupState& S;
    const char* mText;
    size_t mLength;
    TFontCache* mCache;
    TVecFont* mFallback = nullptr;
    TString mFaceName;
    TVecFont* mFaceFont = nullptr;
    bool mFaceLooked = false;
    bool mLoggedMissing = false;
    TMarkupTag mTag;

    std::shared_ptr<TTextLine> mLine;
    // mPen is the pen in quarter pixels. mHold is the negative correction left by a glyph whose
    // ink passed its advance, added before the next glyph.
    double mPen = 0, mHold = 0;
    bool mHasGlyph = false;
    // The shift given to the line's first glyph, so that its left ink lands four quarters (one
    // pixel) in.
    double mFirstAdd = 0;
    float mFirstOutline = 0, mLastOutline = 0;
    bool mPrevItalic = false;
    bool mAlignTag = false;
    // Extra height for the line, from a br tag's pad attribute.
    int32_t mPad = 0;
    // Alignment for the lines after an alignment tag, as 0 left, 1 centre, 2 right; -1 leaves it
    // to the layout's flags.
    int32_t mOverride = -1;
    // The sum of line heights, kept wide and clamped when stored.
    int64_t mTotal = 0;
    Space mSpace;

    TTextRun mRun;
    int32_t mRunChars = 0;
};

void TTextLayout::Layout()
{
    Changed();
    // Layout always starts from the full text at the set size; FitLine may then shorten mShown and
    // lower mShownSize.
    mShown = mText;
    mShownSize = mFontSize;
    TLayoutPass(*this).Run();
    if (mFlags & kFitLine)
        FitLine();
}

bool TTextLayout::Fits() const
{
    // Fits means a single line (or none) whose bounds lie between 0 and the box width.
    if (mLines.size() > 1)
        return false;
    TRect bounds;
    GetBounds(bounds);
    return bounds.left >= 0 && bounds.right <= mBoxWidth;
}

void TTextLayout::FitLine()
{
    // Shrinks one size step per pass down to kMinFitSize, or not at all when the set size is
    // already below it. The reduced size stays for the ellipsis search.
    const int32_t smallest = std::min(mFontSize, kMinFitSize);
    while (!Fits() && mShownSize > smallest) {
        --mShownSize;
        TLayoutPass(*this).Run();
    }
    if (Fits())
        return;
    // Where each character of the text ends; tags are no characters.
    std::vector<size_t> ends;
    const char* text = mText.c_str();
    const size_t length = mText.Length();
    const size_t lastClose = TMarkupTag::LastClose(text, length);
    TMarkupTag tag;
    // Tags are skipped whole. Each character records the byte just after it, so ends[k - 1] is the
    // length of the text through its k-th character.
    for (size_t pos = 0, end = 0; pos < length;) {
        uint32_t code = 0;
        bool escaped = false;
        if (text[pos] == '<' && tag.Read(text, length, pos, lastClose, end))
            pos = end;
        else if (ReadTextChar(text, length, pos, code, escaped))
            ends.push_back(pos);
    }
    // The most characters that fit with the ellipsis after them, searched
    // by halves: fewer always do, all of them never.
    const auto cut = [&](size_t count) {
        mShown = TString(text, uint32_t(count ? ends[count - 1] : 0)) + TString(kEllipsis);
        TLayoutPass(*this).Run();
        return Fits();
    };
    // fits starts at zero (the ellipsis alone, never tested) and wraps at the full count, which is
    // known not to fit. Example: with 10 characters, 5 is tried; then 7 if that fits, else 2. The
    // loop stops when the two are adjacent.
    size_t fits = 0, wraps = ends.size();
    while (wraps - fits > 1) {
        const size_t middle = fits + (wraps - fits) / 2;
        if (cut(middle))
            fits = middle;
        else
            wraps = middle;
    }
    // The last pass run may have been a failing middle, so the kept count is laid out again. With
    // no characters this gives the ellipsis alone.
    cut(fits);
}

void TLayoutPass::Run()
{
    // Each pass starts from empty lines and the default markup state, so its result depends only
    // on mShown and the layout's settings.
    L.mLines.clear();
    float colour[4] = {L.mColour.x, L.mColour.y, L.mColour.z, L.mColour.w};
    S.Reset(L.mFontName, L.mShownSize, colour);
    L.mTotalHeight = 0;
    L.mOriginY = 0;
    L.mYOffset = 0;
    if (mLength == 0)
        return;
    // The fallback is looked up each pass. Without a font cache there is neither a fallback nor a
    // face.
    mFallback = mCache ? mCache->Lookup(TString(TFontCache::kFallbackName)) : nullptr;
    StartLine();
    OpenRun(0, FaceFont(), nullptr);
    const size_t lastClose = TMarkupTag::LastClose(mText, mLength);
    size_t pos = 0;
    while (pos < mLength) {
        size_t end = 0;
        // A '<' that does not read as a tag falls through and is taken as a character.
        if (mText[pos] == '<' && mTag.Read(mText, mLength, pos, lastClose, end)) {
            pos = Tag(pos, end);
            continue;
        }
        size_t next = pos;
        uint32_t code = 0;
        bool escaped = false;
        if (!ReadTextChar(mText, mLength, next, code, escaped)) {
            pos = next; // a trailing backslash
            continue;
        }
        pos = Char(pos, next, code);
    }
    // The last run and line are closed here, since no break follows them.
    CloseRun(mLength, false);
    EndLine();
    L.mTotalHeight = int32_t(std::min<int64_t>(mTotal, INT32_MAX));
    // Example: with kMiddle, a box height of 100 and a total of 40 give origin 50 and offset -20,
    // so the lines span 30 to 70. With neither kMiddle nor kBottom, both stay zero.
    if (L.mFlags & TTextLayout::kMiddle) {
        L.mOriginY = L.mBoxHeight / 2;
        L.mYOffset = -float(L.mTotalHeight) / 2;
    } else if (L.mFlags & TTextLayout::kBottom) {
        L.mOriginY = L.mBoxHeight;
        L.mYOffset = -float(L.mTotalHeight);
    }
}

void TLayoutPass::StartLine()
{
    mLine = std::make_shared<TTextLine>();
    // Everything per line is reset, including the space mark, so a wrap never reaches back into
    // the previous line.
    mPen = mHold = 0;
    mHasGlyph = false;
    mFirstAdd = 0;
    mFirstOutline = mLastOutline = 0;
    mPrevItalic = false;
    mAlignTag = false;
    mPad = 0;
    mSpace.set = false;
}

void TLayoutPass::EndLine()
{
    TTextLine& line = *mLine;
    // A br pad adds to the line that the br ended.
    line.height += mPad;
    int64_t width = NearestQuarter(mPen) / 4;
    int32_t mode = mOverride;
    if (mode < 0)
        mode = (L.mFlags & TTextLayout::kCentre) ? 1 : (L.mFlags & TTextLayout::kRight) ? 2 : 0;
    if (mode == 1) {
        line.x = L.mBoxWidth / 2;
        line.xOffset = -float(width) * 0.5f;
    } else if (mode == 2) {
        // Right alignment ends the line one pixel plus the last glyph's outline inside the box.
        // Example: box 200, no outline and width 50 give x 199 and offset -50.
        line.x = int32_t(std::clamp<int64_t>(int64_t(L.mBoxWidth) - NearestQuarter(mLastOutline) - 1,
                                             INT32_MIN, INT32_MAX));
        line.xOffset = -float(width);
    } else {
        line.x = int32_t(NearestQuarter(mFirstOutline));
        line.xOffset = 0;
    }
    // The first glyph's shift, turned from quarters into pixels, plus a half; nothing on a line
    // without glyphs.
    line.xOffset += float((mHasGlyph ? mFirstAdd : 0) / 4 + 0.5);
    // The alignment set by an alignment tag is read after this line was placed, so it takes effect
    // from the next line.
    if (mAlignTag)
        mOverride = S.Alignment();
    mTotal += line.height;
    L.mLines.push_back(mLine);
}

// Ends the line (the open run already closed) and opens the next at resumeAt.
void TLayoutPass::Break(size_t resumeAt)
{
    // Order matters: EndLine needs the line's state and StartLine clears it. The new run opens on
    // the face font, so a fallback switch does not carry over to the next line.
    EndLine();
    StartLine();
    OpenRun(resumeAt, FaceFont(), nullptr);
}

TVecFont* TLayoutPass::FaceFont()
{
    const TString& face = S.Font().face;
    // A missing face is remembered too; the lookup repeats only when the face name changes.
    if (!mFaceLooked || face != mFaceName) {
        mFaceName = face;
        mFaceFont = mCache ? mCache->Lookup(face) : nullptr;
        mFaceLooked = true;
    }
    return mFaceFont;
}

void TLayoutPass::OpenRun(size_t at, TVecFont* font, TVecFont* markupFont)
{
    TTextRun& run = mRun;
    // Each run takes the markup state's style as it stands now; tags change S between runs.
    run = TTextRun();
    const TFontState& f = S.Font();
    run.font = font;
    run.markupFont = markupFont;
    run.size = f.size;
    std::copy(f.colour, f.colour + 4, run.colour);
    run.bold = S.bold;
    run.italic = S.italic;
    run.underline = S.underline;
    run.linkId = S.linkId;
    std::copy(S.linkColour, S.linkColour + 4, run.linkColour);
    run.outlineSize = S.outlineSize;
    std::copy(S.outlineColour, S.outlineColour + 4, run.outlineColour);
    run.first = int32_t(std::min<size_t>(at, INT32_MAX));
    if (font) {
        run.scale = RunScale(*font, run.size);
        run.baseline = int32_t((font->GetAscent() + font->GetTopMargin()) * run.scale);
        // The italic shift applies only when italic differs from the previous run. Without a font,
        // neither scale nor shift is set, but the italic state is still tracked.
        if (bool(run.italic) != mPrevItalic)
            mPen += ItalicShift(*font, run.scale, run.italic);
    }
    mPrevItalic = run.italic;
    run.xStart = int32_t(NearestQuarter(mPen) / 4);
    mRunChars = 0;
}

// Before anything after the last space changes the line: what a wrap at
// that space restores.
void TLayoutPass::SaveAtSpace()
{
    // Only the first call after a space saves, so the snapshot shows the line exactly as it stood
    // at the space.
    if (mSpace.set && !mSpace.saved) {
        mSpace.saved = true;
        mSpace.runCount = mLine->runs.size();
        mSpace.run = mRun;
        mSpace.state = S;
    }
}

void TLayoutPass::CloseRun(size_t end, bool countsAsChar)
{
    SaveAtSpace();
    TTextRun& run = mRun;
    run.last = int32_t(std::min<size_t>(end, INT32_MAX)) - 1;
    // A run with no characters, as between two tags, gets no size and so does not raise the line.
    // Runs from br, cursor and newline keep their size, which is how an empty line still has a
    // height.
    if (mRunChars == 0 && !countsAsChar)
        run.size = run.baseline = 0;
    run.xEnd = int32_t(NearestQuarter(mPen) / 4);
    mLine->height = std::max(mLine->height, run.size);
    mLine->baseline = std::max(mLine->baseline, run.baseline);
    mLine->runs.push_back(std::move(run));
    mRunChars = 0;
}

// Tag names are matched as prefixes of the tag text ("bold" acts as "b",
// "/br" as "/b"). Of the names only "b" is a prefix of another, "br",
// which is tried first; otherwise the order of the tests is free.
size_t TLayoutPass::Tag(size_t at, size_t end)
{
    const TMarkupTag& tag = mTag;
    SaveAtSpace();
    // br and /p close the run as a character and break the line; the text resumes after the tag.
    if (tag.StartsWith("br") || tag.StartsWith("/p")) {
        if (tag.StartsWith("br"))
            mPad = tag.Number("pad", 0, 0, TTextLayout::kMaxPad);
        CloseRun(at, true);
        Break(end);
        return end;
    }
    if (tag.StartsWith("tab")) {
        const int32_t pos = tag.Number("pos", 0, 0, TTextLayout::kMaxTab);
        // The tab position is stored on the run it closes, in quarter pixels. pos 0 only splits
        // the run; any other value sets the pen to that place, whatever it was.
        mRun.tabPosition = 4 * pos;
        CloseRun(at, false);
        if (pos != 0) {
            mPen = 4.0 * pos;
            mHold = 0;
        }
        OpenRun(end, FaceFont(), nullptr);
        return end;
    }
    const bool cursor = tag.StartsWith("cursor");
    if (cursor)
        mRun.cursor = 1;
    CloseRun(at, cursor);
    if (AlignmentTag()) {
        mAlignTag = true;
        Break(end);
        return end;
    }
    StyleTag();
    OpenRun(end, FaceFont(), nullptr);
    return end;
}

// Pushes or pops the alignment stack for an alignment tag; false for
// any other tag.
bool TLayoutPass::AlignmentTag()
{
    const TMarkupTag& tag = mTag;
    if (tag.StartsWith("center") || tag.StartsWith("left") || tag.StartsWith("right")) {
        // The first letter picks the mode, matching EndLine: c gives 1, l gives 0, r gives 2.
        S.PushAlignment(tag.Text()[0] == 'c' ? 1 : tag.Text()[0] == 'l' ? 0 : 2);
        return true;
    }
    if (tag.StartsWith("/center") || tag.StartsWith("/left") || tag.StartsWith("/right")) {
        S.PopAlignment();
        return true;
    }
    return false;
}

// Links, bold, italic, underline, fonts and outlines; any other tag has no
// effect.
void TLayoutPass::StyleTag()
{
    const TMarkupTag& tag = mTag;
    TString value;
    if (tag.StartsWith("a")) {
        // Without an id, the previous link id stays. Without a colour, the link takes the current
        // font colour.
        if (tag.Attribute("id", value))
            S.linkId = value;
        if (tag.Attribute("color", value))
            ParseMarkupColour(value, false, S.linkColour);
        else
            std::copy(S.Font().colour, S.Font().colour + 4, S.linkColour);
    } else if (tag.StartsWith("/a")) {
        S.linkId = TString();
        std::copy(S.Font().colour, S.Font().colour + 4, S.linkColour);
    } else if (tag.StartsWith("b") || tag.StartsWith("/b")) {
        // A leading '/' turns the style off; the bare name turns it on.
        S.bold = tag.Text()[0] == 'b';
    } else if (tag.StartsWith("i") || tag.StartsWith("/i")) {
        S.italic = tag.Text()[0] == 'i';
    } else if (tag.StartsWith("u") || tag.StartsWith("/u")) {
        S.underline = tag.Text()[0] == 'u';
    } else if (tag.StartsWith("font")) {
        // When PushFont refuses, the tag's attributes are not applied.
        if (S.PushFont()) {
            TFontState& f = S.Font();
            f.size = tag.Number("size", f.size, 0, TTextLayout::kMaxFontSize);
            if (tag.Attribute("color", value))
                ParseMarkupColour(value, true, f.colour);
            if (tag.Attribute("face", value))
                f.face = value;
        }
    } else if (tag.StartsWith("/font")) {
        S.PopFont();
    } else if (tag.StartsWith("outline")) {
        if (tag.Attribute("color", value))
            ParseMarkupColour(value, false, S.outlineColour);
        S.outlineSize = float(tag.Number("size", 2, 0, TTextLayout::kMaxOutline));
    } else if (tag.StartsWith("/outline")) {
        S.outlineSize = 0;
        std::fill(S.outlineColour, S.outlineColour + 4, 0.0f);
    }
}

// The glyph of code in the open run's font, switching between the face and
// the fallback font as the glyph requires; -1 when neither has it.
int32_t TLayoutPass::FindGlyphSwitching(size_t at, uint32_t code)
{
    // markupFont is set only on a fallback run, where it holds the face that run replaced. The
    // face is preferred again as soon as it has the glyph.
    if (TVecFont* face = mRun.markupFont) {
        int32_t g = face->FindGlyph(code);
        if (g >= 0) {
            CloseRun(at, false);
            OpenRun(at, face, nullptr);
            return g;
        }
        // The face still lacks the glyph, so the fallback run goes on with its own glyph, or -1.
        return mRun.font->FindGlyph(code);
    }
    int32_t g = mRun.font->FindGlyph(code);
    // Switching to the fallback records the face as markupFont, so a later character can switch
    // back.
    if (g < 0 && mFallback && mFallback != mRun.font) {
        int32_t fg = mFallback->FindGlyph(code);
        if (fg >= 0) {
            TVecFont* face = mRun.font;
            CloseRun(at, false);
            OpenRun(at, mFallback, face);
            return fg;
        }
    }
    return g;
}

size_t TLayoutPass::Char(size_t at, size_t next, uint32_t code)
{
    // A newline counts as a run character: its byte closes into the run, and the next line starts
    // after it.
    if (code == '\n') {
        ++mRunChars;
        CloseRun(next, true);
        Break(next);
        return next;
    }
    // Without a font, characters are counted but take no width; the error is logged once per pass.
    if (!mRun.font) {
        if (!mLoggedMissing) {
            WriteLog("ERROR: FONT missing in text when attempting to render string %s.", mText);
            mLoggedMissing = true;
        }
        ++mRunChars;
        return next;
    }
    int32_t glyph = FindGlyphSwitching(at, code);
    if (glyph < 0) {
        ++mRunChars;
        return next;
    }
    // The mark is taken before the space's width is added, so a wrap drops the space.
    if (code == ' ') {
        // (the saved run and state are written only when needed)
        mSpace.set = true;
        mSpace.saved = false;
        mSpace.at = at;
        mSpace.next = next;
        mSpace.pen = mPen;
        mSpace.runChars = mRunChars;
        mSpace.hasGlyph = mHasGlyph;
        mSpace.firstAdd = mFirstAdd;
        mSpace.firstOutline = mFirstOutline;
        mSpace.lastOutline = mLastOutline;
    }
    const TVecFont& font = *mRun.font;
    const double s = mRun.scale;
    const double advance = font.GetAdvance(glyph), right = font.GetRight(glyph);
    double pen = mPen + mHold, hold = 0, add = 0;
    // When ink passes the advance, the pen goes to the ink's right edge for the width test, and
    // hold gives back the difference at the next glyph. Example: advance 10, right 12, scale 1
    // moves the pen 12 with hold -2, so the next glyph starts 10 on.
    if (right > advance) {
        pen += right * s;
        hold = (advance - right) * s;
    } else {
        pen += advance * s;
    }
    if (!mHasGlyph) {
        // Example: a first glyph with left 2 at scale 1 adds 2, putting its ink four quarters in.
        add = 4 - font.GetLeft(glyph) * s;
        pen += add;
    }
    const double firstOutline = mHasGlyph ? mFirstOutline : mRun.outlineSize;
    // Room is kept for the first and current outlines plus one pixel. Example: a box of 100 is 400
    // quarters; with no outline, a glyph overflows once the pen passes 396.
    const bool overflow = NearestQuarter((firstOutline + 1 + mRun.outlineSize) * 4 + pen) > int64_t(L.mBoxWidth) * 4;
    // A space with nothing before it on the line is no break point.
    if (overflow && mSpace.set && mSpace.pen != 0)
        return WrapAtSpace();
    if (overflow && mHasGlyph) {
        // No space to break at: the character starts the next line.
        CloseRun(at, false);
        Break(at);
        return at;
    }
    mPen = pen;
    mHold = hold;
    if (!mHasGlyph) {
        mHasGlyph = true;
        mFirstAdd = add;
        mFirstOutline = mRun.outlineSize;
    }
    mLastOutline = mRun.outlineSize;
    // A glyph wider than the box on its own stays: the next one overflows
    // and starts the next line.
    ++mRunChars;
    return next;
}

// Ends the line before the last space and reads on after it; tags read
// since the space are read again.
size_t TLayoutPass::WrapAtSpace()
{
    Space space = std::move(mSpace);
    mSpace.set = false;
    if (space.saved) {
        // Runs closed after the space are dropped, and the run and markup state are restored. If
        // nothing was saved, nothing after the space closed a run or changed S, so both are still
        // as they were.
        mLine->runs.resize(space.runCount);
        mRun = std::move(space.run);
        S = space.state;
    }
    mRunChars = space.runChars;
    // mHold needs no restore, because StartLine inside Break clears it.
    mPen = space.pen;
    mHasGlyph = space.hasGlyph;
    mFirstAdd = space.firstAdd;
    mFirstOutline = space.firstOutline;
    mLastOutline = space.lastOutline;
    CloseRun(space.at, false);
    Break(space.next);
    return space.next;
}
