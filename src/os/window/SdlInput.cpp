/*
 * Turns SDL keyboard, text, mouse, wheel and window events into classic window messages for the
 * window layer. OsHandleSdlEvent dispatches each event. Input is posted through OsQueueInput,
 * while Size, Close, ActivateApp, MouseActivate and SetCursor are sent at once, and handlers
 * recheck OsIsWindow after a send because the window procedure may destroy the window. All
 * handlers read and update the shared OsState: key states by virtual key, focus, foreground,
 * capture, pointer position and pressed buttons. Keys map by physical position through a table to
 * virtual keys and set-1 scan codes, except letters, which follow the layout.
 */
#include "os/window/SdlInput.h"

#include <cmath>

#include "os/window/Input.h"
#include "os/window/MessageQueue.h"
#include "os/window/WindowState.h"

namespace {

// A click this soon after the window gained the focus is the click that
// activated it (the focus event may come just before the button event).
constexpr uint32_t kActivationClickMs = 250;

// One physical key: its SDL scancode, its virtual key, its PC set-1 scan code, and whether the
// extended bit goes into lParam.
struct KeyEntry {
    SDL_Scancode sc;
    uint8_t vk;
    uint8_t scan;
    bool extended;
};

// Keys by position (a US keyboard), with their PC set-1 scan codes.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, OsKey::Return, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, OsKey::Escape, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, OsKey::Back, 0x0E, false},
    {SDL_SCANCODE_TAB, OsKey::Tab, 0x0F, false},
    {SDL_SCANCODE_SPACE, OsKey::Space, 0x39, false},
    {SDL_SCANCODE_MINUS, OsKey::OemMinus, 0x0C, false},
    {SDL_SCANCODE_EQUALS, OsKey::OemPlus, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, OsKey::Oem4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, OsKey::Oem6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, OsKey::Oem5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, OsKey::Oem5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, OsKey::Oem1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, OsKey::Oem7, 0x28, false},
    {SDL_SCANCODE_GRAVE, OsKey::Oem3, 0x29, false},
    {SDL_SCANCODE_COMMA, OsKey::OemComma, 0x33, false},
    {SDL_SCANCODE_PERIOD, OsKey::OemPeriod, 0x34, false},
    {SDL_SCANCODE_SLASH, OsKey::Oem2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, OsKey::Capital, 0x3A, false},
    {SDL_SCANCODE_F1, OsKey::F1, 0x3B, false},
    {SDL_SCANCODE_F2, OsKey::F1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, OsKey::F1 + 2, 0x3D, false},
    {SDL_SCANCODE_F4, OsKey::F1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, OsKey::F1 + 4, 0x3F, false},
    {SDL_SCANCODE_F6, OsKey::F1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, OsKey::F1 + 6, 0x41, false},
    {SDL_SCANCODE_F8, OsKey::F1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, OsKey::F1 + 8, 0x43, false},
    {SDL_SCANCODE_F10, OsKey::F1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, OsKey::F1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, OsKey::F1 + 11, 0x58, false},
    {SDL_SCANCODE_F13, OsKey::F1 + 12, 0x64, false},
    {SDL_SCANCODE_F14, OsKey::F1 + 13, 0x65, false},
    {SDL_SCANCODE_F15, OsKey::F1 + 14, 0x66, false},
    {SDL_SCANCODE_F16, OsKey::F1 + 15, 0x67, false},
    {SDL_SCANCODE_F17, OsKey::F1 + 16, 0x68, false},
    {SDL_SCANCODE_F18, OsKey::F1 + 17, 0x69, false},
    {SDL_SCANCODE_F19, OsKey::F1 + 18, 0x6A, false},
    {SDL_SCANCODE_F20, OsKey::F1 + 19, 0x6B, false},
    {SDL_SCANCODE_F21, OsKey::F1 + 20, 0x6C, false},
    {SDL_SCANCODE_F22, OsKey::F1 + 21, 0x6D, false},
    {SDL_SCANCODE_F23, OsKey::F1 + 22, 0x6E, false},
    {SDL_SCANCODE_F24, OsKey::F1 + 23, 0x76, false},
    {SDL_SCANCODE_PRINTSCREEN, OsKey::Snapshot, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, OsKey::Scroll, 0x46, false},
    {SDL_SCANCODE_PAUSE, OsKey::Pause, 0x45, false},
    {SDL_SCANCODE_INSERT, OsKey::Insert, 0x52, true},
    {SDL_SCANCODE_HOME, OsKey::Home, 0x47, true},
    {SDL_SCANCODE_PAGEUP, OsKey::Prior, 0x49, true},
    {SDL_SCANCODE_DELETE, OsKey::Delete, 0x53, true},
    {SDL_SCANCODE_END, OsKey::End, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, OsKey::Next, 0x51, true},
    {SDL_SCANCODE_RIGHT, OsKey::Right, 0x4D, true},
    {SDL_SCANCODE_LEFT, OsKey::Left, 0x4B, true},
    {SDL_SCANCODE_DOWN, OsKey::Down, 0x50, true},
    {SDL_SCANCODE_UP, OsKey::Up, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, OsKey::NumLock, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, OsKey::Divide, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, OsKey::Multiply, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, OsKey::Subtract, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, OsKey::Add, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, OsKey::Return, 0x1C, true},
    {SDL_SCANCODE_KP_1, OsKey::Numpad0 + 1, 0x4F, false},
    {SDL_SCANCODE_KP_2, OsKey::Numpad0 + 2, 0x50, false},
    {SDL_SCANCODE_KP_3, OsKey::Numpad0 + 3, 0x51, false},
    {SDL_SCANCODE_KP_4, OsKey::Numpad0 + 4, 0x4B, false},
    {SDL_SCANCODE_KP_5, OsKey::Numpad0 + 5, 0x4C, false},
    {SDL_SCANCODE_KP_6, OsKey::Numpad0 + 6, 0x4D, false},
    {SDL_SCANCODE_KP_7, OsKey::Numpad0 + 7, 0x47, false},
    {SDL_SCANCODE_KP_8, OsKey::Numpad0 + 8, 0x48, false},
    {SDL_SCANCODE_KP_9, OsKey::Numpad0 + 9, 0x49, false},
    {SDL_SCANCODE_KP_0, OsKey::Numpad0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, OsKey::Decimal, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, OsKey::Oem102, 0x56, false},
    {SDL_SCANCODE_APPLICATION, OsKey::Apps, 0x5D, true},
    {SDL_SCANCODE_LCTRL, OsKey::Control, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, OsKey::Shift, 0x2A, false},
    {SDL_SCANCODE_LALT, OsKey::Menu, 0x38, false},
    {SDL_SCANCODE_LGUI, OsKey::LWin, 0x5B, true},
    {SDL_SCANCODE_RCTRL, OsKey::Control, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, OsKey::Shift, 0x36, false},
    {SDL_SCANCODE_RALT, OsKey::Menu, 0x38, true},
    {SDL_SCANCODE_RGUI, OsKey::RWin, 0x5C, true},
};

