/*
 * Implements push, toggle and radio buttons as a four-layer window. The pointer handlers move the
 * button through normal, rollover, pressed and clicked states; each state, together with the on
 * flag, picks the visible layer through kLayers and can play that state's sound. A release over
 * the button runs DoClick, which may post a close message to the enclosing dialog, runs an
 * optional Lua action and posts a button-press message. An optional mask limits the clickable area
 * to pixels with enough colour. Turning a radio button on switches off the other buttons in its
 * group through a two-phase walk over the parent's children.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cstdio>

#include "platform/Log.h"
#include "render/DrawParams.h"
#include "render/Texture.h"
#include "render/TextureData.h"
#include "script/LuaValue.h"
#include "sound/Sound.h"
#include "sound/SoundInstance.h"
#include "ui/Image.h"
#include "ui/ModalWindow.h"
#include "ui/Style.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"
#include "ui/WindowScriptHooks.h"
#include "ui/WindowStyle.h"

namespace {

// One layer per image slot; kLayers refers to layers 0 to 3.
constexpr int32_t kLayerCount = 4;
// Red, green or blue at least this much makes a mask pixel clickable.
constexpr uint32_t kMaskThreshold = 20;

bool IsDefaultButton(TWindow* window)
{
    TButton* button = CastToButton(window);
    return button && (button->GetButtonFlags() & TButton::kDefault);
}

bool ClickButton(TWindow* window)
{
    TButton* button = CastToButton(window);
    // Passes DoClick's result through: true only when an action left a different top modal.
    return button && button->DoClick();
}

// A text link's click: true for any button, whatever the click did.
bool ClickLinkedButton(TWindow* window)
{
    TButton* button = CastToButton(window);
    if (button)
        button->DoClick();
    return button != nullptr;
}

// Modal windows find default buttons, and text links click buttons,
// through these.
void InstallButtonHooks()
{
    // Every constructor calls this, but the hooks are installed only on the first call.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    TDefaultButtonHooks hooks;
    hooks.isDefault = IsDefaultButton;
    hooks.click = ClickButton;
    TModalWindow::SetDefaultButtonHooks(hooks);
    TText::SetButtonClick(ClickLinkedButton);
}

// Layer of each state (normal, pressed, rollover), off and on.
constexpr int32_t kLayers[2][3] = {{0, 1, 2}, {1, 0, 3}};

} // namespace

// ---------------------------------------------------------------- actions

TButton::LuaAction::LuaAction(std::unique_ptr<TLuaFunction> function) : mFunction(std::move(function)) {}

TButton::LuaAction::~LuaAction() = default;

void TButton::LuaAction::Execute(TButton* button)
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHooks* script = manager ? manager->GetScript() : nullptr;
    // Without a window manager, a script hook or a function, the command is logged and skipped.
    if (!script || !mFunction) {
        WriteLog("Button %s: no window script to run its command", button->GetName().c_str());
        return;
    }
    // For a button named "ok", the message name is "LuaAction:ok".
    script->RunAction(std::make_unique<TMessage>(kMsgLuaAction, "LuaAction:" + button->GetName()), *mFunction);
}

// ---------------------------------------------------------------- button

TButton::TButton() : TLayeredWindow(kLayerCount)
{
    InstallButtonHooks();
}

TButton::~TButton()
{
    // Out of the pointer state without touching layers or sounds: the
    // children go with the window.
    if (mState != kStateNormal) {
        // A button that is not normal holds the capture it took in OnMouseMove or OnMouseDown; the
        // capture is given back here.
        if (TWindowManager* manager = GetWindowManager())
            manager->ReleaseCapture(this);
        mState = kStateNormal;
    }
}

TWindow* TButton::GetCreator()
{
    return new TButton();
}

TButton* CastToButton(TWindow* window)
{
    return TWindow::Cast<TButton>(window);
}

bool TButton::OnAttach()
{
    // Set directly rather than through SetState, so attaching changes neither the layer nor the
    // sound.
    mState = kStateNormal;
    return true;
}

void TButton::Init(const TStyle& style)
{
    TLayeredWindow::Init(style);
    const TString sound = style.GetString("sound", TString());
    const TString rolloverSound = style.GetString("rolloversound", TString());
    const TString mask = style.GetString("mask", TString());
    // An out-of-range type is logged and becomes a push button.
    SetType(style.GetInt("type", kPush));
    const float scale = float(style.GetNumber("scale", 1.0));
    if (style.GetBool("sendToParent", false))
        mButtonFlags |= kSendToParent;
    // This is the flag that the radio spider reads to find where a group starts.
    if (style.GetBool("beginGroup", false))
        ChangeFlags(kWindowRadioGroup, 0);
    if (style.GetBool("close", false))
        mButtonFlags |= kClose;
    if (style.GetBool("default", false))
        mButtonFlags |= kDefault;
    if (style.GetBool("on", false))
        SetToggleState(true);
    if (!sound.IsEmpty())
        SetSound(sound, kStatePressed);
    if (!rolloverSound.IsEmpty())
        SetSound(rolloverSound, kStateRollover);
    if (!mask.IsEmpty()) {
        // The texture maker logs a file that does not load.
        if (TTextureRef texture = TTexture::Get(mask, 0))
            SetMaskImage(texture);
    }

    // Only a TWindowStyle supplies Lua tables; other styles give no graphics and no command.
    const auto* table = dynamic_cast<const TWindowStyle*>(&style);
    if (std::unique_ptr<TLuaTable> graphics = table ? table->GetTable("graphics") : nullptr) {
        std::vector<TString> names;
        // Lua indices start at 1. Push buttons take three images (normal, pressed, rollover);
        // toggles and radios take a fourth for layer 3, shown on rollover while on.
        for (int32_t i = 1; i <= (mType == kPush ? 3 : 4); ++i)
            names.push_back(graphics->GetString(i, TString()));
        uint32_t drawFlags = (style.GetBool("hflip", false) ? kDrawMirrorX : 0u) |
                             (style.GetBool("vflip", false) ? kDrawMirrorY : 0u);
        SetGraphics(names, scale, drawFlags, style.GetBool("rotate", false));
    }
    if (std::unique_ptr<TLuaFunction> command = table ? table->GetFunction("command") : nullptr)
        SetAction(std::make_unique<LuaAction>(std::move(command)));
    // SetGraphics leaves the last image's layer selected, so layer 0 is selected again here.
    SelectLayer(0);
}

void TButton::PostInit(const TStyle& style)
{
    TLayeredWindow::PostInit(style);
    // Old and new states are both normal here, so no sound plays; the call only picks the layer,
    // for example layer 1 for a toggle the style turned on.
    SetState(kStateNormal);
}

void TButton::SetGraphics(const std::vector<TString>& names, float scale, uint32_t drawFlags, bool rotate)
{
    // Names beyond the type's slot count are ignored, and an empty name leaves its layer without
    // an image.
    const size_t count = std::min(names.size(), size_t(mType == kPush ? 3 : 4));
    for (size_t i = 0; i < count; ++i) {
        if (names[i].IsEmpty())
            continue;
        auto* image = new TImage(false);
        char name[16];
        std::snprintf(name, sizeof name, "image%d", int(i + 1));
        image->SetName(name);
        image->SetDrawFlags(drawFlags);
        image->SetRotate(rotate);
        image->SetImage(TTexture::Get(names[i], 0), scale);
        // Selected before AddChild so that the image is added while its own layer is current.
        SelectLayer(int32_t(i));
        // A refused image is deleted here; accepted ones go with the window.
        if (!AddChild(image, true)) {
            WriteLog("Button %s: image %s refused", GetName().c_str(), name);
            delete image;
        }
    }
    FitToChildren();
}

// ---------------------------------------------------------------- state

void TButton::SetType(int32_t type)
{
    // Valid types run from kPush to kRadio inclusive.
    if (type < kPush || type > kRadio) {
        WriteLog("Button %s: type %d unknown; a push button", GetName().c_str(), type);
        type = kPush;
    }
    mType = type;
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void TButton::SetState(int32_t state)
{
    const int32_t old = mState;
    // Stored before OnStateChange so that code it calls already sees the new state.
    mState = state;
    OnStateChange(state, old);
}

void TButton::OnStateChange(int32_t newState, int32_t oldState)
{
    if (newState >= kStateNormal && newState <= kStateRollover) {
        const bool on = mType != kPush && IsOn();
        // Example: a toggle that is on and in rollover shows kLayers[1][2] = 3; a push button that
        // is pressed shows kLayers[0][1] = 1; a toggle that is on and normal shows layer 1.
        SelectLayer(kLayers[on ? 1 : 0][newState]);
    }
    // Sounds play only on entering normal or rollover from a different state other than clicked.
    // Going from normal to rollover plays the rollover sound, while returning to rollover after a
    // click plays nothing. The pressed sound is played by OnMouseUp instead.
    if (newState == oldState || newState == kStatePressed || newState == kStateClicked || oldState == kStateClicked)
        return;
    if (newState < kStateNormal || newState > kStateRollover)
        return;
    // Only a shown button plays a sound.
    if (mSounds[newState] && HasFlags(kWindowShown))
        mSounds[newState]->Play(0);
}

void TButton::SetToggleState(bool on)
{
    if (on && mType == kRadio && GetParent()) {
        // The first walk records where this button's group starts, and the second turns off the
        // other buttons in that group; this happens only when turning on a radio button that has a
        // parent.
        TRadioButtonSpider spider(this);
        GetParent()->Walk(spider, true);
        spider.NextPhase();
        GetParent()->Walk(spider, true);
    }
    if (on)
        mButtonFlags |= kOn;
    else
        mButtonFlags &= ~kOn;
    // Re-runs the current state so that the layer follows the new on flag; because the state is
    // unchanged, no sound plays.
    SetState(mState);
}

void TButton::SetAction(std::unique_ptr<Action> action)
{
    // Any previous action is destroyed by this replacement.
    mAction = std::move(action);
}

void TButton::SetSound(const TString& name, int32_t index)
{
    // Valid indices are the three states normal, pressed and rollover.
    if (index < 0 || index > 2) {
        WriteLog("Button %s: sound index %d out of range", GetName().c_str(), index);
        return;
    }
    // Clicks and rollovers play in the music group, whose level the Music
    // slider sets; a "?group=" in the name still picks another.
    // The sound system logs a file that does not load.
    mSounds[index] = TSound::Create(name, true, kSoundGroupMusic);
}

const std::shared_ptr<TSound>& TButton::GetSound(int32_t index) const
{
    // An out-of-range index gets this shared empty pointer, so a reference can still be returned.
    static const std::shared_ptr<TSound> kNone;
    return index >= 0 && index <= 2 ? mSounds[index] : kNone;
}

void TButton::SetMaskImage(const TTextureRef& texture)
{
    uint32_t* pixels = nullptr;
    uint32_t pitch = 0;
    if (!texture || !texture->Lock(pixels, pitch)) {
        WriteLog("Button %s: the mask cannot be read; the old mask stays", GetName().c_str());
        return;
    }
    const uint32_t width = texture->GetWidth();
    const uint32_t height = texture->GetHeight();
    const TTextureData* data = texture->GetData();
    // Rejects a mask whose rows would be read past the locked surface, or one larger than 65536 on
    // either side.
    if (!pixels || pitch < width || height > data->mSurfaceHeight || width > (1u << 16) || height > (1u << 16)) {
        WriteLog("Button %s: mask of %ux%u does not fit its surface; the old mask stays", GetName().c_str(), width,
                 height);
        texture->Unlock();
        return;
    }
    // Rows are packed without the pitch padding: with width 100 and pitch 128, row y is read from
    // pixels + 128y and stored at mMask[100y].
    mMask.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        std::copy_n(pixels + size_t(y) * pitch, width, mMask.begin() + ptrdiff_t(size_t(y) * width));
    mMaskWidth = int32_t(width);
    mMaskHeight = int32_t(height);
    texture->Unlock();
}

// ---------------------------------------------------------------- pointer

bool TButton::IsOutside(TPoint point)
{
    // Leaving the rectangle counts as leaving the button, which resets the state and releases the
    // capture.
    if (point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight()) {
        OnMouseLeave();
        return true;
    }
    // Without a mask, the whole rectangle is clickable.
    if (mMask.empty() || mMaskWidth <= 0 || mMaskHeight <= 0)
        return false;
    // The button's point scaled onto the mask, whatever the mask's size.
    const int32_t column = int32_t(float(point.x) * (float(mMaskWidth) / float(GetWidth())));
    const int32_t row = int32_t(float(point.y) * (float(mMaskHeight) / float(GetHeight())));
    if (column >= 0 && column < mMaskWidth && row >= 0 && row < mMaskHeight) {
        const uint32_t pixel = mMask[size_t(row) * size_t(mMaskWidth) + size_t(column)];
        // Any channel at 20 or more makes the pixel clickable: 0x00001400 (green 20) is inside,
        // while 0x00131313 (all channels 19) is outside.
        if (((pixel >> 16) & 0xFF) >= kMaskThreshold || ((pixel >> 8) & 0xFF) >= kMaskThreshold ||
            (pixel & 0xFF) >= kMaskThreshold)
            return false;
    }
    OnMouseLeave();
    return true;
}

bool TButton::OnMouseMove(TPoint point)
{
    if (IsOutside(point))
        return false;
    // Only the first move from normal changes the state and takes the capture.
    if (mState != kStateNormal)
        return true;
    SetState(kStateRollover);
    if (TWindowManager* manager = GetWindowManager())
        manager->AddCapture(this);
    return true;
}

bool TButton::OnMouseDown(TPoint point)
{
    TWindowManager* manager = GetWindowManager();
    // The capture is taken only from normal; a button already in rollover holds it.
    if (mState == kStateNormal && manager)
        manager->AddCapture(this);
    SetState(kStatePressed);
    // The result is unused; a press outside the shape still resets the button to normal through
    // OnMouseLeave.
    IsOutside(point);
    return true;
}

bool TButton::OnMouseUp(TPoint point)
{
    // A release with nothing pressed, or one outside the shape (which IsOutside has already
    // reset), does nothing more.
    if (mState == kStateNormal || IsOutside(point))
        return true;
    if (mState == kStatePressed) {
        // Switched to clicked first, so that OnStateChange plays no sound now and none on the
        // later return to rollover.
        SetState(kStateClicked);
        if (mSounds[kStatePressed] && IsShown())
            mSounds[kStatePressed]->Play(0);
        // When the click changed the top dialog, the button resets to normal and skips the toggle
        // and rollover steps.
        if (DoClick()) {
            OnMouseLeave();
            return true;
        }
    }
    if (mType == kRadio)
        SetToggleState(true);
    else if (mType == kToggle)
        SetToggleState(!IsOn());
    // A button hidden by its own click returns to normal and gives up the capture.
    if (IsShown())
        SetState(kStateRollover);
    else
        OnMouseLeave();
    return true;
}

bool TButton::OnMouseLeave()
{
    if (mState != kStateNormal) {
        if (TWindowManager* manager = GetWindowManager())
            manager->ReleaseCapture(this);
    }
    SetState(kStateNormal);
    return true;
}

// ---------------------------------------------------------------- click

bool TButton::DoClick()
{
    TWindowManager* manager = GetWindowManager();
    if (!manager) {
        WriteLog("Button %s: clicked without a window manager", GetName().c_str());
        return false;
    }
    // A close button posts a close message to its dialog and makes its own name the script's
    // return value.
    if (mButtonFlags & kClose) {
        if (TModalWindow* modal = GetModalWindow()) {
            manager->PostMessage(std::make_unique<TMessage>(kMsgCloseWindow, modal->GetIdString()));
            if (TWindowScriptHooks* script = manager->GetScript())
                script->SetReturnValue(GetName());
        } else {
            WriteLog("Button %s: a close button outside every dialog closes nothing", GetName().c_str());
        }
    }
    TModalWindow* top = manager->GetTopModal();
    // With kSendToParent, the message goes to the top modal's parent (null when no modal is open)
    // instead of this button's parent.
    TWindow* target = (mButtonFlags & kSendToParent) ? (top ? top->GetParent() : nullptr) : GetParent();
    auto message = std::make_unique<TMessage>(kMsgButtonPress, GetName(), target);
    if (mAction) {
        // The action may replace itself (a new command): it lives until it
        // returns.
        std::unique_ptr<Action> running = std::move(mAction);
        running->Execute(this);
        // If the action installed a new action, the new one stays and the running one is destroyed
        // on return.
        if (!mAction)
            mAction = std::move(running);
        // When the action opened or closed a dialog, the press message is posted only for
        // kSendToParent, and true is returned; otherwise the message is always posted and false is
        // returned.
        if (GetModalWindow() != manager->GetTopModal()) {
            if (mButtonFlags & kSendToParent)
                manager->PostMessage(std::move(message));
            return true;
        }
    }
    manager->PostMessage(std::move(message));
    return false;
}

// ---------------------------------------------------------------- radio groups

bool TRadioButtonSpider::Visit(TWindow* window)
{
    // Phase 0 records the last group start seen before this button and returns false at the button
    // itself.
    if (mPhase == 0) {
        if (window->GetFlags() & kWindowRadioGroup)
            mGroupStart = window;
        return window != mButton;
    }
    const bool startsGroup = (window->GetFlags() & kWindowRadioGroup) != 0;
    // Phase 1 skips windows until the recorded start and ends at the next window that starts a
    // group.
    if (!mStarted) {
        // Without a marked start the group begins with the first child.
        if (mGroupStart && window != mGroupStart)
            return true;
        mStarted = true;
    } else if (startsGroup) {
        return false;
    }
    if (window != mButton) {
        // Every other button in the group is turned off; windows that are not buttons are passed
        // over.
        if (TButton* other = CastToButton(window))
            other->SetToggleState(false);
    }
    return true;
}

// ---------------------------------------------------------------- label

namespace {

// The descendant text named "label" (not the button itself).
TText* FindLabel(const TWindow& button)
{
    // Only the children's subtrees are searched, in child order; the first window named "label"
    // decides the result.
    for (TWindow* child : button.GetChildren()) {
        // If that window is not a text, the cast gives null and the search ends without looking
        // further.
        if (TWindow* found = child->FindChild("label"))
            return TWindow::Cast<TText>(found);
    }
    return nullptr;
}

} // namespace

void TButton::SetLabel(const TString& text)
{
    // A button without a label ignores the text.
    if (TText* label = FindLabel(*this))
        label->SetText(text);
}

TString TButton::GetLabel() const
{
    TText* label = FindLabel(*this);
    // An empty string when there is no label.
    return label ? label->GetText() : TString();
}
