// The text widget: label translation, font defaults, links clicking the
// dialog's buttons, text changes and invalidation, windows of zero size,
// scrolling, drawing through the recording device and the script natives.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

#include "os/gfx/recording/GfxRecording.h"
#include "TextTestSupport.h"
#include "WindowScriptSupport.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/WindowScript.h"

namespace uitest {
namespace {

// What the link hook accepts as a button: windows of this class.
class ClickProbe : public TWindow {
public:
    // Counts how often the link hook accepted this window as a button.
    int clicks = 0;
};

// Stands in for the button-click hook: it clicks only a ClickProbe and returns false for any other
// window, so the tests can tell a button from a plain window without a real TButton.
bool ClickIfProbe(TWindow* window)
{
    auto* probe = dynamic_cast<ClickProbe*>(window);
    if (probe)
        ++probe->clicks;
    return probe != nullptr;
}

class TextTest : public TextFixture {
protected:
    // Saves the installed click hook before putting the probe hook in its place. TearDown puts it
    // back, so one test cannot leave the probe hook behind for the next.
    void SetUp() override
    {
        TextFixture::SetUp();
        mButtonClick = TText::GetButtonClick();
        TText::SetButtonClick(&ClickIfProbe);
    }
    void TearDown() override
    {
        TText::SetButtonClick(mButtonClick);
        TextFixture::TearDown();
    }

    TText::TButtonClick mButtonClick = nullptr;

