/*
 * Publishes window-system operations to the Lua dialog scripts as natives bound to this object by
 * Register. The building natives act on the script's current parent window
 * (mScript.GetCurrentParent), which PopWindow pops back. The name-based natives for labels,
 * bitmaps, positions and buttons look names up through the window manager's top modal instead.
 * Modal-stack, message and movie natives forward to the global window manager or to the script,
 * and do nothing or answer empty or false when there is no manager. HandleGetMessage is the one
 * native that yields its caller, so it runs only on the script's coroutine or on one that passes
 * its waits on.
 */
#include "ui/WindowScriptNatives.h"

#include "lauxlib.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/LayeredWindow.h"
#include "ui/LuaBinding.h"
#include "ui/ModalWindow.h"
#include "ui/Text.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"
#include "ui/WindowStyle.h"

// Each LuaBind publishes one member under the given Lua name, bound to this object; _SetBitmap and
// _GetString are published under names that differ from their members.
void TWindowScriptNatives::Register(lua_State* L)
{
    using N = TWindowScriptNatives;
    LuaBind<&N::PostCreate>(L, "PostCreate", this);
    LuaBind<&N::GetLabel>(L, "GetLabel", this);
    LuaBind<&N::SetLabel>(L, "SetLabel", this);
    LuaBind<&N::SetBitmap>(L, "_SetBitmap", this);
    LuaBind<&N::SetPosition>(L, "SetPosition", this);
    LuaBind<&N::SetCommand>(L, "SetCommand", this);
    LuaBind<&N::SetWindowName>(L, "SetWindowName", this);
    LuaBind<&N::FillRect>(L, "FillRect", this);
    LuaBind<&N::GetTimer>(L, "GetTimer", this);
    LuaBind<&N::GetConfig>(L, "GetConfig", this);
    LuaBind<&N::IsEnabled>(L, "IsEnabled", this);
    LuaBind<&N::DoSelectLayer>(L, "DoSelectLayer", this);
    LuaBind<&N::EnableWindow>(L, "EnableWindow", this);
    LuaBind<&N::GetButtonToggleState>(L, "GetButtonToggleState", this);
    LuaBind<&N::SetButtonToggleState>(L, "SetButtonToggleState", this);
    LuaBind<&N::PopWindow>(L, "PopWindow", this);
    LuaBind<&N::RealSetFocus>(L, "RealSetFocus", this);
    LuaBind<&N::StringToClipboard>(L, "StringToClipboard", this);
    LuaBind<&N::UpdateWindow>(L, "UpdateWindow", this);
    LuaBind<&N::PushModal>(L, "PushModal", this);
    LuaBind<&N::ClearModalChildren>(L, "ClearModalChildren", this);
    LuaBind<&N::GetWindowDepth>(L, "GetWindowDepth", this);
    LuaBind<&N::DoPopModal>(L, "DoPopModal", this);
    LuaBind<&N::HandleGetMessage>(L, "HandleGetMessage", this);
    LuaBind<&N::GenericCreate>(L, "GenericCreate", this);
    LuaBind<&N::CreateNamedMessage>(L, "CreateNamedMessage", this);
    LuaBind<&N::CreateCloseMessage>(L, "CreateCloseMessage", this);
    LuaBind<&N::PostMessage>(L, "PostMessage", this);
    LuaBind<&N::PostMessageToParent>(L, "PostMessageToParent", this);
    LuaBind<&N::GetString>(L, "_GetString", this);
    LuaBind<&N::StartMovie>(L, "StartMovie", this);
    LuaBind<&N::IsMoviePlaying>(L, "IsMoviePlaying", this);
    LuaBind<&N::StopMovie>(L, "StopMovie", this);
    LuaBind<&N::ImageLoaded>(L, "ImageLoaded", this);
    LuaBind<&N::DestroyWindow>(L, "DestroyWindow", this);
    LuaBind<&N::DoFitToChildren>(L, "DoFitToChildren", this);
    // A window manager setting; the manager knows no Lua, so the script
    // natives publish it.
    LuaBind<&N::SetTopModalOnly>(L, "SetTopModalOnly", this);
}

