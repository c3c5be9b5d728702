/*
 * Tests the cursor on an 800 x 600 windowed display. They cover a mouse poll run from another
 * thread, which gives up on a busy mouse mutex and leaves the window bounds to the main thread,
 * and drawing at the pointer each frame, hidden outside the client area. They also cover images
 * from textures and files with their failures, a restore guarded against movies and concurrent
 * calls, and the built-in arrow PNG, its decoder and the script that generates it. Each thread is
 * started and joined inside its test, and the fixture's clock is moved on between a move and a
 * poll.
 */
#include "DisplayFixture.h"

#include <zlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "render/CursorImage.h"
#include "render/TestTexture.h"
#include "support/Patience.h"
#include "support/TempFolder.h"
#include "ui/WindowManager.h"

namespace {

class CursorTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        platform->SetDisplay(800, 600, false, false, false, false);
        ASSERT_TRUE(platform->IsDeviceReady());
    }
};

TEST_F(CursorTest, ThePollSkipsABusyMutexAfterFiveMilliseconds)
{
    // Placing the pointer and taking the present flag first means the later check sees only what
    // the blocked poll did.
    platform->MoveMouse(100, 100);
    now += 100;
    platform->TakeCursorPresentDue();
    TMousePos pos;
    std::chrono::steady_clock::duration waited{};
    {
        // The test thread holds the mutex for the poller's whole life; the poller runs on another
        // thread, so it cannot enter the recursive mutex.
        std::lock_guard<std::recursive_mutex> hold(Context().GetMouseMutex());
        std::thread poller([&] {
            auto start = std::chrono::steady_clock::now();
            // MoveMouse(-1, -1) is the poll: it returns the pointer, or x -1 when it gives up.
            pos = platform->MoveMouse(-1, -1);
            waited = std::chrono::steady_clock::now() - start;
        });
        poller.join();
    }
    EXPECT_EQ(pos.x, -1);
    EXPECT_GE(waited, std::chrono::milliseconds(5));
    EXPECT_LT(waited, Patient(std::chrono::milliseconds(500)));
    EXPECT_FALSE(platform->TakeCursorPresentDue());
    // Free again, the same poll shows the cursor.
    std::thread([&] { pos = platform->MoveMouse(-1, -1); }).join();
    EXPECT_EQ(pos.x, 100);
    EXPECT_TRUE(platform->TakeCursorPresentDue());
}

TEST_F(CursorTest, ThePollLeavesTheWindowBoundsToTheMainThread)
{
    platform->MoveMouse(10, 10);
    now += 100;
    // A poll first, so the cursor is drawn before the window changes.
    std::thread([&] { platform->MoveMouse(-1, -1); }).join();
    ASSERT_TRUE(Context().GetCursorState().drawnFlag);

    // The window shrinks unseen; then the pointer leaves its client area and
    // the poll takes the cursor off.
    const TRect before = Context().GetDisplayObject().GetBounds();
    ASSERT_EQ(before.Width(), 800);
    // Resizes only through the window system; the display object's bounds are left as they were.
    ASSERT_TRUE(OsSetClientSize(window, 640, 480));
    // x 900 is outside both the old 800 and the new 640 width.
    platform->MoveMouse(900, 100);
    now += 100;
    platform->TakeCursorPresentDue();
    std::thread([&] { platform->MoveMouse(-1, -1); }).join();
    TDXContext::CursorState s = Context().GetCursorState();
    EXPECT_FALSE(s.drawnFlag);
    EXPECT_FALSE(s.tracking);
    EXPECT_TRUE(platform->TakeCursorPresentDue()) << "the picture loses the cursor";
    EXPECT_TRUE(Context().GetDisplayObject().GetBounds() == before)
        << "the poll read the window bounds from the window system";

    // The main thread's idle pass reads them, once.
    platform->ServeCursor();
    EXPECT_EQ(Context().GetDisplayObject().GetBounds().Width(), 640);
    ASSERT_TRUE(OsSetClientSize(window, 700, 500));
    // After this second resize the bounds stay 640: the idle pass read them only once.
    platform->ServeCursor();
    EXPECT_EQ(Context().GetDisplayObject().GetBounds().Width(), 640) << "nothing left stale";
}

