/*
 * Tests window geometry, identity and flags, tree edits, hit testing, event and message routing,
 * drawing passes, timers and lifetimes, each through GoogleTest cases on `TWindow` and its
 * collaborators. `Probe` subclasses `TWindow` and appends one "tag:operation(args)" entry to a
 * shared `Log` for each overridden call, so tests check both which calls happened and their order.
 * Its `handles` list decides which operations report "handled", which steers fall-through and
 * bubbling. Fixtures build small trees of heap windows added with `AddChild`. Tests delete a
 * window directly only after detaching it, or to check that deleting an attached parent also
 * deletes its children. Focus, message queues and deferred deletion need a `TWindowManager` alive;
 * drawing needs a headless display with a screen-sized clip pushed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Task.h"
#include "platform/TaskList.h"
#include "platform/Timer.h"
#include "render/Renderer.h"
#include "support/HeadlessDisplay.h"
#include "support/ScopedHook.h"
#include "ui/ModalWindow.h"
#include "ui/Style.h"
#include "ui/Window.h"
#include "ui/WindowAnim.h"
#include "ui/WindowManager.h"
#include "ui/WindowScriptHooks.h"
#include "ui/WindowSpider.h"

namespace {

using Log = std::vector<std::string>;

// Formats a point as "(x,y)" so log entries and assertions compare plain strings, e.g. {114,76}
// gives "(114,76)".
std::string Pt(TPoint p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// A window that writes what happens to it into a shared log and answers
// "handled" for the operations listed in `handles`.
class Probe : public TWindow {
public:
    // The tag also becomes the window name, which `FindChild` and the `OnSetFocus` log read. A
    // default `TRect` leaves position and size at zero.
    Probe(Log& log, std::string tag, const TRect& rect = TRect()) : mLog(log), mTag(std::move(tag))
    {
        SetName(mTag.c_str());
        MoveTo(rect.left, rect.top);
        SetSize(rect.Width(), rect.Height());
    }
    // Logs "tag:deleted" so lifetime tests can check which windows died and in what order. The
    // referenced `Log` must outlive every `Probe`, which is why each test declares its log before
    // its windows.
    ~Probe() override { mLog.push_back(mTag + ":deleted"); }

    bool Handles(const std::string& op) const
    {
        for (const auto& h : handles)
            if (h == op)
                return true;
        return false;
    }
    // Records "tag:op" plus args, e.g. tag "inner", op "OnKeyUp", args "(66)" gives
    // "inner:OnKeyUp(66)". It then answers whether `op` is listed, so each override reports
    // "handled" only for listed operations.
    bool Note(const std::string& op, const std::string& args = "")
    {
        mLog.push_back(mTag + ":" + op + args);
        return Handles(op);
    }

    // `attach` defaults to true, so an attach is refused only when `attach` is false and
    // "OnAttach" is not listed.
    bool OnAttach() override { return Note("OnAttach") || attach; }
    // Captures the renderer's viewport and clip at the moment `Draw` runs, so tests can check what
    // `DrawTree` set up for this window.
    void Draw() override
    {
        TRect viewport, clip;
        TRenderer::Get()->GetViewport(viewport);
        TRenderer::Get()->GetClipRect(clip);
        drawViewport = viewport;
        drawClip = clip;
        Note("Draw");
    }
    void PostDraw() override { Note("PostDraw"); }
    bool OnMessage(TMessage* m) override { return Note("OnMessage", "(" + std::string(m->GetName().c_str()) + ")"); }
    // The return value decides whether the timer keeps running: false ends it, as the lifetime
    // test checks.
    bool Update() override
    {
        Note("Update");
        return keepTimer;
    }
    bool OnMouseDown(TPoint p) override { return Note("OnMouseDown", Pt(p)); }
    bool OnMouseButton(int32_t code, TPoint p) override { return Note("OnMouseButton", std::to_string(code) + Pt(p)); }
    bool OnMouseUp(TPoint p) override { return Note("OnMouseUp", Pt(p)); }
    bool OnMouseMove(TPoint p) override { return Note("OnMouseMove", Pt(p)); }
    // The base `OnMouseHover` runs first so the manager's hover handler is asked; the `handles`
    // list is only a fallback.
    bool OnMouseHover(TPoint p) override
    {
        Note("OnMouseHover", Pt(p));
        return TWindow::OnMouseHover(p) || Handles("OnMouseHover");
    }
    bool OnChar(int32_t c) override { return Note("OnChar", "(" + std::to_string(c) + ")"); }
    bool OnKeyDown(int32_t key, int32_t extra) override
    {
        return Note("OnKeyDown", "(" + std::to_string(key) + "," + std::to_string(extra) + ")");
    }
    bool OnKeyUp(int32_t key) override { return Note("OnKeyUp", "(" + std::to_string(key) + ")"); }
    // Logs the previous focus window's name, or "null" when nothing had the focus.
    void OnSetFocus(TWindow* previous) override
    {
        Note("OnSetFocus", "(" + std::string(previous ? previous->GetName().c_str() : "null") + ")");
    }

    // Test access to the flag bits SetFlags keeps.
    void Change(uint32_t add, uint32_t remove) { ChangeFlags(add, remove); }

    // Operations this probe claims. It is empty by default, so events fall through to siblings and
    // parents unless a test lists them.
    std::vector<std::string> handles;
    bool attach = true;
    // Value returned by `Update`; set it to false to end the window's timer at its next run.
    bool keepTimer = true;
    TRect drawViewport, drawClip;

private:
    Log& mLog;
    std::string mTag;
};

// A modal window with a size.
std::unique_ptr<TModalWindow> MakeModal(const char* name, int32_t w, int32_t h)
{
    // The returned pointer owns the modal window, and deleting it deletes the children added
    // later, as the timer test relies on.
    auto modal = std::make_unique<TModalWindow>();
    modal->SetName(name);
    modal->SetSize(w, h);
    return modal;
}

// Records what reaches the window script.
class ScriptProbe : public TWindowScriptHooks {
public:
    void SetCurrentParent(TWindow* window) override { parent = window; }
    TWindow* GetCurrentParent() const override { return parent; }
    bool SetTranslateLabels(bool) override { return false; }
    bool RunFile(const TString&) override { return false; }
    bool RunString(const TString&) override { return false; }
    // Records only the name; the message test uses this to check that only messages nobody on the
    // window path took reach the script.
    void DeliverMessage(TMessagePtr message) override { delivered.push_back(message->GetName().c_str()); }
    TWindow* parent = nullptr;
    std::vector<std::string> delivered;
};

// Takes every target-less message and keeps "type:name".
class MessageCatcher : public TMessageListener {
public:
    explicit MessageCatcher(std::vector<std::string>& out) : mOut(out) {}
    // Returning true claims every target-less message, so a message goes no further than the
    // catcher. A type 3 message named "to-leaf" is recorded as "3:to-leaf".
    bool Offer(TMessage* m) override
    {
        mOut.push_back(std::to_string(m->GetType()) + ":" + m->GetName().c_str());
        return true;
    }

private:
    std::vector<std::string>& mOut;
};

// Fields the caller does not pass stay zero, e.g. a key event built with only `param`.
TPlatformEvent Event(int32_t type, int32_t x = 0, int32_t y = 0, int32_t param = 0, int32_t param2 = 0)
{
    TPlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.param = param;
    e.param2 = param2;
    return e;
}

// Drops entries containing ":op". For example, `Without(log, "PostDraw")` removes "root:PostDraw"
// but keeps "root:Draw", because the match includes the colon.
Log Without(const Log& log, const std::string& op)
{
    Log out;
    for (const auto& l : log)
        if (l.find(":" + op) == std::string::npos)
            out.push_back(l);
    return out;
}

// ---------------------------------------------------------------------------
// Geometry

TEST(WindowGeometry, StyleGeometryTable)
{
    struct Case {
        const char* what;
        int32_t x, w, align;
        // The parent is 800 wide in every case, so relative values resolve against 800.
        int32_t left, width; // expected; left -1 = nothing applied
    };
    // Worked values with a parent width of 800. Centre offset 80000 with width 100 gives
    // 400-50=350, and 80020 gives 370. 160000-10 gives 800-10=790, and right alignment subtracts
    // the width to give 690. A position of -20 gives 780. Size 160000 stretches to 800-10=790.
    // Size -50 at 100 extends back to left 50, width 50. A centred stretch with offset +10 gives
    // left 20, width 780.
    const Case cases[] = {
        {"pixels", 10, 100, 0, 10, 100},
        {"centre offset", 80000, 100, 0, 350, 100},
        {"centre offset +20", 80020, 100, 0, 370, 100},
        {"from the far edge", 160000 - 10, 100, 0, 790, 100},
        {"far edge, right-aligned", 160000 - 10, 100, 0x2, 690, 100},
        {"negative position", -20, 100, 0, 780, 100},
        {"stretch to the far edge", 10, 160000, 0, 10, 790},
        {"stretch less 20", 10, 160000 - 20, 0, 10, 770},
        {"negative size extends back", 100, -50, 0, 50, 50},
        {"negative position and size", -20, -100, 0, 680, 100},
        {"centre-aligned pixels", 400, 100, 0x1, 350, 100},
        {"right-aligned pixels", 400, 100, 0x2, 300, 100},
        {"centring wins over right", 400, 100, 0x3, 350, 100},
        {"centred stretch, offset +10", 80010, 160000, 0, 20, 780},
        {"centred stretch, offset -10", 79990, 160000, 0, 0, 780},
        {"relative position, size 0", 80000, 0, 0, -1, 0},
        {"backward size beyond range", 10, -90000, 0, -1, 0},
        {"overflowing position", 2000000000, 2000000000, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        TWindow parent;
        parent.SetSize(800, 600);
        auto* child = new Probe(log, "c");
        parent.AddChild(child, false);
        TValueStyle style;
        // The vertical values follow one rule: a centre offset of 80000 when x is one, else plain
        // pixel 5, always with height 20.
        style.Set("x", c.x).Set("w", c.w).Set("align", c.align);
        // The vertical axis reads the same encoding against the height.
        style.Set("y", c.x == 80000 ? 80000 : 5).Set("h", 20);
        child->Init(style);
        // Rows marked -1 expect `Init` to apply nothing at all, not even the size, so the rect
        // stays empty and the other checks are skipped.
        if (c.left < 0) {
            EXPECT_EQ(child->GetRect(), TRect());
            continue;
        }
        EXPECT_EQ(child->GetRect().left, c.left);
        EXPECT_EQ(child->GetWidth(), c.width);
        // Centred vertically in a 600-high parent with height 20 gives 300-10=290.
        EXPECT_EQ(child->GetRect().top, c.x == 80000 ? 290 : 5);
        EXPECT_EQ(child->GetHeight(), 20);
    }
}

TEST(WindowGeometry, VerticalAxisUsesHeightAndItsAlignBits)
{
    TWindow parent;
    parent.SetSize(800, 600);
    auto* child = new TWindow();
    parent.AddChild(child, false);
    TValueStyle style;
    // With a 600-high parent, 0x8 treats y as the bottom edge, as 0x2 does for x: top = 500-100 =
    // 400.
    style.Set("x", 10).Set("w", 10).Set("y", 500).Set("h", 100).Set("align", 0x8);
    child->Init(style);
    EXPECT_EQ(child->GetRect(), TRect(10, 400, 20, 500));

    auto* other = new TWindow();
    parent.AddChild(other, false);
    // Centring around y 300 with height 100 gives 300-50 = 250 for the top.
    style.Set("y", 300).Set("align", 0x4 | 0x8); // centring wins
    other->Init(style);
    EXPECT_EQ(other->GetRect(), TRect(10, 250, 20, 350));
}

TEST(WindowGeometry, WhatTheWindowHasWinsAndRelativeValuesNeedAParentExtent)
{
    TWindow parent;
    parent.SetSize(800, 600);
    auto* child = new TWindow();
    parent.AddChild(child, false);
    // The position and the non-zero width set here survive `Init`; only the zero height is filled
    // from the style, giving a bottom of 9+60=69.
    child->MoveTo(7, 9);
    child->SetSize(30, 0);
    TValueStyle style;
    style.Set("x", 100).Set("y", 100).Set("w", 50).Set("h", 60);
    child->Init(style);
    EXPECT_EQ(child->GetRect(), TRect(7, 9, 37, 69)); // position and width kept, height taken

    TWindow empty; // no width: a relative value applies nothing
    auto* inner = new TWindow();
    empty.AddChild(inner, false);
    style.Clear();
    // x -10 counts from the far edge, which needs the parent's width. `empty` has width 0, so the
    // whole style, sizes included, is ignored.
    style.Set("x", -10).Set("w", 5).Set("h", 5);
    inner->Init(style);
    EXPECT_EQ(inner->GetRect(), TRect());
    // x 3 is a plain pixel value and needs no extent, so position and size apply: (3,0)-(8,5).
    style.Set("x", 3);
    inner->Init(style);
    EXPECT_EQ(inner->GetRect(), TRect(3, 0, 8, 5));

    // Without a parent only the alignment is applied.
    TWindow lone;
    style.Clear();
    // With no parent, right alignment alone moves the window: left = 100-40 = 60.
    style.Set("x", 100).Set("w", 40).Set("h", 10).Set("align", 0x2);
    lone.Init(style);
    EXPECT_EQ(lone.GetRect(), TRect(60, 0, 100, 10));
}

TEST(WindowGeometry, InitReadsTheNameAndPostInitFitsToChildren)
{
    TWindow parent;
    TValueStyle style;
    style.Set("name", "panel").Set("w", 10).Set("h", 10);
    parent.Init(style);
    EXPECT_EQ(parent.GetName(), "panel");
    EXPECT_EQ(parent.GetRect(), TRect(0, 0, 10, 10));

    auto* a = new TWindow();
    a->MoveTo(5, 40);
    a->SetSize(100, 10); // right 105, bottom 50
    auto* b = new TWindow();
    b->MoveTo(0, 0);
    b->SetSize(20, 70);
    parent.AddChild(a, false);
    parent.AddChild(b, false);
    TValueStyle noFit;
    // `PostInit` grows the window only when the style has "fit". The fit then takes the largest
    // child right edge (a: 5+100=105) and bottom edge (b: 0+70=70).
    parent.PostInit(noFit);
    EXPECT_EQ(parent.GetRect(), TRect(0, 0, 10, 10));
    TValueStyle fit;
    fit.Set("fit", true);
    parent.PostInit(fit);
    EXPECT_EQ(parent.GetRect(), TRect(0, 0, 105, 70));

    // Fitting never shrinks.
    parent.SetSize(200, 200);
    parent.FitToChildren();
    EXPECT_EQ(parent.GetRect(), TRect(0, 0, 200, 200));
}

TEST(WindowGeometry, ScreenRectAndPointConversions)
{
    TWindow root;
    root.MoveTo(100, 50);
    root.SetSize(500, 500);
    auto* mid = new TWindow();
    mid->MoveTo(10, 20);
    mid->SetSize(200, 200);
    root.AddChild(mid, false);
    auto* leaf = new TWindow();
    leaf->MoveTo(3, 4);
    leaf->SetSize(30, 40);
    mid->AddChild(leaf, false);

    // Screen offsets add up along the chain: 100+10+3=113 and 50+20+4=74, with the 30x40 size
    // giving 143 and 114.
    EXPECT_EQ(leaf->GetScreenRect(), TRect(113, 74, 143, 114));
    EXPECT_EQ(leaf->GetClientRect(), TRect(0, 0, 30, 40));
    TPoint s = leaf->ClientToScreen({1, 2});
    EXPECT_EQ(Pt(s), "(114,76)");
    EXPECT_EQ(Pt(leaf->ScreenToClient(s)), "(1,2)");
    // These conversions use only the window's own offset (3,4), not its ancestors'.
    EXPECT_EQ(Pt(leaf->ChildToParent({1, 2})), "(4,6)");
    EXPECT_EQ(Pt(leaf->ParentToChild({4, 6})), "(1,2)");

    leaf->MoveTo(0, 1); // keeps the size
    EXPECT_EQ(leaf->GetRect(), TRect(0, 1, 30, 41));
}

// ---------------------------------------------------------------------------
// Identity, flags, tree

TEST(WindowTree, IdsCountUpAndFormatAsPaddedHex)
{
    // Windows constructed one after another get consecutive ids. `FormatId` gives eight characters
    // of lowercase hex, right-aligned with spaces.
    TWindow a, b, c;
    EXPECT_EQ(b.GetId(), a.GetId() + 1);
    EXPECT_EQ(c.GetId(), a.GetId() + 2);
    EXPECT_EQ(TWindow::FormatId(0), "       0");
    EXPECT_EQ(TWindow::FormatId(0x1a), "      1a");
    EXPECT_EQ(TWindow::FormatId(0x12345678), "12345678");
    EXPECT_EQ(c.GetIdString(), TWindow::FormatId(c.GetId()));
}

TEST(WindowTree, KindTestsAndCreator)
{
    // `GetCreator` returns a new window that the caller owns, hence the `unique_ptr`.
    std::unique_ptr<TWindow> made(TWindow::GetCreator());
    EXPECT_STREQ(made->GetClassName(), "TWindow");
    EXPECT_TRUE(made->IsKindOf(TWindow::TypeId()));
    EXPECT_FALSE(made->IsKindOf(TModalWindow::TypeId()));
    // `Cast` returns null both for a type mismatch and for a null argument.
    EXPECT_EQ(TWindow::Cast<TModalWindow>(made.get()), nullptr);
    auto modal = MakeModal("m", 10, 10);
    EXPECT_TRUE(modal->IsKindOf(TWindow::TypeId()));
    EXPECT_EQ(TWindow::Cast<TModalWindow>(modal.get()), modal.get());
    EXPECT_EQ(TWindow::Cast<TWindow>(nullptr), nullptr);
}

TEST(WindowTree, SetFlagsReplacesOnlyTheUpperByte)
{
    Log log;
    Probe w(log, "w");
    // A new window starts with only `kWindowShown` set.
    EXPECT_EQ(w.GetFlags(), uint32_t(kWindowShown));
    w.Change(kWindowModalRoot | kWindowTakesFocus, 0);
    // The expected value shows that `SetFlags` dropped the shown bit and did not keep
    // `kWindowRadioGroup` or 0x10000. Bits set earlier through `ChangeFlags` survive.
    w.SetFlags(kWindowOpaqueCover | kWindowRadioGroup | 0x10000);
    EXPECT_EQ(w.GetFlags(), uint32_t(kWindowModalRoot | kWindowTakesFocus | kWindowOpaqueCover));
    EXPECT_TRUE(w.HasFlags(kWindowModalRoot | kWindowOpaqueCover));
    EXPECT_FALSE(w.HasFlags(kWindowShown));

    // The mask keeps every bit except `kWindowOpaqueCover`. With false, the walk clears it only on
    // the walked window's direct children.
    TWindowClearFlags clear(~uint32_t(kWindowOpaqueCover), false);
    TWindow parent;
    auto* child = new Probe(log, "child");
    parent.AddChild(child, false);
    child->SetFlags(kWindowShown | kWindowOpaqueCover);
    auto* grandchild = new TWindow();
    child->AddChild(grandchild, false);
    grandchild->SetFlags(kWindowShown | kWindowOpaqueCover);
    parent.Walk(clear);
    EXPECT_EQ(child->GetFlags(), uint32_t(kWindowShown));
    EXPECT_TRUE(grandchild->HasFlags(kWindowOpaqueCover)); // not recursive
    TWindowClearFlags deep(~uint32_t(kWindowOpaqueCover), true);
    parent.Walk(deep);
    EXPECT_EQ(grandchild->GetFlags(), uint32_t(kWindowShown));
}

TEST(WindowTree, NewChildGoesToTheFrontAndAListedChildKeepsItsPlace)
{
    Log log;
    TWindow parent;
    auto* a = new Probe(log, "a");
    auto* b = new Probe(log, "b");
    auto* c = new Probe(log, "c");
    // Only the add with `true` calls `OnAttach`, so the log has just "b:OnAttach". Each new child
    // goes to the front, giving c, b, a.
    EXPECT_TRUE(parent.AddChild(a, false));
    EXPECT_TRUE(parent.AddChild(b, true));
    EXPECT_TRUE(parent.AddChild(c, false));
    EXPECT_EQ(parent.GetChildren(), (std::vector<TWindow*>{c, b, a}));
    EXPECT_EQ(log, (Log{"b:OnAttach"}));
    // Adding a child that is already listed succeeds without moving it.
    EXPECT_TRUE(parent.AddChild(a, false));
    EXPECT_EQ(parent.GetChildren(), (std::vector<TWindow*>{c, b, a}));
    EXPECT_EQ(a->GetParent(), &parent);
    // `AddChild` refuses the window itself, null, and any ancestor of the receiver.
    EXPECT_FALSE(parent.AddChild(&parent, false));
    EXPECT_FALSE(parent.AddChild(nullptr, false));
    EXPECT_FALSE(a->AddChild(&parent, false)); // no cycles
}

TEST(WindowTree, RefusedAttachUndoesOnlyThatChild)
{
    Log log;
    TWindow parent;
    auto* a = new Probe(log, "a");
    auto* b = new Probe(log, "b");
    parent.AddChild(a, false);
    parent.AddChild(b, false);
    b->attach = false;
    // A listed child refusing a new attach leaves, even when not in front.
    auto* front = new Probe(log, "front");
    parent.AddChild(front, false);
    // b refuses the attach, so the call fails and b leaves the list and loses its parent. a and
    // front are untouched.
    EXPECT_FALSE(parent.AddChild(b, true));
    EXPECT_EQ(parent.GetChildren(), (std::vector<TWindow*>{front, a}));
    EXPECT_EQ(b->GetParent(), nullptr);

    // Afterwards b belongs to no one, so the test deletes it itself.
    EXPECT_FALSE(parent.AddChild(b, true)); // a new child refusing
    EXPECT_EQ(parent.GetChildren(), (std::vector<TWindow*>{front, a}));
    EXPECT_EQ(b->GetParent(), nullptr);
    delete b;
}

TEST(WindowTree, RemoveChildAndMovingToAnotherParent)
{
    Log log;
    TWindow first, second;
    auto* a = new Probe(log, "a");
    first.AddChild(a, false);
    // Removing a window that is not a child returns null; removing a child returns the parent it
    // had.
    EXPECT_EQ(first.RemoveChild(&second), nullptr);
    // Adding to another parent takes it off the first list.
    second.AddChild(a, false);
    EXPECT_TRUE(first.GetChildren().empty());
    EXPECT_EQ(a->GetParent(), &second);
    EXPECT_EQ(second.RemoveChild(a), &second);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(second.RemoveChild(a), nullptr);
    EXPECT_EQ(a->SetParent(&first), nullptr); // stores only
    // `SetParent` returns the previous parent. Resetting it to null leaves a detached before it is
    // deleted.
    EXPECT_EQ(a->SetParent(nullptr), &first);
    delete a;
}

TEST(WindowTree, IsShownWalksToTheModalRoot)
{
    Log log;
    // `IsShown` requires every window from this one up to the first `kWindowModalRoot` window to
    // have `kWindowShown`.
    auto root = std::make_unique<Probe>(log, "root");
    root->Change(kWindowModalRoot, 0);
    auto* mid = new TWindow();
    root->AddChild(mid, false);
    auto* leaf = new TWindow();
    mid->AddChild(leaf, false);
    EXPECT_TRUE(leaf->IsShown());
    mid->SetFlags(0);
    EXPECT_FALSE(leaf->IsShown());
    mid->SetFlags(kWindowShown);
    root->SetFlags(0);
    EXPECT_FALSE(leaf->IsShown());
    root->SetFlags(kWindowShown);
    // Without a modal root above, nothing is shown.
    TWindow lone;
    auto* loneChild = new TWindow();
    lone.AddChild(loneChild, false);
    EXPECT_FALSE(loneChild->IsShown());
    EXPECT_FALSE(lone.IsShown());
}

TEST(WindowTree, GetModalWindowFindsTheNearestModalAncestor)
{
    Log log;
    auto outer = MakeModal("outer", 100, 100);
    auto* inner = new TModalWindow();
    outer->AddChild(inner, false);
    auto* panel = new TWindow();
    inner->AddChild(panel, false);
    EXPECT_EQ(panel->GetModalWindow(), inner);
    EXPECT_EQ(inner->GetModalWindow(), outer.get()); // not the window itself
    EXPECT_EQ(outer->GetModalWindow(), nullptr);

    // A modal root that is not a TModalWindow ends the search with nothing.
    auto* fake = new Probe(log, "fake");
    // `fake` carries the modal-root flag without being a `TModalWindow`, so the upward search
    // stops at it with no result.
    fake->Change(kWindowModalRoot, 0);
    panel->AddChild(fake, false);
    auto* below = new TWindow();
    fake->AddChild(below, false);
    EXPECT_EQ(below->GetModalWindow(), nullptr);
}

TEST(WindowTree, FindChildSearchesInListOrderToADepth)
{
    TWindow root;
    root.SetName("root");
    auto* a = new TWindow();
    a->SetName("a");
    auto* b = new TWindow();
    b->SetName("b");
    auto* deep = new TWindow();
    deep->SetName("x");
    auto* shallow = new TWindow();
    shallow->SetName("x");
    root.AddChild(a, false);
    root.AddChild(b, false); // front: b, a
    a->AddChild(shallow, false);
    b->AddChild(new TWindow(), false);
    b->GetChildren()[0]->AddChild(deep, false);

    // Depth 0 checks only the window itself, depth 1 adds direct children, and -1 sets no limit.
    // With depth 2, b's branch reaches only its unnamed child, and `deep` sits one level lower, so
    // the search moves on to a and finds `shallow`.
    EXPECT_EQ(root.FindChild("root", 0), &root);
    EXPECT_EQ(root.FindChild("a", 0), nullptr);
    EXPECT_EQ(root.FindChild("a", 1), a);
    EXPECT_EQ(root.FindChild("x", 1), nullptr);
    EXPECT_EQ(root.FindChild("x", 2), shallow); // deep is three levels down
    EXPECT_EQ(root.FindChild("x", -1), deep);   // b comes first in the list
    EXPECT_EQ(root.FindChild("none", -1), nullptr);
}

TEST(WindowTree, WalkOrderStopAndChangesDuringTheWalk)
{
    // Returning false from `Visit` stops the walk after the current window.
    struct Collect : TWindowSpider {
        std::vector<TWindow*> seen;
        TWindow* stopAt = nullptr;
        std::function<void(TWindow*)> onVisit;
        bool Visit(TWindow* w) override
        {
            seen.push_back(w);
            if (onVisit)
                onVisit(w);
            return w != stopAt;
        }
    };
    TWindow parent;
    auto* a = new TWindow();
    auto* b = new TWindow();
    auto* c = new TWindow();
    parent.AddChild(a, false);
    parent.AddChild(b, false);
    parent.AddChild(c, false); // c, b, a

    Collect forward;
    parent.Walk(forward);
    EXPECT_EQ(forward.seen, (std::vector<TWindow*>{c, b, a}));
    Collect backward;
    // `true` walks the list back to front.
    parent.Walk(backward, true);
    EXPECT_EQ(backward.seen, (std::vector<TWindow*>{a, b, c}));
    Collect stopping;
    stopping.stopAt = b;
    parent.Walk(stopping);
    EXPECT_EQ(stopping.seen, (std::vector<TWindow*>{c, b}));

    // A visit that removes the next child and adds a new one: the removed one
    // is not visited, the new one neither.
    Collect changing;
    auto* added = new TWindow();
    // The visit removes b, the next child, and puts `added` at the front. The walk goes on to a,
    // skipping both. The parent owns `added`; b is detached, so the test deletes it.
    changing.onVisit = [&](TWindow* w) {
        if (w == c) {
            parent.RemoveChild(b);
            parent.AddChild(added, false);
        }
    };
    parent.Walk(changing);
    EXPECT_EQ(changing.seen, (std::vector<TWindow*>{c, a}));
    delete b;

    // Every child here has an empty rect, so the expected right edge is 0.
    GetLargest largest(parent);
    EXPECT_EQ(largest.GetRight(), 0);
}

// ---------------------------------------------------------------------------
// Hit testing and event dispatch

// root (modal root, 400x300) with children, front first:
//   front (10,10)-(110,110)   over
//   back  (50,50)-(250,250)   which holds  inner (20,20)-(120,120)
struct DispatchFixture : ::testing::Test {
    // root owns back and front; inner sits inside back. The catcher collects messages the modal
    // root posts for unhandled input.
    void SetUp() override
    {
        root = MakeModal("root", 400, 300);
        back = new Probe(log, "back", TRect(50, 50, 250, 250));
        inner = new Probe(log, "inner", TRect(20, 20, 120, 120));
        front = new Probe(log, "front", TRect(10, 10, 110, 110));
        root->AddChild(back, false);
        back->AddChild(inner, false);
        root->AddChild(front, false);
        manager.AddMessageListener(std::make_unique<MessageCatcher>(messages));
    }
    // The manager queues posted messages, so they reach the catcher only after `DispatchMessages`.
    std::vector<std::string> Messages()
    {
        manager.DispatchMessages();
        return messages;
    }

    TWindowManager manager;
    Log log;
    std::vector<std::string> messages;
    // Declared after `log` and `manager`, root is destroyed first, so probe destructors still
    // write to a live log.
    std::unique_ptr<TModalWindow> root;
    Probe* back = nullptr;
    Probe* inner = nullptr;
    Probe* front = nullptr;
};

TEST_F(DispatchFixture, HitTestTakesTheFrontShownChildAndDescends)
{
    // Points are in root's coordinates, and a rect's right and bottom edges are exclusive. (80,80)
    // lies in front; (110,110) lies outside front but inside back.
    EXPECT_EQ(root->GetChildAt({80, 80}), front);
    EXPECT_EQ(root->GetChildAt({109, 109}), front);
    EXPECT_EQ(root->GetChildAt({110, 110}), back); // right and bottom are outside
    EXPECT_EQ(root->GetChildAt({5, 5}), nullptr);

    // `FindDeepest` rewrites the point into the found window's coordinates: (120,130) minus back's
    // (50,50) is (70,80), then minus inner's (20,20) is (50,60). A depth limit of 1 stops at back,
    // and 0 returns root with the point unchanged.
    TPoint p{120, 130};
    EXPECT_EQ(root->FindDeepest(p), inner);
    EXPECT_EQ(Pt(p), "(50,60)");
    p = {120, 130};
    EXPECT_EQ(root->FindDeepest(p, 1), back);
    EXPECT_EQ(Pt(p), "(70,80)");
    p = {120, 130};
    EXPECT_EQ(root->FindDeepest(p, 0), root.get());
    p = {399, 299};
    EXPECT_EQ(root->FindDeepest(p), root.get());

    front->SetFlags(0); // hidden: not hit
    EXPECT_EQ(root->GetChildAt({80, 80}), back);
    back->SetFlags(0);
    p = {120, 130};
    EXPECT_EQ(root->FindDeepest(p), root.get());
}

TEST_F(DispatchFixture, EachEventTypeReachesItsOperation)
{
    struct Case {
        TPlatformEvent event;
        const char* expected;
    };
    // Key and char events keep only the low byte of `param`: 0x141 gives 0x41=65, 0x142 gives 66,
    // and 0x1e9 gives 0xe9=233.
    const Case cases[] = {
        {Event(kEventLeftDown, 1, 2), "inner:OnMouseDown(1,2)"},
        {Event(kEventButton, 1, 2, kButtonWheelBack), "inner:OnMouseButton7(1,2)"},
        {Event(kEventLeftUp, 1, 2), "inner:OnMouseUp(1,2)"},
        {Event(kEventMouseMove, 1, 2), "inner:OnMouseMove(1,2)"},
        {Event(kEventHover, 1, 2), "inner:OnMouseHover(1,2)"},
        {Event(kEventKeyDown, 0, 0, 0x141, 9), "inner:OnKeyDown(65,9)"}, // the low byte
        {Event(kEventKeyUp, 0, 0, 0x142), "inner:OnKeyUp(66)"},
        {Event(kEventChar, 0, 0, 0x1e9), "inner:OnChar(233)"},
    };
    const char* ops[] = {"OnMouseDown", "OnMouseButton", "OnMouseUp", "OnMouseMove",
                         "OnMouseHover", "OnKeyDown", "OnKeyUp", "OnChar"};
    // inner claims every operation, so nothing falls through and each event logs exactly one
    // entry.
    for (const char* op : ops)
        inner->handles.push_back(op);
    for (const Case& c : cases) {
        log.clear();
        EXPECT_TRUE(inner->DispatchEvent(c.event));
        EXPECT_EQ(log, (Log{c.expected}));
    }
    log.clear();
    EXPECT_FALSE(inner->DispatchEvent(Event(kEventPaint))); // no operation for it
    EXPECT_TRUE(log.empty());
}

TEST_F(DispatchFixture, UnhandledClickFallsThroughToTheNextSiblingThenTheParent)
{
    // (80, 80) in root: inside front at (70,70) and inside back's inner at (10,10).
    front->DispatchEvent(Event(kEventMouseMove, 70, 70));
    // Root point (80,80) is in front at (70,70). Unhandled there, it goes to the next sibling,
    // back, where the hit test reaches inner at 80-50-20=10. Unhandled there too, it bubbles to
    // back at 30.
    EXPECT_EQ(log, (Log{"front:OnMouseMove(70,70)", "inner:OnMouseMove(10,10)", "back:OnMouseMove(30,30)"}));

    log.clear();
    // The path is the same as before; the dispatch now returns true because back claims the event.
    back->handles = {"OnMouseMove"};
    EXPECT_TRUE(front->DispatchEvent(Event(kEventMouseMove, 70, 70)));
    EXPECT_EQ(log, (Log{"front:OnMouseMove(70,70)", "inner:OnMouseMove(10,10)", "back:OnMouseMove(30,30)"}));

    // A point only in front goes straight to the parent (the modal root).
    log.clear();
    // Front's (5,5) is root's (15,15), outside back, so no sibling gets it. The modal root does
    // not post a mouse move.
    EXPECT_FALSE(front->DispatchEvent(Event(kEventMouseMove, 5, 5)));
    EXPECT_EQ(log, (Log{"front:OnMouseMove(5,5)"}));
    EXPECT_TRUE(Messages().empty());

    // A hidden later sibling is passed over.
    log.clear();
    back->SetFlags(0);
    front->DispatchEvent(Event(kEventMouseMove, 70, 70));
    EXPECT_EQ(log, (Log{"front:OnMouseMove(70,70)"}));
}

TEST_F(DispatchFixture, KeyEventsBubbleToTheParentOnly)
{
    // A key event has no point: it is not handed to siblings.
    auto* child = new Probe(log, "child", TRect(0, 0, 10, 10));
    front->AddChild(child, false);
    // A key event skips siblings and only bubbles through parents.
    child->DispatchEvent(Event(kEventKeyUp, 0, 0, 40));
    EXPECT_EQ(log, (Log{"child:OnKeyUp(40)", "front:OnKeyUp(40)"}));
}

TEST_F(DispatchFixture, UnhandledInputAtTheModalRootIsPosted)
{
    // Of these events, only key-down and left-up end up as messages when nobody handles them. Each
    // message is recorded with its type and name.
    root->DispatchEvent(Event(kEventKeyDown, 0, 0, 'A'));
    root->DispatchEvent(Event(kEventLeftUp, 3, 3));
    root->DispatchEvent(Event(kEventLeftDown, 3, 3));
    root->DispatchEvent(Event(kEventMouseMove, 3, 3));
    root->DispatchEvent(Event(kEventKeyUp, 0, 0, 'B'));
    inner->DispatchEvent(Event(kEventKeyDown, 0, 0, 0x100 + 'Z')); // bubbles up to the root
    EXPECT_EQ(Messages(), (std::vector<std::string>{"4:raw:A", "4:mouse:up", "4:raw:Z"}));
}

TEST_F(DispatchFixture, LeftPressGivesFocusToTheNearestFocusableWindowOnce)
{
    // Both windows are made focusable through `ChangeFlags`, which `SetFlags` does not clear.
    back->Change(kWindowTakesFocus, 0);
    front->Change(kWindowTakesFocus, 0);
    manager.SetFocus(nullptr);
    // inner is not focusable: back, its parent, takes the focus.
    inner->DispatchEvent(Event(kEventLeftDown, 1, 1));
    EXPECT_EQ(manager.GetFocus(), back);
    EXPECT_EQ(Without(log, "OnMouseDown"), (Log{"back:OnSetFocus(null)"}));

    // front takes it; the fall-through to back does not take it again.
    log.clear();
    // front takes the focus from back. The press then falls through to inner and back, and back
    // does not take the focus again.
    front->DispatchEvent(Event(kEventLeftDown, 70, 70));
    EXPECT_EQ(manager.GetFocus(), front);
    EXPECT_EQ(log, (Log{"front:OnMouseDown(70,70)", "front:OnSetFocus(back)", "inner:OnMouseDown(10,10)",
                        "back:OnMouseDown(30,30)"}));

    // Handled presses move the focus too; other events never do.
    log.clear();
    // inner claims the press, yet the focus still moves to back, its nearest focusable ancestor. A
    // left-up or a right button event leaves the focus where it is.
    inner->handles = {"OnMouseDown"};
    inner->DispatchEvent(Event(kEventLeftDown, 1, 1));
    EXPECT_EQ(manager.GetFocus(), back);
    inner->DispatchEvent(Event(kEventLeftUp, 1, 1));
    front->DispatchEvent(Event(kEventButton, 1, 1, kButtonRightDown));
    EXPECT_EQ(manager.GetFocus(), back);

    // Nothing focusable up to the modal root leaves the focus alone... except
    // that the modal window itself takes it.
    back->Change(0, kWindowTakesFocus);
    // With nothing focusable below root, the press gives the focus to the modal window itself.
    inner->DispatchEvent(Event(kEventLeftDown, 1, 1));
    EXPECT_EQ(manager.GetFocus(), root.get());
}

TEST_F(DispatchFixture, HoverAsksTheManagersHandler)
{
    struct Handler : THoverHandler {
        TWindow* window = nullptr;
        int32_t x = 0, y = 0;
        bool OnMouseHover(TWindow* w, int32_t px, int32_t py) override
        {
            window = w;
            x = px;
            y = py;
            return true;
        }
    } handler;
    // With no handler installed, the base hover answers false.
    EXPECT_FALSE(inner->TWindow::OnMouseHover({1, 1}));
    manager.SetHoverHandler(&handler);
    EXPECT_TRUE(inner->DispatchEvent(Event(kEventHover, 4, 5)));
    EXPECT_EQ(handler.window, inner);
    EXPECT_EQ(handler.x, 4);
    EXPECT_EQ(handler.y, 5);
    // Cleared because `handler` is local, while the fixture's manager outlives the test body.
    manager.SetHoverHandler(nullptr);
}

// ---------------------------------------------------------------------------
// Messages

TEST_F(DispatchFixture, SendMessageClimbsToTheModalRootThenFocusThenScript)
{
    ScriptProbe script;
    manager.Init(&script);
    // The live message count is taken before sending, so the test can check that each message is
    // deleted once it is handled or dropped.
    const uint32_t live = TMessage::LiveCount();

    back->handles = {"OnMessage"};
    // `SendMessage` takes ownership of the raw new message.
    inner->SendMessage(new TMessage(3, "one"));
    EXPECT_EQ(log, (Log{"inner:OnMessage(one)", "back:OnMessage(one)"}));
    EXPECT_EQ(TMessage::LiveCount(), live); // the handler's window deleted it

    // Nobody on the way takes it: the modal window's focus window is asked,
    // then the script gets it.
    log.clear();
    back->handles.clear();
    // The modal window's focus window is asked after the upward climb fails, and before the
    // script.
    root->SetFocusWindow(front);
    inner->SendMessage(new TMessage(3, "two"));
    EXPECT_EQ(log, (Log{"inner:OnMessage(two)", "back:OnMessage(two)", "front:OnMessage(two)"}));
    EXPECT_EQ(script.delivered, (std::vector<std::string>{"two"}));

    log.clear();
    front->handles = {"OnMessage"};
    inner->SendMessage(new TMessage(3, "three"));
    EXPECT_EQ(script.delivered.size(), 1u);

    // Null target, and a tree with no modal root: deleted.
    TWindow::SendMessageTo(nullptr, std::make_unique<TMessage>(3, "four"));
    // A null target and a tree with no modal root both delete the message, so the live count
    // returns to the snapshot.
    TWindow lone;
    lone.SendMessage(new TMessage(3, "five"));
    EXPECT_EQ(TMessage::LiveCount(), live);
    // Detaches the script probe before it goes out of scope.
    manager.Init(nullptr);
}

// ---------------------------------------------------------------------------
// Drawing

struct DrawFixture : ::testing::Test {
    // Pushing a screen-sized clip gives a base clip depth of 1, which the drawing test expects to
    // see restored.
    void SetUp() override { TRenderer::Get()->PushClipRect(TRect(0, 0, 800, 600)); }
    THeadlessDisplay display{800, 600};
};

TEST_F(DrawFixture, ChildrenAreDrawnBackToFrontInsideTheirClip)
{
    Log log;
    auto root = MakeModal("root", 800, 600);
    auto* back = new Probe(log, "back", TRect(100, 100, 300, 300));
    auto* front = new Probe(log, "front", TRect(150, 150, 350, 350));
    auto* inner = new Probe(log, "inner", TRect(-50, 10, 50, 20)); // sticks out of front
    auto* hidden = new Probe(log, "hidden", TRect(0, 0, 10, 10));
    auto* outside = new Probe(log, "outside", TRect(900, 0, 950, 10));
    auto* modalChild = new TModalWindow();
    modalChild->SetSize(10, 10);
    // Added front-first, so the list order is modalChild, front, back, hidden, outside, and
    // drawing runs in the reverse order.
    root->AddChild(outside, false);
    root->AddChild(hidden, false);
    root->AddChild(back, false);
    root->AddChild(front, false);
    root->AddChild(modalChild, false);
    front->AddChild(inner, false);
    hidden->SetFlags(0);

    // A child's whole subtree draws between its `Draw` and `PostDraw`. hidden is skipped, outside
    // is clipped away and logs nothing, and modalChild logs nothing because it is not a probe.
    EXPECT_TRUE(root->DrawTree(kDrawNormal));
    EXPECT_EQ(log, (Log{"back:Draw", "back:PostDraw", "front:Draw", "inner:Draw", "inner:PostDraw",
                        "front:PostDraw"}));
    // inner's viewport is front's screen origin (150,150) plus its own (-50,10), giving
    // (100,160)-(200,170). The clip is cut to front's rect, so its left edge is 150.
    EXPECT_EQ(inner->drawViewport, TRect(100, 160, 200, 170));
    EXPECT_EQ(inner->drawClip, TRect(150, 160, 200, 170));
    EXPECT_EQ(front->drawClip, TRect(150, 150, 350, 350));
    // Everything pushed was popped.
    EXPECT_EQ(TRenderer::Get()->GetClipDepth(), 1u);
    EXPECT_EQ(display.Device().GetViewportDepth(), 0u);
    // A hidden window answers false; a window that is merely clipped away still answers true.
    EXPECT_FALSE(hidden->DrawTree(kDrawNormal));
    EXPECT_TRUE(outside->DrawTree(kDrawNormal)); // clipped away: drawn as nothing
}

TEST_F(DrawFixture, RenderToTexturePassAndCompletionPass)
{
    Log log;
    auto root = std::make_unique<Probe>(log, "root", TRect(0, 0, 800, 600));
    root->Change(kWindowModalRoot, 0);
    auto* tex = new Probe(log, "tex", TRect(0, 0, 100, 100));
    auto* plain = new Probe(log, "plain", TRect(0, 0, 100, 100));
    auto* texInPlain = new Probe(log, "texInPlain", TRect(0, 0, 10, 10));
    root->AddChild(plain, false);
    root->AddChild(tex, false);
    plain->AddChild(texInPlain, false);
    tex->Change(kWindowToTexture, 0);
    texInPlain->Change(kWindowToTexture, 0);

    // Mode 1: only windows with the flag, whose parent (if any) was drawn in
    // this pass.
    EXPECT_FALSE(root->DrawTree(kDrawToTexture));
    EXPECT_TRUE(log.empty());
    root->Change(kWindowToTexture, 0);
    EXPECT_TRUE(root->DrawTree(kDrawToTexture));
    EXPECT_EQ(Without(log, "PostDraw"), (Log{"root:Draw", "tex:Draw"}));
    EXPECT_TRUE(root->HasFlags(kWindowDrawnToTexture));
    EXPECT_TRUE(tex->HasFlags(kWindowDrawnToTexture));
    EXPECT_FALSE(plain->HasFlags(kWindowDrawnToTexture));
    EXPECT_FALSE(texInPlain->HasFlags(kWindowDrawnToTexture));

    // Mode 2 leaves out what the texture pass drew.
    log.clear();
    // root was drawn in the texture pass, so the completion pass first draws nothing. After root's
    // flags are reset with `SetFlags`, root draws along with plain and texInPlain, while tex,
    // drawn to texture, is left out.
    EXPECT_FALSE(root->DrawTree(kDrawCompletion));
    EXPECT_TRUE(log.empty());
    root->SetFlags(kWindowShown);
    EXPECT_TRUE(root->DrawTree(kDrawCompletion));
    EXPECT_EQ(Without(log, "PostDraw"), (Log{"root:Draw", "plain:Draw", "texInPlain:Draw"}));
}

// ---------------------------------------------------------------------------
// Timers and lifetimes

uint32_t gNow = 0;
// Fake time source; tests move time by setting `gNow`.
uint32_t FakeNow()
{
    return gNow;
}

TEST(WindowLifetime, TimerRunsOnTheModalWindowsListAndEndsWithItsWindow)
{
    // Installs `FakeNow` as the timer source for this scope, so task timing follows `gNow`.
    TScopedHook clock(&SetTimerSource, &FakeNow);
    gNow = 1000;
    Log log;
    {
        TWindowManager manager;
        auto modal = MakeModal("m", 100, 100);
        // The modal window's clock is started so its tasks can come due.
        modal->GetClock().Start();
        auto* w = new Probe(log, "w");
        modal->AddChild(w, false);

        TWindow lone; // outside every modal window: nothing happens
        // A window outside every modal window gets no animation task.
        lone.SetTimer(10, true, true, false);
        EXPECT_EQ(lone.GetAnim(), nullptr);

        // The task uses the modal window's clock and joins its task list.
        w->SetTimer(10, true, true, false);
        ASSERT_NE(w->GetAnim(), nullptr);
        EXPECT_EQ(w->GetAnim()->GetClock(), &modal->GetClock());
        EXPECT_TRUE(modal->GetTasks()->Contains(w->GetAnim()));
        TWindowAnim* anim = w->GetAnim();
        // A second call reuses the existing task rather than adding one.
        w->SetTimer(20, true, true, false); // the same task again
        EXPECT_EQ(w->GetAnim(), anim);
        // Moving the fake time past the interval of 20 makes `RunTasks` call `Update` once.
        gNow += 20;
        modal->RunTasks(kPassIdle);
        EXPECT_EQ(log, (Log{"w:Update"}));

        // The window goes: its task ends at the next run, without calling it.
        modal->RemoveChild(w);
        // Deleting the window clears the task's window pointer. The next run drops the task
        // without calling `Update`.
        delete w;
        EXPECT_EQ(anim->GetWindow(), nullptr);
        gNow += 20;
        modal->RunTasks(kPassIdle);
        EXPECT_EQ(modal->GetTasks()->GetCount(), 0u);
        EXPECT_EQ(log, (Log{"w:Update", "w:deleted"}));

        // Update answering false ends the timer; the window forgets it.
        auto* v = new Probe(log, "v");
        // Interval 0 makes the task due at the next run, where `Update` answers false.
        modal->AddChild(v, false);
        v->keepTimer = false;
        v->SetTimer(0, false, true, false);
        modal->RunTasks(kPassIdle);
        EXPECT_EQ(v->GetAnim(), nullptr);
        EXPECT_EQ(modal->GetTasks()->GetCount(), 0u);

        // A released timer ends at its next run.
        v->keepTimer = true;
        v->SetTimer(0, false, true, false);
        // After `ReleaseAnim` the window no longer holds the task, and the task ends at the next
        // run.
        v->ReleaseAnim();
        EXPECT_EQ(v->GetAnim(), nullptr);
        modal->RunTasks(kPassIdle);
        EXPECT_EQ(modal->GetTasks()->GetCount(), 0u);

        // Deleting the modal window deletes the pending timer of a child.
        v->SetTimer(1000, false, true, false);
        // The long interval keeps v's task pending when the modal window, and with it v, is
        // deleted.
        modal.reset();
    }
}

TEST(WindowLifetime, DestroyedWindowsLeaveTheirParentAndTheManager)
{
    Log log;
    std::vector<std::string> messages;
    TWindowManager manager;
    manager.AddMessageListener(std::make_unique<MessageCatcher>(messages));
    // `PushModal` hands the modal window to the manager, which owns it from then on.
    auto* root = new TModalWindow(); // owned by the manager
    root->SetSize(100, 100);
    manager.PushModal(root);
    auto* panel = new Probe(log, "panel", TRect(0, 0, 50, 50));
    auto* leaf = new Probe(log, "leaf", TRect(0, 0, 10, 10));
    auto* other = new Probe(log, "other", TRect(0, 0, 10, 10));
    root->AddChild(other, false);
    root->AddChild(panel, false);
    panel->AddChild(leaf, false);

    // A move to (5,5) hit-tests through panel, the front child, down to leaf, which becomes the
    // hover window.
    manager.HandleEvent(Event(kEventMouseMove, 5, 5));
    EXPECT_EQ(manager.GetHoverWindow(), leaf);
    manager.SetFocus(leaf);
    manager.AddCapture(leaf);
    manager.AddCapture(other);
    root->SetFocusWindow(leaf);
    // A queued message aimed at leaf; `held` is another message with the same target that is never
    // queued.
    manager.PostMessage(new TMessage(3, "to-leaf", leaf));
    auto held = std::make_unique<TMessage>(3, "held", leaf);

    log.clear();
    // Deleting panel also clears every reference to leaf: manager focus, hover and capture, root's
    // focus window, and the targets of both messages. other keeps its capture.
    delete panel; // directly, still attached: deletes its child too
    EXPECT_EQ(log, (Log{"panel:deleted", "leaf:deleted"}));
    EXPECT_EQ(root->GetChildren(), (std::vector<TWindow*>{other}));
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(manager.GetHoverWindow(), nullptr);
    EXPECT_FALSE(manager.HasCapture(leaf));
    EXPECT_TRUE(manager.HasCapture(other));
    EXPECT_EQ(root->GetFocusWindow(), nullptr);
    EXPECT_EQ(held->GetTarget(), nullptr);
    // The queued message lost its target and takes the target-less route.
    manager.DispatchMessages();
    // With its target gone, the queued message goes to the listener instead.
    EXPECT_EQ(messages, (std::vector<std::string>{"3:to-leaf"}));
    // Released so the capture does not outlive the test.
    manager.ReleaseCapture(other);
}

TEST(WindowLifetime, DeleteChildrenDefersToTheManager)
{
    Log log;
    auto root = MakeModal("root", 100, 100);
    {
        TWindowManager manager;
        auto* a = new Probe(log, "a");
        auto* b = new Probe(log, "b");
        root->AddChild(a, false);
        root->AddChild(b, false);
        // With a manager alive, children are detached at once, but their deletion waits until the
        // next event the manager handles.
        root->DeleteChildren();
        EXPECT_TRUE(root->GetChildren().empty());
        EXPECT_EQ(a->GetParent(), nullptr);
        EXPECT_TRUE(log.empty()); // still alive until the next event
        EXPECT_TRUE(manager.IsPendingDelete(a));
        // Pending windows are deleted in list order: b, then a.
        manager.HandleEvent(Event(kEventActivate));
        EXPECT_EQ(log, (Log{"b:deleted", "a:deleted"}));
    }
    // Without a manager the children are deleted at once.
    log.clear();
    // The manager is gone by now, so `DeleteChildren` deletes at once.
    root->AddChild(new Probe(log, "c"), false);
    root->DeleteChildren();
    EXPECT_EQ(log, (Log{"c:deleted"}));
}

TEST(WindowLifetime, CoverSetFollowsFlagsSizeAndDetachedSubtrees)
{
    TWindowManager manager;
    auto modal = MakeModal("m", 800, 600);
    auto* panel = new TWindow();
    panel->SetSize(800, 600);
    modal->AddChild(panel, false);
    auto* image = new TWindow();
    panel->AddChild(image, false);
    image->SetSize(800, 600);
    // A window joins its modal window's cover set only while it has both `kWindowShown` and
    // `kWindowOpaqueCover` and exactly the modal window's 800x600 size. One pixel less drops it.
    EXPECT_FALSE(modal->IsInCover(image));
    image->SetFlags(kWindowShown | kWindowOpaqueCover);
    EXPECT_TRUE(modal->IsInCover(image));
    image->SetSize(800, 599);
    EXPECT_FALSE(modal->IsInCover(image));
    image->SetSize(800, 600);
    EXPECT_TRUE(modal->IsInCover(image));

    // Taking the panel off takes its whole subtree out of the set; putting it
    // back puts the image back.
    modal->RemoveChild(panel);
    // Removing panel takes image out as well, leaving a count of 0.
    EXPECT_FALSE(modal->IsInCover(image));
    EXPECT_EQ(modal->GetCoverCount(), 0u);
    modal->AddChild(panel, false);
    EXPECT_TRUE(modal->IsInCover(image));

    // A nested modal window keeps its own descendants.
    auto* dialog = new TModalWindow();
    panel->AddChild(dialog, false);
    dialog->SetSize(800, 600);
    auto* dialogImage = new TWindow();
    dialog->AddChild(dialogImage, false);
    dialogImage->SetSize(800, 600);
    dialogImage->SetFlags(kWindowShown | kWindowOpaqueCover);
    EXPECT_TRUE(dialog->IsInCover(dialogImage));
    // dialogImage counts only for dialog, its nearest modal window.
    EXPECT_FALSE(modal->IsInCover(dialogImage));

    // A deleted window leaves the set.
    modal->RemoveChild(panel);
    delete panel;
    // Deleting the detached panel leaves the set empty.
    EXPECT_EQ(modal->GetCoverCount(), 0u);
}

} // namespace
