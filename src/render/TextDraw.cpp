// Drawing a laid-out text: every glyph, caret bar and underline of the
// visible lines goes to the glyph painter with its scales, colours, strokes,
// shear and rotation.
#include <cmath>

#include "render/DisplayHost.h"
#include "render/GlyphPainter.h"
#include "render/Renderer.h"
#include "render/TextChars.h"
#include "render/TextLayout.h"
#include "render/TextMath.h"

namespace {

// Per-draw values shared by SetStrokes and DrawRun. cos and sin are the layout's rotation, and
// hoverLink selects the link colour.
struct TDrawContext {
    TGlyphPainter& painter;
    float scale;     // the caller's scale
    float drawScale; // times the host's scale factor when that applies
    float factor;    // the host's scale factor, 1 when it does not apply
    bool hostScaled;
    float alpha;
    float cos, sin;
    const TString& hoverLink;
};

const float* RunColour(const TTextRun& run, const TString& hoverLink)
{
    // Runs without a link id never take the link colour, even when the hover link is empty too.
    return (!run.linkId.IsEmpty() && run.linkId == hoverLink) ? run.linkColour : run.colour;
}

// Stroke widths and their colours: the outline in slot 255, the bold
// stroke after it (slot 255 alone, else 254); the outline band widens by
// the bold width so that it stays visible around it.
void SetStrokes(const TDrawContext& c, const TTextRun& run)
{
    float widths[2] = {0, 0};
    int used = 0;
    // Example, outline 2 and bold size 20 at scale 1: bold = 20 × 0.0125 = 0.25, giving widths
    // {2.25, 0.25}, with slot 255 set to the outline colour and 254 to the run colour. With bold
    // alone, the widths are {0.25, 0} and the run colour goes to slot 255.
    if (run.outlineSize > 0) {
        widths[used++] = run.outlineSize;
        c.painter.SetColour(255, run.outlineColour, c.alpha);
    }
    if (run.bold) {
        float bold = float(run.size) * c.scale * 0.0125f;
        widths[used] = bold;
        c.painter.SetColour(used == 0 ? 255 : 254, RunColour(run, c.hoverLink), c.alpha);
        if (used == 1)
            widths[0] += bold;
    }
    // The glyph scale (drawScale) includes the host factor, so the stroke widths are scaled to
    // match.
    if (c.hostScaled) {
        widths[0] *= c.factor;
        widths[1] *= c.factor;
    }
    c.painter.SetStrokes(widths[0], widths[1]);
}

// Draws one run's glyphs; (dx, dy) is the pen along the baseline in
// quarter pixels and runs on from run to run.
void DrawRun(const TDrawContext& c, const TTextLayout& layout, const TTextRun& run, double& dx, double& dy)
{
    const TVecFont* font = run.font;
    const char* text = layout.GetShownText().c_str();
    const size_t length = layout.GetShownText().Length();
    const double startX = dx, startY = dy;
    const float glyphScale = run.scale * c.drawScale;
    double advanceSum = 0;
    if (font && run.first >= 0) {
        // last is inclusive and clamped to the text length. The default -2 gives end 0, so nothing
        // is drawn. For example, first 3 and last 7 over 5 bytes gives end 5.
        size_t end = std::min<size_t>(size_t(std::max(run.last + 1, 0)), length);
        for (size_t pos = size_t(run.first); pos < end;) {
            uint32_t code = 0;
            bool escaped = false;
            // A character that fails to read ends the run. A code with no glyph is skipped and
            // does not move the pen.
            if (!ReadTextChar(text, end, pos, code, escaped))
                break;
            int32_t glyph = font->FindGlyph(code);
            if (glyph < 0)
                continue;
            c.painter.SetScale(glyphScale, glyphScale * font->GetScaleFactor(glyph));
            // x is rounded to the nearest value but y is truncated, so a negative y moves toward
            // zero.
            c.painter.DrawGlyph(font->GetCommands(glyph), NearestInt(dx), int32_t(std::trunc(dy)));
            const double advance = font->GetAdvance(glyph);
            dx += advance * glyphScale * c.cos;
            dy += advance * glyphScale * c.sin;
            advanceSum += advance;
        }
    }
    // A tab replaces the pen with the absolute tab position along the rotated baseline, discarding
    // the advances summed so far.
    if (run.tabPosition != 0) {
        dx = double(run.tabPosition) * c.cos;
        dy = double(run.tabPosition) * c.sin;
    }
    if (run.cursor && font) {
        // The caret is 3 units wide at x scale 1, so its width does not grow with the font. It
        // spans the ascent above the baseline down to the descent below it.
        c.painter.SetScale(1, glyphScale);
        c.painter.DrawBox(0, float(NearestInt(-font->GetAscent())), 3, float(NearestInt(font->GetDescent())),
                          NearestInt(dx), int32_t(std::trunc(dy)));
    }
    if (run.underline) {
        // Italic and strokes are turned off so the underline is a plain bar. DrawWith sets both
        // again before the next run.
        c.painter.SetItalic(false);
        c.painter.SetStrokes(0, 0);
        // The bar's width is the summed advances of the glyphs actually drawn, scaled like the
        // glyphs. It is drawn at the pen where the run started.
        c.painter.SetScale(float(glyphScale * advanceSum), 1);
        c.painter.DrawBox(0, 8, 1, 11, NearestInt(startX), int32_t(std::trunc(startY)));
    }
}

} // namespace

