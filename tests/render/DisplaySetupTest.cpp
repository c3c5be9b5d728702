/*
 * These tests drive TPlatform::SetDisplay through injected desktops, device capabilities and
 * creation results on the recording backend. They check the resulting mode and colour depth, the
 * log lines, the boxes caught, and the exits the host records. Each failing creation result is
 * used up by one attempt, so a single injected failure lets the fallback attempt succeed. Tests
 * that change the desktop, capabilities or memory flags delete and remake the platform first, so
 * no state carries over from the previous case.
 */
#include "DisplayFixture.h"

#include "os/window/Input.h"

namespace {

using DisplaySetup = DisplayFixture;

// Boxes are matched by prefix: `rfind(text, 0) == 0` is true only when the text starts with it.
const char* const kSorry = "Sorry, but this product isn't compatible with your display.";

// The cases show that a window needs a desktop larger than 800x600 in both directions: 801x601
// stays windowed, while 800x600 and 800x1024 are forced full screen. A colour count of -1 is the
// ordinary desktop used throughout.
TEST_F(DisplaySetup, WindowRulesForceFullScreenWithTheirLogLines)
{
    struct Case {
        const char* name;
        int32_t colours, width, height;
        bool oomRetry;
        bool lowMemory;
        bool expectFull;
        const char* logLine;
    } cases[] = {
        {"roomy desktop", -1, 1280, 1024, false, false, false, nullptr},
        {"one pixel larger", -1, 801, 601, false, false, false, nullptr},
        {"exactly the window's size", -1, 800, 600, false, false, true, "SetDisplay Forcing Fullscreen (SMALL)"},
        {"narrower", -1, 800, 1024, false, false, true, "SetDisplay Forcing Fullscreen (SMALL)"},
        {"256 colours", 256, 1280, 1024, false, false, true, "SetDisplay Forcing Fullscreen (PALLETTED)"},
        {"window ran out of memory", -1, 1280, 1024, true, false, true, "SetDisplay Forcing Fullscreen (MEMORY)"},
        {"low-memory mode", -1, 1280, 1024, false, true, true, "SetDisplay Forcing Fullscreen (MEMORY)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh platform per case keeps the memory and fallback flags of the last case from
        // carrying over.
        delete platform;
        MakePlatform();
        InjectDesktop(c.colours, c.width, c.height);
        Context().SetOutOfMemoryRetry(c.oomRetry);
        Data().mLowMemoryVideo = c.lowMemory;
        int before = c.logLine ? LogCount(c.logLine) : 0;
        platform->SetDisplay(800, 600, false, false, false, false);
        EXPECT_TRUE(ModeIs(800, 600, c.expectFull));
        EXPECT_TRUE(platform->IsDeviceReady());
        if (c.logLine) {
            EXPECT_EQ(LogCount(c.logLine), before + 1);
        }
        // Only the low-memory case drops to 16 bits. Every other case, forced full screen or not,
        // runs at 32.
        EXPECT_EQ(Context().GetDisplayMode().depth, c.lowMemory ? 16 : 32);
        // gtest streams the message only when the expectation fails, and then `boxes` is not
        // empty, so front() is valid.
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        EXPECT_TRUE(host->exits.empty());
    }
}

TEST_F(DisplaySetup, ASuccessfulModeSetsTheDeviceStateInOrder)
{
    // The log is cleared so that the search below starts from this SetDisplay call.
    GfxRecordingLog().Clear();
    platform->SetDisplay(800, 600, false, false, false, false);
    ASSERT_TRUE(platform->IsDeviceReady());
    std::vector<std::string> want = {
        "SetRenderState Ambient 4294967295", "SetRenderState ZEnable 1", "SetRenderState ZWriteEnable 1",
        "SetRenderState ColorVertex 1", "SetRenderState Lighting 1", "SetRenderState NormalizeNormals 1",
        "SetRenderState DiffuseMaterialSource 0", "SetRenderState AmbientMaterialSource 0",
        "SetRenderState SpecularMaterialSource 0", "SetRenderState EmissiveMaterialSource 0",
        "SetRenderState SrcBlend 5", "SetRenderState DestBlend 6", "SetRenderState AlphaBlendEnable 1",
        "SetRenderState Wrap0 0", "SetTextureStageState MagFilter 2", "SetTextureStageState MinFilter 2",
        "SetTextureStageState MipFilter 3", "SetTextureStageState ColorArg1 2",
        "SetTextureStageState ColorArg2 1", "SetTextureStageState ColorOp 4",
        "SetTextureStageState AlphaArg1 2", "SetTextureStageState AlphaArg2 1",
        "SetTextureStageState AlphaOp 4", "SetRenderState AlphaTestEnable 1", "SetRenderState AlphaRef 1",
        "SetRenderState AlphaFunc 7", "SetRenderState ShadeMode 2",
    };
    const auto& calls = GfxRecordingLog().calls;
    // Find gives the index of the first matching call, or a negative number. The expected states
    // must follow it one after another.
    int32_t at = GfxRecordingLog().Find(want.front());
    ASSERT_GE(at, 0);
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(calls[size_t(at) + i], want[i]);

    // Default transforms and material.
    GfxDevice* device = Data().mDevice;
    GfxMatrix world, projection;
    device->GetTransform(GfxTransform::World, &world);
    EXPECT_EQ(world, GfxMatrix());
    device->GetTransform(GfxTransform::Projection, &projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(projection.m[i], Data().mProjection.m[i]);
    // The projection must be a real one taken from mProjection, not the identity.
    EXPECT_NE(projection, GfxMatrix());
    EXPECT_FLOAT_EQ(Data().mNear, 0.1f);
    EXPECT_FLOAT_EQ(Data().mFar, 1000.0f);
    const GfxMaterial& m = device->GetMaterial();
    EXPECT_EQ(m.diffuse, (GfxColorValue{1, 1, 1, 1}));
    EXPECT_EQ(m.ambient, (GfxColorValue{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(m.specular, (GfxColorValue{1, 1, 1, 1}));
    EXPECT_EQ(m.emissive, (GfxColorValue{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(m.power, 1.0f);
    EXPECT_EQ(device->GetRenderState(GfxRs::Ambient), 0xFFFFFFFFu);
    // Both render targets start as the context's back buffer.
    EXPECT_EQ(Data().mRenderTarget, Context().GetBackSurface());
    EXPECT_EQ(Data().mMainRenderTarget, Context().GetBackSurface());
    EXPECT_TRUE(host->displayChanged);
}

// The cases show texture limits are on when the device allows only square textures or an aspect
// below 64: 63 sets them, 64 and 2048 do not. The same platform is reused for every case.
TEST_F(DisplaySetup, CapabilitiesBecomeTheDisplayFlags)
{
    struct Case {
        bool squareOnly;
        uint32_t aspect;
        bool separate;
        bool specular;
        bool limits;
    } cases[] = {
        {false, 2048, false, true, false},
        {true, 2048, true, false, true},
        {false, 63, false, true, true},
        {false, 64, false, true, false},
    };
    for (const Case& c : cases) {
        GfxCaps caps;
        caps.squareOnly = c.squareOnly;
        caps.maxTextureAspect = c.aspect;
        caps.separateTextureMemories = c.separate;
        caps.specularGouraud = c.specular;
        GfxInjectCaps(&caps);
        // The fourth argument is true, as in the forced request in the background test, so the
        // display is made again on each case.
        platform->SetDisplay(800, 600, false, true, false, false);
        ASSERT_TRUE(platform->IsDeviceReady());
        EXPECT_EQ(platform->HasTextureLimits(), c.limits) << c.aspect;
        EXPECT_EQ(Data().mSeparateTextureMemory, c.separate);
        EXPECT_EQ(Data().mNoSpecular, !c.specular);
    }
}

TEST_F(DisplaySetup, FullScreenFailingFallsBackToAWindow)
{
    // A single failure: only the first, full-screen attempt fails.
    GfxInjectResult(GfxOp::CreateDisplay, GfxResult::Failed);
    platform->SetDisplay(800, 600, true, false, false, false);
    EXPECT_TRUE(ModeIs(800, 600, false));
    EXPECT_TRUE(platform->IsDeviceReady());
    EXPECT_FALSE(Data().mFallback);
    EXPECT_EQ(LogCount("Failed to create screen at 32 bpp."), 1);
    EXPECT_EQ(LogCount("Failed to create a DirectDraw device after trying all GUIDs"), 1);
    // The compatibility box (no full screen has worked yet), then M11 after
    // the window came up.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind(kSorry, 0), 0u);
    EXPECT_EQ(boxes[0].icon, GfxBoxIcon::Stop);
    EXPECT_EQ(boxes[0].owner, nullptr);
    // The second box follows once the window is up, in the main window's Error box form without an
    // icon.
    EXPECT_EQ(boxes[1].text, "Failed to initialize full screen mode. Your video card is not supported. "
                             "Trying to run in a window.");
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_EQ(boxes[1].icon, GfxBoxIcon::None);

    // Once full screen has worked, a failing walk only logs.
    platform->SetDisplay(800, 600, true, false, false, false);
    ASSERT_TRUE(platform->IsFullScreen());
    boxes.clear();
    GfxInjectResult(GfxOp::CreateDisplay, GfxResult::Failed);
    // The fifth argument is true. Here the failing walk raises no box at all.
    platform->SetDisplay(800, 600, true, true, true, false);
    EXPECT_TRUE(ModeIs(800, 600, false));
    EXPECT_TRUE(boxes.empty()) << "quiet, and no compatibility box after a success";
}

TEST_F(DisplaySetup, AWindowFailingFallsBackToFullScreen)
{
    GfxInjectResult(GfxOp::CreateDisplay, GfxResult::Failed);
    platform->SetDisplay(800, 600, false, false, false, false);
    EXPECT_TRUE(ModeIs(800, 600, true));
    EXPECT_TRUE(platform->IsDeviceReady());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to initialize windowed mode. Trying full screen.");
}

TEST_F(DisplaySetup, BothModesFailingIsFatal)
{
    // The count of 2 fails both the full-screen attempt and the window fallback.
    GfxInjectResult(GfxOp::CreateDisplay, GfxResult::Failed, 2);
    platform->SetDisplay(800, 600, true, false, false, false);
    EXPECT_TRUE(platform->IsFatal());
    EXPECT_FALSE(platform->IsDeviceReady());
    EXPECT_EQ(LogCount("ERROR FALLBACK FAILED"), 1);
    // M10 comes from inside the window attempt, M11 when it returns.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text.rfind("Failed to initialize window. Please try running", 0), 0u);
    EXPECT_EQ(boxes[1].icon, GfxBoxIcon::Stop);
    EXPECT_EQ(boxes[1].owner, window);
    EXPECT_EQ(boxes[2].text.rfind("Failed to initialize full screen mode.", 0), 0u);
    // The program could not start: it ends with -1, saying why.
    ASSERT_EQ(host->ExitCodes(), std::vector<int>{-1});
    EXPECT_EQ(host->exits[0].reason.rfind("Failed to initialize window. Please try running", 0), 0u);

    // A later mode request ends it as well.
    platform->SetDisplay(800, 600, false, true, false, false);
    EXPECT_EQ(host->ExitCodes(), (std::vector<int>{-1, -1}));
}

TEST_F(DisplaySetup, WindowFailuresWithAKnownCauseGoFullScreen)
{
    // The device refuses the desktop's depth: the desktop counts as 32
    // colours, which no window can use (M7).
    GfxInjectResult(GfxOp::CreateDisplay, GfxResult::DeviceBadDepth);
    platform->SetDisplay(800, 600, false, false, false, false);
    EXPECT_TRUE(ModeIs(800, 600, true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot run in 256 color mode or lower in a window. Switching to full screen.");

    // With the host bridge the size rule is left to the display: a desktop
    // no larger than the window fails it (M8).
    delete platform;
    MakePlatform();
    boxes.clear();
    // This is set after MakePlatform, yet it still applies to this request.
    SetCommandLineText("game -pq=1");
    InjectDesktop(-1, 800, 600);
    platform->SetDisplay(800, 600, false, false, false, false);
    EXPECT_TRUE(ModeIs(800, 600, true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Cannot run in a window when your desktop is set to 800x600", 0), 0u);
}

TEST_F(DisplaySetup, AWindowOutOfVideoMemoryGoesFullScreenAtSixteenBitsForGood)
{
    // Only the window attempt runs out of memory. The full-screen retry succeeds at 16 bits.
    GfxInjectResult(GfxOp::CreateDisplay, GfxResult::OutOfVideoMemory);
    platform->SetDisplay(800, 600, false, false, false, false);
    EXPECT_TRUE(ModeIs(800, 600, true));
    EXPECT_TRUE(platform->IsDeviceReady());
    EXPECT_TRUE(platform->IsLowMemoryVideo());
    EXPECT_EQ(Context().GetDisplayMode().depth, 16);
    EXPECT_EQ(LogCount("OutOfVideoMemory triggered!"), 1);
    // M9 for the window, then M5 (owned by the main window) before the
    // reconfigured mode.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Cannot run in a window: Insufficient video memory. Switching to full screen.");
    EXPECT_EQ(boxes[1].caption, "Reconfiguring");
    EXPECT_EQ(boxes[1].owner, window);
    EXPECT_EQ(boxes[1].icon, GfxBoxIcon::Exclamation);
    // The reconfigure flag has been cleared again by the time the mode is set.
    EXPECT_FALSE(Data().mReconfigure);
    // A window is refused from now on.
    EXPECT_FALSE(platform->SetFullScreen(false));
}

TEST_F(DisplaySetup, APaletteDesktopOfSixteenColoursIsFatal)
{
    // A 16-colour desktop is forced full screen as a palette desktop, and then it ends the
    // program.
    InjectDesktop(16, 1280, 1024);
    platform->SetDisplay(800, 600, false, false, false, false);
    EXPECT_EQ(LogCount("SetDisplay Forcing Fullscreen (PALLETTED)"), 1);
    EXPECT_TRUE(platform->IsFatal());
    EXPECT_EQ(host->ExitCodes(), std::vector<int>{-1});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("DirectX requires that you have your screen set to 256 color mode", 0), 0u);

    // Quiet: no box, still fatal.
    delete platform;
    MakePlatform();
    boxes.clear();
    host->exits.clear();
    InjectDesktop(16, 1280, 1024);
    // Fourth and fifth arguments true: there is no box, but the exit still comes.
    platform->SetDisplay(800, 600, true, true, true, false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(host->ExitCodes(), std::vector<int>{-1});
}

TEST_F(DisplaySetup, AFailureInTheBackgroundOnlyMarksTheDeviceBroken)
{
    OsWindowParams params;
    params.headless = true;
    OsWindow other = OsCreateWindow(params);
    // Making another window the foreground puts the main window in the background. The time 4321
    // is then kept as the break time.
    OsSetForegroundWindow(other);
    now = 4321;
    GfxInjectResult(GfxOp::CreateDisplay, GfxResult::Failed);
    platform->SetDisplay(800, 600, false, false, false, false);
    EXPECT_EQ(LogCount("SetDisplay marking DirectX Broken: ACTIVE, FOREGROUND"), 1);
    EXPECT_TRUE(platform->IsBroken());
    EXPECT_EQ(platform->GetBrokenTime(), 4321u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(platform->IsFatal());
    OsDestroyWindow(other);

    // Minimised: forced requests still run and fail the same way.
    host->active = false;
    GfxInjectResult(GfxOp::CreateDisplay, GfxResult::Failed);
    platform->SetDisplay(800, 600, false, true, false, false);
    EXPECT_EQ(LogCount("SetDisplay marking DirectX Broken: INACTIVE"), 1);
}

TEST_F(DisplaySetup, AHostedProgramEndsWhereAnOrdinaryOneGoesFullScreen)
{
    OsWindowParams params;
    params.headless = true;
    OsWindow parent = OsCreateWindow(params);
    host->hosted = true;
    host->externalParent = parent;
    // Every case ends with -1 and one Exclamation box with no owner, where an ordinary program
    // would have gone full screen. M1 needs the low-memory flag together with "-pq=1".
    struct Case {
        const char* name;
        int32_t colours, width, height;
        bool oomRetry;
        bool lowMemory;
        const char* pq;
        const char* box;
    } cases[] = {
        {"M1", -1, 1280, 1024, false, true, "x -pq=1", "You cannot run this application at your current screen resolution or bit depth (out of memory). Change your display settings and run again. Closing"},
        {"M2", 256, 1280, 1024, false, false, "", "You cannot run this application when your video mode is 8 bits or less."},
        {"M3", -1, 800, 600, false, false, "", "You cannot run this application at your current screen resolution. Change"},
        {"M4", -1, 1280, 1024, true, false, "", "You cannot run this application at your current screen resolution or bit depth (out of memory). Change your display settings and run again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete platform;
        MakePlatform();
        boxes.clear();
        host->exits.clear();
        SetCommandLineText(c.pq);
        InjectDesktop(c.colours, c.width, c.height);
        Context().SetOutOfMemoryRetry(c.oomRetry);
        Data().mLowMemoryVideo = c.lowMemory;
        platform->SetDisplay(800, 600, false, false, false, true);
        EXPECT_EQ(host->ExitCodes(), std::vector<int>{-1});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(c.box, 0), 0u) << boxes[0].text;
        EXPECT_EQ(boxes[0].icon, GfxBoxIcon::Exclamation);
        EXPECT_EQ(boxes[0].owner, nullptr);
    }

    // A failure while hosted: broken, no box, and the next request within a
    // second of the break waits.
    delete platform;
    MakePlatform();
    boxes.clear();
    host->exits.clear();
    SetCommandLineText("");
    GfxInjectResult(GfxOp::CreateDisplay, GfxResult::Failed);
    platform->SetDisplay(800, 600, false, false, false, true);
    EXPECT_TRUE(platform->IsBroken());
    EXPECT_TRUE(boxes.empty());
    // 500 ms after the break is within the hold-off second, so the request only waits.
    now += 500;
    platform->SetDisplay(800, 600, false, true, false, true);
    EXPECT_TRUE(platform->IsBroken()) << "held off";
    // That makes 1100 ms in all, past the second, so the display is made.
    now += 600;
    platform->SetDisplay(800, 600, false, true, false, true);
    EXPECT_TRUE(platform->IsDeviceReady());

    // The parent went away.
    OsDestroyWindow(parent);
    host->exits.clear();
    platform->SetDisplay(800, 600, false, true, false, true);
    EXPECT_EQ(LogCount("Error: mExternalWindowParent is lost, exiting!"), 1);
    EXPECT_EQ(host->ExitCodes(), std::vector<int>{-1});
    // Resets the host so TearDown starts from an ordinary, unhosted host.
    host->externalParent = nullptr;
    host->hosted = false;
}

TEST_F(DisplaySetup, DevicesThatCannotRunTheProgramAreRefused)
{
    struct Case {
        const char* name;
        GfxCaps caps;
        const char* logLine;
    } cases[] = {
        {"small textures", [] { GfxCaps c; c.maxTextureWidth = c.maxTextureHeight = 512; return c; }(),
         "TDXContext::Create - context does not support 1024x1024 textures! Failing!"},
        {"software renderer", [] { GfxCaps c; c.hardware = false; return c; }(),
         "TDXContext::Create failed! Could not find a hardware renderer."},
        {"no Gouraud colour", [] { GfxCaps c; c.colorGouraud = false; return c; }(),
         "TDXContext::Create failed! Could not find a hardware renderer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete platform;
        MakePlatform();
        boxes.clear();
        GfxInjectCaps(&c.caps);
        int before = LogCount(c.logLine);
        platform->SetDisplay(800, 600, false, false, false, false);
        // Both modes fail: the fall-back ends the program.
        EXPECT_TRUE(platform->IsFatal());
        // The window attempt and the full-screen fallback each log the refusal once, hence two
        // more lines.
        EXPECT_EQ(LogCount(c.logLine), before + 2);
    }
    // Clears the injected capabilities so later tests get the defaults.
    GfxInjectCaps(nullptr);
}

TEST_F(DisplaySetup, FullScreenColourDepthFollowsTheModesAndTheVideoMemory)
{
    // The cases show the choice: the requested depth when it is listed, otherwise 16, otherwise
    // 24, and the requested depth when none of these is listed. 8 is never picked.
    EXPECT_EQ(CDisplay::ChooseModeDepth({24, 16}, 32), 16);
    EXPECT_EQ(CDisplay::ChooseModeDepth({16, 24}, 32), 16);
    EXPECT_EQ(CDisplay::ChooseModeDepth({24}, 32), 24);
    EXPECT_EQ(CDisplay::ChooseModeDepth({8, 32, 16}, 32), 32);
    EXPECT_EQ(CDisplay::ChooseModeDepth({8}, 32), 32);
    EXPECT_EQ(CDisplay::ChooseModeDepth({}, 16), 16);

    // A device that renders only at 16 and 24 bits.
    GfxCaps caps;
    caps.renderDepths = 16 | 24;
    GfxInjectCaps(&caps);
    platform->SetDisplay(800, 600, true, false, false, false);
    // 16 bits is picked, matching the device's render depths.
    EXPECT_EQ(LogCount("Created screen at 16 bpp."), 1);
    EXPECT_EQ(Context().GetDisplayMode().depth, 16);

    // 8 MiB of free video memory.
    GfxInjectCaps(nullptr);
    // With only 8 MiB free the screen drops to 16 bits. Injecting -1 removes the limit, and the
    // screen comes back at 32.
    GfxInjectVideoMemory(8 * 1024 * 1024);
    platform->SetDisplay(800, 600, true, true, false, false);
    EXPECT_EQ(LogCount("Created screen at 16 bpp."), 2);
    GfxInjectVideoMemory(-1);
    platform->SetDisplay(800, 600, true, true, false, false);
    EXPECT_EQ(LogCount("Created screen at 32 bpp."), 1);
    // Find gives -1 when the text is absent.
    EXPECT_NE(Context().GetHardwareDescription().Find("Device identifier:"), -1);
}

TEST_F(DisplaySetup, SwitchingToAWindowNeedsARoomyDesktop)
{
    // The test starts from full screen, which each case goes back to.
    platform->SetDisplay(800, 600, true, false, false, false);
    ASSERT_TRUE(platform->IsFullScreen());
    struct Desktop {
        int32_t colours, width, height;
        bool oom;
        bool allowed;
    } desktops[] = {
        {256, 1280, 1024, false, false}, {16, 1280, 1024, false, false}, {-1, 800, 1024, false, false},
        {-1, 1280, 600, false, false},   {-1, 1280, 1024, true, false},  {-1, 801, 601, false, true},
    };
    for (const Desktop& d : desktops) {
        // The desktop injection is cleared so the full-screen remake sees the default desktop.
        // Only then is the case's desktop injected for the switch.
        GfxInjectDesktop(nullptr);
        platform->SetDisplay(800, 600, true, true, false, false);
        InjectDesktop(d.colours, d.width, d.height);
        Context().SetOutOfMemoryRetry(d.oom);
        // Only the 801x601 desktop allows the window. Palette colours, a width or height of
        // exactly the window's, and a memory retry all refuse it.
        EXPECT_EQ(platform->SetFullScreen(false), d.allowed) << d.colours << " " << d.width << "x" << d.height;
        EXPECT_EQ(platform->IsFullScreen(), !d.allowed);
    }
    // The memory retry is cleared so it does not block the return to full screen.
    Context().SetOutOfMemoryRetry(false);
    EXPECT_TRUE(platform->SetFullScreen(true));
    EXPECT_TRUE(platform->IsFullScreen());
}

TEST_F(DisplaySetup, SetFullScreenLeavesAnUnchangedModeAlone)
{
    // Options "Done" passes the mode already set; the display is not made again.
    struct Case {
        const char* name;
        bool fullScreen;
    } cases[] = {{"window", false}, {"full screen", true}};
    // Each display the context makes, full screen or a window.
    auto displaysMade = [] {
        int made = 0;
        for (const std::string& call : GfxRecordingLog().calls)
            made += call.rfind("Create 800x600 ", 0) == 0;
        return made;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->SetDisplay(800, 600, c.fullScreen, true, false, false);
        ASSERT_TRUE(ModeIs(800, 600, c.fullScreen));
        // The baseline is taken after SetDisplay, so only displays made by SetFullScreen are
        // counted.
        const int created = displaysMade();
        EXPECT_TRUE(platform->SetFullScreen(c.fullScreen));
        EXPECT_EQ(displaysMade(), created);
        EXPECT_TRUE(ModeIs(800, 600, c.fullScreen));
        // A real change is still applied.
        EXPECT_TRUE(platform->SetFullScreen(!c.fullScreen));
        // A real switch makes exactly one new display.
        EXPECT_EQ(displaysMade(), created + 1);
        EXPECT_TRUE(ModeIs(800, 600, !c.fullScreen));
    }
}

} // namespace
