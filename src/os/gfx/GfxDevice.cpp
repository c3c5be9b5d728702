/*
 * Holds the fixed-function state that the backend applies. Each setter first takes any injected
 * failure for its operation, then validates, writes one call-log line through Note, stores the
 * value and sets a dirty bit, so a refused call changes nothing. BeginScene and EndScene bracket
 * drawing. The draw calls check the scene, the target and the indices, then pass only whole
 * primitives to DoDraw. ResetState restores the defaults and marks every group dirty.
 * ForgetSurface drops the texture or render-target references to a given surface.
 */
#include "os/gfx/GfxDevice.h"

#include "os/gfx/GfxInject.h"
#include "os/gfx/GfxMessageBox.h"
#include "os/gfx/GfxSurface.h"
#include "os/gfx/GfxVertexLighting.h"

namespace {

// Both bounds are inclusive.
bool InRange(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

// An argument is a selector in the SelectMask bits, no higher than Specular, plus only the
// Complement and AlphaReplicate modifier bits. Any other bit refuses it.
bool ValidArg(uint32_t v)
{
    uint32_t sel = v & GfxTextureArg::SelectMask;
    uint32_t mods = v & ~GfxTextureArg::SelectMask;
    return sel <= GfxTextureArg::Specular && (mods & ~(GfxTextureArg::Complement | GfxTextureArg::AlphaReplicate)) == 0;
}

// Valid ops are the contiguous run from Disable to BlendFactorAlpha, plus BlendCurrentAlpha, which
// lies outside that run.
bool ValidOp(uint32_t v)
{
    return InRange(v, GfxTextureOp::Disable, GfxTextureOp::BlendFactorAlpha) || v == GfxTextureOp::BlendCurrentAlpha;
}

// Whether the value means something for the state; unknown values are refused
// rather than guessed at.
bool ValidRenderValue(GfxRs state, uint32_t v)
{
    // Enum-valued states are checked against their full ranges. ZEnable accepts only 0 or 1, and
    // AlphaRef accepts only 0 to 255.
    switch (state) {
    case GfxRs::ZEnable: return v <= 1;
    case GfxRs::FillMode: return InRange(v, GfxFill::Point, GfxFill::Solid);
    case GfxRs::ShadeMode: return InRange(v, GfxShade::Flat, GfxShade::Phong);
    case GfxRs::SrcBlend:
    case GfxRs::DestBlend: return InRange(v, GfxBlend::Zero, GfxBlend::BothInvSrcAlpha);
    case GfxRs::CullMode: return InRange(v, GfxCull::None, GfxCull::CCW);
    case GfxRs::ZFunc:
    case GfxRs::AlphaFunc: return InRange(v, GfxCmp::Never, GfxCmp::Always);
    case GfxRs::AlphaRef: return v <= 255;
    case GfxRs::DiffuseMaterialSource:
    case GfxRs::SpecularMaterialSource:
    case GfxRs::AmbientMaterialSource:
    case GfxRs::EmissiveMaterialSource: return v <= GfxMaterialSource::Color2;
    default: return true;   // booleans (any non-zero is true), colours, wrap bits
    }
}

bool ValidStageValue(GfxTss state, uint32_t v)
{
    switch (state) {
    case GfxTss::ColorOp:
    case GfxTss::AlphaOp: return ValidOp(v);
    case GfxTss::ColorArg1:
    case GfxTss::ColorArg2:
    case GfxTss::AlphaArg1:
    case GfxTss::AlphaArg2: return ValidArg(v);
    case GfxTss::AddressU:
    case GfxTss::AddressV: return InRange(v, GfxAddress::Wrap, GfxAddress::Border);
    case GfxTss::MagFilter: return InRange(v, GfxMagFilter::Point, GfxMagFilter::Linear);
    case GfxTss::MinFilter: return InRange(v, GfxMinFilter::Point, GfxMinFilter::Linear);
    case GfxTss::MipFilter: return InRange(v, GfxMipFilter::None, GfxMipFilter::Linear);
    case GfxTss::BorderColor: return true;
    }
    // Only values outside the GfxTss cases reach this line, and they are refused.
    return false;
}

// Returns null for an unknown primitive. Callers log it as "?" and refuse the call.
const char* PrimitiveName(GfxPrimitive p)
{
    switch (p) {
    case GfxPrimitive::PointList: return "PointList";
    case GfxPrimitive::LineList: return "LineList";
    case GfxPrimitive::LineStrip: return "LineStrip";
    case GfxPrimitive::TriangleList: return "TriangleList";
    case GfxPrimitive::TriangleStrip: return "TriangleStrip";
    case GfxPrimitive::TriangleFan: return "TriangleFan";
    }
    return nullptr;
}

// Vertices of the whole primitives among count.
uint32_t UsableCount(GfxPrimitive p, uint32_t count)
{
    // A TriangleList of 8 vertices gives 6, dropping the last 2. A strip or fan of 2 gives 0,
    // which turns the draw into a logged no-op.
    switch (p) {
    case GfxPrimitive::PointList: return count;
    case GfxPrimitive::LineList: return count - count % 2;
    case GfxPrimitive::LineStrip: return count >= 2 ? count : 0;
    case GfxPrimitive::TriangleList: return count - count % 3;
    case GfxPrimitive::TriangleStrip:
    case GfxPrimitive::TriangleFan: return count >= 3 ? count : 0;
    }
    return 0;
}

const char* TransformName(GfxTransform t)
{
    switch (t) {
    case GfxTransform::World: return "World";
    case GfxTransform::View: return "View";
    case GfxTransform::Projection: return "Projection";
    }
    return nullptr;
}

} // namespace

// This white directional light pointing along +z is installed by LightEnable when enabling a light
// that was never set.
GfxLight GfxDefaultLight()
{
    GfxLight l;
    l.type = GfxLightType::Directional;
    l.diffuse = {1, 1, 1, 0};
    l.direction = {0, 0, 1};
    return l;
}

// All state is replaced by a fresh GfxDeviceState, then the defaults below are written. States not
// named here keep whatever GfxDeviceState gives them. Any open scene is closed without calling
// DoScene.
void GfxDevice::ResetState(int32_t targetWidth, int32_t targetHeight)
{
    mState = GfxDeviceState();
    auto rs = [this](GfxRs s, uint32_t v) { mState.renderState[uint32_t(s)] = v; };
    rs(GfxRs::ZEnable, 1);
    rs(GfxRs::FillMode, GfxFill::Solid);
    rs(GfxRs::ShadeMode, GfxShade::Gouraud);
    rs(GfxRs::ZWriteEnable, 1);
    rs(GfxRs::AlphaTestEnable, 0);
    rs(GfxRs::SrcBlend, GfxBlend::One);
    rs(GfxRs::DestBlend, GfxBlend::Zero);
    rs(GfxRs::CullMode, GfxCull::CCW);
    rs(GfxRs::ZFunc, GfxCmp::LessEqual);
    rs(GfxRs::AlphaRef, 0);
    rs(GfxRs::AlphaFunc, GfxCmp::Always);
    rs(GfxRs::AlphaBlendEnable, 0);
    rs(GfxRs::SpecularEnable, 0);
    rs(GfxRs::TextureFactor, 0xFFFFFFFFu);
    rs(GfxRs::Clipping, 1);
    rs(GfxRs::Lighting, 1);
    rs(GfxRs::Ambient, 0);
    rs(GfxRs::ColorVertex, 1);
    rs(GfxRs::LocalViewer, 1);
    rs(GfxRs::NormalizeNormals, 0);
    rs(GfxRs::DiffuseMaterialSource, GfxMaterialSource::Color1);
    rs(GfxRs::SpecularMaterialSource, GfxMaterialSource::Color2);
    rs(GfxRs::AmbientMaterialSource, GfxMaterialSource::Material);
    rs(GfxRs::EmissiveMaterialSource, GfxMaterialSource::Material);
    auto ts = [this](GfxTss s, uint32_t v) { mState.stageState[uint32_t(s)] = v; };
    ts(GfxTss::ColorOp, GfxTextureOp::Modulate);
    ts(GfxTss::ColorArg1, GfxTextureArg::Texture);
    ts(GfxTss::ColorArg2, GfxTextureArg::Current);
    ts(GfxTss::AlphaOp, GfxTextureOp::SelectArg1);
    ts(GfxTss::AlphaArg1, GfxTextureArg::Texture);
    ts(GfxTss::AlphaArg2, GfxTextureArg::Current);
    ts(GfxTss::AddressU, GfxAddress::Wrap);
    ts(GfxTss::AddressV, GfxAddress::Wrap);
    ts(GfxTss::MagFilter, GfxMagFilter::Point);
    ts(GfxTss::MinFilter, GfxMinFilter::Point);
    ts(GfxTss::MipFilter, GfxMipFilter::None);
    // The back-buffer size is kept apart from the target size so ForgetSurface can return to it
    // after a texture target goes.
    mTargetWidth = mBackWidth = targetWidth;
    mTargetHeight = mBackHeight = targetHeight;
    mState.viewport = {0, 0, targetWidth, targetHeight, 0.0f, 1.0f};
    mInScene = false;
    // Every state group is marked changed, so nothing set before the reset counts as applied.
    mDirty = DirtyAll;
}

GfxResult GfxDevice::SetRenderState(GfxRs state, uint32_t value)
{
    const char* name = GfxRsName(state);
    // The injected result is taken before validation. An injected failure therefore wins over
    // InvalidArg and is consumed even for a bad value, and either way nothing is stored.
    GfxResult r = GfxTakeInjected(GfxOp::SetRenderState);
    if (r == GfxResult::Ok && (!name || !ValidRenderValue(state, value)))
        r = GfxResult::InvalidArg;
    if (r != GfxResult::Ok) {
        Note("SetRenderState %s %u -> %s", name ? name : "?", value, GfxResultName(r));
        return r;
    }
    Note("SetRenderState %s %u", name, value);
    mState.renderState[uint32_t(state)] = value;
    mDirty |= DirtyRender;
    return GfxResult::Ok;
}

uint32_t GfxDevice::GetRenderState(GfxRs state) const
{
    // An out-of-range state reads as 0 instead of indexing past the array.
    return uint32_t(state) < GfxDeviceState::kRenderStates ? mState.renderState[uint32_t(state)] : 0;
}

GfxResult GfxDevice::SetTextureStageState(uint32_t stage, GfxTss state, uint32_t value)
{
    const char* name = GfxTssName(state);
    GfxResult r = GfxTakeInjected(GfxOp::SetTextureStageState);
    // Only stage 0 exists, so any other stage is refused.
    if (r == GfxResult::Ok && (stage != 0 || !name || !ValidStageValue(state, value)))
        r = GfxResult::InvalidArg;
    if (r != GfxResult::Ok) {
        Note("SetTextureStageState %s %u -> %s", name ? name : "?", value, GfxResultName(r));
        return r;
    }
    Note("SetTextureStageState %s %u", name, value);
    mState.stageState[uint32_t(state)] = value;
    mDirty |= DirtyStage;
    return GfxResult::Ok;
}

uint32_t GfxDevice::GetTextureStageState(GfxTss state) const
{
    return uint32_t(state) < GfxDeviceState::kStageStates ? mState.stageState[uint32_t(state)] : 0;
}

GfxResult GfxDevice::SetTransform(GfxTransform which, const GfxMatrix& matrix)
{
    const char* name = TransformName(which);
    GfxResult r = GfxTakeInjected(GfxOp::SetTransform);
    if (r == GfxResult::Ok && !name)
        r = GfxResult::InvalidArg;
    if (r != GfxResult::Ok) {
        Note("SetTransform %s -> %s", name ? name : "?", GfxResultName(r));
        return r;
    }
    Note("SetTransform %s", name);
    switch (which) {
    case GfxTransform::World: mState.world = matrix; break;
    case GfxTransform::View: mState.view = matrix; break;
    case GfxTransform::Projection: mState.projection = matrix; break;
    }
    mDirty |= DirtyTransform;
    if (which == GfxTransform::View)
        mDirty |= DirtyLights;   // lights are specified in view space
    return GfxResult::Ok;
}

GfxResult GfxDevice::GetTransform(GfxTransform which, GfxMatrix* matrix) const
{
    if (!matrix)
        return GfxResult::InvalidPointer;
    switch (which) {
    case GfxTransform::World: *matrix = mState.world; return GfxResult::Ok;
    case GfxTransform::View: *matrix = mState.view; return GfxResult::Ok;
    case GfxTransform::Projection: *matrix = mState.projection; return GfxResult::Ok;
    }
    return GfxResult::InvalidArg;
}

GfxResult GfxDevice::SetMaterial(const GfxMaterial& material)
{
    GfxResult r = GfxTakeInjected(GfxOp::SetMaterial);
    if (r != GfxResult::Ok) {
        Note("SetMaterial -> %s", GfxResultName(r));
        return r;
    }
    Note("SetMaterial");
    mState.material = material;
    mDirty |= DirtyMaterial;
    return GfxResult::Ok;
}

GfxResult GfxDevice::SetLight(uint32_t index, const GfxLight& light)
{
    GfxResult r = GfxTakeInjected(GfxOp::SetLight);
    // The index must be below kMaxLights, and the type must lie between Point and Directional.
    if (r == GfxResult::Ok &&
        (index >= kMaxLights || !InRange(light.type, GfxLightType::Point, GfxLightType::Directional)))
        r = GfxResult::InvalidArg;
    if (r != GfxResult::Ok) {
        Note("SetLight %u -> %s", index, GfxResultName(r));
        return r;
    }
    Note("SetLight %u type %u", index, light.type);
    // Kept as given; the lighting reads such values safely. Said a few
    // times at most, as lights are set again every frame.
    static int told = 0;
    // told is shared by every device and counts only logged problems. After ten, problems go
    // unlogged, but the light is still stored.
    if (const char* problem = GfxLightProblem(light); problem && told < 10) {
        ++told;
        GfxLog("SetLight %u: %s", index, problem);
    }
    mState.light[index] = light;
    mState.lightSet[index] = true;
    mDirty |= DirtyLights;
    return GfxResult::Ok;
}

GfxResult GfxDevice::GetLight(uint32_t index, GfxLight* light) const
{
    if (!light)
        return GfxResult::InvalidPointer;
    // An in-range index whose light was never set or enabled is also refused.
    if (index >= kMaxLights || !mState.lightSet[index])
        return GfxResult::InvalidArg;
    *light = mState.light[index];
    return GfxResult::Ok;
}

GfxResult GfxDevice::LightEnable(uint32_t index, bool enable)
{
    GfxResult r = GfxTakeInjected(GfxOp::LightEnable);
    if (r == GfxResult::Ok && index >= kMaxLights)
        r = GfxResult::InvalidArg;
    if (r != GfxResult::Ok) {
        Note("LightEnable %u %d -> %s", index, enable ? 1 : 0, GfxResultName(r));
        return r;
    }
    Note("LightEnable %u %d", index, enable ? 1 : 0);
    // Enabling an unset light installs the default light, so GetLight then succeeds. Disabling
    // never clears a light that was set.
    if (enable && !mState.lightSet[index]) {
        mState.light[index] = GfxDefaultLight();
        mState.lightSet[index] = true;
    }
    mState.lightEnabled[index] = enable;
    mDirty |= DirtyLights;
    return GfxResult::Ok;
}

bool GfxDevice::IsLightEnabled(uint32_t index) const
{
    return index < kMaxLights && mState.lightEnabled[index];
}

GfxResult GfxDevice::SetTexture(uint32_t stage, GfxSurface* surface)
{
    GfxResult r = GfxTakeInjected(GfxOp::SetTexture);
    if (r == GfxResult::Ok) {
        // Stages other than 0 accept only null, which returns Ok below without a log line or any
        // change. On stage 0, a texture must be an owned surface that is not the back buffer.
        if (stage != 0)
            r = surface ? GfxResult::InvalidArg : GfxResult::Ok;
        else if (surface && (surface->IsBackBuffer() || !OwnsSurface(surface)))
            r = GfxResult::InvalidArg;
    }
    if (r != GfxResult::Ok) {
        Note("SetTexture %u -> %s", stage, GfxResultName(r));
        return r;
    }
    if (stage != 0)
        return GfxResult::Ok;
    Note("SetTexture %u %s", stage, surface ? "set" : "null");
    // The dirty bit is set only when the texture actually changes.
    if (mState.texture != surface) {
        mState.texture = surface;
        mDirty |= DirtyTexture;
    }
    return GfxResult::Ok;
}

void GfxDevice::ForgetSurface(const GfxSurface* surface)
{
    // Either reference can point at the surface. A render target that matches falls back to the
    // back buffer at its saved size, with a full-size viewport.
    if (surface && mState.texture == surface) {
        mState.texture = nullptr;
        mDirty |= DirtyTexture;
    }
    if (surface && mState.renderTarget == surface) {
        DoSetRenderTarget(nullptr);
        UseTarget(nullptr, mBackWidth, mBackHeight);
    }
}

// The viewport is reset to cover the whole new target, so any earlier SetViewport is discarded.
void GfxDevice::UseTarget(GfxSurface* target, int32_t width, int32_t height)
{
    mState.renderTarget = target;
    mTargetWidth = width;
    mTargetHeight = height;
    mState.viewport = {0, 0, width, height, 0.0f, 1.0f};
    mDirty |= DirtyViewport;
}

GfxResult GfxDevice::SetRenderTarget(GfxSurface* surface)
{
    GfxResult r = GfxTakeInjected(GfxOp::SetRenderTarget);
    if (r == GfxResult::Ok) {
        if (!surface || !surface->IsRenderTarget() || !OwnsSurface(surface))
            r = GfxResult::InvalidArg;
        else if (surface->IsLost())
            r = GfxResult::SurfaceLost;
    }
    // The back buffer is stored as a null target, as in ResetState and ForgetSurface.
    // DoSetRenderTarget runs only when the stored target changes, so setting the same target again
    // only resets the viewport.
    GfxSurface* target = surface && surface->IsBackBuffer() ? nullptr : surface;
    if (r == GfxResult::Ok && target != mState.renderTarget)
        r = DoSetRenderTarget(target);
    if (r != GfxResult::Ok) {
        Note("SetRenderTarget -> %s", GfxResultName(r));
        return r;
    }
    Note("SetRenderTarget %s %ux%u", target ? "texture" : "back", surface->Width(), surface->Height());
    UseTarget(target, int32_t(surface->Width()), int32_t(surface->Height()));
    return GfxResult::Ok;
}

GfxResult GfxDevice::SetViewport(const GfxViewport& v)
{
    GfxResult r = GfxTakeInjected(GfxOp::SetViewport);
    if (r == GfxResult::Ok) {
        // The viewport must lie inside the current target. The sum is taken in 64 bits so a large
        // width cannot wrap. With a 640x480 target, x 600 and width 50 end at 650 and are refused.
        // The depth range must satisfy 0 ≤ minZ ≤ maxZ ≤ 1.
        bool ok = v.width > 0 && v.height > 0 && v.x >= 0 && v.y >= 0 &&
                  int64_t(v.x) + v.width <= mTargetWidth && int64_t(v.y) + v.height <= mTargetHeight &&
                  v.minZ >= 0.0f && v.maxZ <= 1.0f && v.minZ <= v.maxZ;
        if (!ok)
            r = GfxResult::InvalidArg;
    }
    if (r != GfxResult::Ok) {
        Note("SetViewport %d,%d,%d,%d -> %s", v.x, v.y, v.width, v.height, GfxResultName(r));
        return r;
    }
    Note("SetViewport %d,%d,%d,%d", v.x, v.y, v.width, v.height);
    mState.viewport = v;
    mDirty |= DirtyViewport;
    return GfxResult::Ok;
}

GfxResult GfxDevice::Clear(uint32_t flags, uint32_t argb, float z)
{
    GfxResult r = GfxTakeInjected(GfxOp::Clear);
    if (r == GfxResult::Ok) {
        // The flags must be non-zero and hold only Target and ZBuffer. The depth test is written
        // negated so that a NaN z is refused.
        if (flags == 0 || (flags & ~(GfxClear::Target | GfxClear::ZBuffer)) || !(z >= 0.0f && z <= 1.0f))
            r = GfxResult::InvalidArg;
        else if (TargetLost())
            r = GfxResult::SurfaceLost;
    }
    if (r != GfxResult::Ok) {
        Note("Clear %u %08x %g -> %s", flags, argb, double(z), GfxResultName(r));
        return r;
    }
    Note("Clear %u %08x %g", flags, argb, double(z));
    return DoClear(flags, argb, z);
}

GfxResult GfxDevice::BeginScene()
{
    GfxResult r = GfxTakeInjected(GfxOp::BeginScene);
    if (r == GfxResult::Ok) {
        // A nested BeginScene is refused, and the open scene stays open.
        if (mInScene)
            r = GfxResult::SceneInScene;
        else if (TargetLost())
            r = GfxResult::SurfaceLost;
    }
    if (r != GfxResult::Ok) {
        Note("BeginScene -> %s", GfxResultName(r));
        return r;
    }
    Note("BeginScene");
    mInScene = true;
    DoScene(true);
    return GfxResult::Ok;
}

GfxResult GfxDevice::EndScene()
{
    GfxResult r = GfxTakeInjected(GfxOp::EndScene);
    if (r == GfxResult::Ok && !mInScene)
        r = GfxResult::SceneNotInScene;
    // The scene is over whatever the answer: a failed end must not leave
    // the next BeginScene refused.
    bool was = mInScene;
    mInScene = false;
    if (was)
        DoScene(false);
    if (r != GfxResult::Ok) {
        Note("EndScene -> %s", GfxResultName(r));
        return r;
    }
    Note("EndScene");
    return GfxResult::Ok;
}

GfxResult GfxDevice::DrawPrimitive(GfxPrimitive primitive, uint32_t fvf, const void* vertices,
                                   uint32_t vertexCount)
{
    return DrawIndexedPrimitive(primitive, fvf, vertices, vertexCount, nullptr, 0);
}

GfxResult GfxDevice::DrawIndexedPrimitive(GfxPrimitive primitive, uint32_t fvf, const void* vertices,
                                          uint32_t vertexCount, const uint16_t* indices,
                                          uint32_t indexCount)
{
    // A call counts as indexed if either an index pointer or an index count is given. Null indices
    // with a non-zero count are refused below, while an index pointer with a count of 0 becomes a
    // no-op.
    const bool indexed = indices != nullptr || indexCount != 0;
    const char* call = indexed ? "DrawIndexedPrimitive" : "DrawPrimitive";
    const char* name = PrimitiveName(primitive);
    GfxResult r = GfxTakeInjected(GfxOp::Draw);
    if (r == GfxResult::Ok) {
        if (!name || GfxFvfStride(fvf) == 0)
            r = GfxResult::InvalidArg;
        else if ((vertexCount && !vertices) || (indexed && indexCount && !indices))
            r = GfxResult::InvalidPointer;
        else if (!mInScene)
            r = GfxResult::SceneNotInScene;
        else if (TargetLost())
            r = GfxResult::SurfaceLost;
        else if (indexed) {
            // Every index is checked against vertexCount. With 4 vertices, index 4 is refused, and
            // nothing is drawn.
            for (uint32_t i = 0; i < indexCount; ++i) {
                if (indices[i] >= vertexCount) {
                    r = GfxResult::InvalidArg;
                    break;
                }
            }
        }
    }
    // For indexed draws the logged count and the primitive trimming use the index count.
    uint32_t count = indexed ? indexCount : vertexCount;
    if (r != GfxResult::Ok) {
        Note("%s %s 0x%x %u -> %s", call, name ? name : "?", fvf, count, GfxResultName(r));
        return r;
    }
    Note("%s %s 0x%x %u", call, name, fvf, count);
    uint32_t usable = UsableCount(primitive, count);
    if (usable == 0)
        return GfxResult::Ok;
    // All vertices are passed, since any index may refer to them, and the index count is trimmed
    // to whole primitives.
    if (indexed)
        return DoDraw(primitive, fvf, vertices, vertexCount, indices, usable);
    return DoDraw(primitive, fvf, vertices, usable, nullptr, 0);
}
