/*
 * Turns glyph command lists into horizontal coverage spans and puts each span either on the
 * screen, as a two-vertex line in a batched line list, or into a locked target texture's pixels.
 * Begin sets the target and the pen in quarter pixels; DrawGlyph replays the span cache's entry
 * for the glyph, phase and transform, or rasterises with TGlyphScan while the cache records.
 * Coverage becomes colour through four per-layer ramps fed by 256 slots. Flush sends the last
 * batch and unlocks the target; Calibrate picks the offsets added to screen lines.
 */
#include "render/MiniVecDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Color.h"
#include "platform/Log.h"
#include "render/DisplayHost.h"
#include "render/GlyphScan.h"
#include "render/GlyphSpanCache.h"
#include "render/MiniVecCalibration.h"
#include "render/RenderStates.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/VertexList.h"

namespace {

// Two vertices per span, so a full batch draws 128 spans in one call.
constexpr uint32_t kBatchVertices = 256;
// The capacity Calibrate retries with (32 spans per draw) after too many blank test lines.
constexpr uint32_t kSmallBatch = 64;
constexpr int32_t kMostBlanks = 75;
// Pen positions are kept within this many pixels of the origin.
constexpr int64_t kPenReach = int64_t(1) << 28;

// Log lines written once per rasteriser.
enum : uint32_t {
    // Each kind is one bit of State::logged, so LogOnce writes it at most once per object.
    kLogTooLarge = 1,
    kLogTooComplex = 2,
    kLogTooWide = 4,
    kLogDamaged = 8,
    kLogLock = 16,
    kLogBadPen = 32,
};

// Colours of the slots, the single-row colours and the layers' ramps.
struct TColours {
    TColor slot[256];
    // Weaker copies at 17, 40, 73 and 128 256ths of the slot's alpha; alpha 255 gives 16, 39, 72
    // and 127.
    TColor singleRow[256][4];
    // One 32-entry coverage ramp per layer, not per slot: setting any slot rewrites the ramp
    // shared by every slot of its layer.
    TColor ramp[4][32];
};

TColor WithAlpha(TColor c, uint32_t alpha)
{
    c.SetA(uint8_t(std::min<uint32_t>(alpha, 255)));
    return c;
}

// Ramp entries 1 to 16 rise linearly to the alpha and 17 to 31 hold a*255/256; with a = 200, entry
// 4 is 50, entry 16 is 200 and entry 20 is 199.
void SetSlot(TColours& colours, const uint8_t layerOf[256], int32_t slot, TColor rgb, uint32_t a)
{
    colours.slot[slot] = WithAlpha(rgb, a);
    static const uint32_t kSingle[4] = {17, 40, 73, 128};
    for (int32_t i = 0; i < 4; ++i)
        colours.singleRow[slot][i] = WithAlpha(rgb, a * kSingle[i] / 256);
    TColor* ramp = colours.ramp[layerOf[slot]];
    ramp[0] = WithAlpha(rgb, 0);
    for (uint32_t c = 1; c < 32; ++c)
        ramp[c] = WithAlpha(rgb, c <= 16 ? a * c / 16 : a * 255 / 256);
}

// Floors to quarter pixels and clamps to the pen reach, so the int32 split in Begin cannot
// overflow: 2.6 gives 10 (pixel 2, remainder 2) and -0.3 gives -2 (pixel -1, remainder 2).
int64_t FloorQuarter(float pixels)
{
    const double q = std::floor(double(pixels) * 4.0);
    return int64_t(std::clamp(q, -double(kPenReach) * 4, double(kPenReach) * 4));
}

// A coordinate in 128ths, rounded and saturated to int16: 1.5 gives 192, 300 gives 32767, minus
// infinity gives -32768 and NaN gives 0.
int16_t FontUnits(float v)
{
    const float scaled = std::round(v * 128.0f);
    if (!(scaled > -32768.0f))
        return std::isnan(scaled) ? 0 : -32768;
    return scaled < 32767.0f ? int16_t(scaled) : int16_t(32767);
}

void PutPoint(std::vector<uint8_t>& out, uint8_t opcode, float x, float y)
{
    out.push_back(opcode);
    for (int16_t v : {FontUnits(x), FontUnits(y)}) {
        out.push_back(uint8_t(uint16_t(v)));
        out.push_back(uint8_t(uint16_t(v) >> 8));
    }
}

// Straight-alpha "over": src laid on dst, both 0xAARRGGBB.
uint32_t CompositeOver(uint32_t dst, uint32_t src)
{
    // Src alpha 128 over an opaque dst gives below 32385 and total 65025, 255 squared, so alpha
    // comes out 255 and red 255 over red 0 comes out 128. Both alphas 0 make total 0, returned as
    // transparent black rather than divided by.
    const uint32_t a = src >> 24, da = dst >> 24;
    const uint32_t below = da * (255 - a); // dst's share, in 255ths squared
    const uint32_t total = a * 255 + below;
    if (total == 0)
        return 0;
    uint32_t out = ((total + 127) / 255) << 24;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t sum = ((src >> shift) & 0xFF) * a * 255 + ((dst >> shift) & 0xFF) * below;
        out |= ((sum + total / 2) / total) << shift;
    }
    return out;
}

} // namespace

