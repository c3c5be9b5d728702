/*
 * Runs the window system through a single manager. It keeps the stack of modal windows, routes
 * platform events and queued messages to windows, draws frames at a throttled rate and defers
 * window deletion. HandleEvent first deletes pending windows, then runs tasks and draws, routes
 * the pointer through the capture list or to the deepest window under it, or sends keys to the
 * focus; each path drains the message queue. Each pushed modal becomes a child of the previous
 * top, whose clock pauses until the modal is popped. WindowDestroyed strikes a dying window from
 * every list kept here.
 */
#include "ui/WindowManager.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/TaskList.h"
#include "platform/Timer.h"
#include "render/Renderer.h"
#include "ui/ModalWindow.h"
#include "ui/Window.h"
#include "ui/WindowScriptHooks.h"

namespace {

// The first manager constructed registers itself here; later ones do not replace it, and a manager
// clears this pointer only when it holds it.
TWindowManager* gWindowManager = nullptr;

// Frame spacing in milliseconds while active and while in the background; SetFrameInterval clamps
// to the range between the two.
constexpr uint32_t kFrameInterval = 12;
constexpr uint32_t kBackgroundFrameInterval = 200;

bool Contains(const TRect& rect, int32_t x, int32_t y)
{
    // Right and bottom edges are exclusive: a rect from 0 to 10 contains x = 9 but not x = 10.
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Clears the flag on the window and all of its descendants, recursively.
void ClearDrawnToTexture(TWindow* window)
{
    if (window->GetFlags() & kWindowDrawnToTexture)
        window->SetFlags(window->GetFlags() & ~uint32_t(kWindowDrawnToTexture));
    for (TWindow* child : window->GetChildren())
        ClearDrawnToTexture(child);
}

// Removes only the first match and reports whether one was found.
template <class T>
bool Erase(std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

TWindowManager* GetWindowManager()
{
    return gWindowManager;
}

TWindowManager::TWindowManager() : mFrameInterval(kFrameInterval)
{
    if (!gWindowManager)
        gWindowManager = this;
}

TWindowManager::~TWindowManager()
{
    // The script goes before the manager; it is not told about the pops below.
    mScript = nullptr;
    // Popped windows are only queued for deletion, so DeletePending must follow the loop to delete
    // them.
    mListeners.clear();
    mRetiredListeners.clear();
    mCapture.clear();
    while (!mModals.empty())
        PopModal();
    DeletePending();
    // Overlays are swapped out before they are destroyed, so any WindowDestroyed call made while
    // they die finds mOverlays empty rather than half cleared.
    std::vector<std::unique_ptr<TWindow>> overlays;
    overlays.swap(mOverlays);
    overlays.clear();
    // Windows destroyed above may have posted messages; they go with the queue.
    mQueue.clear();
    if (gWindowManager == this)
        gWindowManager = nullptr;
}

// ---------------------------------------------------------------- script

void TWindowManager::Init(TWindowScriptHooks* script)
{
    // When the manager already has modals, the top one becomes the script's current parent.
    mScript = script;
    if (mScript && GetTopModal())
        mScript->SetCurrentParent(GetTopModal());
}

bool TWindowManager::RegisterWindowType(const TString& name, TWindowCreator creator)
{
    return mScript && mScript->RegisterWindowType(name, creator);
}

bool TWindowManager::RunWindowScript(TWindow* window, const TString& fileName)
{
    if (!mScript)
        return false;
    // The previous parent is put back after the run, so a nested run does not leave its window as
    // the parent for the outer one.
    TWindow* previous = mScript->GetCurrentParent();
    mScript->SetCurrentParent(window);
    bool ok = mScript->RunFile(fileName);
    mScript->SetCurrentParent(previous);
    return ok;
}

bool TWindowManager::RunWindowString(TWindow* window, const TString& code)
{
    if (!mScript)
        return false;
    TWindow* previous = mScript->GetCurrentParent();
    mScript->SetCurrentParent(window);
    bool ok = mScript->RunString(code);
    mScript->SetCurrentParent(previous);
    return ok;
}

bool TWindowManager::SetTranslateLabels(bool on)
{
    return mScript ? mScript->SetTranslateLabels(on) : false;
}

// ---------------------------------------------------------------- events

void TWindowManager::HandleEvent(const TPlatformEvent& event)
{
    if (event.type == kEventNothing)
        return;
    // Dropping the render target makes Frame draw straight to the screen until a new target is
    // set.
    if (event.type == kEventDisplayChanged)
        mRenderTarget.reset();
    // Pending windows are deleted at the start of every event, before any window receives it;
    // without a top modal, nothing more happens.
    DeletePending();
    TModalWindow* top = GetTopModal();
    if (!top)
        return;

    switch (event.type) {
    case kEventIdle:
        // Idle runs the top modal's idle tasks, then one frame, with messages drained both before
        // and after drawing.
        top->RunTasks(kPassIdle);
        DispatchMessages();
        Frame();
        DispatchMessages();
        break;
    case kEventPaint:
        // Paint invalidates first so that Frame has a redraw to do once the interval allows it.
        Invalidate();
        DispatchMessages();
        Frame();
        DispatchMessages();
        break;
    case kEventLeftDown:
    case kEventButton:
    case kEventLeftUp:
    case kEventMouseMove:
    case kEventHover:
        // While input is covered, pointer events are dropped, but queued messages are still
        // dispatched.
        if (!mInputCovered)
            RoutePointer(event);
        DispatchMessages();
        break;
    case kEventMouseLeave:
        LeaveCaptures();
        DispatchMessages();
        break;
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventChar:
        (mFocus ? mFocus : top)->DispatchEvent(event);
        DispatchMessages();
        break;
    case kEventActivate:
        break;
    default:
        // Messages are drained first, and the top modal is looked up again because handling them
        // can pop modals.
        DispatchMessages();
        if (TModalWindow* current = GetTopModal())
            current->DispatchEvent(event);
        break;
    }
}

void TWindowManager::RoutePointer(const TPlatformEvent& event)
{
    // HandleEvent has already checked for a top modal. Without captures, the deepest window under
    // the point in the top modal becomes the hover window and gets the event in its own client
    // coordinates.
    TPlatformEvent local = event;
    if (mCapture.empty()) {
        TModalWindow* top = GetTopModal();
        TPoint point = top->ScreenToClient(TPoint{event.x, event.y});
        TWindow* target = top->FindDeepest(point, -1);
        mHover = target;
        if (mOutlineHover)
            Invalidate();
        local.x = point.x;
        local.y = point.y;
        target->DispatchEvent(local);
        return;
    }
    // Handlers change the list (leave, release, capture): walk a copy and
    // skip every window that is no longer listed.
    std::vector<TWindow*> snapshot = mCapture;
    for (TWindow* window : snapshot) {
        if (!HasCapture(window))
            continue;
        // A captured window the pointer has left is told first; if OnMouseLeave drops its capture,
        // as TText does, it gets no pointer event.
        if (!Contains(window->GetScreenRect(), event.x, event.y)) {
            window->OnMouseLeave();
            if (!HasCapture(window))
                continue;
        }
        TPoint point = window->ScreenToClient(TPoint{event.x, event.y});
        local.x = point.x;
        local.y = point.y;
        window->DispatchEvent(local);
    }
}

void TWindowManager::LeaveCaptures()
{
    std::vector<TWindow*> snapshot = mCapture;
    // Captured windows are not released here; each may release itself from OnMouseLeave, and
    // PushModal clears the list afterwards.
    for (TWindow* window : snapshot)
        if (HasCapture(window))
            window->OnMouseLeave();
}

// ---------------------------------------------------------------- messages

void TWindowManager::PostMessage(TMessagePtr message)
{
    // Null messages are dropped.
    if (message)
        mQueue.push_back(std::move(message));
}

void TWindowManager::DispatchMessages()
{
    // Messages posted while routing join the back of the queue and are handled by this same loop.
    while (!mQueue.empty()) {
        TMessagePtr message = std::move(mQueue.front());
        mQueue.pop_front();
        RouteMessage(std::move(message));
    }
}

void TWindowManager::RouteMessage(TMessagePtr message)
{
    // Listeners and the quit check see the native message when there is one, else the message
    // itself.
    TMessage* native = message->GetNative();
    if (!native)
        native = message.get();
    // A quit message is dropped unrouted, and the quit is requested.
    if (native->GetType() == kMsgQuitNow) {
        message.reset();
        RequestQuit();
        return;
    }
    TWindow* target = message->GetTarget();
    // A window waiting for deletion takes no more messages.
    if (target && IsPendingDelete(target)) {
        message->SetTarget(nullptr);
        target = nullptr;
    }
    if (!target) {
        // While mOffering is nonzero, RemoveMessageListener only nulls slots; the retired
        // listeners are deleted and the null slots compacted when the outermost offer ends. The
        // first listener that answers true stops the offer.
        ++mOffering;
        bool consumed = false;
        for (size_t i = 0; i < mListeners.size() && !consumed; ++i)
            if (mListeners[i])
                consumed = mListeners[i]->Offer(native);
        if (--mOffering == 0) {
            mRetiredListeners.clear();
            mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), nullptr), mListeners.end());
        }
        if (consumed)
            return;
        // An unconsumed message without a target goes to the focus, else to the top modal; it is
        // dropped when neither exists.
        target = mFocus ? mFocus : GetTopModal();
        if (!target)
            return;
    }
    target->SendMessage(std::move(message));
}