// Logs under the caller's name when the script calls a building native with no current parent, so
// the skipped call leaves a trace; callers treat null as nothing to do.
TWindow* TWindowScriptNatives::CurrentParent(const char* function) const
{
    TWindow* parent = mScript.GetCurrentParent();
    if (!parent)
        WriteLog("%s: no current parent window; nothing done", function);
    return parent;
}

// Uses the top modal's FindChild; null when there is no manager or the modal stack is empty.
TWindow* TWindowScriptNatives::FindUnderTopModal(const TString& name) const
{
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    return top ? top->FindChild(name) : nullptr;
}

// ---------------------------------------------------------------- dialog building

int TWindowScriptNatives::GenericCreate(lua_State* L)
{
    // Argument 1 goes to the script's window maker as it is; no Lua values are returned.
    mScript.CreateWindow(L, 1);
    return 0;
}

int TWindowScriptNatives::PostCreate(lua_State* L)
{
    TWindow* parent = CurrentParent("PostCreate");
    if (!parent)
        return 0;
    // The style is read from Lua argument 1 and applied to the current parent through PostInit.
    TWindowStyle style(L, 1);
    parent->PostInit(style);
    return 0;
}

void TWindowScriptNatives::PopWindow()
{
    mScript.PopParent();
}

void TWindowScriptNatives::SetWindowName(const TString& name)
{
    if (TWindow* parent = CurrentParent("SetWindowName"))
        parent->SetName(name);
}

void TWindowScriptNatives::DoFitToChildren()
{
    // Unlike the natives that use CurrentParent, a missing parent is ignored here without a log
    // entry.
    if (TWindow* parent = mScript.GetCurrentParent())
        parent->FitToChildren();
}

void TWindowScriptNatives::DoSelectLayer(int32_t layer)
{
    // A layer is selected only when the current parent is one Cast accepts as a layered window;
    // otherwise nothing happens.
    if (auto* layered = TWindow::Cast<TLayeredWindow>(mScript.GetCurrentParent()))
        layered->SelectLayer(layer);
}

void TWindowScriptNatives::DestroyWindow(const TString& name)
{
    TWindow* parent = CurrentParent("DestroyWindow");
    TWindow* window = parent ? parent->FindChild(name) : nullptr;
    // The window must be found under the current parent and must not be that parent itself, so a
    // script cannot destroy the window it is building.
    if (!window || window == parent)
        return;
    // The window is detached from its parent first; with a manager it is deleted at the start of
    // the next event (DeferDelete), without one it is deleted at once.
    window->GetParent()->RemoveChild(window);
    if (TWindowManager* manager = GetWindowManager())
        manager->DeferDelete(window);
    else
        delete window;
}

void TWindowScriptNatives::RealSetFocus(const TString& name)
{
    // The name is looked up under the current script parent, not under the top modal as the label
    // natives do; without a parent, a match or a manager nothing happens.
    TWindow* parent = mScript.GetCurrentParent();
    TWindow* window = parent ? parent->FindChild(name) : nullptr;
    if (TWindowManager* manager = GetWindowManager(); manager && window)
        manager->SetFocus(window);
}

// ---------------------------------------------------------------- windows under the top modal

// The kind-dependent functions answer for plain windows only until the
// widget classes (text, button, image) register their own behaviour here.
TString TWindowScriptNatives::GetLabel(const TString& name)
{
    TWindowManager* manager = GetWindowManager();
    // Without a manager or modal the answer is empty. An unknown name or a window of another kind
    // answers with the name plus a suffix, so the script can tell the cases apart; e.g. "ok" not
    // found gives "ok_is_not_found".
    if (!manager || !manager->GetTopModal())
        return TString();
    TWindow* window = FindUnderTopModal(name);
    if (!window)
        return name + "_is_not_found";
    // Text is tried before button, so a window Cast accepts as TText answers with its text.
    if (TText* text = TWindow::Cast<TText>(window))
        return text->GetText();
    if (TButton* button = CastToButton(window))
        return button->GetLabel();
    return name + "_is_not_a_TText_window_or_TButton";
}