struct TDnMiniVecDraw::State {
    // Output.
    TScreenVertex batch[kBatchVertices];
    // Wraps batch; its count is set only in SendBatch, and used is the live count.
    std::unique_ptr<TVertexList> list = MakeScreenVertexList(batch, 0);
    uint32_t used = 0;
    // Vertices per draw call, at most kBatchVertices; Calibrate may lower it to kSmallBatch for
    // the rest of the object's life.
    uint32_t capacity = kBatchVertices;
    // Added in Output to each screen span's start x, end x and y.
    TLineOffsets offsets;
    int32_t setting = -1;

    // Colours.
    TColours colours;
    // Colours as they were before a glyph applied its own, put back after it so those last for one
    // glyph only.
    TColours saved; // around a glyph that defines its own colours
    uint8_t layerOf[256];

    // Pen and drawing state.
    int32_t originX = 0, originY = 0;
    int32_t remX = 0, remY = 0;
    float scaleX = 1, scaleY = 1;
    float cosine = 1, sine = 0;
    float strokes[2] = {0, 0};
    bool italic = false;
    bool overwrite = false;
    bool composite = false;

    // The target texture, locked from its Begin until Flush.
    TTextureRef target;
    // Null with no target or when its lock failed; spans for the target are then dropped.
    uint32_t* pixels = nullptr;
    uint32_t pitch = 0;
    int32_t width = 0, height = 0;

    TGlyphScan scan;
    TGlyphSpanCache cache;
    std::vector<TGlyphColour> glyphColours;
    TStats stats;
    uint32_t logged = 0;
};

// Hands the scan's runs to the output, and to the cache while recording.
class TDnMiniVecDraw::Sink : public TGlyphRunSink {
public:
    Sink(TDnMiniVecDraw& draw, int32_t x, int32_t y) : mDraw(draw), mX(x), mY(y) {}
    // Coverage above 31 uses the ramp's last entry. Recorded spans stay relative to the glyph, so
    // Replay can place them at any position.
    void Run(int32_t x0, int32_t x1, int32_t row, uint8_t coverage, uint8_t layer) override
    {
        State& s = *mDraw.mState;
        mDraw.Output(mX + x0, mX + x1, mY + row, s.colours.ramp[layer][std::min<int32_t>(coverage, 31)].argb);
        if (s.cache.IsRecording())
            s.cache.Add({int16_t(x0), int16_t(x1), int16_t(row), coverage, layer});
    }

private:
    TDnMiniVecDraw& mDraw;
    int32_t mX, mY;
};

TDnMiniVecDraw::TDnMiniVecDraw() : mState(std::make_unique<State>())
{
    State& s = *mState;
    // Slot 255 feeds layer 0, slot 254 layer 1, slot 1 layer 3 and all others layer 2.
    std::fill(s.layerOf, s.layerOf + 256, uint8_t(2));
    s.layerOf[255] = 0;
    s.layerOf[254] = 1;
    s.layerOf[1] = 3;
    // Output writes only position and colour, so depth and rhw are set once here.
    for (TScreenVertex& v : s.batch) {
        v.z = 0.1f;
        v.rhw = 0.5f;
    }
}