void TWindowManager::AddMessageListener(std::unique_ptr<TMessageListener> listener)
{
    if (listener)
        mListeners.push_back(std::move(listener));
}

bool TWindowManager::RemoveMessageListener(TMessageListener* listener)
{
    for (size_t i = 0; i < mListeners.size(); ++i) {
        // A null listener matches nothing. During an offer the listener is moved to the retired
        // list, so the index loop in RouteMessage stays valid and a running listener is not
        // deleted.
        if (!listener || mListeners[i].get() != listener)
            continue;
        if (mOffering)
            mRetiredListeners.push_back(std::move(mListeners[i])); // deleted after the offer
        else
            mListeners.erase(mListeners.begin() + ptrdiff_t(i));
        return true;
    }
    return false;
}

void TWindowManager::RequestQuit()
{
    mQuitRequested = true;
    // The host is asked to quit with 0.
    if (mHost)
        mHost->RequestQuit(0);
}

// ---------------------------------------------------------------- frames

bool TWindowManager::IsActive() const
{
    // Without a host, the manager counts as active.
    return mHost ? mHost->IsActive() : true;
}

void TWindowManager::SetFrameInterval(uint32_t ms)
{
    // For example, 5 becomes 12 and 500 becomes 200.
    mFrameInterval = std::clamp(ms, kFrameInterval, kBackgroundFrameInterval);
}