// Keypad keys with Num Lock off: the navigation keys, not extended.
uint32_t KeypadNavigation(SDL_Scancode sc)
{
    // Returns 0 for any other key, which OsKeyFromSdl reads as keeping the table's code. KP_5
    // becomes Clear.
    switch (sc) {
    case SDL_SCANCODE_KP_0: return OsKey::Insert;
    case SDL_SCANCODE_KP_1: return OsKey::End;
    case SDL_SCANCODE_KP_2: return OsKey::Down;
    case SDL_SCANCODE_KP_3: return OsKey::Next;
    case SDL_SCANCODE_KP_4: return OsKey::Left;
    case SDL_SCANCODE_KP_5: return OsKey::Clear;
    case SDL_SCANCODE_KP_6: return OsKey::Right;
    case SDL_SCANCODE_KP_7: return OsKey::Home;
    case SDL_SCANCODE_KP_8: return OsKey::Up;
    case SDL_SCANCODE_KP_9: return OsKey::Prior;
    case SDL_SCANCODE_KP_PERIOD: return OsKey::Delete;
    default: return 0;
    }
}

bool Down(const uint8_t* keys, uint32_t vk)
{
    // Bit 0x80 means the key is held; bit 0x01 is the lock toggle that SetLockToggle writes.
    return (keys[vk] & 0x80) != 0;
}

OsWindow FirstWindow()
{
    // Returns the first window, in the map's order, that is not being destroyed, or null when none
    // is left.
    for (auto& [value, data] : OsState().windows) {
        if (!data->destroying)
            return OsHandleOf(data.get());
    }
    return nullptr;
}

// The window an event belongs to; events without a window go to the
// focused window.
OsWindow EventWindow(uint32_t id)
{
    if (OsWindow w = OsWindowFromEventId(id))
        return w;
    // A nonzero id that maps to no window drops the event. Only id 0 falls back to the key focus,
    // then the foreground window, then any window.
    if (id != 0)
        return nullptr;
    auto& s = OsState();
    if (OsIsWindow(s.keyFocus))
        return s.keyFocus;
    if (OsIsWindow(s.foreground))
        return s.foreground;
    return FirstWindow();
}