TDnMiniVecDraw::~TDnMiniVecDraw()
{
    if (mState->target && mState->pixels)
        mState->target->Unlock();
}

void TDnMiniVecDraw::LogOnce(uint32_t kind, const char* text)
{
    if (mState->logged & kind)
        return;
    mState->logged |= kind;
    WriteLog("Glyph rasteriser: %s", text);
}

void TDnMiniVecDraw::SetColour(int32_t slot, const float rgba[4], float alphaFactor)
{
    if (slot < 0 || slot > 255 || !rgba)
        return;
    const TColor colour(rgba);
    const float alpha = float(colour.GetA()) * alphaFactor;
    // Alpha is the colour's alpha times the factor, truncated into 0..255; NaN or negative gives
    // 0, and 255 with factor 0.5 gives 127.
    const uint32_t a = alpha > 0 ? uint32_t(std::min(alpha, 255.0f)) : 0;
    SetSlot(mState->colours, mState->layerOf, slot, colour, a);
}

void TDnMiniVecDraw::ApplyColours(const std::vector<TGlyphColour>& colours)
{
    for (const TGlyphColour& c : colours)
        SetSlot(mState->colours, mState->layerOf, c.slot, TColor(c.rgb[0], c.rgb[1], c.rgb[2], 255), 255);
}

void TDnMiniVecDraw::SetScale(float horizontal, float vertical)
{
    mState->scaleX = horizontal;
    mState->scaleY = vertical;
}

void TDnMiniVecDraw::SetRotation(float cosine, float sine)
{
    mState->cosine = cosine;
    mState->sine = sine;
}

void TDnMiniVecDraw::SetItalic(bool italic)
{
    mState->italic = italic;
}

void TDnMiniVecDraw::SetStrokes(float first, float second)
{
    mState->strokes[0] = first;
    mState->strokes[1] = second;
}

void TDnMiniVecDraw::SetOverwrite(bool overwrite)
{
    mState->overwrite = overwrite;
}

void TDnMiniVecDraw::SetComposite(bool composite)
{
    mState->composite = composite;
}

bool TDnMiniVecDraw::Begin(float x, float y, const TTextureRef& target)
{
    State& s = *mState;
    // On a change of target the old target is unlocked, or spans batched for the screen are sent,
    // so none reach the wrong destination.
    if (target != s.target) {
        if (s.target)
            ReleaseTarget();
        else
            SendBatch();
        if (target) {
            s.target = target;
            // Writes stay inside both the image and the surface under it.
            const TTextureData& data = *target->GetData();
            if (target->Lock(s.pixels, s.pitch)) {
                s.width = int32_t(std::min({data.mWidth, data.mSurfaceWidth, s.pitch}));
                s.height = int32_t(std::min(data.mHeight, data.mSurfaceHeight));
            } else {
                s.pixels = nullptr;
                LogOnce(kLogLock, "a target texture could not be locked; text drawn into it is dropped");
            }
        }
    }
    if (!target)
        TRenderer::Get()->SetTexture(TTextureRef());
    if (!std::isfinite(x) || !std::isfinite(y))
        LogOnce(kLogBadPen, "a pen position that is not a number, drawn at 0");
    const int64_t qx = std::isfinite(x) ? FloorQuarter(x) : 0, qy = std::isfinite(y) ? FloorQuarter(y) : 0;
    s.originX = int32_t(qx >> 2);
    s.originY = int32_t(qy >> 2);
    s.remX = int32_t(qx & 3);
    s.remY = int32_t(qy & 3);
    return true;
}

