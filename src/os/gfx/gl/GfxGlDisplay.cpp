/*
 * Drives an SDL window with an OpenGL 2.1 compatibility context and shows the back-buffer surface
 * in it. Creating the context loads the framebuffer-object entry points and makes a 1x1 white
 * texture. Each present copies the back buffer's framebuffer into the window, letterboxed and
 * flipped, then draws the cursor on top and swaps. The surfaces, a growing scratch surface and the
 * device all share the one context. GlTouched must run before any direct GL call so the device's
 * gathered draws are flushed first. MakeCurrent checks that the window still exists before each
 * use.
 */
#include <algorithm>
#include <cstring>

#include "os/gfx/GfxMessageBox.h"
#include "os/gfx/gl/GfxGl.h"

namespace {

// Writes the looked-up pointer into fn even when the name does not resolve, so a missing entry
// point is left null and the result says which case happened.
template <class T>
bool LoadProc(T& fn, const char* name)
{
    fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    return fn != nullptr;
}

// glGetString gives null without a current context or for a bad enum; that becomes an empty
// string, so the identifier fields are always usable strings.
std::string GlString(GLenum name)
{
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

} // namespace

bool GfxGlFuncs::Load()
{
    // The required entry points are chained with &&, so loading stops at the first missing one and
    // the caller treats the whole context as unusable.
    bool ok = LoadProc(GenFramebuffers, "glGenFramebuffers") &&
              LoadProc(DeleteFramebuffers, "glDeleteFramebuffers") &&
              LoadProc(BindFramebuffer, "glBindFramebuffer") &&
              LoadProc(FramebufferTexture2D, "glFramebufferTexture2D") &&
              LoadProc(FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
              LoadProc(CheckFramebufferStatus, "glCheckFramebufferStatus") &&
              LoadProc(GenRenderbuffers, "glGenRenderbuffers") &&
              LoadProc(DeleteRenderbuffers, "glDeleteRenderbuffers") &&
              LoadProc(BindRenderbuffer, "glBindRenderbuffer") &&
              LoadProc(RenderbufferStorage, "glRenderbufferStorage") &&
              LoadProc(BlitFramebuffer, "glBlitFramebuffer") &&
              LoadProc(GenerateMipmap, "glGenerateMipmap");
    if (!ok)
        return false;
    // These two are optional and may stay null, so code using them must test them first.
    LoadProc(SecondaryColorPointer, "glSecondaryColorPointer");
    if (SDL_GL_ExtensionSupported("GL_ARB_provoking_vertex") ||
        SDL_GL_ExtensionSupported("GL_EXT_provoking_vertex"))
        LoadProc(ProvokingVertex, "glProvokingVertex");
    // The version string starts with major.minor, so atoi reads the major number and stops at the
    // dot: "3.2.0 build" gives vmajor 3 and vminor 2, and a null string gives 0.0.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int vmajor = version ? atoi(version) : 0;
    const char* dot = version ? strchr(version, '.') : nullptr;
    int vminor = dot ? atoi(dot + 1) : 0;
    // BGRA vertex arrays and depth clamping are core from GL 3.2, so either an extension or
    // version 3.2 or later enables them; 3.1 without the extensions leaves both false.
    bgraArrays = SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra") ||
                 SDL_GL_ExtensionSupported("GL_EXT_vertex_array_bgra") || vmajor > 3 ||
                 (vmajor == 3 && vminor >= 2);
    depthClamp = SDL_GL_ExtensionSupported("GL_ARB_depth_clamp") || SDL_GL_ExtensionSupported("GL_NV_depth_clamp") ||
                 vmajor > 3 || (vmajor == 3 && vminor >= 2);
    return true;
}

GfxGlDisplay::GfxGlDisplay() = default;

GfxGlDisplay::~GfxGlDisplay()
{
    // Release runs first; the display's own GL objects are then deleted only while the context can
    // still be made current, and otherwise they go with the context.
    Release();
    if (mContext && MakeCurrent()) {
        mScratch.reset();
        if (mWhite)
            glDeleteTextures(1, &mWhite);
        if (mCursorTexture)
            glDeleteTextures(1, &mCursorTexture);
        // Surfaces still held by callers lose their GL objects with the
        // context; they stop calling GL.
        for (GfxSurfaceBase* s : mSurfaces)
            s->Detach();
        // Nothing left rendering when the context goes (see OsDestroyWindow).
        glFinish();
    }
    // Reset again outside the branch for the case where MakeCurrent failed; the scratch surface's
    // destructor then returns before any GL deletion, because MakeCurrent fails for it too.
    mScratch.reset();
    if (mContext)
        SDL_GL_DeleteContext(mContext);
}

bool GfxGlDisplay::MakeCurrent()
{
    // Returns true only when a context exists, the OS window still maps to the same SDL window,
    // and the context is current on it. The current-context check saves an SDL_GL_MakeCurrent call
    // on every use.
    if (!mContext || !mSdl)
        return false;
    // The window may have been destroyed under us: then there is nothing to
    // draw on (the context's objects go with the context).
    if (OsGetSdlWindow(mOsWindow) != mSdl) {
        // Forgetting the window makes every later MakeCurrent and LiveSdl fail fast, until
        // DoCreate attaches a window again.
        mSdl = nullptr;
        return false;
    }
    if (SDL_GL_GetCurrentContext() == mContext && SDL_GL_GetCurrentWindow() == mSdl)
        return true;
    return SDL_GL_MakeCurrent(mSdl, mContext) == 0;
}

SDL_Window* GfxGlDisplay::LiveSdl() const
{
    // Gives null when the OS window no longer maps to mSdl; unlike MakeCurrent it leaves mSdl as
    // it is.
    return mSdl && OsGetSdlWindow(mOsWindow) == mSdl ? mSdl : nullptr;
}

void GfxGlDisplay::GlTouched()
{
    if (!mDevice)
        return;
    // Flush runs even when the context cannot be made current. Errors are collected only with a
    // current context. InvalidateGl comes last because the caller goes on to change GL state
    // directly.
    mDevice->Flush();
    if (MakeCurrent())
        mDevice->CollectErrors();
    mDevice->InvalidateGl();
}

GLuint GfxGlDisplay::BackFramebuffer()
{
    // Gives 0, the window's own framebuffer, when there is no back surface.
    return mBack ? static_cast<GfxGlSurface*>(mBack.get())->Framebuffer() : 0;
}

GfxGlSurface* GfxGlDisplay::Scratch(uint32_t width, uint32_t height)
{
    // Reuses the staging surface while it is at least width by height. Otherwise it is replaced by
    // one sized to the larger of each dimension, so it only grows: a 64x32 scratch asked for 16x48
    // becomes 64x48.
    if (mScratch && mScratch->Width() >= width && mScratch->Height() >= height)
        return mScratch.get();
    GfxSurfaceDesc desc;
    desc.width = std::max(width, mScratch ? mScratch->Width() : 0u);
    desc.height = std::max(height, mScratch ? mScratch->Height() : 0u);
    desc.alpha = true;
    desc.systemMemory = true;
    // The old surface is freed before the new one is made, so after a failed Init there is no
    // scratch surface and null is returned.
    mScratch.reset();
    auto s = std::make_unique<GfxGlSurface>(mLink, desc, false);
    if (s->Init() != GfxResult::Ok)
        return nullptr;
    mScratch = std::move(s);
    return mScratch.get();
}

bool GfxGlDisplay::CreateContext(SDL_Window* window)
{
    // A compatibility profile is needed because this code mixes fixed-function calls (glBegin,
    // glMatrixMode) with framebuffer objects.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        GfxLog("GL context creation failed: %s", SDL_GetError());
        return false;
    }
    mContext = context;
    mSdl = window;
    // Load runs only after MakeCurrent, because proc lookup and extension queries need a current
    // context. On failure the context is deleted and mContext stays null, so a later DoCreate
    // tries again.
    if (!MakeCurrent() || !mFn.Load()) {
        GfxLog("GL 2.1 with framebuffer objects is not available: %s", SDL_GetError());
        SDL_GL_DeleteContext(mContext);
        mContext = nullptr;
        return false;
    }
    mIdentifier = {GlString(GL_VENDOR), GlString(GL_RENDERER), GlString(GL_VERSION)};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &mMaxTexture);
    // Vsync is on by default; SetSwapInterval can change it later.
    SDL_GL_SetSwapInterval(1);
    // All four bytes are 0xFF, so the texel is opaque white whatever the channel order.
    uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &mWhite);
    glBindTexture(GL_TEXTURE_2D, mWhite);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    GfxLog("GL display: %s, %s, %s", mIdentifier.vendor.c_str(), mIdentifier.renderer.c_str(),
           mIdentifier.version.c_str());
    return true;
}

