/*
 * Turns the renderer's state requests (blending, filtering, addressing, culling, transforms,
 * materials, lights, projections) into device render-state and stage-0 texture-stage calls, and
 * draws vertex lists. Every method does nothing when no device is set. Each device result passes
 * through Report, which runs the out-of-video-memory callback only for that result; the default
 * callback reaches TPlatform::OutOfVideoMemory. In 2D, Begin2d marks the projection dirty, and the
 * next 2D draw builds an orthographic projection from the view area; because SetProjection marks
 * it dirty again, every 2D draw rebuilds it. Begin3d and SetPerspective set up 3D drawing.
 */
#include "render/RenderStates.h"

#include <cmath>

#include "os/gfx/GfxDevice.h"
#include "platform/Color.h"
#include "platform/Log.h"
#include "render/Platform.h"
#include "render/VertexList.h"

namespace {

// Copies the 16 floats in the same order, without transposing.
GfxMatrix ToGfx(const TMat4& m)
{
    GfxMatrix g;
    for (int i = 0; i < 16; ++i)
        g.m[i] = m.m[i];
    return g;
}

GfxColorValue ToGfx(const TColorValue& c)
{
    return GfxColorValue{c.r, c.g, c.b, c.a};
}

// 1 wraps, 2 mirrors, and any other value clamps: Begin2d passes 0, 0 (clamp) and Begin3d passes
// 1, 1 (wrap).
uint32_t AddressMode(int32_t mode)
{
    switch (mode) {
    case 1: return GfxAddress::Wrap;
    case 2: return GfxAddress::Mirror;
    default: return GfxAddress::Clamp;
    }
}

uint32_t LightType(int32_t kind)
{
    switch (kind) {
    case kLightDirectional: return GfxLightType::Directional;
    case kLightPoint: return GfxLightType::Point;
    case kLightSpot: return GfxLightType::Spot;
    default: return 0; // no such light: the device refuses it
    }
}

} // namespace

// Lit and sprite vertices share the lit format; every unknown type is drawn as a mesh.
uint32_t VertexFormatOf(int32_t type)
{
    switch (type) {
    case kVertexLit:
    case kVertexSprite: return kFvfLit;
    case kVertexScreen: return kFvfScreen;
    default: return kFvfMesh;
    }
}

// Row-vector layout, with the translation in row 3: x maps left..right to -1..1, y maps
// bottom..top to -1..1, and z maps zn..zf to 0..1. Example: left 0, right 640 gives m00 = 1/320
// and m30 = -1, so x = 640 lands on 1; z = zn gives zn/(zf-zn) + zn/(zn-zf) = 0.
TMat4 OrthoOffCenter(float left, float right, float bottom, float top, float zn, float zf)
{
    TMat4 m;
    m(0, 0) = 2.0f / (right - left);
    m(1, 1) = 2.0f / (top - bottom);
    m(2, 2) = 1.0f / (zf - zn);
    m(3, 0) = (left + right) / (left - right);
    m(3, 1) = (top + bottom) / (bottom - top);
    m(3, 2) = zn / (zn - zf);
    m(3, 3) = 1.0f;
    return m;
}

// The callback looks up the platform at each report, so it holds no pointer and does nothing when
// no platform exists.
TRenderStates::TRenderStates()
    : mOutOfMemory([] {
          if (TPlatform* platform = GetPlatform())
              platform->OutOfVideoMemory();
      })
{
}

// True only for out of video memory; every other failure is dropped here and answers false. An
// empty callback still answers true.
bool TRenderStates::Report(int32_t result)
{
    if (GfxResult(result) != GfxResult::OutOfVideoMemory)
        return false;
    if (mOutOfMemory)
        mOutOfMemory();
    return true;
}

void TRenderStates::Rs(uint32_t state, uint32_t value)
{
    Report(int32_t(mDevice->SetRenderState(GfxRs(state), value)));
}

// Always texture stage 0.
void TRenderStates::Tss(uint32_t state, uint32_t value)
{
    Report(int32_t(mDevice->SetTextureStageState(0, GfxTss(state), value)));
}