void SetLockToggle(uint32_t vk, bool on)
{
    auto& s = OsState();
    // Only the toggle bit changes; the held bit stays as the key events left it.
    if (on)
        s.asyncKeys[vk] |= 0x01;
    else
        s.asyncKeys[vk] &= uint8_t(~0x01);
}

void HandleKey(const SDL_KeyboardEvent& k)
{
    auto& s = OsState();
    OsWindow w = EventWindow(k.windowID);
    if (!w)
        return;
    OsKeyInfo info = OsKeyFromSdl(k.keysym.scancode, k.keysym.sym, k.keysym.mod);
    // Scancodes missing from the table give vk 0 and are dropped.
    if (info.vk == 0)
        return;
    bool down = k.type == SDL_KEYDOWN;
    // Read before the key is applied, so that releasing Alt itself still counts as a release with
    // Alt down.
    bool altBefore = Down(s.asyncKeys, OsKey::Menu);
    // The last argument is true only for the first press, not for auto-repeats.
    OsApplyKey(s.asyncKeys, info.vk, info.scan, info.extended, down, down && !k.repeat);
    // Lock states are copied from SDL's modifier mask on every key event, so they follow SDL even
    // without an event for the lock key itself.
    SetLockToggle(OsKey::Capital, (k.keysym.mod & KMOD_CAPS) != 0);
    SetLockToggle(OsKey::NumLock, (k.keysym.mod & KMOD_NUM) != 0);
    SetLockToggle(OsKey::Scroll, (k.keysym.mod & KMOD_SCROLL) != 0);

    // On key down Alt is read after applying, so pressing Alt gives SysKeyDown. On key up the
    // earlier state is used, so Alt's own release is a SysKeyUp with AltDown set.
    bool alt = down ? Down(s.asyncKeys, OsKey::Menu) : altBefore;
    bool ctrl = Down(s.asyncKeys, OsKey::Control);
    // Alt together with Ctrl gives plain key messages; F10 alone is always a system key.
    bool sys = (alt && !ctrl) || info.vk == OsKey::F10;

    // Sets a repeat count of 1 and puts the scan code in bits 16-23. 'A' down gives 0x001E0001,
    // and its release adds PreviousDown and Released for 0xC01E0001.
    uint32_t l = 1u | (info.scan << OsKeyBits::ScanShift);
    if (info.extended)
        l |= OsKeyBits::Extended;
    if (alt)
        l |= OsKeyBits::AltDown;
    if (down) {
        if (k.repeat)
            l |= OsKeyBits::PreviousDown;
    } else {
        l |= OsKeyBits::PreviousDown | OsKeyBits::Released;
    }
    uint32_t msg = down ? (sys ? OsMsg::SysKeyDown : OsMsg::KeyDown) : (sys ? OsMsg::SysKeyUp : OsMsg::KeyUp);
    OsQueueInput(w, msg, info.vk, intptr_t(l));
}

// Decodes one UTF-8 sequence; returns the code point or -1 for a broken
// sequence, and advances i past what it consumed.
int32_t NextCodePoint(const unsigned char* t, size_t n, size_t& i)
{
    // The lead byte is consumed even when it is rejected, so the caller's loop always advances.
    unsigned char c = t[i++];
    if (c < 0x80)
        return c;
    int extra = 0;
    int32_t cp = 0;
    // The lead byte's bit pattern selects one to three continuation bytes. A stray continuation
    // byte (0x80-0xBF) or a byte from 0xF8 up fails as a lead.
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return -1;
    }
    for (int k = 0; k < extra; ++k) {
        // A missing or wrong continuation byte stops the decode without consuming it, so it is
        // read next as a lead byte.
        if (i >= n || (t[i] & 0xC0) != 0x80)
            return -1;
        // For "é" as C3 A9: (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (t[i++] & 0x3F);
    }
    static const int32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms such as C0 80 (0 in two bytes, below the 0x80 minimum), values above
    // U+10FFFF and surrogates.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return cp;
}