GfxResult GfxGlDisplay::DoCreate(OsWindow window, const GfxMode& mode)
{
    auto* sdl = static_cast<SDL_Window*>(OsGetSdlWindow(window));
    if (!sdl)
        return GfxResult::Failed;
    if (!mContext) {
        // mOsWindow is set before CreateContext because MakeCurrent compares
        // OsGetSdlWindow(mOsWindow) with mSdl.
        mOsWindow = window;
        if (!CreateContext(sdl))
            return GfxResult::Failed;
    } else if (sdl != mSdl) {
        // Another window (or the same one made again): the context moves to it.
        mOsWindow = window;
        mSdl = sdl;
        if (!MakeCurrent()) {
            // Drops the new window pointer so a failed move leaves no window attached.
            mSdl = nullptr;
            return GfxResult::Failed;
        }
    }
    if (mode.fullScreen) {
        // Cover the desktop first: without a window manager (Xvfb) nobody
        // else resizes the window when it becomes full screen.
        int index = SDL_GetWindowDisplayIndex(sdl);
        SDL_Rect bounds;
        if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) == 0 &&
            SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) == 0) {
            SDL_SetWindowPosition(sdl, bounds.x, bounds.y);
            SDL_SetWindowSize(sdl, bounds.w, bounds.h);
        }
        if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return GfxResult::Failed;
    } else {
        if (SDL_SetWindowFullscreen(sdl, 0) != 0)
            return GfxResult::Failed;
        SDL_SetWindowSize(sdl, mode.width, mode.height);
    }
    // One black frame: the window starts clean, and the driver takes the
    // new window size at the swap (not before it).
    mFn.BindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(sdl);
    // A new device replaces any earlier one, which is destroyed here.
    mDevice = std::make_unique<GfxGlDevice>(this);
    return GfxResult::Ok;
}