void TWindowManager::Frame()
{
    // Reset on every call, even on an early return; PopModal and WindowDestroyed set it again
    // while the frame's tasks run.
    mTreeChanged = false;
    // Skipped calls leave mNeedsRedraw set, so a later call draws the frame.
    if (mMoviePlaying || !mNeedsRedraw)
        return;
    if (mHost && mHost->IsFlipPending())
        return;

    uint32_t interval = mFrameInterval;
    // When inactive, the background interval applies unless the host reports HasPqSwitch or
    // IsHosted.
    if (!IsActive() && !(mHost && (mHost->HasPqSwitch() || mHost->IsHosted())))
        interval = kBackgroundFrameInterval;
    uint32_t now = GetTimer();
    // Elapsed time by unsigned difference: correct across the counter's wrap.
    if (now - mLastFrameTime < interval)
        return;
    // With a last time of 4294967290 and now 6, the difference is 12, which meets a 12 ms
    // interval.
    mLastFrameTime = now;

    // With no modals, the time is still recorded and mNeedsRedraw stays set.
    if (mModals.empty())
        return;
    if (mHost)
        mHost->OnFrameStart();
    // Each pushed modal is a descendant of the bottom one, so this walk clears the flag across the
    // whole stack.
    ClearDrawnToTexture(mModals.front());

    if (mHost)
        if (TTaskList* tasks = mHost->GetAppTasks())
            tasks->RunAll(kPassFrame);
    if (TModalWindow* top = GetTopModal())
        top->RunTasks(kPassFrame);
    // Invalidations made by the frame tasks do not ask for another frame,
    // but a modal window popped by them does: this frame draws no modal
    // window, and the picture must not stay as it was.
    mNeedsRedraw = mTreeChanged;

    TRenderer* renderer = TRenderer::Get();
    // Without a target, the stack is drawn straight to the screen. With one, every modal but the
    // top is drawn into the target; the screen then gets the root tree and the top modal's
    // completion pass.
    if (!mRenderTarget) {
        if (renderer->BeginDraw(false)) {
            DrawModalStack(kDrawNormal);
            DrawOverlays();
            DrawHoverOutline();
            renderer->EndDraw(true);
            // Counted only when BeginDraw succeeded.
            FramePresented();
        }
        return;
    }
    if (renderer->BeginRenderToTexture(mRenderTarget, 0)) {
        DrawModalStack(kDrawToTexture);
        renderer->EndRenderToTexture();
    }
    if (renderer->BeginDraw(false)) {
        if (mRoot)
            mRoot->DrawTree(kDrawNormal);
        DrawModalStack(kDrawCompletion);
        DrawOverlays();
        DrawHoverOutline();
        renderer->EndDraw(true);
        FramePresented();
    }
}