    // Returns the first run of the first laid-out line. at() throws rather than reading past the
    // end when the layout has no line or the line has no run.
    const TTextRun& FirstRun(const TText* text) const
    {
        return text->GetLayout()->GetLines().at(0)->runs.at(0);
    }
};

// Each case builds a fresh text with the translate option set. A "#" prefix is dropped, and
// numbers pass as they are. Known keys are replaced and unknown keys show "#####". Without
// translation the label is kept as written.
TEST_F(TextTest, LabelsAreLookedUpOnlyWhileTheScriptTranslatesThem)
{
    mScript.strings["HELLO"] = "Hello there";
    struct Case {
        bool translate;
        const char* label;
        const char* shown;
    } cases[] = {
        {true, "#word", "word"},          {true, "12.5", "12.5"},     {true, "007", "007"},
        {true, "HELLO", "Hello there"},   {true, "MISSING", "#####"}, {true, "1.5x", "#####"},
        {false, "#word", "#word"},        {false, "HELLO", "HELLO"},  {true, "", ""},
    };
    ModalProbe* dialog = PushDialog("dialog");
    for (const Case& c : cases) {
        mScript.translate = c.translate;
        TText* text = Make<TText>(dialog, std::string("{ w = 200, h = 40, label = '") + c.label + "' }");
        EXPECT_EQ(Str(text->GetText()), c.shown) << c.label << " translate " << c.translate;
        // The text may change the option while it reads its label, but it must give it back as it
        // found it.
        EXPECT_EQ(mScript.translate, c.translate) << "the option is restored";
    }
}

// Font lists are read as { face, size, colour }. A missing list or a non-list gives the built-in
// face at 16 in white. A missing size gives 16 and a size of 0 gives 12. A negative size is logged
// once and then falls back to 16.
TEST_F(TextTest, FontListDefaultsAndColour)
{
    struct Case {
        const char* font;
        int32_t size;
        bool testFace;
        float red;
    } cases[] = {
        {"", 16, false, 1},                                 // no list: built-in font, 16, white
        {"font = { 'fonts/test.mvec' },", 16, true, 1},     // no size
        {"font = { 'fonts/test.mvec', 0 },", 12, true, 1},  // size 0
        {"font = { '__DEFAULT', 30, { 0.5, 0, 0, 1 } },", 30, false, 0.5f},
        {"font = { 'fonts/test.mvec', -4 },", 16, true, 1}, // negative: logged, default
        {"font = 'not a list',", 16, false, 1},
    };
    ModalProbe* dialog = PushDialog("dialog");
    for (const Case& c : cases) {
        TText* text = Make<TText>(dialog, std::string("{ ") + c.font + " w = 300, h = 60, label = 'ab' }");
        ASSERT_NE(text->GetLayout(), nullptr) << c.font;
        const TTextRun& run = FirstRun(text);
        EXPECT_EQ(run.size, c.size) << c.font;
        EXPECT_EQ(run.font, c.testFace ? mFonts->Lookup("fonts/test.mvec") : mFonts->Lookup("__DEFAULT"))
            << c.font;
        EXPECT_FLOAT_EQ(run.colour[0], c.red) << c.font;
    }
    EXPECT_EQ(LogCount("font size -4"), 1u) << mLog.Text();
}

TEST_F(TextTest, PressAndReleaseOnOneLinkClicksTheDialogsButtonOfThatName)
{
    ModalProbe* dialog = PushDialog("dialog", 100, 100, 400, 300);
    auto* ok = Place(dialog, new ClickProbe, 300, 250, 20, 20);
    ok->SetName("ok");
    // "ab" takes 0..16, the link "cd" 16..32 on a 20-pixel line.
    TText* text = Make<TText>(
        dialog, "{ x = 10, y = 10, w = 200, h = 100, font = { 'fonts/test.mvec', 20 }, "
                "label = \"ab<a id='ok'>cd</a>ef <a id='gone'>gh</a> <a id='plain'>ij</a>\" }");
    Place(dialog, new Probe("plain", 0), 0, 250, 10, 10);
    ASSERT_NE(text->GetLayout(), nullptr);
    // The dialog is at 100 and the text at 10 inside it. x = 100 + 10 + 20 lands in the link's
    // 16..32 span. y = 120 falls inside the 20-pixel first line.
    const int32_t linkX = 100 + 10 + 20, y = 100 + 10 + 10;

    Send(kEventLeftDown, linkX, y);
    Send(kEventLeftUp, linkX + 4, y);
    EXPECT_EQ(ok->clicks, 1);

    // Released off the link: nothing, and the pressed link is forgotten.
    Send(kEventLeftDown, linkX, y);
    // x = 114 is over "ab", outside the link, so releasing here clicks nothing. The release that
    // follows at linkX has no press before it, so it clicks nothing either.
    Send(kEventLeftUp, 100 + 10 + 4, y);
    Send(kEventLeftUp, linkX, y);
    EXPECT_EQ(ok->clicks, 1);

    // Pressing outside any link is not the text's.
    gLog.clear();
    // A press on plain text is not taken by the text, so it reaches the dialog, which logs exactly
    // one down.
    Send(kEventLeftDown, 100 + 10 + 4, y);
    EXPECT_EQ(Only("dialog:down").size(), 1u);

    mLog.Restart();
    // Characters here are 8 pixels wide. "ab cd ef gh ij" puts 'g' at index 7 and 'i' at index 10,
    // and the extra 4 pixels reach the middle of each character. 'gone' has no window. 'plain'
    // names a Probe, which the hook rejects.
    const int32_t gone = 100 + 10 + 7 * 8 + 4, plain = 100 + 10 + 10 * 8 + 4;
    Send(kEventLeftDown, gone, y);
    Send(kEventLeftUp, gone, y);
    Send(kEventLeftDown, plain, y);
    Send(kEventLeftUp, plain, y);
    EXPECT_TRUE(LogHas("ERROR: Command window gone not found")) << mLog.Text();
    EXPECT_TRUE(LogHas("ERROR: Command window plain not a derived class of TButton")) << mLog.Text();
    EXPECT_EQ(ok->clicks, 1);
}

TEST_F(TextTest, ALinkClicksARealButton)
{
    // Puts back the hook that was saved in SetUp, so the link goes through real TButton clicking
    // instead of the probe.
    TText::SetButtonClick(mButtonClick); // the button class's own
    ModalProbe* dialog = PushDialog("dialog", 0, 0, 400, 300);
    Make<TButton>(dialog, "{ name = 'ok', x = 300, y = 250, w = 20, h = 20 }");
    Make<TText>(dialog, "{ w = 200, h = 40, font = { 'fonts/test.mvec', 20 }, label = \"ab<a id='ok'>cd</a>\" }");
    gLog.clear();
    // The text sits at the dialog origin, so x = 20 is inside the link.
    Send(kEventLeftDown, 20, 10);
    Send(kEventLeftUp, 20, 10);
    EXPECT_FALSE(LogHas("Command window ok")) << mLog.Text();
    // The click message reaches the script once.
    EXPECT_EQ(Only("script:"), std::vector<std::string>{"script:" + std::to_string(kMsgButtonPress) + ":ok"});
}

// Moving over a link sets the hover link and captures the pointer to the text. Moving outside the
// text clears both.
TEST_F(TextTest, HoveringALinkCapturesThePointerUntilItLeaves)
{
    ModalProbe* dialog = PushDialog("dialog", 0, 0, 400, 300);
    TText* text = Make<TText>(dialog, "{ w = 200, h = 40, font = { 'fonts/test.mvec', 20 }, "
                                      "label = \"ab<a id='x'>cd</a>\" }");
    Send(kEventMouseMove, 20, 10);
    EXPECT_EQ(Str(text->GetLayout()->GetHoverLink()), "x");
    EXPECT_TRUE(mManager->HasCapture(text));
    Send(kEventMouseMove, 300, 200); // outside the text: it leaves
    EXPECT_TRUE(text->GetLayout()->GetHoverLink().IsEmpty());
    EXPECT_FALSE(mManager->HasCapture(text));
}

TEST_F(TextTest, OnlyAChangedTextLaysOutAndInvalidates)
{
    ModalProbe* dialog = PushDialog("dialog");
    TText* text = Make<TText>(dialog, "{ w = 200, h = 40, label = '' }");
    // The idle event clears the pending redraw, so each later check sees only what SetText or
    // SetColor caused.
    mManager->HandleEvent(Ev(kEventIdle));
    ASSERT_FALSE(mManager->NeedsRedraw());

    text->SetText("first"); // from empty: still redrawn
    EXPECT_TRUE(mManager->NeedsRedraw());
    // Time is moved forward before the next idle event, which is then expected to clear the redraw
    // again.
    gNow += 20;
    mManager->HandleEvent(Ev(kEventIdle));
    ASSERT_FALSE(mManager->NeedsRedraw());

    auto line = text->GetLayout()->GetLines().at(0);
    text->SetText("first");
    EXPECT_FALSE(mManager->NeedsRedraw());
    // The line pointer is unchanged, which shows that setting the same text skipped the layout as
    // well as the invalidation.
    EXPECT_EQ(text->GetLayout()->GetLines().at(0), line) << "not laid out again";
    text->SetText("second");
    EXPECT_TRUE(mManager->NeedsRedraw());
    EXPECT_EQ(Str(text->GetText()), "second");

    gNow += 20;
    mManager->HandleEvent(Ev(kEventIdle));
    // White is the default colour, so setting it again is not a change and does not invalidate.
    text->SetColor(1, 1, 1, 1); // the colour it has
    EXPECT_FALSE(mManager->NeedsRedraw());
    text->SetColor(1, 0, 0, 1);
    EXPECT_TRUE(mManager->NeedsRedraw());
    EXPECT_FLOAT_EQ(FirstRun(text).colour[1], 0);
}

// A width of 0 leaves the text without a layout. The error is logged once, and every later call is
// a no-op or returns false.
TEST_F(TextTest, AWindowOfZeroSizeLogsOnceAndStaysInert)
{
    ModalProbe* dialog = PushDialog("dialog", 0, 0, 400, 300);
    TText* text = Make<TText>(dialog, "{ name = 'empty', w = 0, h = 20, label = \"<a id='x'>link</a>\" }");
    EXPECT_EQ(text->GetLayout(), nullptr);
    EXPECT_EQ(LogCount("ERROR: Attempting to create text window of size(0,0): named 'empty', label "
                       "'<a id='x'>link</a>'"),
              1u)
        << mLog.Text();
    text->SetText("x");
    EXPECT_TRUE(text->GetText().IsEmpty());
    EXPECT_FALSE(text->OnMouseDown({0, 0}));
    EXPECT_FALSE(text->OnMouseMove({0, 0}));
    EXPECT_FALSE(text->OnMouseUp({0, 0}));
    EXPECT_FALSE(text->OnMouseLeave());
    text->ScrollTo(1);
    // A zero width or a negative height is rejected here too, and the count check that follows
    // shows these calls do not log the size error again.
    EXPECT_FALSE(text->CreateLayout("y", 0, 10, "__DEFAULT", 16, nullptr, 0));
    EXPECT_FALSE(text->CreateLayout("y", 10, -1, "__DEFAULT", 16, nullptr, 0));
    EXPECT_EQ(LogCount("Attempting to create text window"), 1u);
}

TEST_F(TextTest, ScrollingPutsTheLastLinesThatFitAtTheTop)
{
    ModalProbe* dialog = PushDialog("dialog");
    // Five 20-pixel lines in a 40-pixel box: from line 3 on the rest fits.
    TText* text = Make<TText>(dialog, "{ w = 200, h = 40, font = { 'fonts/test.mvec', 20 }, "
                                      "label = 'a<br>b<br>c<br>d<br>e' }");
    TTextLayout* layout = text->GetLayout();
    ASSERT_EQ(layout->GetLineCount(), 5);
    const int32_t n = layout->FindLineAt(1, 0);
    EXPECT_EQ(n, 3);
    // OnScroll takes the float's bits packed in an int32. A scroll of 1.0 puts the first visible
    // line at 3.5.
    text->OnScroll(std::bit_cast<int32_t>(1.0f), 0);
    EXPECT_FLOAT_EQ(layout->GetFirstVisibleLine(), n + 0.5f);
    text->ScrollTo(0.5f);
    // The position scales linearly with the fraction: 3.5 × 0.5 = 1.75.
    EXPECT_FLOAT_EQ(layout->GetFirstVisibleLine(), (n + 0.5f) * 0.5f);
    text->ScrollTo(0);
    EXPECT_FLOAT_EQ(layout->GetFirstVisibleLine(), 0);
}

TEST_F(TextTest, AFrameDrawsTheTextInsideItsWindow)
{
    TDnMiniVecDraw rasteriser;
    // Installs the local rasteriser for this paint. It is removed again before the rasteriser goes
    // out of scope.
    SetTextServices(mFonts.get(), &rasteriser);
    ModalProbe* dialog = PushDialog("dialog", 100, 100, 400, 300);
    Make<TText>(dialog, "{ x = 50, y = 20, w = 120, h = 30, font = { 'fonts/test.mvec', 20, { 1, 0, 0, 1 } }, "
                        "label = 'mmmm' }");
    gNow += 20;
    GfxRecordingLog().Clear();
    mManager->HandleEvent(Ev(kEventPaint));
    SetTextServices(mFonts.get(), nullptr);

    size_t vertices = 0;
    float minX = 1e9f, maxX = -1e9f;
    for (const GfxDrawRecord& draw : GfxRecordingLog().draws) {
        if (draw.primitive != GfxPrimitive::LineList)
            continue;
        for (uint32_t v = 0; v < draw.vertexCount; ++v, ++vertices) {
            // The word at offset 16 holds the vertex colour. Masking off the top byte leaves the
            // red that was set in the font list.
            EXPECT_EQ(draw.Word(v, 16) & 0x00FFFFFFu, 0x00FF0000u);
            minX = std::min(minX, draw.Float(v, 0));
            maxX = std::max(maxX, draw.Float(v, 0));
            // The window's top is at 100 + 20 = 120 and its bottom at 150, with a pixel of slack
            // on each side.
            EXPECT_GE(draw.Float(v, 4), 120.0f - 1);
            EXPECT_LE(draw.Float(v, 4), 150.0f + 1);
        }
    }
    // Four 16-pixel "m"s from the window's left edge.
    EXPECT_GT(vertices, 0u);
    // The window's left edge is at 100 + 50 = 150, and four 16-pixel "m"s end near 150 + 64.
    EXPECT_GE(minX, 150.0f - 1);
    EXPECT_LE(maxX, 150.0f + 64 + 2); // line ends sit a fraction past the pixel
    EXPECT_GE(maxX, 150.0f + 60);
}

// A steady text is drawn once as spans, then into its texture, then from
// the texture alone; a new text or colour goes back to spans at once.
TEST_F(TextTest, ASteadyTextDrawsFromItsTexture)
{
    TDnMiniVecDraw rasteriser;
    SetTextServices(mFonts.get(), &rasteriser);
    ModalProbe* dialog = PushDialog("dialog", 100, 100, 400, 300);
    TText* text = Make<TText>(dialog, "{ x = 50, y = 20, w = 120, h = 30, font = { 'fonts/test.mvec', 20, "
                                      "{ 1, 0, 0, 1 } }, label = 'mmmm' }");
    struct Frame {
        size_t lines = 0;
        std::vector<GfxDrawRecord> quads;
    };
    // Each frame first moves time forward and invalidates everything. That forces a paint, and
    // only the text's own state decides whether it draws spans or its texture. The paint counts
    // line-list draws and keeps the textured fans.
    auto paint = [&] {
        gNow += 20;
        GfxRecordingLog().Clear();
        mManager->Invalidate();
        mManager->HandleEvent(Ev(kEventPaint));
        Frame frame;
        for (const GfxDrawRecord& draw : GfxRecordingLog().draws) {
            frame.lines += draw.primitive == GfxPrimitive::LineList;
            if (draw.primitive == GfxPrimitive::TriangleFan && draw.state.texture)
                frame.quads.push_back(draw);
        }
        return frame;
    };
    const Frame first = paint(), second = paint(), third = paint();
    EXPECT_GT(first.lines, 0u);
    EXPECT_TRUE(first.quads.empty());
    // The second frame draws no lines, so it is the one that fills the texture. Only the third is
    // expected to draw the single textured quad.
    EXPECT_EQ(second.lines, 0u);
    ASSERT_EQ(third.quads.size(), 1u);
    EXPECT_EQ(third.lines, 0u);
    const GfxDrawRecord& quad = third.quads[0];
    EXPECT_EQ(quad.Get(GfxRs::SrcBlend), GfxBlend::SrcAlpha);
    EXPECT_EQ(quad.Get(GfxRs::DestBlend), GfxBlend::InvSrcAlpha);
    EXPECT_EQ(quad.Get(GfxTss::MagFilter), GfxMagFilter::Point);
    // the quad covers the window, in the window's own viewport
    EXPECT_LE(quad.Float(0, 0), 0.0f);
    EXPECT_LE(quad.Float(0, 4), 0.0f);
    EXPECT_GE(quad.Float(2, 0), 120.0f);
    EXPECT_GE(quad.Float(2, 4), 30.0f);

    // A new text draws spans again at once. After one more frame it is back to the texture, with
    // no lines.
    text->SetText("nnnn");
    EXPECT_GT(paint().lines, 0u);
    paint();
    EXPECT_EQ(paint().lines, 0u);
    text->SetColor(0, 1, 0, 1);
    EXPECT_GT(paint().lines, 0u);
    SetTextServices(mFonts.get(), nullptr);
}

TEST_F(TextTest, RotationKeysTurnTheLayout)
{
    ModalProbe* dialog = PushDialog("dialog", 0, 0, 400, 300);
    TText* plain = Make<TText>(dialog, "{ w = 100, h = 20, label = 'ab' }");
    TText* turned = Make<TText>(dialog, "{ w = 100, h = 20, label = 'ab', rotation = 90, "
                                        "rotationOriginX = 80010, rotationOriginY = 5 }");
    // With no rotation key the cosine is 1. A rotation of 90 gives cos 0 and sin 1.
    EXPECT_FLOAT_EQ(plain->GetLayout()->GetRotationCos(), 1);
    EXPECT_NEAR(turned->GetLayout()->GetRotationCos(), 0, 1e-6);
    EXPECT_NEAR(turned->GetLayout()->GetRotationSin(), 1, 1e-6);
}

class TextScriptTest : public WindowScriptFixture {};

TEST_F(TextScriptTest, ScriptsBuildTextsAndReadAndSetTheirLabels)
{
    ModalProbe* dialog = PushDialog("dialog");
    // Text{...} builds a constructor, and the trailing () calls it, which creates the window in
    // the current dialog.
    ASSERT_TRUE(Run("Text{ name = 't', w = 100, h = 20, label = 'start' }()"));
    auto* text = TWindow::Cast<TText>(dialog->FindChild("t"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Eval("GetLabel('t')"), "start");
    ASSERT_TRUE(Run("SetLabel('t', 'changed')"));
    EXPECT_EQ(Str(text->GetText()), "changed");
    // For a name with no window, GetLabel returns a message built from the name instead of raising
    // an error. For a window that is neither a TText nor a TButton, it returns a second message of
    // that kind.
    EXPECT_EQ(Eval("GetLabel('nope')"), "nope_is_not_found");
    Place(dialog, new Probe("probe", 0), 0, 0, 5, 5);
    EXPECT_EQ(Eval("GetLabel('probe')"), "probe_is_not_a_TText_window_or_TButton");
}

} // namespace
} // namespace uitest