void TWindowScriptNatives::SetLabel(const TString& name, const TString& label)
{
    // Unknown names and windows of other kinds are ignored without a trace, whereas GetLabel
    // reports them in its answer.
    TWindow* window = FindUnderTopModal(name);
    if (TText* text = TWindow::Cast<TText>(window))
        text->SetText(label);
    else if (TButton* button = CastToButton(window))
        button->SetLabel(label);
}

void TWindowScriptNatives::SetBitmap(const TString& name, const TString& image, double)
{
    // The texture maker logs an image that does not load.
    if (TImage* window = TWindow::Cast<TImage>(FindUnderTopModal(name)))
        window->SetImage(TTexture::Get(image, 0), window->GetScale());
}

void TWindowScriptNatives::SetPosition(const TString& name, int32_t x, int32_t y)
{
    // Unknown names do nothing.
    if (TWindow* window = FindUnderTopModal(name))
        window->MoveTo(x, y);
}

int TWindowScriptNatives::SetCommand(lua_State* L)
{
    // Argument 1 is the button name, argument 2 the command function.
    const TString name = LuaArgToString(L, 1);
    TButton* button = CastToButton(FindUnderTopModal(name));
    if (!button) {
        // Nothing would release a function pinned for another kind.
        WriteLog("SetCommand: %s is no button under the top modal window", name.c_str());
        return 0;
    }
    // A non-function argument 2 is logged and ignored, and the button's earlier action stays in
    // place.
    if (!lua_isfunction(L, 2)) {
        WriteLog("SetCommand %s: the command is no function", name.c_str());
        return 0;
    }
    // Pushes a copy of argument 2 so it is on the stack top when the TLuaFunction is built from L;
    // the action holding it is handed to the button.
    lua_pushvalue(L, 2);
    button->SetAction(std::make_unique<TButton::LuaAction>(std::make_unique<TLuaFunction>(L)));
    return 0;
}

bool TWindowScriptNatives::EnableWindow(const TString& name, bool on)
{
    TWindowManager* manager = GetWindowManager();
    TWindow* found = nullptr;
    // Searches from the top modal outward through its parents and stops at the first window whose
    // FindChild finds the name, so the nearest match wins; false when nothing matches or there is
    // no manager.
    for (TWindow* w = manager ? manager->GetTopModal() : nullptr; w && !found; w = w->GetParent())
        found = w->FindChild(name);
    if (!found)
        return false;
    // Enabling here means showing: only kWindowShown is set or cleared, and the other flags are
    // kept.
    found->SetFlags(on ? found->GetFlags() | kWindowShown : found->GetFlags() & ~kWindowShown);
    // A hidden button lets go of the pointer: no light, no capture, no click.
    if (TButton* button = on ? nullptr : CastToButton(found))
        button->OnMouseLeave();
    // found can only be non-null when a manager existed, so manager is non-null here; the redraw
    // shows the change.
    manager->Invalidate();
    return true;
}

bool TWindowScriptNatives::GetButtonToggleState(const TString& name)
{
    TButton* button = CastToButton(FindUnderTopModal(name));
    // False both for a button that is off and for a name that is no button under the top modal.
    return button && button->IsOn();
}

void TWindowScriptNatives::SetButtonToggleState(const TString& name, bool on)
{
    if (TButton* button = CastToButton(FindUnderTopModal(name)))
        button->SetToggleState(on);
}

bool TWindowScriptNatives::ImageLoaded(const TString& name)
{
    TImage* image = TWindow::Cast<TImage>(FindUnderTopModal(name));
    // True only for an image window under the top modal that holds a texture.
    return image && image->GetTexture();
}