// White ambient, depth test and write, lighting with every colour taken from the material,
// source-alpha blending, linear filtering, and stage 0 multiplying texture by current colour and
// alpha. The alpha test keeps only alpha >= 1, so fully transparent texels write neither colour
// nor depth. Shade mode 2 is Gouraud.
void TRenderStates::SetDeviceDefaults()
{
    if (!mDevice)
        return;
    Rs(uint32_t(GfxRs::Ambient), 0xFFFFFFFFu);
    Rs(uint32_t(GfxRs::ZEnable), 1);
    Rs(uint32_t(GfxRs::ZWriteEnable), 1);
    Rs(uint32_t(GfxRs::ColorVertex), 1);
    Rs(uint32_t(GfxRs::Lighting), 1);
    Rs(uint32_t(GfxRs::NormalizeNormals), 1);
    Rs(uint32_t(GfxRs::DiffuseMaterialSource), GfxMaterialSource::Material);
    Rs(uint32_t(GfxRs::AmbientMaterialSource), GfxMaterialSource::Material);
    Rs(uint32_t(GfxRs::SpecularMaterialSource), GfxMaterialSource::Material);
    Rs(uint32_t(GfxRs::EmissiveMaterialSource), GfxMaterialSource::Material);
    Rs(uint32_t(GfxRs::SrcBlend), GfxBlend::SrcAlpha);
    Rs(uint32_t(GfxRs::DestBlend), GfxBlend::InvSrcAlpha);
    Rs(uint32_t(GfxRs::AlphaBlendEnable), 1);
    Rs(uint32_t(GfxRs::Wrap0), 0);
    Tss(uint32_t(GfxTss::MagFilter), GfxMagFilter::Linear);
    Tss(uint32_t(GfxTss::MinFilter), GfxMinFilter::Linear);
    Tss(uint32_t(GfxTss::MipFilter), GfxMipFilter::Linear);
    Tss(uint32_t(GfxTss::ColorArg1), GfxTextureArg::Texture);
    Tss(uint32_t(GfxTss::ColorArg2), GfxTextureArg::Current);
    Tss(uint32_t(GfxTss::ColorOp), GfxTextureOp::Modulate);
    Tss(uint32_t(GfxTss::AlphaArg1), GfxTextureArg::Texture);
    Tss(uint32_t(GfxTss::AlphaArg2), GfxTextureArg::Current);
    Tss(uint32_t(GfxTss::AlphaOp), GfxTextureOp::Modulate);
    Rs(uint32_t(GfxRs::AlphaTestEnable), 1);
    Rs(uint32_t(GfxRs::AlphaRef), 1);
    Rs(uint32_t(GfxRs::AlphaFunc), GfxCmp::GreaterEqual);
    SetShadeMode(2);
}

// Draws once under a 2D projection for area, then puts back the cached projection and its dirty
// flag. The device projection is restored only when it could be read first; otherwise the device
// keeps the 2D one.
void TRenderStates::DrawWith2dProjection(uint32_t primitive, const TVertexList& vertices, const TViewArea& area)
{
    if (!mDevice)
        return;
    GfxMatrix before;
    bool known = mDevice->GetTransform(GfxTransform::Projection, &before) == GfxResult::Ok;
    TMat4 saved = mProjection;
    bool dirty = mProjectionDirty;
    Set2dProjection(area);
    // in2d is false below, so DrawVertices keeps this projection instead of rebuilding it.
    mProjectionDirty = false;
    DrawVertices(primitive, vertices, false, area);
    if (known)
        Report(int32_t(mDevice->SetTransform(GfxTransform::Projection, before)));
    mProjection = saved;
    mProjectionDirty = dirty;
}

// Cull mode 1 maps to no culling. The dirty flag makes the first 2D draw build its orthographic
// projection.
void TRenderStates::Begin2d()
{
    if (!mDevice)
        return;
    Rs(uint32_t(GfxRs::SpecularEnable), 0);
    Rs(uint32_t(GfxRs::Clipping), 0);
    SetTextureAddress(0, 0);
    SetBlendMode(kBlendNormal);
    SetTextureFilter(1);
    SetZEnable(false);
    SetZWriteEnable(false);
    SetCullMode(1);
    TMat4 identity;
    SetWorld(identity);
    SetView(identity);
    mProjectionDirty = true;
}

// World and view only; the 2D projection stays until something replaces it.
void TRenderStates::End2d()
{
    if (!mDevice)
        return;
    TMat4 identity;
    SetWorld(identity);
    SetView(identity);
}

