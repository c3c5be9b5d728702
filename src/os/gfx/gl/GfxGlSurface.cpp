/*
 * Backs each surface with GL objects in the display's shared context. A back buffer is a
 * framebuffer with colour and depth renderbuffers; any other surface is a 2D texture whose
 * framebuffer is made when first needed. Every operation makes the context current and calls
 * GlTouched before issuing GL, so the device's gathered draws land first. Reads, fills and copies
 * go through framebuffers and glBlitFramebuffer, and writes to the back buffer are staged in the
 * display's scratch texture. AfterWrite then keeps back-buffer alpha opaque or rebuilds mipmaps.
 */
#include <algorithm>

#include "os/gfx/gl/GfxGl.h"

GfxGlSurface::GfxGlSurface(std::shared_ptr<GfxLink> link, const GfxSurfaceDesc& desc, bool back)
    : GfxSurfaceBase(std::move(link), desc, back)
{
}

GfxGlSurface::~GfxGlSurface()
{
    GfxGlDisplay* gl = Gl();
    // A detached surface lost its objects with the context, so it makes no GL calls.
    if (Detached() || !gl)
        return;
    // Draws gathered with this texture go first (or are dropped without a
    // context).
    gl->GlTouched();
    // GlTouched runs before deletion so draws still using this texture are flushed. Without a
    // current context, the objects are left to go with the context.
    if (!gl->MakeCurrent())
        return;
    const GfxGlFuncs& fn = gl->Fn();
    if (mFramebuffer)
        fn.DeleteFramebuffers(1, &mFramebuffer);
    if (mColour)
        fn.DeleteRenderbuffers(1, &mColour);
    if (mDepth)
        fn.DeleteRenderbuffers(1, &mDepth);
    if (mTexture)
        glDeleteTextures(1, &mTexture);
}

GfxGlDisplay* GfxGlSurface::Gl() const
{
    return static_cast<GfxGlDisplay*>(Display());
}

GfxResult GfxGlSurface::Init()
{
    GfxGlDisplay* gl = Gl();
    if (!gl || !gl->MakeCurrent())
        return GfxResult::NotCreated;
    const GfxGlFuncs& fn = gl->Fn();
    gl->GlTouched();
    // Old errors are cleared so the glGetError checks below see only this surface's failures.
    GfxGlClearErrors();
    GLsizei w = GLsizei(Width()), h = GLsizei(Height());
    if (mBack) {
        fn.GenRenderbuffers(1, &mColour);
        fn.BindRenderbuffer(GL_RENDERBUFFER, mColour);
        fn.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        fn.GenRenderbuffers(1, &mDepth);
        fn.BindRenderbuffer(GL_RENDERBUFFER, mDepth);
        fn.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        fn.BindRenderbuffer(GL_RENDERBUFFER, 0);
        fn.GenFramebuffers(1, &mFramebuffer);
        fn.BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        fn.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColour);
        fn.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepth);
        GLenum status = fn.CheckFramebufferStatus(GL_FRAMEBUFFER);
        // Out of memory is checked before completeness because a failed allocation can also leave
        // the framebuffer incomplete, and the caller gets the more specific result.
        GLenum err = glGetError();
        if (err == GL_OUT_OF_MEMORY)
            return GfxResult::OutOfVideoMemory;
        if (status != GL_FRAMEBUFFER_COMPLETE)
            return GfxResult::Failed;
        // The back buffer starts opaque black with depth 1.0. Scissor is off and the masks are on
        // so the clear covers all of it.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return GfxResult::Ok;
    }
    glGenTextures(1, &mTexture);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    // 1000 is GL's default maximum level, so every mip level is used. A maximum of 0 keeps a
    // texture without mipmaps complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mDesc.mipmap ? 1000 : 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Explicit zeros give defined initial contents: transparent black for alpha surfaces.
    std::vector<uint32_t> zero(size_t(w) * h, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, mDesc.alpha ? GL_RGBA8 : GL_RGB8, w, h, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, zero.data());
    if (mDesc.mipmap)
        fn.GenerateMipmap(GL_TEXTURE_2D);
    GLenum err = glGetError();
    if (err == GL_OUT_OF_MEMORY)
        return GfxResult::OutOfVideoMemory;
    if (err != GL_NO_ERROR)
        return GfxResult::Failed;
    return GfxResult::Ok;
}