void TDnMiniVecDraw::DrawGlyph(TGlyphCommands commands, int32_t dx, int32_t dy)
{
    State& s = *mState;
    if (!commands.data || commands.size == 0)
        return;
    // dx and dy are quarter pixels added to the pen's remainder: remainder 3 and dx 6 make 9, so x
    // is the origin plus 2 with phase 1, clamped to the pen reach.
    const int64_t qx = int64_t(s.remX) + dx, qy = int64_t(s.remY) + dy;
    const int32_t x = int32_t(std::clamp(int64_t(s.originX) + (qx >> 2), -kPenReach, kPenReach));
    const int32_t y = int32_t(std::clamp(int64_t(s.originY) + (qy >> 2), -kPenReach, kPenReach));
    const int32_t subX = int32_t(qx & 3), subY = int32_t(qy & 3);
    // Key 0 means uncached. The key holds the phase and every transform setting, as each changes
    // the spans.
    if (commands.key != 0) {
        TGlyphCacheKey key;
        key.glyph = commands.key;
        key.subX = subX;
        key.subY = subY;
        key.scaleX = s.scaleX;
        key.scaleY = s.scaleY;
        key.strokes[0] = s.strokes[0];
        // The second stroke counts only with a first one, so an unused second value does not split
        // cache entries.
        key.strokes[1] = s.strokes[0] != 0 ? s.strokes[1] : 0;
        key.cosine = s.cosine;
        key.sine = s.sine;
        key.italic = s.italic;
        const int32_t entry = s.cache.Find(key);
        if (entry >= 0) {
            ++s.stats.replayed;
            Replay(entry, x, y);
            return;
        }
        Rasterise(commands, x, y, subX, subY, &key);
        return;
    }
    Rasterise(commands, x, y, subX, subY, nullptr);
}

void TDnMiniVecDraw::Rasterise(TGlyphCommands commands, int32_t x, int32_t y, int32_t subX, int32_t subY,
                               const TGlyphCacheKey* key)
{
    State& s = *mState;
    TGlyphPlacement place;
    place.scaleX = s.scaleX;
    place.scaleY = s.scaleY;
    place.cosine = s.cosine;
    place.sine = s.sine;
    place.strokes[0] = s.strokes[0];
    place.strokes[1] = s.strokes[1];
    place.italic = s.italic;
    place.subX = subX;
    place.subY = subY;
    s.glyphColours.clear();
    TGlyphProblem problem = TGlyphProblem::None;
    // Build may report a problem and still build; each problem kind is logged once, and only a
    // failed build drops the glyph.
    const bool built = s.scan.Build(commands, place, s.glyphColours, problem);
    if (problem == TGlyphProblem::TooLarge)
        LogOnce(kLogTooLarge, "a glyph reaching too far from its pen (scale too large or not a number) is not drawn");
    else if (problem == TGlyphProblem::TooComplex)
        LogOnce(kLogTooComplex, "a glyph with too many edges is not drawn");
    else if (problem == TGlyphProblem::Damaged)
        LogOnce(kLogDamaged, "a damaged glyph outline is drawn as far as it goes");
    if (!built)
        return;
    ++s.stats.rasterised;
    s.stats.edgeCapacity = s.scan.GetEdgeCapacity();
    // Recording covers just this scan, and the glyph's colours are stored with the entry so Replay
    // applies them the same way.
    if (key)
        s.cache.Begin(*key, s.glyphColours);
    if (!s.glyphColours.empty()) {
        s.saved = s.colours;
        ApplyColours(s.glyphColours);
    }
    Sink sink(*this, x, y);
    if (s.scan.Scan(s.layerOf, sink) == TGlyphProblem::TooWide)
        LogOnce(kLogTooWide, "a glyph wider than a coverage row is cut at its right end");
    if (key)
        s.cache.End();
    if (!s.glyphColours.empty())
        s.colours = s.saved;
}

void TDnMiniVecDraw::Replay(int32_t entry, int32_t x, int32_t y)
{
    State& s = *mState;
    const std::vector<TGlyphColour>& colours = s.cache.GetColours(entry);
    if (!colours.empty()) {
        s.saved = s.colours;
        ApplyColours(colours);
    }
    s.cache.ForEachSpan(entry, [&](const TGlyphSpan& span) {
        // Masking the layer to 0..3 and clamping coverage to 31 keep the ramp indexes in range.
        const TColor colour = s.colours.ramp[span.layer & 3][std::min<int32_t>(span.coverage, 31)];
        Output(x + span.x0, x + span.x1, y + span.row, colour.argb);
    });
    if (!colours.empty())
        s.colours = s.saved;
}

