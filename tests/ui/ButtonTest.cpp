// Buttons: layers by state, the pointer through the window manager, radio
// groups, masks, clicks (close, default, commands) and bad input; natively
// and from dialog scripts.
#include <gtest/gtest.h>

#include "ManagerTestSupport.h"
#include "WidgetImages.h"
#include "WindowScriptSupport.h"
#include "os/audio/AudioDevice.h"
#include "platform/AssetManager.h"
#include "render/Texture.h"
#include "sound/Sound.h"
#include "sound/SoundData.h"
#include "sound/SoundManager.h"
#include "support/OggWriter.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Style.h"

namespace uitest {
namespace {

// Registers four 40 x 20 solid images in different greys, one per button layer, so a shown layer
// can be told apart. It also registers a 4 x 1 mask whose four pixels the mask tests select by
// column.
void AddButtonImages(TWidgetImages& images)
{
    images.Add("b1.png", 40, 20, 0x101010);
    images.Add("b2.png", 40, 20, 0x202020);
    images.Add("b3.png", 40, 20, 0x303030);
    images.Add("b4.png", 40, 20, 0x404040);
    // (19, 19, 19), (20, 0, 0), (0, 20, 0), (0, 0, 0)
    const uint32_t mask[4] = {0x131313, 0x140000, 0x001400, 0x000000};
    // Column x of the mask takes mask[x]. The row argument is ignored because the image is one
    // pixel high.
    images.Add("mask4x1.png", 4, 1, [mask](uint32_t x, uint32_t) { return mask[x]; });
}

// A dialog that records every message it is offered, then handles it as a
// modal window does (or only takes it, so that it stays up).
class RecordingDialog : public TModalWindow {
public:
    // Each offered message is logged to gLog as "msg:" plus its type number and name, which
    // Only("msg:") filters later. With closes false the message is taken but not handled, so the
    // dialog stays pushed for the next click.
    bool OnMessage(TMessage* m) override
    {
        gLog.push_back("msg:" + std::to_string(m->GetType()) + ":" + Str(m->GetName()));
        return closes ? TModalWindow::OnMessage(m) : true;
    }
    bool closes = true;
};

// Every test starts with a 400 x 300 recording dialog at (100, 100) pushed as the top modal. A 40
// x 20 button placed at (10, 10) inside it therefore covers screen x 110..149 and y 110..129.
class ButtonTest : public ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        AddButtonImages(mImages);
        mDialog = new RecordingDialog();
        mDialog->SetName("dialog");
        mDialog->MoveTo(100, 100);
        mDialog->SetSize(400, 300);
        mManager->PushModal(mDialog);
    }

    // A button of the type with the four images, built as a script builds
    // it: added to the parent, then initialised.
    TButton* Add(const char* name, int32_t type, TValueStyle style = TValueStyle(), TWindow* parent = nullptr)
    {
        // A null parent means the fixture's dialog. The button is added to its parent before Init,
        // in the order a script uses.
        auto* button = static_cast<TButton*>(TButton::GetCreator());
        (parent ? parent : mDialog)->AddChild(button, true);
        style.Set("name", name).Set("type", type);
        button->Init(style);
        button->SetGraphics({"b1.png", "b2.png", "b3.png", "b4.png"}, 1, 0, false);
        // The button starts on the normal layer. PostInit runs last, after the images and layer
        // are in place.
        button->SelectLayer(0);
        button->PostInit(style);
        return button;
    }

    // Pointer events in screen coordinates, messages delivered after each.
    void Send(int32_t type, int32_t x, int32_t y)
    {
        // Messages are dispatched after every event, so each check sees the messages that event
        // posted, in order.
        mManager->HandleEvent(Ev(type, x, y));
        mManager->DispatchMessages();
    }
    void Click(int32_t x, int32_t y)
    {
        // The move comes first so the button is in rollover and holds capture before the press, as
        // with a real pointer.
        Send(kEventMouseMove, x, y);
        Send(kEventLeftDown, x, y);
        Send(kEventLeftUp, x, y);
    }
    // True only when the layer has at least one child and all of its children carry kWindowShown.
    // An empty layer counts as not shown.
    static bool LayerShown(TButton* button, uint32_t layer)
    {
        for (TWindow* child : button->GetLayer(layer))
            if (!child->HasFlags(kWindowShown))
                return false;
        return !button->GetLayer(layer).empty();
    }