void TTextLayout::DrawWith(TGlyphPainter& painter, const TRect& rect, float scale, int32_t lineSpacing, float alpha,
                           const TTextureRef& target)
{
    // A negative or NaN scale draws nothing.
    if (!(scale >= 0))
        return;
    float left = float(rect.left), top = float(rect.top);
    float factor = 1;
    bool hostScaled = false;
    // Only screen drawing adds the viewport's corner and uses the host scale factor. Drawing into
    // a texture uses rect as given, with factor 1.
    if (!target) {
        TRect viewport;
        TRenderer::Get()->GetViewport(viewport);
        left += float(viewport.left);
        top += float(viewport.top);
        hostScaled = GetDisplayHost().GetScaleFactor(factor);
        if (!hostScaled)
            factor = 1;
    }
    const float drawScale = hostScaled ? scale * factor : scale;
    painter.SetOverwrite(mOverwrite);
    painter.SetRotation(mCos, mSin);

    const size_t firstLine = FirstVisibleIndex();
    top -= (mFirstVisible - float(firstLine)) * float(mShownSize) * scale;
    const TDrawContext c{painter, scale, drawScale, factor, hostScaled, alpha, mCos, mSin, mHoverLink};
    double y = double(mYOffset) * scale + mOriginY;
    const double height = rect.Height();
    for (size_t i = firstLine; i < mLines.size(); ++i) {
        // The shared_ptr keeps the line alive while its runs are drawn.
        std::shared_ptr<TTextLine> hold = mLines[i];
        const TTextLine& line = *hold;
        double dx = 0, dy = 0;
        bool italic = false;
        for (const TTextRun& run : line.runs) {
            const double bottom = double(mShownSize) * scale + y;
            // y does not change within a line, so this stops all of a line's runs at once. The
            // break leaves only the inner loop, so later lines are still tested.
            if (bottom > height || bottom < 0)
                break;
            painter.SetItalic(run.italic);
            SetStrokes(c, run);
            double x = line.x + double(line.xOffset) * scale;
            // The line baseline is in quarter pixels, hence the division by 4.
            double py = (double(line.baseline) / 4 + y) * scale;
            // The start point is rotated about the rotation origin; DrawRun then advances the pen
            // along the rotated direction.
            if (mSin != 0) {
                const double ox = mRotationX, oy = mRotationY;
                const double rx = ox + (x - ox) * mCos - (py - oy) * mSin;
                const double ry = oy + (x - ox) * mSin + (py - oy) * mCos;
                x = rx;
                py = ry;
            }
            if (hostScaled) {
                // The box corner is rounded after scaling so the scaled text starts on a whole
                // pixel.
                x = NearestInt(double(left) * factor) + x * factor;
                py = NearestInt(double(top) * factor) + py * factor;
            } else {
                x += left;
                py += top;
            }
            painter.Begin(float(x), float(py), target);
            painter.SetColour(1, RunColour(run, mHoverLink), alpha);
            // italic restarts as false on each line, so the shift is applied whenever a run's
            // italic state differs from the previous run in the same line.
            if (bool(run.italic) != italic && run.font) {
                const double d = ItalicShift(*run.font, run.scale * scale, run.italic);
                dx += d * mCos;
                dy += d * mSin;
            }
            italic = run.italic;
            DrawRun(c, *this, run, dx, dy);
        }
        y += double(line.height) + lineSpacing;
    }
    // Everything queued for all the lines is sent in one flush at the end.
    painter.Flush();
}