// Cull mode 3 maps to counter-clockwise culling.
void TRenderStates::Begin3d()
{
    if (!mDevice)
        return;
    Rs(uint32_t(GfxRs::SpecularEnable), mNoSpecular ? 0 : 1);
    Rs(uint32_t(GfxRs::Clipping), 1);
    SetZEnable(true);
    SetZWriteEnable(true);
    SetBlendMode(kBlendNormal);
    SetTextureFilter(1);
    SetTextureAddress(1, 1);
    SetCullMode(3);
}

// An unknown mode leaves the blend states as they are but still sets the texture factor and the
// stage.
void TRenderStates::SetBlendMode(int32_t mode)
{
    if (!mDevice)
        return;
    const uint32_t src = uint32_t(GfxRs::SrcBlend), dst = uint32_t(GfxRs::DestBlend);
    const uint32_t enable = uint32_t(GfxRs::AlphaBlendEnable);
    switch (mode) {
    case kBlendNormal:
        Rs(src, GfxBlend::SrcAlpha);
        Rs(dst, mAlphaMask ? GfxBlend::One : GfxBlend::InvSrcAlpha);
        Rs(enable, 1);
        break;
    case kBlendOpaque:
        Rs(enable, 0);
        break;
    case kBlendAdditive:
        Rs(src, GfxBlend::SrcAlpha);
        Rs(dst, GfxBlend::One);
        Rs(enable, 1);
        break;
    case kBlendDarken:
        // Without the mask: destination times (1 - source colour) darkens by the texture's colour.
        Rs(src, mAlphaMask ? GfxBlend::SrcAlpha : GfxBlend::Zero);
        Rs(dst, mAlphaMask ? GfxBlend::InvSrcAlpha : GfxBlend::InvSrcColor);
        Rs(enable, 1);
        break;
    default: break;
    }
    // White factor: mask and opaque modes take their alpha from it, so alpha is 1 and passes the
    // alpha test.
    Rs(uint32_t(GfxRs::TextureFactor), 0xFFFFFFFFu);
    if (mAlphaMask) {
        // The texture's alpha is drawn as grey; every pixel drawn is opaque.
        Tss(uint32_t(GfxTss::ColorArg1), GfxTextureArg::Texture | GfxTextureArg::AlphaReplicate);
        Tss(uint32_t(GfxTss::ColorOp), GfxTextureOp::SelectArg1);
        Tss(uint32_t(GfxTss::AlphaArg1), GfxTextureArg::TFactor);
        Tss(uint32_t(GfxTss::AlphaOp), GfxTextureOp::SelectArg1);
        return;
    }
    Tss(uint32_t(GfxTss::ColorArg1), GfxTextureArg::Texture);
    Tss(uint32_t(GfxTss::ColorOp), GfxTextureOp::Modulate);
    // Opaque ignores texture alpha, so transparent texels are drawn too instead of being dropped
    // by the alpha test.
    if (mode == kBlendOpaque) {
        Tss(uint32_t(GfxTss::AlphaArg1), GfxTextureArg::TFactor);
        Tss(uint32_t(GfxTss::AlphaOp), GfxTextureOp::SelectArg1);
    } else {
        Tss(uint32_t(GfxTss::AlphaArg1), GfxTextureArg::Texture);
        Tss(uint32_t(GfxTss::AlphaOp), GfxTextureOp::Modulate);
    }
}

// 0 is point and 1 is linear, for magnify, minify and mip alike; other values change nothing.
void TRenderStates::SetTextureFilter(int32_t mode)
{
    if (!mDevice || (mode != 0 && mode != 1))
        return;
    bool linear = mode == 1;
    Tss(uint32_t(GfxTss::MagFilter), linear ? GfxMagFilter::Linear : GfxMagFilter::Point);
    Tss(uint32_t(GfxTss::MinFilter), linear ? GfxMinFilter::Linear : GfxMinFilter::Point);
    Tss(uint32_t(GfxTss::MipFilter), linear ? GfxMipFilter::Linear : GfxMipFilter::Point);
}

void TRenderStates::SetTextureAddress(int32_t u, int32_t v)
{
    if (!mDevice)
        return;
    Tss(uint32_t(GfxTss::AddressU), AddressMode(u));
    Tss(uint32_t(GfxTss::AddressV), AddressMode(v));
}