    // mTemp is declared before mLog because members are built in declaration order, so the folder
    // exists before the log file inside it is used.
    TTempFolder mTemp{"buttontest"};
    TLogCapture mLog{mTemp.File("log")};
    TWidgetImages mImages;
    RecordingDialog* mDialog = nullptr;
};

TEST_F(ButtonTest, TheLayerFollowsTheStateAndTheOnFlag)
{
    struct Case {
        int32_t type;
        bool on;
        int32_t state;
        int32_t layer;
    } cases[] = {
        {TButton::kPush, false, TButton::kStateNormal, 0},   {TButton::kPush, false, TButton::kStatePressed, 1},
        {TButton::kPush, false, TButton::kStateRollover, 2}, {TButton::kPush, true, TButton::kStateRollover, 2},
        {TButton::kToggle, false, TButton::kStateNormal, 0}, {TButton::kToggle, false, TButton::kStatePressed, 1},
        {TButton::kToggle, false, TButton::kStateRollover, 2}, {TButton::kToggle, true, TButton::kStateNormal, 1},
        {TButton::kToggle, true, TButton::kStatePressed, 0}, {TButton::kRadio, true, TButton::kStateRollover, 3},
        // the transient click state changes no layer (on, normal stays)
        {TButton::kToggle, true, TButton::kStateClicked, 1},
    };
    // Each case builds a fresh button and deletes it, so no state carries over between cases. The
    // on flag is set before the pointer state because the selected layer depends on both.
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " on " + std::to_string(c.on) + " state " +
                     std::to_string(c.state));
        TButton* button = Add("b", c.type);
        button->SetToggleState(c.on);
        button->SetState(c.state);
        // Per the table, a toggle that is on swaps the normal and pressed layers (1 and 0). An on
        // toggle or radio in rollover shows layer 3, while a push button shows 2 whatever its on
        // flag.
        EXPECT_EQ(button->GetSelectedLayer(), c.layer);
        EXPECT_TRUE(LayerShown(button, uint32_t(c.layer)));
        delete button;
    }
}