GLuint GfxGlSurface::Framebuffer()
{
    // Back buffers return the framebuffer from Init. A texture surface builds one on its first
    // read, fill or blit. No MakeCurrent happens here, so callers make the context current first.
    if (mFramebuffer || mBack)
        return mFramebuffer;
    GfxGlDisplay* gl = Gl();
    const GfxGlFuncs& fn = gl->Fn();
    gl->GlTouched();
    fn.GenFramebuffers(1, &mFramebuffer);
    fn.BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    fn.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
    // A render target also gets a depth renderbuffer, made once; the !mDepth test stops a retry
    // from making a second one.
    if (mDesc.renderTarget && !mDepth) {
        // The device draws into it with depth tests as into the back buffer.
        fn.GenRenderbuffers(1, &mDepth);
        fn.BindRenderbuffer(GL_RENDERBUFFER, mDepth);
        fn.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(Width()), GLsizei(Height()));
        fn.BindRenderbuffer(GL_RENDERBUFFER, 0);
        fn.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepth);
    }
    // An incomplete framebuffer is deleted and 0 is returned, so the caller fails and the next
    // call tries again.
    if (fn.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        fn.DeleteFramebuffers(1, &mFramebuffer);
        mFramebuffer = 0;
    } else if (mDepth) {
        // The fresh depth buffer is cleared to 1.0 so the first depth-tested draw passes.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    return mFramebuffer;
}

