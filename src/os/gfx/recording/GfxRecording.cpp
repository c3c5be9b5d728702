// The recording backend: surfaces in plain memory, draws and presents
// written to the call log instead of rasterised.
#include "os/gfx/recording/GfxRecording.h"

#include <algorithm>
#include <cstring>

#include "os/gfx/GfxBackend.h"

// Empties all three parts of the log, so calls, draws and presents are counted again from zero.
void GfxCallLog::Clear()
{
    calls.clear();
    draws.clear();
    presents = 0;
}

// Counts entries that start with prefix. compare(0, n, prefix) clamps to the entry's length, so an
// entry shorter than prefix never matches, and an empty prefix matches every entry. With entries
// "Clear", "Present" and "Present 1", Count("Present") is 2.
size_t GfxCallLog::Count(const std::string& prefix) const
{
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.compare(0, prefix.size(), prefix) == 0;
    }));
}

// Returns the index of the first entry at or after from that starts with prefix, or -1 when none
// does, including when from is past the end. A caller walks the matches by passing the last index
// found plus one.
int32_t GfxCallLog::Find(const std::string& prefix, size_t from) const
{
    for (size_t i = from; i < calls.size(); ++i) {
        if (calls[i].compare(0, prefix.size(), prefix) == 0)
            return int32_t(i);
    }
    return -1;
}

// One log for the whole process, built on first use. Every recording display points at it, so
// draws from successive displays gather in one place until Clear.
GfxCallLog& GfxRecordingLog()
{
    static GfxCallLog log;
    return log;
}

// Reads the 4-byte float at byte offset inside one recorded vertex: with a stride of 24, vertex 2
// and offset 12 read bytes 60 to 63. A vertex out of range, an offset whose 4 bytes pass the
// stride, or bytes past the copied buffer all give 0. memcpy avoids unaligned and type-punned
// loads.
float GfxDrawRecord::Float(uint32_t vertex, uint32_t offset) const
{
    uint32_t stride = GfxFvfStride(fvf);
    size_t at = size_t(vertex) * stride + offset;
    float f = 0;
    if (vertex < vertexCount && offset + 4 <= stride && at + 4 <= vertices.size())
        memcpy(&f, vertices.data() + at, 4);
    return f;
}

// Same lookup and the same out-of-range rules as Float, reading the 4 bytes as an unsigned word
// instead.
uint32_t GfxDrawRecord::Word(uint32_t vertex, uint32_t offset) const
{
    uint32_t stride = GfxFvfStride(fvf);
    size_t at = size_t(vertex) * stride + offset;
    uint32_t w = 0;
    if (vertex < vertexCount && offset + 4 <= stride && at + 4 <= vertices.size())
        memcpy(&w, vertices.data() + at, 4);
    return w;
}

namespace {

// Surface whose pixels live in a row-major vector with Width() words per row. Every operation is a
// plain copy or fill and reports Ok.
class MemSurface : public GfxSurfaceBase {
public:
    // The back buffer starts as opaque black; every other surface starts fully zero.
    MemSurface(std::shared_ptr<GfxLink> link, const GfxSurfaceDesc& desc, bool back)
        : GfxSurfaceBase(std::move(link), desc, back),
          mPixels(size_t(desc.width) * desc.height, back ? 0xFF000000u : 0u)
    {
    }

    GfxResult DoRead(const GfxRect& r, uint32_t* pixels, uint32_t pitch) override
    {
        // Rows of this surface are Width() pixels apart, and the caller's rows are pitch apart.
        GfxCopyPixels(pixels, pitch, At(r.left, r.top), Width(), uint32_t(r.Width()), uint32_t(r.Height()));
        return GfxResult::Ok;
    }

    GfxResult DoWrite(const GfxRect& r, const uint32_t* pixels, uint32_t pitch) override
    {
        GfxCopyPixels(At(r.left, r.top), Width(), pixels, pitch, uint32_t(r.Width()), uint32_t(r.Height()));
        KeepAlpha(r);
        return GfxResult::Ok;
    }

    GfxResult DoFill(const GfxRect& r, uint32_t argb) override
    {
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::fill(At(r.left, y), At(r.right, y), argb);
        KeepAlpha(r);
        return GfxResult::Ok;
    }

    // Copies the source rectangle into a packed temporary whose pitch equals its width, then
    // stretches it onto dst, whose size may differ from src.
    GfxResult DoBlt(const GfxRect& dst, GfxSurfaceBase* source, const GfxRect& src) override
    {
        // The cast relies on the source being made by this display, whose surfaces are all
        // MemSurface.
        auto* from = static_cast<MemSurface*>(source);
        // Through a copy: the source may be this surface.
        std::vector<uint32_t> part(size_t(src.Width()) * src.Height());
        GfxCopyPixels(part.data(), uint32_t(src.Width()), from->At(src.left, src.top), from->Width(),
                      uint32_t(src.Width()), uint32_t(src.Height()));
        GfxStretchPixels(At(dst.left, dst.top), Width(), uint32_t(dst.Width()), uint32_t(dst.Height()),
                         part.data(), uint32_t(src.Width()), uint32_t(src.Width()), uint32_t(src.Height()));
        KeepAlpha(dst);
        return GfxResult::Ok;
    }

private:
    // Address of pixel (x, y). At(right, y) is one past the last pixel of a rectangle's row, which
    // is where the fills and loops stop.
    uint32_t* At(int32_t x, int32_t y) { return mPixels.data() + size_t(y) * Width() + x; }