void GfxGlDisplay::DoRelease()
{
    mDevice.reset();
}

GfxResult GfxGlDisplay::DoCreateSurface(const GfxSurfaceDesc& desc, bool backBuffer,
                                        std::unique_ptr<GfxSurfaceBase>* out)
{
    if (!mContext)
        return GfxResult::NotCreated;
    // Back buffers are renderbuffers and skip the texture-size limit: with a 4096 limit, a
    // 5000-wide texture gets InvalidArg but a back buffer does not.
    if (!backBuffer && (desc.width > uint32_t(mMaxTexture) || desc.height > uint32_t(mMaxTexture)))
        return GfxResult::InvalidArg;
    auto s = std::make_unique<GfxGlSurface>(mLink, desc, backBuffer);
    GfxResult r = s->Init();
    // Init failures, OutOfVideoMemory included, pass through; the half-built surface is destroyed
    // and *out is left untouched.
    if (r != GfxResult::Ok)
        return r;
    *out = std::move(s);
    return GfxResult::Ok;
}

bool GfxGlDisplay::GetWindowSize(int32_t* width, int32_t* height) const
{
    SDL_Window* sdl = LiveSdl();
    if (!mCreated || !sdl)
        return false;
    int w = 0, h = 0;
    // Drawable size is in pixels and can differ from the window's logical size on high-DPI
    // displays.
    SDL_GL_GetDrawableSize(sdl, &w, &h);
    // A zero or negative size counts as failure, so callers never allocate or scale for an empty
    // window.
    if (w <= 0 || h <= 0)
        return false;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

void GfxGlDisplay::DoCursorChanged()
{
    // Only a flag is set here; the upload waits for DoPresent, where the context is current.
    mCursorDirty = true;
}

void GfxGlDisplay::UploadCursor()
{
    // The flag is cleared first, so an empty image is not retried on every present. The texture is
    // created once and filled again on each upload.
    mCursorDirty = false;
    if (mCursorPixels.empty())
        return;
    if (!mCursorTexture)
        glGenTextures(1, &mCursorTexture);
    glBindTexture(GL_TEXTURE_2D, mCursorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Row length 0 with alignment 4 makes GL read tightly packed 32-bit rows from mCursorPixels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(mCursorWidth), GLsizei(mCursorHeight), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, mCursorPixels.data());
}

void GfxGlDisplay::DrawCursor(const GfxRect& picture, int32_t drawableHeight)
{
    if (!mCursorVisible || mCursorPixels.empty() || !mCursorTexture)
        return;
    // Scales from mode coordinates into the letterboxed picture. A 640x480 mode shown in a
    // 1280x960 picture at left 0, with the cursor at x 100 and hotspot 4, gives x0 = (100 - 4) * 2
    // = 192 and a cursor twice as wide.
    const float sx = float(picture.Width()) / float(mMode.width);
    const float sy = float(picture.Height()) / float(mMode.height);
    // The image's top-left in back-buffer pixels, then in window pixels.
    float x0 = float(picture.left) + float(mCursorX - mCursorHotX) * sx;
    float y0 = float(picture.top) + float(mCursorY - mCursorHotY) * sy;
    float x1 = x0 + float(mCursorWidth) * sx;
    float y1 = y0 + float(mCursorHeight) * sy;
    int32_t w = 0, h = 0;
    // If GetWindowSize fails, w and h stay 0.
    GetWindowSize(&w, &h);

    glViewport(0, 0, w, h);
    glEnable(GL_SCISSOR_TEST);   // the cursor stays inside the picture
    // Scissor rows count from the bottom, so the picture's bottom edge becomes drawableHeight -
    // bottom.
    glScissor(picture.left, drawableHeight - picture.bottom, picture.Width(), picture.Height());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Fixed-function state is set from scratch because the device's draws may have left any of it
    // enabled.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_SUM);
    glDisable(GL_FOG);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mCursorTexture);
    // Nearest filtering only at 1:1 scale keeps an unscaled cursor pixel-exact.
    GLint filter = (sx == 1.0f && sy == 1.0f) ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);   // window pixels, y down
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);
    // The texture's first row goes at y0, the top, because the projection puts y downward.
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y1);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y1);
    glEnd();
}