TEST_F(CursorTest, TheFrameDrawsTheCursorAtThePointer)
{
    platform->MoveMouse(120, 130);
    ASSERT_TRUE(platform->BeginDraw(false));
    // EndDraw(true) presents the frame with the cursor in it, so nothing is left due.
    platform->EndDraw(true);
    TDXContext::CursorState s = Context().GetCursorState();
    EXPECT_TRUE(s.drawnFlag);
    EXPECT_EQ(s.drawn.x, 120);
    EXPECT_EQ(s.drawn.y, 130);
    EXPECT_FALSE(s.intoBack);
    EXPECT_FALSE(Context().IsPresentDue()) << "the frame showed it";

    // Outside the window's client area the cursor is taken off.
    platform->MoveMouse(900, 100);
    ASSERT_TRUE(platform->BeginDraw(false));
    platform->EndDraw(true);
    s = Context().GetCursorState();
    EXPECT_FALSE(s.drawnFlag);
    EXPECT_FALSE(s.tracking);
    EXPECT_TRUE(s.intoBack);

    // Leaving the window hides it until the next move.
    platform->MoveMouse(10, 10);
    now += 100;
    platform->MoveMouse(-1, -1);
    ASSERT_TRUE(Context().GetCursorState().drawnFlag);
    platform->TakeCursorPresentDue();
    // MouseLeft clears both drawn and tracking and asks for a present without the cursor.
    platform->MouseLeft();
    s = Context().GetCursorState();
    EXPECT_FALSE(s.drawnFlag);
    EXPECT_FALSE(s.tracking);
    EXPECT_TRUE(platform->TakeCursorPresentDue()) << "the picture loses the cursor";
}

TEST_F(CursorTest, TextureImagesAndTheirFailures)
{
    TTextureRef image = MakeTestTexture(16, 24, 0xFFFF00FFu);
    GfxRecordingLog().Clear();
    // A 16 x 24 texture with hot spot (3, 4) is recorded as a colour-keyed cursor image.
    platform->SetCursorImage(image, 3, 4);
    EXPECT_EQ(platform->GetCursorTexture(), image);
    EXPECT_TRUE(GfxRecordingLog().Has("SetCursorImage 16x24 hot 3,4 keyed"));
    TDXContext::CursorState s = Context().GetCursorState();
    EXPECT_EQ(s.width, 16);
    EXPECT_EQ(s.height, 24);

    // A texture whose surface is missing.
    TTextureRef empty = MakeEmptyTestTexture();
    // A texture without a surface logs once and clears both the cursor texture and its size.
    platform->SetCursorImage(empty, 0, 0);
    EXPECT_EQ(LogCount("Cursor surface missing!"), 1);
    EXPECT_FALSE(platform->GetCursorTexture());
    EXPECT_EQ(Context().GetCursorState().width, 0);
    EXPECT_EQ(platform->MoveMouse(-1, -1).x, -1) << "no image: the poll backs off";

    // An image file that is not a picture.
    static const char junk[] = "not a png at all";
    // sizeof counts the closing nul; the file is found but is no PNG, so the image cannot be set.
    RegisterMemoryFile("junk.png", junk, sizeof junk);
    EXPECT_FALSE(platform->SetCursorImageFile("junk.png", 0, 0));
    EXPECT_FALSE(platform->SetCursorImageFile("missing.png", 0, 0));
    EXPECT_EQ(LogCount("Cursor image missing.png not found"), 1);
}

TEST_F(CursorTest, RestoringTheImageIsGuardedAndWaitsForMovies)
{
    RegisterSystemCursor();
    // The built-in arrow under its registered name, with hot spot (2, 2).
    ASSERT_TRUE(platform->SetCursorImageFile(kSystemCursorName, 2, 2));
    GfxRecordingLog().Clear();

    // While a movie shows only the drawn state is dropped.
    platform->MoveMouse(10, 10);
    now += 100;
    platform->MoveMouse(-1, -1);
    // While a movie plays, the restore only drops the drawn state and sets no image.
    host->moviePlaying = true;
    Context().RestoreMouseImage();
    EXPECT_FALSE(GfxRecordingLog().Has("SetCursorImage"));
    EXPECT_FALSE(Context().GetCursorState().drawnFlag);
    host->moviePlaying = false;
    Context().RestoreMouseImage();
    EXPECT_EQ(GfxRecordingLog().Count("SetCursorImage 32x32"), 1u);

    // A second call while one runs (here: blocked on the mouse mutex in
    // another thread) is refused.
    std::thread restorer;
    {
        std::lock_guard<std::recursive_mutex> hold(Context().GetMouseMutex());
        // The restorer sets its busy flag and then blocks on the mutex held here; the test thread
        // can still enter the recursive mutex, so only the flag refuses the second call.
        restorer = std::thread([&] { Context().RestoreMouseImage(); });
        EXPECT_TRUE(WaitUntil([] { return TDXContext::IsRestoringMouseImage(); }, std::chrono::seconds(1)));
        Context().RestoreMouseImage();
        EXPECT_EQ(LogCount("Second concurrent call to RestoreMouseImage"), 1);
    }
    restorer.join();
    // Once the mutex is released, the blocked restore finishes: two 32 x 32 images in all.
    EXPECT_EQ(GfxRecordingLog().Count("SetCursorImage 32x32"), 2u);
}