// ---------------------------------------------------------------- modal stack and drawing

TString TWindowScriptNatives::PushModal(const TString& name)
{
    TWindowManager* manager = GetWindowManager();
    if (!manager) {
        WriteLog("PushModal %s: no window manager", name.c_str());
        // Without a manager the script gets an empty id text.
        return TString();
    }
    // The manager owns the pushed modal; the returned id text is one of the two forms DoPopModal
    // accepts, the other being the name.
    auto* modal = new TModalWindow();
    modal->SetName(name);
    manager->PushModal(modal);
    return modal->GetIdString();
}

void TWindowScriptNatives::DoPopModal(const TString& name)
{
    if (TWindowManager* manager = GetWindowManager())
        manager->DoPopModal(name);
}

void TWindowScriptNatives::ClearModalChildren()
{
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    if (!top)
        return;
    // Deletes every child of the top modal, then resets it to zero size at the origin.
    top->DeleteChildren();
    top->SetSize(0, 0);
    top->MoveTo(0, 0);
}

int32_t TWindowScriptNatives::GetWindowDepth()
{
    TWindowManager* manager = GetWindowManager();
    int32_t depth = 0;
    // Counts the top modal and every window in its parent chain: e.g. a top modal with two windows
    // above it gives 3; 0 without a manager or modal.
    for (TWindow* w = manager ? manager->GetTopModal() : nullptr; w; w = w->GetParent())
        ++depth;
    return depth;
}

void TWindowScriptNatives::SetTopModalOnly(bool on)
{
    if (TWindowManager* manager = GetWindowManager())
        manager->SetTopModalOnly(on);
}

void TWindowScriptNatives::UpdateWindow()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void TWindowScriptNatives::FillRect(TLuaTable* rect, TLuaTable* colour)
{
    // Missing tables or entries read as 0, so a nil colour fills with all-zero components; rect
    // numbers are truncated toward zero by the int32_t conversion, e.g. 10.7 becomes 10.
    auto number = [](TLuaTable* t, int i) { return t ? t->GetNumber(i, 0) : 0.0; };
    TRect area(int32_t(number(rect, 1)), int32_t(number(rect, 2)), int32_t(number(rect, 3)),
               int32_t(number(rect, 4)));
    float rgba[4];
    for (int i = 0; i < 4; ++i)
        rgba[i] = float(number(colour, i + 1));
    TRenderer* renderer = TRenderer::Get();
    // The clip is set to the same rectangle for the fill and popped afterwards, so the renderer's
    // clip stack is left as it was.
    renderer->PushClipRect(area);
    renderer->FillRect(area, rgba);
    renderer->PopClipRect();
}

// ---------------------------------------------------------------- messages