void HandleText(const SDL_TextInputEvent& t)
{
    auto& s = OsState();
    OsWindow w = EventWindow(t.windowID);
    if (!w)
        return;
    bool ctrl = Down(s.asyncKeys, OsKey::Control);
    // Ctrl with Alt is let through; only Ctrl without Alt stops the text.
    bool alt = Down(s.asyncKeys, OsKey::Menu);
    // Ctrl+key makes its control character from the key message instead.
    if (ctrl && !alt)
        return;
    // With the left Alt key the characters are system characters; the right
    // one is taken as AltGr.
    uint32_t msg = (Down(s.asyncKeys, OsKey::LMenu) && !ctrl) ? OsMsg::SysChar : OsMsg::Char;
    const auto* text = reinterpret_cast<const unsigned char*>(t.text);
    size_t n = 0;
    // The length is bounded by the array, so a text without a terminator stops at the array's end.
    while (n < sizeof t.text && text[n])
        ++n;
    size_t i = 0;
    while (i < n) {
        // Broken sequences give -1, which the range test below drops along with the control
        // characters.
        int32_t cp = NextCodePoint(text, n, i);
        // One byte per character: printable ASCII and Latin-1. Control
        // characters come from the key messages.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp > 0xFF)
            continue;
        // SysChar carries AltDown in lParam, like a system key.
        uint32_t l = (msg == OsMsg::SysChar) ? (1u | OsKeyBits::AltDown) : 1u;
        OsQueueInput(w, msg, uint32_t(cp), intptr_t(l));
    }
}

// Updates the pointer from an event position in window w; returns the
// window that gets mouse messages (the capture, else w when the pointer is
// inside) and the position in that window's client coordinates.
OsWindow PointerTarget(OsWindow w, int32_t x, int32_t y, int32_t* tx, int32_t* ty)
{
    auto& s = OsState();
    // The pointer state is updated even when no window receives the message.
    s.pointerWindow = w;
    s.pointerX = x;
    s.pointerY = y;
    int32_t cw = 0, ch = 0;
    OsGetClientSize(w, &cw, &ch);
    // Inside means within the client size, with x and y taken relative to the window's client
    // area.
    s.pointerInside = x >= 0 && y >= 0 && x < cw && y < ch;
    OsHoverPointerMoved();
    // The capture gets every mouse message. Without a capture, a pointer outside the client area
    // produces no message.
    OsWindow target = s.capture ? s.capture : (s.pointerInside ? w : nullptr);
    *tx = x;
    *ty = y;
    // When the capture is another window, the position is recomputed from the cursor in that
    // window's client coordinates.
    if (target && target != w)
        OsGetCursorClientPos(target, tx, ty);
    return target;
}

void SendSetCursor(OsWindow target, uint32_t mouseMessage)
{
    // The capture window gets no set-cursor messages.
    if (OsState().capture)
        return;
    // The hit test is always Client, and the triggering mouse message goes in lParam's high word.
    OsSendMessage(target, OsMsg::SetCursor, OsWindowValue(target),
                  OsMakeLParam(OsHit::Client, int32_t(mouseMessage)));
}

void HandleMotion(const SDL_MouseMotionEvent& m)
{
    auto& s = OsState();
    OsWindow w = EventWindow(m.windowID);
    if (!w)
        return;
    int32_t x = 0, y = 0;
    OsWindow target = PointerTarget(w, m.x, m.y, &x, &y);
    if (!target) {
        // Outside and not captured: no move, but a leave if tracked.
        if (s.leaveWindow == w)
            OsPointerLeft(w);
        return;
    }
    // SetCursor is sent before MouseMove is queued.
    SendSetCursor(target, OsMsg::MouseMove);
    // The set-cursor handler may have destroyed the window.
    if (!OsIsWindow(target))
        return;
    OsQueueInput(target, OsMsg::MouseMove, OsMouseKeyFlags(), OsMakeLParam(x, y));
}