    // Surfaces without alpha (and the back buffer) read alpha 255.
    void KeepAlpha(const GfxRect& r)
    {
        if (HasAlpha())
            return;
        // Sets the alpha byte of every pixel just written and leaves the colour bits as they are.
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (uint32_t* p = At(r.left, y); p != At(r.right, y); ++p)
                *p |= 0xFF000000u;
        }
    }

    // Holds width times height pixels; pixel (x, y) is at index y times Width() plus x.
    std::vector<uint32_t> mPixels;
};

// Device that fills the target for clears, and stores each draw in the display's log instead of
// rasterising it: the draw's vertices, indices and a copy of the render state.
class RecordingDevice : public GfxDevice {
public:
    explicit RecordingDevice(GfxDisplayBase* display) : mDisplay(display) {}

protected:
    GfxResult DoClear(uint32_t flags, uint32_t argb, float z) override
    {
        (void)z;
        // Only the colour target is cleared, and only inside the current viewport. The depth value
        // is ignored because these surfaces hold pixels only.
        if (flags & GfxClear::Target) {
            auto* target = static_cast<GfxSurfaceBase*>(Target());
            const GfxViewport& v = mState.viewport;
            if (target)
                target->DoFill({v.x, v.y, v.x + v.width, v.y + v.height}, argb);
        }
        return GfxResult::Ok;
    }

    GfxResult DoDraw(GfxPrimitive primitive, uint32_t fvf, const void* vertices, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount) override
    {
        GfxDrawRecord rec;
        rec.primitive = primitive;
        rec.fvf = fvf;
        rec.vertexCount = vertexCount;
        const auto* bytes = static_cast<const uint8_t*>(vertices);
        // Copies vertexCount times stride bytes, so the record stays valid after the caller reuses
        // its buffer. Indices are copied only when given, leaving an empty list for non-indexed
        // draws.
        rec.vertices.assign(bytes, bytes + size_t(vertexCount) * GfxFvfStride(fvf));
        if (indices)
            rec.indices.assign(indices, indices + indexCount);
        rec.state = mState;
        // A display without a log drops the record.
        if (GfxCallLog* log = mDisplay->Log())
            log->draws.push_back(std::move(rec));
        return GfxResult::Ok;
    }

    bool TargetLost() const override
    {
        GfxSurface* target = Target();
        // The target counts as lost when there is none or when the surface reports itself lost.
        return !target || target->IsLost();
    }

    bool OwnsSurface(const GfxSurface* surface) const override { return mDisplay->Owns(surface); }

    void Note(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        mDisplay->NoteV(format, args);
        va_end(args);
    }

private:
    GfxSurface* Target() const
    {
        // An explicit render target wins; otherwise draws and clears go to the display's back
        // buffer.
        return mState.renderTarget ? mState.renderTarget : mDisplay->GetBackBuffer();
    }

    GfxDisplayBase* mDisplay;
};

// Display that makes memory surfaces and one RecordingDevice. Presenting copies nothing, and the
// display reports a fixed desktop and default capabilities.
class RecordingDisplay : public GfxDisplayBase {
public:
    RecordingDisplay() { mLog = &GfxRecordingLog(); }
    // Released here, while the object is still a RecordingDisplay, so that virtual calls made
    // during release reach this class's overrides.
    ~RecordingDisplay() override { Release(); }

    // Stays null until the base marks the display created.
    GfxDevice* GetDevice() override { return mCreated ? mDevice.get() : nullptr; }
    GfxIdentifier GetIdentifier() const override { return {"Quillory", "Recording device", "1.0"}; }

    bool GetWindowSize(int32_t* width, int32_t* height) const override
    {
        if (!mCreated)
            return false;
        GfxDesktop d = GetDesktop();
        // Full screen uses the desktop size only when the desktop reports positive sizes.
        // Otherwise, and in windowed mode, the requested mode's size is used.
        bool full = mMode.fullScreen && d.width > 0 && d.height > 0;
        if (width)
            *width = full ? d.width : mMode.width;
        if (height)
            *height = full ? d.height : mMode.height;
        return true;
    }

    // Reading the front buffer is always refused; the next two calls do nothing.
    GfxResult ReadFront(const GfxRect&, std::vector<uint32_t>*) override { return GfxResult::Failed; }
    void KeepFrontCopy(bool) override {}
    void SetSwapInterval(int32_t) override {}

protected:
    // The window and the mode are not used; only the device is made.
    GfxResult DoCreate(OsWindow, const GfxMode&) override
    {
        mDevice = std::make_unique<RecordingDevice>(this);
        return GfxResult::Ok;
    }

    void DoRelease() override { mDevice.reset(); }

    GfxResult DoCreateSurface(const GfxSurfaceDesc& desc, bool backBuffer,
                              std::unique_ptr<GfxSurfaceBase>* out) override
    {
        *out = std::make_unique<MemSurface>(mLink, desc, backBuffer);
        return GfxResult::Ok;
    }

    GfxResult DoPresent() override { return GfxResult::Ok; }
    // Reports a fixed desktop that does not depend on the real screen.
    GfxDesktop RealDesktop() const override { return {-1, 1280, 1024}; }
    GfxCaps RealCaps() const override { return GfxCaps(); }
    GfxDevice* Device() override { return mDevice.get(); }

private:
    std::unique_ptr<RecordingDevice> mDevice;
};

} // namespace

// Each call makes a new display, but all of them share GfxRecordingLog.
std::unique_ptr<GfxDisplay> GfxCreateRecordingDisplay()
{
    return std::make_unique<RecordingDisplay>();
}