GfxResult GfxGlSurface::DoRead(const GfxRect& r, uint32_t* pixels, uint32_t pitch)
{
    GfxGlDisplay* gl = Gl();
    if (!gl->MakeCurrent())
        return GfxResult::NotCreated;
    gl->GlTouched();
    GLuint fb = Framebuffer();
    if (!fb)
        return GfxResult::Failed;
    gl->Fn().BindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // GL_PACK_ROW_LENGTH counts pixels, so pitch is taken as pixels per row. It is reset
    // afterwards so later reads see tight rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Framebuffer row y is row y from the top: rows come out top first.
    glReadPixels(r.left, r.top, r.Width(), r.Height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return glGetError() == GL_NO_ERROR ? GfxResult::Ok : GfxResult::Failed;
}

void GfxGlSurface::KeepBackAlpha(const GfxRect& r)
{
    // Clears only the alpha channel inside r to 1 on the bound draw framebuffer. The masks and
    // scissor are restored so later clears are not clipped.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.Width(), r.Height());
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
}

void GfxGlSurface::AfterWrite(const GfxRect& r)
{
    if (mBack) {
        // KeepBackAlpha clears whatever framebuffer is bound for drawing, so the back buffer's is
        // bound first. A mipmapped texture instead rebuilds all levels from level 0.
        Gl()->Fn().BindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
        KeepBackAlpha(r);
    } else if (mDesc.mipmap) {
        glBindTexture(GL_TEXTURE_2D, mTexture);
        Gl()->Fn().GenerateMipmap(GL_TEXTURE_2D);
    }
}

GfxResult GfxGlSurface::DoWrite(const GfxRect& r, const uint32_t* pixels, uint32_t pitch)
{
    GfxGlDisplay* gl = Gl();
    if (!gl->MakeCurrent())
        return GfxResult::NotCreated;
    gl->GlTouched();
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (!mBack) {
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.Width(), r.Height(), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        // Reset before AfterWrite so the row length does not leak into later uploads.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        AfterWrite(r);
        return glGetError() == GL_NO_ERROR ? GfxResult::Ok : GfxResult::Failed;
    }
    // The back buffer is a renderbuffer: stage the pixels in a texture and
    // copy them over.
    GfxGlSurface* scratch = gl->Scratch(uint32_t(r.Width()), uint32_t(r.Height()));
    if (!scratch)
        return GfxResult::Failed;
    glBindTexture(GL_TEXTURE_2D, scratch->Texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r.Width(), r.Height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GfxGlFuncs& fn = gl->Fn();
    GLuint scratchFb = scratch->Framebuffer();
    if (!scratchFb)
        return GfxResult::Failed;
    fn.BindFramebuffer(GL_READ_FRAMEBUFFER, scratchFb);
    fn.BindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
    // Blits are clipped by the scissor test, so it is turned off first.
    glDisable(GL_SCISSOR_TEST);
    // A 1:1 copy, so nearest filtering moves the pixels unchanged.
    fn.BlitFramebuffer(0, 0, r.Width(), r.Height(), r.left, r.top, r.right, r.bottom, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
    AfterWrite(r);
    return glGetError() == GL_NO_ERROR ? GfxResult::Ok : GfxResult::Failed;
}

GfxResult GfxGlSurface::DoFill(const GfxRect& r, uint32_t argb)
{
    GfxGlDisplay* gl = Gl();
    if (!gl->MakeCurrent())
        return GfxResult::NotCreated;
    gl->GlTouched();
    GLuint fb = Framebuffer();
    if (!fb)
        return GfxResult::Failed;
    gl->Fn().BindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.Width(), r.Height());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Channels come from the argb bytes: 0x80FF0000 gives red 1.0 and alpha 128/255, about 0.5, on
    // a texture. The back buffer always gets alpha 1, so no alpha fix is needed afterwards.
    float a = mBack ? 1.0f : float((argb >> 24) & 0xFF) / 255.0f;
    glClearColor(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                 float(argb & 0xFF) / 255.0f, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Only mipmapped textures need AfterWrite here, to rebuild their levels.
    if (!mBack && mDesc.mipmap)
        AfterWrite(r);
    return glGetError() == GL_NO_ERROR ? GfxResult::Ok : GfxResult::Failed;
}

GfxResult GfxGlSurface::DoBlt(const GfxRect& dst, GfxSurfaceBase* source, const GfxRect& src)
{
    GfxGlDisplay* gl = Gl();
    if (!gl->MakeCurrent())
        return GfxResult::NotCreated;
    gl->GlTouched();
    auto* from = static_cast<GfxGlSurface*>(source);
    const GfxGlFuncs& fn = gl->Fn();
    GLuint srcFb = from->Framebuffer();
    GLuint dstFb = Framebuffer();
    if (!srcFb || !dstFb)
        return GfxResult::Failed;
    glDisable(GL_SCISSOR_TEST);
    GfxRect s = src;
    // A blit whose read and draw framebuffer are the same is undefined where the regions overlap,
    // so the source region is first copied into the scratch corner and read from there.
    if (from == this) {
        // Overlapping copies within one framebuffer are undefined: go through
        // the scratch texture.
        GfxGlSurface* scratch = gl->Scratch(uint32_t(src.Width()), uint32_t(src.Height()));
        GLuint scratchFb = scratch ? scratch->Framebuffer() : 0;
        if (!scratchFb)
            return GfxResult::Failed;
        fn.BindFramebuffer(GL_READ_FRAMEBUFFER, srcFb);
        fn.BindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFb);
        fn.BlitFramebuffer(src.left, src.top, src.right, src.bottom, 0, 0, src.Width(), src.Height(),
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
        srcFb = scratchFb;
        s = {0, 0, src.Width(), src.Height()};
    }
    // Sizes that differ scale with linear filtering: 32x32 into 64x64 is smoothed, and an equal
    // size is copied exactly.
    bool same = s.Width() == dst.Width() && s.Height() == dst.Height();
    fn.BindFramebuffer(GL_READ_FRAMEBUFFER, srcFb);
    fn.BindFramebuffer(GL_DRAW_FRAMEBUFFER, dstFb);
    fn.BlitFramebuffer(s.left, s.top, s.right, s.bottom, dst.left, dst.top, dst.right, dst.bottom,
                       GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    AfterWrite(dst);
    GLenum err = glGetError();
    // Out of memory is reported apart from other GL errors so the caller can tell them apart.
    if (err == GL_OUT_OF_MEMORY)
        return GfxResult::OutOfVideoMemory;
    return err == GL_NO_ERROR ? GfxResult::Ok : GfxResult::Failed;
}