void HandleButton(const SDL_MouseButtonEvent& b)
{
    auto& s = OsState();
    OsWindow w = EventWindow(b.windowID);
    if (!w)
        return;
    bool down = b.type == SDL_MOUSEBUTTONDOWN;
    uint32_t bit = 0, msg = 0, xbutton = 0;
    // Other buttons return before any pointer or button state changes.
    switch (b.button) {
    case SDL_BUTTON_LEFT:
        bit = OsMk::LButton;
        msg = down ? OsMsg::LButtonDown : OsMsg::LButtonUp;
        break;
    case SDL_BUTTON_RIGHT:
        bit = OsMk::RButton;
        msg = down ? OsMsg::RButtonDown : OsMsg::RButtonUp;
        break;
    case SDL_BUTTON_MIDDLE:
        bit = OsMk::MButton;
        msg = down ? OsMsg::MButtonDown : OsMsg::MButtonUp;
        break;
    case SDL_BUTTON_X1:
        bit = OsMk::XButton1;
        xbutton = OsXButton::First;
        msg = down ? OsMsg::XButtonDown : OsMsg::XButtonUp;
        break;
    case SDL_BUTTON_X2:
        bit = OsMk::XButton2;
        xbutton = OsXButton::Second;
        msg = down ? OsMsg::XButtonDown : OsMsg::XButtonUp;
        break;
    default:
        return;
    }
    int32_t x = 0, y = 0;
    OsWindow target = PointerTarget(w, b.x, b.y, &x, &y);
    // A release clears the button even when no window gets the message, so a button let go outside
    // the window does not stay down.
    if (!down)
        s.buttons &= ~bit;
    if (!target)
        return;
    if (down) {
        uint32_t now = OsNow();
        // The click activates when the target is not in front, or when it is the first click
        // within 250 ms of gaining focus: focus at 1000 and a click at 1200 give 200 ≤ 250.
        // Unsigned subtraction keeps the difference right across a clock wrap.
        bool activating = s.foreground != target ||
                          (!s.clickSinceFocus && now - s.focusGainedAt <= kActivationClickMs);
        // Every later click, even a quick one, is an ordinary click.
        s.clickSinceFocus = true;
        s.buttons |= bit;
        if (activating) {
            intptr_t r = OsSendMessage(target, OsMsg::MouseActivate, OsWindowValue(target),
                                       OsMakeLParam(OsHit::Client, int32_t(msg)));
            if (!OsIsWindow(target))
                return;
            // The eat results drop the click, but the button bit stays set until its release.
            if (r == OsMouseActivate::ActivateAndEat || r == OsMouseActivate::NoActivateAndEat)
                return;
        }
        SendSetCursor(target, msg);
        if (!OsIsWindow(target))
            return;
    }
    // xbutton is 0 except for the two X buttons.
    uintptr_t wParam = OsMouseKeyFlags() | (uintptr_t(xbutton) << 16);
    OsQueueInput(target, msg, wParam, OsMakeLParam(x, y));
}

void HandleWheel(const SDL_MouseWheelEvent& e)
{
    auto& s = OsState();
    OsWindow w = EventWindow(e.windowID);
    // The capture receives the wheel even when the event names another window or none.
    if (s.capture)
        w = s.capture;
    if (!w)
        return;
    // Fractional scrolling is used when SDL reports it; otherwise whole notches.
    float amount = e.preciseY != 0.0f ? e.preciseY : float(e.y);
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED)
        amount = -amount;
    // Notches are multiplied by 120: a precise 0.5 gives 60, while 0.004 rounds to 0 and is
    // dropped.
    long delta = std::lround(double(amount) * kOsWheelDelta);
    if (delta == 0)
        return;
    // The delta travels in a signed 16-bit high word, so it is clamped to that range.
    if (delta > 32767)
        delta = 32767;
    if (delta < -32768)
        delta = -32768;
    int32_t sx = 0, sy = 0;
    // Wheel messages carry screen coordinates, not client coordinates.
    OsGetCursorScreenPos(&sx, &sy);
    uintptr_t wParam = OsMakeWParam(OsMouseKeyFlags(), uint32_t(int32_t(delta)));
    OsQueueInput(w, OsMsg::MouseWheel, wParam, OsMakeLParam(sx, sy));
}

void HandleWindowEvent(const SDL_WindowEvent& e)
{
    auto& s = OsState();
    // There is no fallback window here: events for unknown ids are ignored.
    OsWindow w = OsWindowFromEventId(e.windowID);
    OsWindowData* data = OsFindWindow(w);
    if (!data)
        return;
    switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
        data->visible = true;
        data->invalid = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        data->visible = false;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        data->invalid = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        OsWindowMinimized(w);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Both end the minimized state. OsWindowRestored does nothing unless the window was
        // minimized, so maximizing a normal window sends nothing from here.
        OsWindowRestored(w);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        data->width = e.data1;
        data->height = e.data2;
        data->invalid = true;
        // A minimized window has already had Size Minimized; the new size is sent when the window
        // is restored.
        if (!data->minimized)
            OsSendMessage(w, OsMsg::Size, OsSize::Restored, OsMakeLParam(e.data1, e.data2));
        break;
    case SDL_WINDOWEVENT_ENTER:
        s.pointerWindow = w;
        s.pointerInside = true;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (s.pointerWindow == w)
            s.pointerInside = false;
        // While this window holds the capture, the leave is withheld.
        if (s.capture != w)
            OsPointerLeft(w);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        OsWindowFocusGained(w);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        OsWindowFocusLost(w);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        OsSendMessage(w, OsMsg::Close, 0, 0);
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
        int32_t cw = 0, ch = 0;
        OsGetClientSize(w, &cw, &ch);
        // Reports 32 bits per pixel together with the current client size.
        OsSendMessage(w, OsMsg::DisplayChange, 32, OsMakeLParam(cw, ch));
        break;
    }
    default:
        break;
    }
}