void TDnMiniVecDraw::DrawBox(float x0, float y0, float x1, float y1, int32_t dx, int32_t dy)
{
    // A closed rectangle as glyph commands, drawn with key 0 so it is never cached; corners are
    // stored in 128ths by PutPoint.
    std::vector<uint8_t> box = {kGlyphLeftFill, 1};
    PutPoint(box, kGlyphMove, x0, y0);
    PutPoint(box, kGlyphLine, x1, y0);
    PutPoint(box, kGlyphLine, x1, y1);
    PutPoint(box, kGlyphLine, x0, y1);
    PutPoint(box, kGlyphLine, x0, y0);
    box.push_back(kGlyphEnd);
    DrawGlyph({box.data(), box.size(), 0}, dx, dy);
}

void TDnMiniVecDraw::Output(int32_t x0, int32_t x1, int32_t y, uint32_t argb)
{
    State& s = *mState;
    // A set target takes the span even when its lock failed; WritePixels then drops it.
    if (s.target) {
        WritePixels(x0, x1, y, argb);
        return;
    }
    if (s.used + 2 > s.capacity)
        SendBatch();
    TScreenVertex* v = s.batch + s.used;
    // Each span becomes one line, shifted by the calibrated offsets.
    v[0].x = float(x0) + s.offsets.start;
    v[1].x = float(x1) + s.offsets.end;
    v[0].y = v[1].y = float(y) + s.offsets.y;
    v[0].diffuse = v[1].diffuse = TColor(argb);
    s.used += 2;
}

// Pixels x0 .. x1 - 1 of row y, cut to the locked texture.
void TDnMiniVecDraw::WritePixels(int32_t x0, int32_t x1, int32_t y, uint32_t argb)
{
    State& s = *mState;
    if (!s.pixels)
        return;
    // A span reaching outside the texture counts as clipped even when part of it is written.
    if (y < 0 || y >= s.height || x0 < 0 || x1 > s.width)
        ++s.stats.clipped;
    if (y < 0 || y >= s.height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, s.width);
    if (x0 >= x1)
        return;
    uint32_t* row = s.pixels + size_t(y) * s.pitch;
    // Overwrite stores the colour as is, alpha included; composite lays it over with
    // CompositeOver; otherwise colour channels blend by the span's alpha and the pixel keeps its
    // own alpha, so red 255 at alpha 64 over red 0 gives 64.
    if (s.overwrite) {
        std::fill(row + x0, row + x1, argb);
        return;
    }
    if (s.composite) {
        for (int32_t x = x0; x < x1; ++x)
            row[x] = CompositeOver(row[x], argb);
        return;
    }
    const uint32_t a = argb >> 24, keep = 255 - a;
    for (int32_t x = x0; x < x1; ++x) {
        const uint32_t d = row[x];
        uint32_t out = d & 0xFF000000u;
        for (int32_t shift = 0; shift < 24; shift += 8) {
            const uint32_t channel = (((d >> shift) & 0xFF) * keep + ((argb >> shift) & 0xFF) * a) / 255;
            out |= channel << shift;
        }
        row[x] = out;
    }
}

void TDnMiniVecDraw::SendBatch()
{
    State& s = *mState;
    if (s.used == 0)
        return;
    // used resets after drawing so the batch array fills again from the start.
    s.list->SetCount(s.used);
    TRenderer::Get()->DrawVertices(kPrimitiveLineList, *s.list);
    s.used = 0;
    ++s.stats.batches;
}

void TDnMiniVecDraw::ReleaseTarget()
{
    State& s = *mState;
    if (s.pixels) {
        // Only a locked target is unlocked and followed by the display host's Invalidate.
        s.target->Unlock();
        GetDisplayHost().Invalidate();
    }
    s.pixels = nullptr;
    s.target.reset();
}

void TDnMiniVecDraw::Flush()
{
    SendBatch();
    if (mState->target)
        ReleaseTarget();
}