void TRenderStates::SetZEnable(bool on)
{
    if (mDevice)
        Rs(uint32_t(GfxRs::ZEnable), on ? 1 : 0);
}

void TRenderStates::SetZWriteEnable(bool on)
{
    if (mDevice)
        Rs(uint32_t(GfxRs::ZWriteEnable), on ? 1 : 0);
}

void TRenderStates::SetCullMode(int32_t mode)
{
    if (!mDevice)
        return;
    // 2 culls clockwise, 3 counter-clockwise, and every other value culls nothing.
    uint32_t cull = mode == 2 ? GfxCull::CW : mode == 3 ? GfxCull::CCW : GfxCull::None;
    Rs(uint32_t(GfxRs::CullMode), cull);
}

void TRenderStates::SetShadeMode(int32_t mode)
{
    // 2 is Gouraud; any other value is flat.
    if (mDevice)
        Rs(uint32_t(GfxRs::ShadeMode), mode == 2 ? GfxShade::Gouraud : GfxShade::Flat);
}

void TRenderStates::SetAmbient(const float rgba[4])
{
    if (mDevice)
        Rs(uint32_t(GfxRs::Ambient), TColor(rgba).argb);
}

void TRenderStates::SetMaterial(const TMaterial& material)
{
    if (!mDevice)
        return;
    GfxMaterial m;
    m.diffuse = ToGfx(material.diffuse);
    m.ambient = ToGfx(material.ambient);
    m.specular = ToGfx(material.specular);
    m.emissive = ToGfx(material.emissive);
    m.power = material.power;
    Report(int32_t(mDevice->SetMaterial(m)));
}

void TRenderStates::SetWorld(const TMat4& matrix)
{
    if (mDevice)
        Report(int32_t(mDevice->SetTransform(GfxTransform::World, ToGfx(matrix))));
}

void TRenderStates::SetView(const TMat4& matrix)
{
    if (mDevice)
        Report(int32_t(mDevice->SetTransform(GfxTransform::View, ToGfx(matrix))));
}

// Answers a default-constructed matrix when there is no device or the read fails.
TMat4 TRenderStates::GetWorld() const
{
    TMat4 world;
    GfxMatrix m;
    if (mDevice && mDevice->GetTransform(GfxTransform::World, &m) == GfxResult::Ok) {
        for (int i = 0; i < 16; ++i)
            world.m[i] = m.m[i];
    }
    return world;
}

// Marking it dirty means the next 2D draw replaces this projection.
void TRenderStates::SetProjection(const TMat4& matrix)
{
    if (!mDevice)
        return;
    Report(int32_t(mDevice->SetTransform(GfxTransform::Projection, ToGfx(matrix))));
    mProjection = matrix;
    mProjectionDirty = true;
}

// Near and far are stored even when the area is empty and nothing else changes.
void TRenderStates::SetPerspective(float nearZ, float farZ, float fov, float aspect, const TViewArea& area)
{
    if (!mDevice)
        return;
    mNear = nearZ;
    mFar = farZ;
    const TRect& vp = area.viewport;
    const TRect& vis = area.visible;
    // Nothing shows (or a degenerate viewport): there is no shape to fit.
    if (vis.IsEmpty() || vp.IsEmpty())
        return;
    // A zero aspect means visible height over width: 480 / 640 = 0.75.
    if (aspect == 0.0f)
        aspect = float(vis.Height()) / float(vis.Width());
    // Narrows the field to the visible part: viewport height 600, visible 300 and fov 90° give
    // 2·atan(0.5) ≈ 53.1°.
    if (vis.Height() != vp.Height())
        fov = 2.0f * std::atan(std::tan(fov / 2.0f) * float(vis.Height()) / float(vp.Height()));
    // Sum of both edge differences over the viewport size: viewport x 0..800 and visible 100..800
    // give (100 + 0) / 800 = 0.125.
    TVec2 offset(float((vis.left - vp.left) + (vis.right - vp.right)) / float(vp.Width()),
                 float((vis.top - vp.top) + (vis.bottom - vp.bottom)) / float(vp.Height()));
    mProjection.SetPerspective(nearZ, farZ, fov, aspect, offset);
    Report(int32_t(mDevice->SetTransform(GfxTransform::Projection, ToGfx(mProjection))));
}