void SendToAll(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Handles are collected first, so windows created or destroyed during a send do not change the
    // map being walked.
    std::vector<OsWindow> all;
    for (auto& [value, data] : OsState().windows) {
        if (!data->destroying)
            all.push_back(OsHandleOf(data.get()));
    }
    for (OsWindow w : all)
        OsSendMessage(w, message, wParam, lParam);
}

} // namespace

OsKeyInfo OsKeyFromSdl(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod)
{
    OsKeyInfo info;
    // Takes the first match in kKeys. Left and right Ctrl, and left and right Alt, share a virtual
    // key and scan code and differ only by the extended flag, while right Shift has its own scan
    // code. A scancode missing from the table leaves info as default-constructed.
    for (const KeyEntry& k : kKeys) {
        if (k.sc == scancode) {
            info.vk = k.vk;
            info.scan = k.scan;
            info.extended = k.extended;
            break;
        }
    }
    // With Num Lock off, the keypad digits and period become navigation keys. They keep their
    // keypad scan codes and no extended flag.
    if (!(mod & KMOD_NUM)) {
        if (uint32_t nav = KeypadNavigation(scancode))
            info.vk = nav;
    }
    // A letter key's code is the letter it types on the current layout
    // ('A'..'Z'), wherever the key sits; keypad keys keep their own codes.
    bool keypad = scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD;
    // The keypad test relies on SDL's keypad scancodes forming one contiguous range. On AZERTY,
    // the key in the US Q position types 'a', so its vk is 'A' while its scan code stays 0x10.
    if (sym >= 'a' && sym <= 'z' && !keypad)
        info.vk = uint32_t(sym - 'a' + 'A');
    return info;
}

void OsWindowMinimized(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    // Repeated minimize events send only one Size message.
    if (!data || data->minimized)
        return;
    data->minimized = true;
    OsSendMessage(window, OsMsg::Size, OsSize::Minimized, 0);
}

void OsWindowRestored(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data || !data->minimized)
        return;
    data->minimized = false;
    data->invalid = true;
    // The restored size is the last size that SIZE_CHANGED stored.
    OsSendMessage(window, OsMsg::Size, OsSize::Restored, OsMakeLParam(data->width, data->height));
}

void OsWindowFocusGained(OsWindow window)
{
    auto& s = OsState();
    // A gain for the window already in front is ignored.
    if (!OsIsWindow(window) || s.foreground == window)
        return;
    s.foreground = window;
    s.keyFocus = window;
    // The timestamp and the cleared click flag let HandleButton treat the next quick click as the
    // activating click.
    s.focusGainedAt = OsNow();
    s.clickSinceFocus = false;
    OsSendMessage(window, OsMsg::ActivateApp, 1, 0);
}

void OsWindowFocusLost(OsWindow window)
{
    auto& s = OsState();
    // Losing focus on a window that is not in front changes nothing; the key focus keeps its
    // window either way.
    if (s.foreground != window)
        return;
    s.foreground = nullptr;
    if (s.capture)
        OsReleaseCapture();
    OsSendMessage(window, OsMsg::ActivateApp, 0, 0);
}

void OsHandleSdlEvent(const SDL_Event& event)
{
    auto& s = OsState();
    // The counter stays raised through the whole dispatch, including the messages sent from it.
    ++s.translating;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(event.key);
        break;
    case SDL_TEXTINPUT:
        HandleText(event.text);
        break;
    case SDL_MOUSEMOTION:
        HandleMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        HandleWheel(event.wheel);
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
    case SDL_QUIT:
        // A signal or the session ending: ask politely, as the close button does.
        if (OsWindow w = FirstWindow())
            OsSendMessage(w, OsMsg::Close, 0, 0);
        break;
    case SDL_DISPLAYEVENT:
        // Display events send lParam 0, so no size is reported with them.
        SendToAll(OsMsg::DisplayChange, 32, 0);
        break;
    default:
        break;
    }
    --s.translating;
}