void TWindowManager::FramePresented()
{
    ++mPresented;
    if (mHost)
        mHost->OnFramePresented();
}

void TWindowManager::DrawModalStack(int32_t mode)
{
    // Drawing stops as soon as mTreeChanged is set, whether before the first modal or between two.
    if (mTreeChanged || mModals.empty())
        return;
    TModalWindow* top = mModals.back();
    // The completion pass, or top-only mode, draws just the top modal.
    if (mode == kDrawCompletion || mTopModalOnly) {
        top->DrawTree(mode);
        return;
    }
    // Start at the topmost full-screen opaque cover, else at the bottom.
    size_t start = 0;
    // The search runs from the top down. With modals [root, A, B] and A opaque at the root's size,
    // drawing starts at A and the root is skipped; without a root, drawing starts at the bottom.
    if (mRoot) {
        for (size_t i = mModals.size(); i-- > 0;) {
            TModalWindow* modal = mModals[i];
            if ((modal->GetFlags() & kWindowOpaqueCover) && modal->GetWidth() == mRoot->GetWidth() &&
                modal->GetHeight() == mRoot->GetHeight()) {
                start = i;
                break;
            }
        }
    }
    for (size_t i = start; i < mModals.size() && !mTreeChanged; ++i) {
        // The top modal is left out of the texture pass because the completion pass draws it.
        if (mode == kDrawToTexture && mModals[i] == top)
            continue;
        mModals[i]->DrawTree(mode);
    }
}

void TWindowManager::DrawOverlays()
{
    for (size_t i = 0; i < mOverlays.size(); ++i)
        mOverlays[i]->DrawTree(kDrawNormal);
}