namespace {

// Whether the thread is one the dialog library runs a file in (it passes
// the file's yields on to the script's coroutine).
bool PassesWaitsOn(lua_State* L)
{
    // Looks the calling thread up as a key in the global gPassingCoroutines; a missing table or a
    // false or absent entry gives false. Both pushed values are popped, so the stack is unchanged.
    lua_getglobal(L, "gPassingCoroutines");
    bool passes = false;
    if (lua_istable(L, -1)) {
        lua_pushthread(L);
        lua_rawget(L, -2);
        passes = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return passes;
}

} // namespace

int TWindowScriptNatives::HandleGetMessage(lua_State* L)
{
    // lua_status is non-zero when the thread is already suspended or has failed, and such a thread
    // cannot yield again.
    if ((L != mScript.GetThread() && !PassesWaitsOn(L)) || lua_status(L) != 0) {
        // Only the script's coroutine, or a file's coroutine that passes its
        // waits on to it, can wait. Elsewhere the wait is an error: answering
        // "no message" would leave every waiting loop spinning for ever.
        return luaL_error(L, "attempt to yield across metamethod/C-call boundary: "
                             "HandleGetMessage called outside the script's coroutine");
    }
    // With exactly one argument it is a timeout in ms: zero or negative gives 0 and values above
    // 4e9 are held at 4e9, e.g. 2500.9 becomes 2500. With no argument or several, the script only
    // suspends.
    if (lua_gettop(L) == 1) {
        double ms = lua_tonumber(L, 1);
        mScript.SetTimer(ms > 0 ? uint32_t(ms < 4e9 ? ms : 4e9) : 0, true, true, false);
    } else {
        mScript.Suspend();
    }
    mScript.SetWaitingState(kWaitingForMessage);
    // The global gYieldResult is the single value yielded to whoever resumes the coroutine.
    lua_getglobal(L, "gYieldResult");
    return lua_yield(L, 1);
}

TMessagePtr TWindowScriptNatives::CreateNamedMessage(int32_t type, const TString& name)
{
    return std::make_unique<TMessage>(type, name);
}

TMessagePtr TWindowScriptNatives::CreateCloseMessage()
{
    TWindow* parent = CurrentParent("CreateCloseMessage");
    // The close message names the current parent by its id text; without a parent it carries an
    // empty text.
    return std::make_unique<TMessage>(kMsgCloseWindow, parent ? parent->GetIdString() : TString());
}

int TWindowScriptNatives::Post(lua_State* L, bool toParent)
{
    // Trims the stack to argument 1, the message, before the wrapper is made from L; any further
    // arguments are dropped.
    lua_settop(L, 1);
    TMessagePtr message = std::make_unique<TLuaMessageWrapper>(L);
    TWindowManager* manager = GetWindowManager();
    if (!manager) {
        WriteLog("PostMessage: no window manager; message %d dropped", message->GetType());
        return 0;
    }
    // A to-parent message targets the top modal's parent, or nothing when the stack is empty or
    // the top modal has no parent; plain posts keep the target the wrapper gave them.
    if (toParent) {
        TModalWindow* top = manager->GetTopModal();
        message->SetTarget(top ? top->GetParent() : nullptr);
    }
    manager->PostMessage(std::move(message));
    return 0;
}

int TWindowScriptNatives::PostMessage(lua_State* L)
{
    return Post(L, false);
}

int TWindowScriptNatives::PostMessageToParent(lua_State* L)
{
    return Post(L, true);
}

// ---------------------------------------------------------------- application services

double TWindowScriptNatives::GetTimer()
{
    return double(::GetTimer());
}

TString TWindowScriptNatives::GetConfig(const TString& key)
{
    return ::GetConfig(key);
}

bool TWindowScriptNatives::IsEnabled(const TString& key)
{
    return ::IsEnabled(key);
}

bool TWindowScriptNatives::StringToClipboard(const TString& text)
{
    TWindowScriptHost* host = mScript.GetHost();
    // False without a script host.
    return host && host->StringToClipboard(text);
}

TString TWindowScriptNatives::GetString(const TString& key, const TString& a1, const TString& a2, const TString& a3,
                                        const TString& a4, const TString& a5)
{
    TWindowScriptHost* host = mScript.GetHost();
    if (!host) {
        WriteLog("_GetString %s: no string table", key.c_str());
        return TString();
    }
    // The five texts are passed to the host's string table as one array in argument order; without
    // a host the answer is empty and the key is logged.
    const TString args[5] = {a1, a2, a3, a4, a5};
    return host->GetString(key, args);
}

// ---------------------------------------------------------------- movies

bool TWindowScriptNatives::StartMovie(const TString& file, bool translate, bool allowInput)
{
    // Movie state lives in the script; these three natives only forward to it.
    return mScript.StartMovie(file, translate, allowInput);
}

bool TWindowScriptNatives::IsMoviePlaying()
{
    return mScript.IsMoviePlaying();
}

void TWindowScriptNatives::StopMovie()
{
    mScript.StopMovie();
}