TEST_F(ButtonTest, ImagesGoOnePerLayerAndTheButtonGrowsToThem)
{
    // The push button ends up 40 x 20, the size of its images, with b1.png as its single layer-0
    // child named image1.
    TButton* push = Add("push", TButton::kPush);
    EXPECT_EQ(push->GetLayer(3).size(), 0u); // push buttons take three images
    ASSERT_EQ(push->GetLayer(0).size(), 1u);
    EXPECT_EQ(push->GetLayer(0)[0]->GetName(), TString("image1"));
    EXPECT_EQ(push->GetWidth(), 40);
    EXPECT_EQ(push->GetHeight(), 20);

    // This toggle is built by hand, without Add, so SetGraphics sees a scale of 0.5, mirroring and
    // the rotate flag.
    auto* toggle = static_cast<TButton*>(TButton::GetCreator());
    mDialog->AddChild(toggle, true);
    toggle->Init(TValueStyle().Set("type", 1));
    toggle->SetGraphics({"b1.png", "", "b3.png", "b4.png"}, 0.5, kDrawMirrorX, true);
    EXPECT_TRUE(toggle->GetLayer(1).empty()); // an empty name adds nothing
    auto* image = TWindow::Cast<TImage>(toggle->FindChild("image4"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDrawFlags(), uint32_t(kDrawMirrorX));
    EXPECT_TRUE(image->GetRotate());
    // The expected 10 x 20 matches the 40 x 20 image turned a quarter (20 x 40) and then halved.
    EXPECT_EQ(toggle->GetWidth(), 10);
    EXPECT_EQ(toggle->GetHeight(), 20);
}

TEST_F(ButtonTest, AClickTurnsAToggleOnAndShowsOnRolloverWhileThePointerStays)
{
    // (120, 115) lands inside this button, and (5, 5) lies outside both the button and the dialog.
    TButton* button = Add("tog", TButton::kToggle, TValueStyle().Set("x", 10).Set("y", 10));
    EXPECT_EQ(button->GetSelectedLayer(), 0);
    Send(kEventMouseMove, 120, 115);
    EXPECT_EQ(button->GetState(), TButton::kStateRollover);
    EXPECT_EQ(button->GetSelectedLayer(), 2);
    EXPECT_TRUE(mManager->HasCapture(button));
    Send(kEventLeftDown, 120, 115);
    EXPECT_EQ(button->GetState(), TButton::kStatePressed);
    EXPECT_EQ(button->GetSelectedLayer(), 1);
    Send(kEventLeftUp, 120, 115);
    EXPECT_TRUE(button->IsOn());
    EXPECT_EQ(button->GetState(), TButton::kStateRollover);
    // After the click the toggle is on and the pointer is still over it, so layer 3 (on, rollover)
    // is shown and layer 0 is hidden.
    EXPECT_EQ(button->GetSelectedLayer(), 3);
    EXPECT_TRUE(LayerShown(button, 3));
    EXPECT_FALSE(LayerShown(button, 0));
    // Only the click reaches the dialog; the move and the press post nothing to it.
    EXPECT_EQ(Only("msg:"), std::vector<std::string>{"msg:3:tog"});
    // leaving shows "on, normal"
    Send(kEventMouseMove, 5, 5);
    EXPECT_EQ(button->GetState(), TButton::kStateNormal);
    // Leaving the button also releases its capture, leaving the manager with no captures.
    EXPECT_EQ(button->GetSelectedLayer(), 1);
    EXPECT_EQ(mManager->GetCaptureCount(), 0u);
}

TEST_F(ButtonTest, PressingMovingOffAndReleasingElsewhereIsNoClick)
{
    TButton* button = Add("tog", TButton::kToggle, TValueStyle().Set("x", 10).Set("y", 10));
    Send(kEventMouseMove, 120, 115);
    Send(kEventLeftDown, 120, 115);
    // Moving off while pressed drops both the pressed state and the capture at once. The release
    // elsewhere then reaches no button, so nothing toggles and no click is posted.
    Send(kEventMouseMove, 300, 300);
    EXPECT_EQ(button->GetState(), TButton::kStateNormal);
    EXPECT_FALSE(mManager->HasCapture(button));
    Send(kEventLeftUp, 300, 300);
    EXPECT_FALSE(button->IsOn());
    EXPECT_TRUE(Only("msg:3").empty());
}

TEST_F(ButtonTest, AReleaseInRolloverWithoutAPressFlipsAToggleSilently)
{
    TButton* button = Add("tog", TButton::kToggle, TValueStyle().Set("x", 10).Set("y", 10));
    Send(kEventMouseMove, 120, 115);
    // A release with no press before it still toggles the button on, but posts no message to the
    // dialog.
    Send(kEventLeftUp, 120, 115);
    EXPECT_TRUE(button->IsOn());
    EXPECT_EQ(button->GetSelectedLayer(), 3);
    EXPECT_TRUE(Only("msg:").empty());
}

TEST_F(ButtonTest, RadioGroupsRunFromOneBeginGroupToTheNext)
{
    // made on, outside the dialog, then added in order: A B C D E
    const char* names[] = {"A", "B", "C", "D", "E"};
    TButton* buttons[5];
    for (int i = 0; i < 5; ++i) {
        buttons[i] = static_cast<TButton*>(TButton::GetCreator());
        // The buttons are initialised before they have a parent, with every one on except C, and
        // with groups begun at A and D.
        buttons[i]->Init(TValueStyle()
                             .Set("name", names[i])
                             .Set("type", TButton::kRadio)
                             .Set("beginGroup", i == 0 || i == 3)
                             .Set("on", i != 2));
    }
    for (TButton* b : buttons)
        mDialog->AddChild(b, true);
    // Adding the buttons to the dialog keeps both D and E on. Switching C on turns off A and B,
    // which share the group begun at A, giving 00111.
    buttons[2]->SetToggleState(true);
    std::string states;
    for (TButton* b : buttons)
        states += b->IsOn() ? '1' : '0';
    EXPECT_EQ(states, "00111");
    // switching D on leaves the first group alone and turns E off
    buttons[3]->SetToggleState(true);
    states.clear();
    for (TButton* b : buttons)
        states += b->IsOn() ? '1' : '0';
    EXPECT_EQ(states, "00110");
}

// With no beginGroup anywhere, the group runs from the dialog's first child.
TEST_F(ButtonTest, WithoutABeginGroupTheGroupStartsAtTheFirstChild)
{
    TButton* a = Add("a", TButton::kRadio);
    TButton* b = Add("b", TButton::kRadio);
    a->SetToggleState(true);
    b->SetToggleState(true);
    EXPECT_FALSE(a->IsOn());
    EXPECT_TRUE(b->IsOn());
    // a toggle button is not switched off by its neighbour's group walk
    // unless it is in the group: here it is
    TButton* t = Add("t", TButton::kToggle);
    t->SetToggleState(true);
    a->SetToggleState(true);
    // Turning a on turns off b and also t, since t follows them in the dialog with no beginGroup
    // between.
    EXPECT_FALSE(b->IsOn());
    EXPECT_FALSE(t->IsOn());
}

// The mask is stretched over the button, so on a 40-wide button each mask column covers 10 pixels:
// x 5 reads column 0 and x 15 reads column 1. In these cases (20, 0, 0) and (0, 20, 0) count as
// inside, while (19, 19, 19) and black count as outside.
TEST_F(ButtonTest, TheMaskDecidesByPixelWhateverItsSize)
{
    struct Case {
        int32_t width; // the button's; the mask is 4 x 1
        int32_t x;
        bool outside;
    } cases[] = {
        {40, 5, true},   // (19, 19, 19)
        {40, 15, false}, // (20, 0, 0)
        {40, 25, false}, // (0, 20, 0)
        {40, 35, true},  // black
        {4, 1, false},   // as large as the mask
        {2, 0, true},    // a mask larger than the button: column 0
        {2, 1, false},   // column 2
        {40, 40, true},  // beyond the button
        {40, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " x " + std::to_string(c.x));
        TButton* button = Add("m", TButton::kPush, TValueStyle().Set("mask", "mask4x1.png"));
        ASSERT_TRUE(button->HasMask());
        // The button is resized after the mask is set, so the mask is checked against the new
        // width rather than the image's. On a 2-wide button, x 1 reads column 2.
        button->SetSize(c.width, 10);
        // Rollover is set first so the check can see IsOutside put the state back to normal.
        button->SetState(TButton::kStateRollover);
        EXPECT_EQ(button->IsOutside(TPoint{c.x, 5}), c.outside);
        // outside, the button left its pointer state
        EXPECT_EQ(button->GetState(), c.outside ? TButton::kStateNormal : TButton::kStateRollover);
        delete button;
    }
}

// Screen x 112 is local x 2 on the 40-wide button, inside masked-out column 0. Screen x 125 is
// local x 15, in column 1, which is inside.
TEST_F(ButtonTest, APointerOverAMaskedOutPartIsNotTaken)
{
    TButton* button = Add("m", TButton::kPush, TValueStyle().Set("x", 10).Set("y", 10).Set("mask", "mask4x1.png"));
    // the first quarter is masked out: the move goes to the dialog
    Send(kEventMouseMove, 112, 115);
    EXPECT_EQ(button->GetState(), TButton::kStateNormal);
    EXPECT_FALSE(mManager->HasCapture(button));
    Click(125, 115);
    EXPECT_EQ(Only("msg:"), std::vector<std::string>{"msg:3:m"});
}

TEST_F(ButtonTest, AMaskThatCannotBeReadLeavesTheOldOne)
{
    TButton* button = Add("m", TButton::kPush, TValueStyle().Set("mask", "mask4x1.png"));
    // A texture without a surface cannot be read, so the mask already loaded from mask4x1.png
    // stays and the log says so.
    button->SetMaskImage(std::make_shared<TTexture>()); // no surface
    EXPECT_TRUE(button->HasMask());
    EXPECT_NE(mLog.Text().find("the old mask stays"), std::string::npos);
}

TEST_F(ButtonTest, ACloseButtonPostsTheCloseBeforeTheClick)
{
    // With closes false the dialog only records what it gets: first the close, named by the
    // dialog's id string, then the click.
    Add("ok", TButton::kPush, TValueStyle().Set("x", 10).Set("y", 10).Set("close", true));
    mDialog->closes = false;
    Click(120, 115);
    EXPECT_EQ(Only("msg:"), (std::vector<std::string>{"msg:1:" + Str(mDialog->GetIdString()), "msg:3:ok"}));
    // a dialog that closes drops the click aimed at it
    gLog.clear();
    mDialog->closes = true;
    const std::string id = Str(mDialog->GetIdString());
    Click(120, 115);
    EXPECT_EQ(Only("msg:"), std::vector<std::string>{"msg:1:" + id});
    // Once the dialog closes, the fixture's screen is the top modal again.
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
}

TEST_F(ButtonTest, EnterClicksTheDefaultButtonAndThenAsksTheDialog)
{
    Add("yes", TButton::kPush, TValueStyle().Set("default", true));
    // A character event with code 13, the carriage return, at no particular position.
    mManager->HandleEvent(Ev(kEventChar, 0, 0, 13));
    mManager->DispatchMessages();
    // the click is posted, the default action sent at once
    EXPECT_EQ(Only("msg:"), (std::vector<std::string>{"msg:2:", "msg:3:yes"}));
}

TEST_F(ButtonTest, SendToParentPostsToTheParentOfTheTopDialog)
{
    TButton* button = Add("up", TButton::kPush, TValueStyle().Set("sendToParent", true));
    // kTakeMessages makes the screen probe take and record messages, so the click it receives
    // shows up under "screen:msg" and not in the dialog's log.
    static_cast<ProbeOf<TScreen>*>(mScreen)->mTakes = kTakeMessages;
    EXPECT_FALSE(button->DoClick());
    mManager->DispatchMessages();
    EXPECT_EQ(Only("screen:msg"), std::vector<std::string>{"screen:msg:3:up"});
    EXPECT_TRUE(Only("msg:").empty());
}

TEST_F(ButtonTest, ACloseButtonOutsideEveryDialogClosesNothing)
{
    // loose is a plain window that is never pushed as a modal. The close therefore finds no
    // dialog, only the click is queued, and the dialog stays on top.
    TWindow loose;
    TButton* button = Add("x", TButton::kPush, TValueStyle().Set("close", true), &loose);
    EXPECT_FALSE(button->DoClick());
    EXPECT_EQ(mManager->GetQueuedMessageCount(), 1u); // the click only
    mManager->DispatchMessages();
    EXPECT_EQ(mManager->GetTopModal(), mDialog);
    EXPECT_NE(mLog.Text().find("closes nothing"), std::string::npos);
}

TEST_F(ButtonTest, ADeletedButtonLeavesTheCaptureList)
{
    // Deleting a button that holds capture must remove it from the manager's capture list. The
    // following move then goes through the pointer path with the button gone.
    TButton* button = Add("gone", TButton::kPush, TValueStyle().Set("x", 10).Set("y", 10));
    Send(kEventMouseMove, 120, 115);
    ASSERT_TRUE(mManager->HasCapture(button));
    delete button;
    EXPECT_EQ(mManager->GetCaptureCount(), 0u);
    Send(kEventMouseMove, 121, 115);
}

// ---------------------------------------------------------------- sounds

// Buttons with a rollover and a click sound, on a sound manager without a
// device thread: every voice started stays active.
class ButtonSoundTest : public ButtonTest {
protected:
    // The null backend with no device thread means voices are only counted, never finished. So
    // Voices() only grows and each sound started adds one.
    void SetUp() override
    {
        ButtonTest::SetUp();
        SetAssetManager(&mAssets);
        mSounds = std::make_unique<TSoundManager>();
        AudioDeviceOptions options;
        options.backend = AudioBackend::Null;
        ASSERT_TRUE(mSounds->Init(options, false));
        // One encoded sine tone is registered under both names, so the click and rollover sounds
        // share the same bytes.
        mOgg = EncodeOgg(MakeSine(44100, 1, 0.5));
        RegisterMemoryFile("click.ogg", mOgg.data(), uint32_t(mOgg.size()));
        RegisterMemoryFile("roll.ogg", mOgg.data(), uint32_t(mOgg.size()));
    }
    void TearDown() override
    {
        mButton = nullptr;
        mDialog->DeleteChildren();
        // The buttons are deleted, and an idle event handled, while the sound manager still
        // exists; the manager is reset before the asset manager is unset.
        mManager->HandleEvent(Ev(kEventIdle));
        mSounds.reset();
        SetAssetManager(nullptr);
        ButtonTest::TearDown();
    }
    size_t Voices() { return mSounds->GetActiveStreamCount(); }

    TAssetManager mAssets;
    std::unique_ptr<TSoundManager> mSounds;
    std::vector<uint8_t> mOgg;
    TButton* mButton = nullptr;
};

TEST_F(ButtonSoundTest, RolloverAndClickSoundsPlayOncePerChange)
{
    mButton = Add("s", TButton::kPush,
                  TValueStyle().Set("x", 10).Set("y", 10).Set("sound", "click.ogg").Set("rolloversound", "roll.ogg"));
    ASSERT_TRUE(mButton->GetSound(TButton::kStatePressed));
    ASSERT_TRUE(mButton->GetSound(TButton::kStateRollover));
    // Both play in the music group, the one the Music slider sets.
    EXPECT_EQ(mButton->GetSound(TButton::kStatePressed)->GetData()->mGroup, kSoundGroupMusic);
    EXPECT_EQ(mButton->GetSound(TButton::kStateRollover)->GetData()->mGroup, kSoundGroupMusic);
    EXPECT_FALSE(mButton->GetSound(TButton::kStateNormal));

    // voices is the running total after each step, not the number started by that step.
    struct Step {
        int32_t type, x, y;
        size_t voices;
    } steps[] = {
        {kEventMouseMove, 120, 115, 1}, // rollover
        {kEventMouseMove, 121, 115, 1}, // still over: nothing new
        {kEventLeftDown, 121, 115, 1},  // pressing plays nothing
        {kEventLeftUp, 121, 115, 2},    // the click, and no rollover sound after it
        {kEventMouseMove, 300, 300, 2}, // leaving: no sound of its own
        {kEventMouseMove, 120, 115, 3}, // over again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("event " + std::to_string(s.type) + " at " + std::to_string(s.x));
        Send(s.type, s.x, s.y);
        EXPECT_EQ(Voices(), s.voices);
    }
    // hidden buttons click silently
    mDialog->SetFlags(mDialog->GetFlags() & ~kWindowShown);
    // Clearing the dialog's shown flag hides the button inside it. A release from the pressed
    // state then plays no click, so the count stays at 3.
    mButton->SetState(TButton::kStatePressed);
    mButton->OnMouseUp(TPoint{5, 5});
    EXPECT_EQ(Voices(), 3u);
}

// ---------------------------------------------------------------- from scripts

class ButtonScriptTest : public WindowScriptFixture {
protected:
    void SetUp() override
    {
        WindowScriptFixture::SetUp();
        AddButtonImages(mImages);
        // A 100 x 50 image for the Bitmap tests. The two fixtures are the dialog scripts that
        // DoModal opens.
        mImages.Add("wide.png", 100, 50);
        AddFixture("button_close.lua");
        AddFixture("button_command.lua");
    }
    void Click(int32_t x, int32_t y)
    {
        for (int32_t type : {kEventMouseMove, kEventLeftDown, kEventLeftUp}) {
            mManager->HandleEvent(Ev(type, x, y));
            mManager->DispatchMessages();
        }
    }
    TWidgetImages mImages;
};

TEST_F(ButtonScriptTest, ACloseButtonEndsDoModalWithItsName)
{
    // DoModal suspends the script until its dialog closes; IsWaiting confirms it is suspended
    // before the click, and Pump resumes it so result gets set.
    ASSERT_TRUE(Run("return function() result = DoModal('button_close.lua') end"));
    ASSERT_TRUE(mScript->IsWaiting());
    auto* ok = CastToButton(mManager->GetTopModal()->FindChild("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetWidth(), 60);
    Click(20, 15);
    Pump();
    EXPECT_EQ(Eval("result"), "ok");
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
}

TEST_F(ButtonScriptTest, AButtonCommandRunsInTheScriptAndMayCloseTheDialog)
{
    ASSERT_TRUE(Run("return function() result = DoModal('button_command.lua') end"));
    ASSERT_TRUE(mScript->IsWaiting());
    Click(20, 15);
    Pump();
    EXPECT_EQ(Eval("result"), "by command");
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
}

TEST_F(ButtonScriptTest, NativesForButtonsAndImages)
{
    ASSERT_TRUE(Run("PushModal('natives'); "
                    "Button{ name = 't', type = kToggle, graphics = { 'b1.png', 'b2.png', 'b3.png', 'b4.png' } }(); "
                    "Bitmap{ name = 'pic', image = 'wide.png' }(); Bitmap{ name = 'none' }()"));
    // Asking for the toggle state of 'pic', which is not a button, answers false. ImageLoaded
    // answers false for a bitmap without an image and for a button.
    EXPECT_EQ(Eval("GetButtonToggleState('t')"), "false");
    ASSERT_TRUE(Run("SetButtonToggleState('t', true)"));
    EXPECT_EQ(Eval("GetButtonToggleState('t')"), "true");
    EXPECT_EQ(Eval("GetButtonToggleState('pic')"), "false");
    EXPECT_EQ(Eval("ImageLoaded('pic')"), "true");
    EXPECT_EQ(Eval("ImageLoaded('none')"), "false");
    EXPECT_EQ(Eval("ImageLoaded('t')"), "false");
    // SetBitmap loads b1.png into 'none', which then takes the image's 40-pixel width.
    ASSERT_TRUE(Run("SetBitmap('none', 'b1.png')"));
    EXPECT_EQ(Eval("ImageLoaded('none')"), "true");
    EXPECT_EQ(mManager->GetTopModal()->FindChild("none")->GetWidth(), 40);

    // labels: the button's descendant text "label"
    ASSERT_TRUE(Run("Button{ name = 'lb', w = 80, h = 20, Group{ Text{ name = 'label', label = 'Go', w = 80, h = 20 } } }()"));
    EXPECT_EQ(Eval("GetLabel('lb')"), "Go");
    ASSERT_TRUE(Run("SetLabel('lb', 'Stop')"));
    EXPECT_EQ(Eval("GetLabel('lb')"), "Stop");
    EXPECT_EQ(Eval("GetLabel('t')"), "");
    // A button without a label descendant gives an empty label, while a bitmap gives the error
    // text shown.
    EXPECT_EQ(Eval("GetLabel('pic')"), "pic_is_not_a_TText_window_or_TButton");

    // a command set later replaces none; clicking hands it to the script,
    // which is not waiting: it is queued with its message
    ASSERT_TRUE(Run("SetCommand('t', function() commanded = true end); SetCommand('pic', function() end)"));
    EXPECT_NE(mLog.Text().find("SetCommand: pic is no button"), std::string::npos);
    auto* t = CastToButton(mManager->GetTopModal()->FindChild("t"));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->GetAction(), nullptr);
    // Because the script is not waiting, the click does not run the command at once. The command
    // goes to gCommandQueue along with a message named "LuaAction:t" in gMessageQueue.
    EXPECT_FALSE(t->DoClick());
    EXPECT_EQ(Eval("table.getn(gCommandQueue)"), "1");
    EXPECT_EQ(Eval("gMessageQueue[1].name"), "LuaAction:t");
}

// A script hides the button under the pointer: it goes dark, lets go of the
// pointer and a press where it was clicks nothing.
TEST_F(ButtonScriptTest, HidingTheButtonUnderThePointerLeavesIt)
{
    ASSERT_TRUE(Run("PushModal('hiding'); "
                    "Button{ name = 'b', x = 10, y = 10, graphics = { 'b1.png', 'b2.png', 'b3.png', 'b4.png' } }(); "
                    "SetCommand('b', function() clicked = true end)"));
    auto* button = CastToButton(mManager->GetTopModal()->FindChild("b"));
    ASSERT_NE(button, nullptr);
    // The move and press leave the button pressed and holding capture before the script disables
    // it.
    for (int32_t type : {kEventMouseMove, kEventLeftDown}) {
        mManager->HandleEvent(Ev(type, 20, 15));
        mManager->DispatchMessages();
    }
    ASSERT_EQ(button->GetState(), TButton::kStatePressed);
    ASSERT_TRUE(mManager->HasCapture(button));

    // Disabling returns the button to normal on layer 0 and releases capture. The release that
    // follows queues no message.
    EXPECT_EQ(Eval("EnableWindow('b', false)"), "true");
    EXPECT_EQ(button->GetState(), TButton::kStateNormal);
    EXPECT_EQ(button->GetSelectedLayer(), 0);
    EXPECT_FALSE(mManager->HasCapture(button));
    const uint32_t queued = mManager->GetQueuedMessageCount();
    mManager->HandleEvent(Ev(kEventLeftUp, 20, 15));
    EXPECT_EQ(mManager->GetQueuedMessageCount(), queued);
    // A full click at the same spot afterwards leaves the button normal and queues no command.
    Click(20, 15);
    EXPECT_EQ(button->GetState(), TButton::kStateNormal);
    EXPECT_EQ(Eval("table.getn(gCommandQueue)"), "0");

    // shown again, it is a working button
    EXPECT_EQ(Eval("EnableWindow('b', true)"), "true");
    // Enabled again, the same click queues the command exactly once.
    Click(20, 15);
    EXPECT_EQ(Eval("table.getn(gCommandQueue)"), "1");
}

TEST_F(ButtonScriptTest, BadInputLogsAndLeavesAWorkingButton)
{
    // Each bad style must log the given text and still leave a plain push button with no mask or
    // action, whose click queues exactly one message. The last case's empty text is always found,
    // so only the button's state is checked there.
    struct Case {
        const char* style;
        const char* logged;
    } cases[] = {
        {"graphics = { 'missing.png', 'b2.png', 'b3.png' }", "missing.png"},
        {"mask = 'nomask.png'", "nomask.png"},
        {"sound = 'nosound.ogg', rolloversound = 'noroll.ogg'", "noroll.ogg"},
        {"type = 9", "type 9 unknown"},
        {"scale = -2, graphics = { 'b1.png' }", "no size factor"},
        {"command = 'not a function'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The log is restarted for each case, so an earlier case's text cannot satisfy the next
        // case's search.
        mLog.Restart();
        ASSERT_TRUE(Run(std::string("PushModal('bad'); Button{ name = 'b', w = 30, h = 10, ") + c.style + " }()"));
        auto* button = CastToButton(mManager->GetTopModal()->FindChild("b"));
        ASSERT_NE(button, nullptr);
        EXPECT_NE(mLog.Text().find(c.logged), std::string::npos);
        EXPECT_EQ(button->GetType(), TButton::kPush);
        EXPECT_FALSE(button->HasMask());
        EXPECT_EQ(button->GetAction(), nullptr);
        uint32_t queued = mManager->GetQueuedMessageCount();
        EXPECT_FALSE(button->DoClick());
        EXPECT_EQ(mManager->GetQueuedMessageCount(), queued + 1);
        // Each 'bad' dialog is popped and pumped away before the next case, so FindChild finds the
        // new button and not the old one.
        mManager->PopModal();
        Pump();
    }
}

} // namespace
} // namespace uitest