void TWindowManager::DrawHoverOutline()
{
    if (!mOutlineHover || !mHover || !mRoot)
        return;
    TRenderer* renderer = TRenderer::Get();
    TRect area = mRoot->GetScreenRect();
    TRect r = mHover->GetScreenRect();
    // Relative to the viewport of the root window.
    r = TRect(r.left - area.left, r.top - area.top, r.right - area.left, r.bottom - area.top);
    const float yellow[4] = {1, 1, 0, 1};
    renderer->PushViewport(area);
    renderer->PushClipRect(area);
    // Four 2-pixel bars along the inside of the hovered window's edges: for a top of 10, the top
    // bar covers y 10 to 12.
    renderer->FillRect(TRect(r.left, r.top, r.right, r.top + 2), yellow);
    renderer->FillRect(TRect(r.left, r.bottom - 2, r.right, r.bottom), yellow);
    renderer->FillRect(TRect(r.left, r.top, r.left + 2, r.bottom), yellow);
    renderer->FillRect(TRect(r.right - 2, r.top, r.right, r.bottom), yellow);
    renderer->PopClipRect();
    renderer->PopViewport();
}

void TWindowManager::AddOverlayWindow(std::unique_ptr<TWindow> window)
{
    if (window)
        mOverlays.push_back(std::move(window));
}

// ---------------------------------------------------------------- modal stack

TModalWindow* TWindowManager::GetTopModal() const
{
    return mModals.empty() ? nullptr : mModals.back();
}

TModalWindow* TWindowManager::GetModal(uint32_t fromTop) const
{
    // An index of 0 gives the top; with three modals, 2 gives the bottom one, and 3 or more gives
    // null.
    return fromTop < mModals.size() ? mModals[mModals.size() - 1 - fromTop] : nullptr;
}

void TWindowManager::SetRootWindow(TModalWindow* window)
{
    if (!window)
        return;
    mRoot = window;
    // The root is also the bottom modal; it is sized to the renderer's viewport after the push.
    PushModal(window);
    TRect viewport;
    TRenderer::Get()->GetViewport(viewport);
    window->SetSize(viewport.Width(), viewport.Height());
    window->OnAttach();
}

void TWindowManager::PushModal(TModalWindow* window)
{
    if (!window)
        return;
    // A window already on the stack is logged and not pushed again.
    if (std::find(mModals.begin(), mModals.end(), window) != mModals.end()) {
        WriteLog("PushModal: window %s is already on the modal stack", window->GetIdString().c_str());
        return;
    }
    // Hover and captures from under the old top are dropped so they cannot keep receiving the
    // pointer.
    mHover = nullptr;
    LeaveCaptures();
    mCapture.clear();

    TModalWindow* previous = GetTopModal();
    mModals.push_back(window);
    if (previous) {
        // The new modal becomes a child of the previous top, which is why parent walks such as
        // IsPendingDelete and DoPopModal reach lower modals; the previous top's clock pauses until
        // PopModal makes it top again.
        previous->AddChild(window, false);
        previous->GetClock().Pause();
    }
    SetFocus(window);
    if (mScript)
        mScript->SetCurrentParent(window);
    window->OnAttach();
    // A modal of zero width takes its parent's size after OnAttach.
    if (window->GetWidth() == 0 && window->GetParent())
        window->SetSize(window->GetParent()->GetWidth(), window->GetParent()->GetHeight());
    Invalidate();
}

void TWindowManager::PopModal()
{
    TModalWindow* top = GetTopModal();
    if (!top)
        return;
    // The modal is detached from its parent and only queued for deletion, so DeletePending deletes
    // it at the next event or in the destructor.
    if (TWindow* parent = top->GetParent())
        parent->RemoveChild(top);
    DeferDelete(top);
    mModals.pop_back();
    top->ClearTasks();
    if (TModalWindow* next = GetTopModal()) {
        if (mScript)
            mScript->SetCurrentParent(next);
        SetFocus(next);
        // Its timers run again (the clock was paused by the push).
        next->GetClock().Start();
    } else if (mScript) {
        mScript->SetCurrentParent(nullptr);
    }
    Invalidate();
    // Setting mTreeChanged stops DrawModalStack from drawing for the rest of this frame and makes
    // Frame ask for another.
    mTreeChanged = true;
}

