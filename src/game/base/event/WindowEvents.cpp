/*
 * Events that act on windows: show one under a parent, close and delete one, wait until one
 * closes, and show a question window through the registered show link. The wait relies on a spy
 * child window that holds the event. The spy finishes the event when a close message reaches it or
 * when the spy is destroyed. eShowQuestion builds on the wait and makes its window at
 * construction, so it deletes any window it never shows.
 */
#include "game/base/event/WindowEvents.h"

#include "game/base/event/ShowLinks.h"
#include "platform/Log.h"
#include "ui/WindowManager.h"

namespace KEvent {

namespace {

void SendShowing(TWindow* window)
{
    window->SendMessage(new TMessage(kMsgShowingWindow, "ShowingWindow", window));
}

// Deferred when there is a window manager, else at once.
void DeleteWindow(TWindow* window)
{
    if (TWindowManager* windows = GetWindowManager()) {
        // Keeps a window already queued for deletion from being queued twice.
        if (!windows->IsPendingDelete(window))
            windows->DeferDelete(window);
    } else {
        delete window;
    }
}

} // namespace

eShowWindow::eShowWindow(TWindow* parent, TWindow* window) : mParent(parent), mWindow(window)
{
    SetName("eShowWindow");
}

void eShowWindow::Start()
{
    if (mParent && mWindow) {
        mParent->AddChild(mWindow, true);
        SendShowing(mWindow);
    } else {
        WriteLog("eShowWindow without a %s", mParent ? "window" : "parent");
    }
    Event::Start();
    Finish();
}

std::shared_ptr<eShowWindow> MakeShowWindow(TWindow* parent, TWindow* window)
{
    return Create<eShowWindow>(parent, window);
}

eCloseWindow::eCloseWindow(TWindow* window) : mWindow(window)
{
    SetName("eCloseWindow");
}

void eCloseWindow::Start()
{
    // Closed once, however often it is started or skipped.
    if (TWindow* window = mWindow) {
        mWindow = nullptr;
        if (TWindow* parent = window->GetParent())
            parent->RemoveChild(window);
        DeleteWindow(window);
    }
    Event::Start();
    Finish();
}

void eCloseWindow::Skip()
{
    // A skip before the start still closes the window; after finishing, mWindow is already null.
    if (!IsFinished())
        Start();
    Event::Skip();
}

std::shared_ptr<eCloseWindow> MakeCloseWindow(TWindow* window)
{
    return Create<eCloseWindow>(window);
}

eWaitForWindowClose::eWaitForWindowClose(TWindow* window) : mWindow(window)
{
    SetName(StrFormat("eWaitForWindowClose(%s)", window ? window->GetName().c_str() : ""));
}

void eWaitForWindowClose::OnCreated()
{
    if (!mWindow) {
        WriteLog("%s: no window to wait for", GetName().c_str());
        // Marked closed so Start finishes at once instead of waiting for nothing.
        mClosed = true;
        return;
    }
    // The spy needs the event's own pointer, which exists only once Create has registered it,
    // hence OnCreated. As a child window, the spy goes when the window goes.
    auto self = std::static_pointer_cast<eWaitForWindowClose>(GetSharedPtr());
    mSpy = new WaitForWindowSpy(self);
    mWindow->AddChild(mSpy, true);
}

void eWaitForWindowClose::Start()
{
    mWaiting = true;
    Event::Start();
    if (mClosed)
        Finish();
}

void eWaitForWindowClose::Finish()
{
    mClosed = true;
    // A close may arrive before Start; mClosed records it and Start finishes then. mDone limits
    // Event::Finish to one call.
    if (mWaiting && !mDone) {
        mDone = true;
        Event::Finish();
    }
}

void eWaitForWindowClose::OnSpyGone()
{
    mSpy = nullptr;
    mWindow = nullptr;
}

std::shared_ptr<eWaitForWindowClose> MakeWaitForWindowClose(TWindow* window)
{
    return Create<eWaitForWindowClose>(window);
}

WaitForWindowSpy::WaitForWindowSpy(std::shared_ptr<eWaitForWindowClose> event) : mEvent(std::move(event))
{
    SetName("EventWindowSpy");
    MoveTo(0, 0);
}

WaitForWindowSpy::~WaitForWindowSpy()
{
    // The window is going: the wait is over. The event may go with the
    // last pointer released here.
    std::shared_ptr<eWaitForWindowClose> event = std::move(mEvent);
    if (event) {
        event->OnSpyGone();
        event->Finish();
    }
}

bool WaitForWindowSpy::OnMessage(TMessage* message)
{
    if (mEvent && message && message->GetType() == kMsgCloseWindow)
        mEvent->Finish();
    return false;
}

eShowQuestion::eShowQuestion(QuestionView* question)
    : eWaitForWindowClose(question ? question->MakeWindow() : nullptr), mQuestion(question)
{
    SetName(StrFormat("show question: %s", question ? question->GetQuestionText().c_str() : ""));
}

void eShowQuestion::Start()
{
    // Skipped before its turn: nothing to show, it ends now.
    TWindow* window = IsClosed() ? nullptr : GetWindow();
    ShowLink* show = GetShowLink();
    if (window && show) {
        show->ShowQuestionWindow(window);
        show->ShowCurrentQuestionOnMainScreens();
        SendShowing(window);
    } else if (window) {
        WriteLog("%s: no show to show it in", GetName().c_str());
        // With no show the window is dropped and the wait closed, so the Start below finishes at
        // once.
        DropUnshownWindow();
        eWaitForWindowClose::Finish(); // ends as it starts
    }
    eWaitForWindowClose::Start();
}

void eShowQuestion::Skip()
{
    if (!IsWaiting())
        DropUnshownWindow();
    // Before the start this only marks the wait closed; Start then finishes it without showing
    // anything.
    eWaitForWindowClose::Skip();
}

void eShowQuestion::DropUnshownWindow()
{
    // A window this event made and never put anywhere would live on (and
    // keep the event alive through its spy) for ever.
    TWindow* window = GetWindow();
    if (window && !window->GetParent())
        DeleteWindow(window);
}

std::shared_ptr<eShowQuestion> MakeShowQuestion(QuestionView* question)
{
    return Create<eShowQuestion>(question);
}

} // namespace KEvent