// Null switches the light off. A light the device refuses is reported and then switched off, so it
// does not stay enabled.
void TRenderStates::SetLight(uint32_t index, const TLight* light)
{
    if (!mDevice)
        return;
    if (!light) {
        Report(int32_t(mDevice->LightEnable(index, false)));
        return;
    }
    Report(int32_t(mDevice->LightEnable(index, true)));
    GfxLight l;
    l.type = LightType(light->kind);
    l.diffuse = ToGfx(light->diffuse);
    l.specular = ToGfx(light->specular);
    l.ambient = ToGfx(light->ambient);
    l.position = GfxVector{light->position[0], light->position[1], light->position[2]};
    l.direction = GfxVector{light->direction[0], light->direction[1], light->direction[2]};
    l.range = light->range;
    // Falloff is fixed at 1 whatever the light asks.
    l.falloff = 1.0f;
    l.attenuation0 = light->attenuation0;
    l.attenuation1 = light->attenuation1;
    l.attenuation2 = light->attenuation2;
    l.theta = light->theta;
    l.phi = light->phi;
    GfxResult r = mDevice->SetLight(index, l);
    if (r != GfxResult::Ok) {
        Report(int32_t(r));
        Report(int32_t(mDevice->LightEnable(index, false)));
    }
}

void TRenderStates::SetTexture(GfxSurface* surface)
{
    if (mDevice)
        Report(int32_t(mDevice->SetTexture(0, surface)));
}

// The visible rectangle is taken relative to the viewport origin and shifted by mPixelOffset.
// Example: both at 0, 0, 640, 480 with offset -0.5 give x 0.5..640.5.
void TRenderStates::Set2dProjection(const TViewArea& area)
{
    const TRect& vis = area.visible;
    float left = float(vis.left - area.viewport.left) - mPixelOffset;
    float top = float(vis.top - area.viewport.top) - mPixelOffset;
    // An empty area draws nothing; keep the matrix finite all the same.
    float width = float(std::max(vis.Width(), 1));
    float height = float(std::max(vis.Height(), 1));
    // bottom is passed as top + height, so y grows downward: y = top maps to +1. SetProjection
    // leaves the flag dirty.
    SetProjection(OrthoOffCenter(left, left + width, top + height, top, mNear, mFar));
}

// Answers the format even without a device.
uint32_t TRenderStates::SetVertexFormat(int32_t type, bool in2d, const TViewArea& area)
{
    uint32_t fvf = VertexFormatOf(type);
    if (!mDevice)
        return fvf;
    // Pre-lit, sprite and screen vertices carry their own colour, so lighting is off for them.
    bool unlit = type == kVertexLit || type == kVertexSprite || type == kVertexScreen;
    Rs(uint32_t(GfxRs::Lighting), unlit ? 0 : 1);
    // Screen vertices skip the projection entirely.
    if (type == kVertexScreen)
        return fvf;
    if (mProjectionDirty && in2d) {
        mProjectionDirty = false;
        Set2dProjection(area); // sets the flag again: rebuilt at every 2D draw
    }
    return fvf;
}

void TRenderStates::DrawVertices(uint32_t primitive, const TVertexList& vertices, bool in2d,
                                 const TViewArea& area)
{
    if (!mDevice)
        return;
    uint32_t fvf = SetVertexFormat(vertices.GetType(), in2d, area);
    GfxResult r = mDevice->DrawPrimitive(GfxPrimitive(primitive), fvf, vertices.GetVertices(), vertices.GetCount());
    // Only out of video memory is logged and reported; other failures are dropped.
    if (r == GfxResult::OutOfVideoMemory) {
        WriteLog("DrawVertices out of video memory");
        Report(int32_t(r));
    }
}

void TRenderStates::DrawIndexedVertices(uint32_t primitive, const TVertexList& vertices, const uint16_t* indices,
                                        uint32_t indexCount, bool in2d, const TViewArea& area)
{
    if (!mDevice)
        return;
    uint32_t fvf = SetVertexFormat(vertices.GetType(), in2d, area);
    GfxResult r = mDevice->DrawIndexedPrimitive(GfxPrimitive(primitive), fvf, vertices.GetVertices(),
                                                vertices.GetCount(), indices, indexCount);
    // Every result is passed on, without a log line.
    Report(int32_t(r));
}