bool TWindowManager::DoPopModal(const TString& name)
{
    mHover = nullptr;
    TWindow* found = nullptr;
    // The search walks up through parents from the top modal, matching either the name or the id
    // string; every modal from the top down to and including the match is popped.
    for (TWindow* window = GetTopModal(); window && !found; window = window->GetParent())
        if (window->GetName() == name || window->GetIdString() == name)
            found = window;
    if (!found)
        return false;
    while (TModalWindow* top = GetTopModal()) {
        PopModal();
        if (top == found)
            break;
    }
    // The new top's clock is started again, just as PopModal does.
    if (TModalWindow* top = GetTopModal())
        top->GetClock().Start();
    return true;
}

// ---------------------------------------------------------------- focus, capture

void TWindowManager::SetFocus(TWindow* window)
{
    PassFocus(window, mFocus);
}

// The window is told which window had the focus before; a null window clears the focus without any
// notice.
void TWindowManager::PassFocus(TWindow* window, TWindow* previous)
{
    mFocus = window;
    if (window)
        window->OnSetFocus(previous);
}

void TWindowManager::AddCapture(TWindow* window)
{
    // New captures go to the front, so RoutePointer serves the most recently captured window
    // first; duplicates are ignored.
    if (window && !HasCapture(window))
        mCapture.insert(mCapture.begin(), window);
}

void TWindowManager::ReleaseCapture(TWindow* window)
{
    Erase(mCapture, window);
}

bool TWindowManager::HasCapture(const TWindow* window) const
{
    return std::find(mCapture.begin(), mCapture.end(), window) != mCapture.end();
}

// ---------------------------------------------------------------- deletion

void TWindowManager::DeferDelete(TWindow* window)
{
    // A window already pending is ignored.
    if (!window || std::find(mPending.begin(), mPending.end(), window) != mPending.end())
        return;
    mHover = nullptr;
    mPending.push_back(window);
    // Queued messages aimed at the window or at any of its descendants lose their target and are
    // later routed as untargeted messages.
    for (TMessagePtr& message : mQueue) {
        TWindow* target = message->GetTarget();
        if (target && IsPendingDelete(target))
            message->SetTarget(nullptr);
    }
    Erase(mCapture, window);
}

bool TWindowManager::IsPendingDelete(const TWindow* window) const
{
    if (mPending.empty())
        return false;
    // A window counts as pending when it or any of its ancestors is on the list.
    for (const TWindow* w = window; w; w = w->GetParent())
        if (std::find(mPending.begin(), mPending.end(), w) != mPending.end())
            return true;
    return false;
}

void TWindowManager::DeletePending()
{
    if (mPending.empty())
        return;
    mHover = nullptr;
    // A window deleted here takes its pending descendants with it; those
    // leave the list through WindowDestroyed.
    while (!mPending.empty()) {
        TWindow* window = mPending.front();
        // The window leaves the list before the delete, so when its descendants erase themselves
        // the list holds only windows that still exist.
        mPending.erase(mPending.begin());
        delete window;
    }
    Invalidate();
}

void TWindowManager::WindowDestroyed(TWindow* window)
{
    if (!window)
        return;
    // Focus, capture, pending, overlay, script, modal and root references to the window are all
    // dropped.
    mHover = nullptr;
    if (mFocus == window)
        mFocus = nullptr;
    Erase(mCapture, window);
    TModalWindow::ForgetWindow(window);
    TMessage::ForgetWindow(window);
    Erase(mPending, window);
    // Deleted by other means: the overlay's owner lets it go.
    for (auto it = mOverlays.begin(); it != mOverlays.end(); ++it) {
        if (it->get() == window) {
            // The overlay is released rather than reset, so the unique_ptr does not delete a
            // window that is already being destroyed.
            it->release();
            mOverlays.erase(it);
            break;
        }
    }
    if (mScript)
        mScript->ForgetWindow(window);
    for (auto it = mModals.begin(); it != mModals.end(); ++it) {
        if (*it == window) {
            mModals.erase(it);
            // A modal leaving the stack stops the drawing of the current frame, as PopModal does.
            mTreeChanged = true;
            break;
        }
    }
    if (mRoot == window)
        mRoot = nullptr;
    Invalidate();
}
