/*
 * Helpers that act on a window's named children and resolve labels through the window script. Each
 * looks up its child or script on every call and does nothing, or returns the label unchanged,
 * when it is absent.
 */
#include "game/show/screens/ScreenChildren.h"

#include "platform/Log.h"
#include "ui/Text.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"
#include "ui/WindowScriptHooks.h"

namespace ShowScreens {

void SetShadowText(TWindow& window, const TString& name, const TString& text)
{
    // Each of the three names is looked up on its own, so a missing shadow does not stop the text
    // reaching the others.
    for (const TString& each : {name, name + "_shadow1", name + "_shadow2"})
        if (TText* child = TWindow::Cast<TText>(window.FindChild(each)))
            child->SetText(text);
}

void SetTextColor(TWindow& window, const TString& name, float r, float g, float b, float a)
{
    if (TText* child = TWindow::Cast<TText>(window.FindChild(name)))
        child->SetColor(r, g, b, a);
}

void HideChild(TWindow& window, const TString& name)
{
    // The window itself is never hidden, even when the name finds it.
    if (TWindow* child = window.FindChild(name); child && child != &window)
        child->SetFlags(0);
}

void CloseSelf(TWindow& window)
{
    // It stays on its parent until it is deleted, so that a message it is
    // handling still goes on up; hidden, nothing can click it meanwhile.
    window.SetFlags(window.GetFlags() & ~uint32_t(kWindowShown));
    // With no manager the window is left hidden and still attached to its parent.
    if (TWindowManager* manager = GetWindowManager())
        manager->DeferDelete(&window);
    else
        WriteLog("%s: no window manager; the window is hidden but not deleted", window.GetClassName());
}

TString LookupLabel(const TString& label)
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHooks* script = manager ? manager->GetScript() : nullptr;
    return script ? script->LookupLabel(label) : label;
}

TString LookupLabel(const TString& label, const TString (&args)[5])
{
    TWindowScript* script = GetWindowScript();
    TWindowScriptHost* host = script ? script->GetHost() : nullptr;
    return host ? host->GetString(label, args) : label;
}

} // namespace ShowScreens