// Draws every setting's two test lines into a new texture and judges them;
// false when the test could not be drawn.
bool TDnMiniVecDraw::RunCalibration(int32_t& blanks)
{
    State& s = *mState;
    // Cleared first so a failed run leaves no setting chosen.
    s.setting = -1;
    TRenderer* renderer = TRenderer::Get();
    TTextureRef picture = TTexture::CreateRenderTarget(kCalibrationWidth, kCalibrationHeight, false);
    if (!picture || !renderer->BeginRenderToTexture(picture, 0))
        return false;
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    renderer->FillRect(TRect(0, 0, int32_t(kCalibrationWidth), 4), black);
    if (renderer->Begin2d()) {
        SetColour(0, white, 1);
        // An empty target sends the test lines as screen vertices into the picture.
        Begin(0, 0, TTextureRef());
        const uint32_t colour = s.colours.singleRow[0][3].argb;
        for (int32_t i = 0; i < kCalibrationSettings; ++i) {
            const TCalibrationSetting setting = CalibrationSetting(i);
            // Offsets are read in Output, so each setting's two one-pixel spans carry that
            // setting's offsets even when they share a batch.
            s.offsets = {setting.start, setting.end, setting.y};
            int32_t x1, y1, x2, y2;
            CalibrationTargets(i, x1, y1, x2, y2);
            Output(x1, x1 + 1, y1, colour);
            Output(x2, x2 + 1, y2, colour);
        }
        Flush();
        renderer->End2d();
    }
    renderer->EndRenderToTexture();
    uint32_t* pixels = nullptr;
    uint32_t pitch = 0;
    const TTextureData& data = *picture->GetData();
    // Judging needs the full test width and 4 rows locked; otherwise the test counts as not drawn.
    if (data.mSurfaceWidth < kCalibrationWidth || data.mSurfaceHeight < 4 || !picture->Lock(pixels, pitch))
        return false;
    const TCalibrationJudgement judged = JudgeCalibration(pixels, pitch);
    picture->Unlock();
    blanks = judged.blanks;
    s.setting = judged.chosen;
    return true;
}

void TDnMiniVecDraw::Calibrate()
{
    State& s = *mState;
    // At most two passes: a retry follows only a drawn test with more than kMostBlanks blank lines
    // while the capacity is not yet kSmallBatch, and the retry sets that capacity. With 80 blanks
    // the second pass draws 32 spans per call.
    for (;;) {
        int32_t blanks = 0;
        const bool drawn = RunCalibration(blanks);
        if (s.setting >= 0) {
            const TCalibrationSetting chosen = CalibrationSetting(s.setting);
            s.offsets = {chosen.start, chosen.end, chosen.y};
            WriteLog("Glyph rasteriser: line offsets %.2f, %.2f, %.2f (setting %d)", double(chosen.start),
                     double(chosen.end), double(chosen.y), s.setting);
            return;
        }
        s.offsets = TLineOffsets();
        if (drawn && blanks > kMostBlanks && s.capacity != kSmallBatch) {
            WriteLog("Glyph rasteriser: %d of %d test lines blank, trying again with batches of %u", blanks,
                     kCalibrationSettings, kSmallBatch);
            s.capacity = kSmallBatch;
            continue;
        }
        WriteLog("Glyph rasteriser: no line offsets passed%s, using -0.75, -0.75, 0.25",
                 drawn ? "" : " (the test could not be drawn)");
        return;
    }
}

TDnMiniVecDraw::TLineOffsets TDnMiniVecDraw::GetLineOffsets() const
{
    return mState->offsets;
}

int32_t TDnMiniVecDraw::GetCalibrationSetting() const
{
    return mState->setting;
}

uint32_t TDnMiniVecDraw::GetBatchCapacity() const
{
    return mState->capacity;
}

TDnMiniVecDraw::TStats TDnMiniVecDraw::GetStats() const
{
    // Counters gathered while drawing are copied; the cache and edge figures are read fresh at the
    // time of the call.
    TStats stats = mState->stats;
    stats.cacheBytes = mState->cache.GetBytes();
    stats.cacheCap = mState->cache.GetCap();
    stats.cacheClears = mState->cache.GetClearCount();
    stats.edgeCapacity = mState->scan.GetEdgeCapacity();
    return stats;
}