GfxResult GfxGlDisplay::DoPresent()
{
    if (!MakeCurrent())
        return GfxResult::NotCreated;
    // Flushes the device's gathered draws into the back framebuffer before it is read below.
    GlTouched();
    if (mCursorDirty)
        UploadCursor();
    int32_t w = 0, h = 0;
    if (!GetWindowSize(&w, &h))
        return GfxResult::Failed;
    GfxRect picture = GfxLetterbox(w, h, mMode.width, mMode.height);
    const GfxGlFuncs& fn = mFn;
    fn.BindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // Scissor off, so the clear covers the whole window, and all channels writable.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Back-buffer row 0 is the top; the window's row 0 is the bottom.
    bool exact = picture.Width() == mMode.width && picture.Height() == mMode.height;
    // Bars round a letterboxed picture are black; a picture that fills the
    // window covers everything.
    if (!exact || picture.Width() != w || picture.Height() != h) {
        // The clear is skipped only when the window is exactly the mode size. A 640x480 mode in a
        // 1000x600 window letterboxes, so the bars are cleared to black.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    fn.BindFramebuffer(GL_READ_FRAMEBUFFER, BackFramebuffer());
    // Passing h - top and h - bottom as the destination y range flips the top-down back buffer for
    // the bottom-up window. With h 600, picture top 60 and bottom 540 give y0 540 and y1 60.
    // Linear filtering is used only when scaling.
    fn.BlitFramebuffer(0, 0, mMode.width, mMode.height, picture.left, h - picture.top, picture.right,
                       h - picture.bottom, GL_COLOR_BUFFER_BIT, exact ? GL_NEAREST : GL_LINEAR);
    // Unbinding the read framebuffer makes later reads come from the window again.
    fn.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    DrawCursor(picture, h);
    if (mKeepFront) {
        // The copy is taken after the cursor is drawn, so it includes the cursor, and before the
        // swap, while GL_BACK still holds the frame. Rows are stored bottom first.
        mFront.resize(size_t(w) * h);
        mFrontWidth = w;
        mFrontHeight = h;
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mFront.data());
    }
    SDL_GL_SwapWindow(mSdl);
    // What the frame's draws ran out of memory for is reported here.
    if (mDevice && mDevice->TakeOutOfMemory())
        return GfxResult::OutOfVideoMemory;
    return GfxResult::Ok;
}