TEST_F(CursorTest, TheBuiltInArrowDecodes)
{
    size_t size = 0;
    const uint8_t* png = SystemCursorPng(&size);
    TCursorPixels image;
    ASSERT_TRUE(DecodeCursorPng(png, size, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    // The decoded image is row-major and 32 pixels wide.
    auto at = [&](int x, int y) { return image.pixels[size_t(y) * 32 + size_t(x)]; };
    EXPECT_EQ(at(0, 0), 0xFFFF00FFu) << "transparent by its colour key";
    EXPECT_EQ(at(kSystemCursorHotX, kSystemCursorHotY), 0xFF000000u) << "the tip is the hot spot";
    EXPECT_EQ(at(3, 5), 0xFFFFFFFFu) << "white inside";
    // Left of and above the tip are key-coloured, so the hot spot sits exactly on the arrow's
    // edge.
    EXPECT_EQ(at(kSystemCursorHotX - 1, kSystemCursorHotY), 0xFFFF00FFu);
    EXPECT_EQ(at(kSystemCursorHotX, kSystemCursorHotY - 1), 0xFFFF00FFu);

    // Damaged or oversized data is refused.
    std::vector<uint8_t> bytes(png, png + size);
    EXPECT_FALSE(DecodeCursorPng(bytes.data(), bytes.size() / 2, image));
    // 7 bytes is shorter than the 8-byte PNG signature.
    EXPECT_FALSE(DecodeCursorPng(bytes.data(), 7, image));
    EXPECT_FALSE(DecodeCursorPng(nullptr, 0, image));
    std::vector<uint8_t> wide = bytes;
    // IHDR width = 300, with its CRC made right.
    wide[16] = 0;
    wide[17] = 0;
    wide[18] = 0x01;
    wide[19] = 0x2C;
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and follows
    // them at offsets 29 to 32; with it correct, only the size can refuse the image.
    uint32_t crc = uint32_t(crc32(0, wide.data() + 12, 17));
    wide[29] = uint8_t(crc >> 24);
    wide[30] = uint8_t(crc >> 16);
    wide[31] = uint8_t(crc >> 8);
    wide[32] = uint8_t(crc);
    EXPECT_FALSE(DecodeCursorPng(wide.data(), wide.size(), image));
    // A refused decode leaves the output with no pixels.
    EXPECT_TRUE(image.pixels.empty());
    std::vector<uint8_t> flipped = bytes;
    // One byte in the middle changed, with the size kept, is still refused.
    flipped[size / 2] ^= 0x55;
    EXPECT_FALSE(DecodeCursorPng(flipped.data(), flipped.size(), image));
}

TEST(CursorGenerator, TheHeldArrowIsWhatTheGeneratorMakes)
{
    // Skipped rather than failed where python3 is missing.
    if (std::system("python3 --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    TTempFolder temp("cursorgen");
    const std::string& folder = temp.Path();
    ASSERT_FALSE(folder.empty());
    // The source-folder macro is a string literal joined to its neighbours; the script writes a
    // header and a PNG into the temporary folder.
    std::string command = "python3 " QUILLORY_SOURCE_DIR "/tools/assets/make-cursor.py " + folder +
                          "/SystemCursorPng.h --png " + folder + "/cursor.png";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream made(folder + "/cursor.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(made)), std::istreambuf_iterator<char>());
    size_t size = 0;
    const uint8_t* held = SystemCursorPng(&size);
    // The PNG the script makes must equal the arrow held in the build, byte for byte.
    EXPECT_EQ(bytes, std::vector<uint8_t>(held, held + size)) << "run tools/assets/make-cursor.py again";
}

} // namespace