GfxResult GfxGlDisplay::ReadFront(const GfxRect& rect, std::vector<uint32_t>* out)
{
    // rect is in top-down window coordinates. Row y of the result comes from stored row
    // mFrontHeight - 1 - (top + y): with height 600, rect top 10 reads stored row 589.
    if (!out)
        return GfxResult::InvalidPointer;
    // Fails while copying is off or before the first present since it was turned on.
    if (!mKeepFront || mFront.empty())
        return GfxResult::Failed;
    if (!GfxRectInside(rect, uint32_t(mFrontWidth), uint32_t(mFrontHeight)))
        return GfxResult::InvalidArg;
    // The copy has the bottom row first.
    out->resize(size_t(rect.Width()) * rect.Height());
    for (int32_t y = 0; y < rect.Height(); ++y)
        memcpy(out->data() + size_t(y) * rect.Width(),
               mFront.data() + size_t(mFrontHeight - 1 - (rect.top + y)) * mFrontWidth + rect.left,
               size_t(rect.Width()) * 4);
    return GfxResult::Ok;
}

void GfxGlDisplay::KeepFrontCopy(bool keep)
{
    // Turning copying on captures nothing until the next DoPresent; turning it off frees the
    // buffer.
    mKeepFront = keep;
    if (!keep) {
        mFront.clear();
        mFront.shrink_to_fit();
    }
}

void GfxGlDisplay::SetSwapInterval(int32_t interval)
{
    // Ignored silently when the context cannot be made current.
    if (MakeCurrent())
        SDL_GL_SetSwapInterval(interval);
}

GfxDesktop GfxGlDisplay::RealDesktop() const
{
    GfxDesktop d;
    // d stays default when SDL video is not initialised or the query fails; without a live window,
    // display 0 is used.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return d;
    SDL_Window* sdl = LiveSdl();
    int index = sdl ? SDL_GetWindowDisplayIndex(sdl) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) == 0) {
        d.width = mode.w;
        d.height = mode.h;
    }
    return d;
}

GfxCaps GfxGlDisplay::RealCaps() const
{
    GfxCaps caps;
    // All three limits come from GL_MAX_TEXTURE_SIZE; before a context exists the caps stay
    // default.
    if (mMaxTexture > 0) {
        caps.maxTextureWidth = caps.maxTextureHeight = caps.maxTextureAspect = uint32_t(mMaxTexture);
    }
    return caps;
}

std::unique_ptr<GfxDisplay> GfxCreateGlDisplay()
{
    return std::make_unique<GfxGlDisplay>();
}
