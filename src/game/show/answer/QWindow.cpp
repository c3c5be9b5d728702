/*
 * Builds the answer window that the kinds of answer window derive from. The constructor lays out
 * the base script and sets the help tray from the show's record, OnMessage routes Peek and Copy
 * presses, and Answer or Close ends the window. The record reached through the show controller is
 * the state all of these share: help counts, the verdict and the show's state. Closing takes the
 * window off its parent and queues it for deferred deletion. Chalk signs over used-up helps last
 * until that close, and the events made for Peek and Copy run later as show events.
 */
#include "game/show/answer/QWindow.h"

#include "app/Application.h"
#include "game/base/ScreenSize.h"
#include "game/show/ShowController.h"
#include "game/show/ShowSequences.h"
#include "game/show/cast/KChild.h"
#include "game/base/event/CoreEvents.h"
#include "game/show/event/ShowEvents.h"
#include "game/base/event/ShowLinks.h"
#include "game/show/event/SoundEvents.h"
#include "game/base/event/WindowEvents.h"
#include "game/show/question/Question.h"
#include "game/show/vo/VOBuilders.h"
#include "game/stage/StageWindow.h"
#include "platform/Log.h"
#include "platform/StringTable.h"
#include "platform/Vector.h"
#include "sound/SoundGroup.h"
#include "ui/LuaBinding.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"

namespace KQuestion {

namespace {

// How long the classmate's answer stays on the studio screens after a Peek, before the question
// comes back.
constexpr uint32_t kPeekRevealMs = 5000;
// The pause between the last Copy's strike-out and the window's close, so that the chalk cross is
// seen.
constexpr uint32_t kCopyCloseDelayMs = 1000;

// The helps' tray and everything on it: the helps, their used-up pictures
// and their captions.
constexpr const char* kTray[] = {"btn_frame", "btn_Peek", "img_NoPeek", "txt_peek", "btn_Copy",
                                 "img_NoCopy", "txt_copy", "btn_Save", "img_NoSave", "txt_save"};

// Null when no show is running; every caller checks before touching the counts.
GameRecord* Record()
{
    ShowController* show = ShowController::Existing();
    return show ? &show->GetRecord() : nullptr;
}

// Puts the show's current question back on the studio screens.
class eShowCurrentQuestion : public KEvent::Event {
public:
    eShowCurrentQuestion() { SetName("e Update Mainscreens"); }
    void Start() override
    {
        if (KEvent::ShowLink* show = KEvent::GetShowLink())
            show->ShowCurrentQuestionOnMainScreens();
        Event::Start();
        Finish();
    }
};

// Closes an answer window if it is still there when its turn comes (a
// script may have closed it first).
class eCloseAnswerWindow : public KEvent::Event {
public:
    // The liveness watch lets the event tell later whether the window has been deleted meanwhile,
    // without holding it.
    explicit eCloseAnswerWindow(QWindow* window) : mWindow(window), mAlive(window->GetLiveness().Watch())
    {
        SetName("eCloseWindow");
    }
    void Start() override
    {
        Close();
        Event::Start();
        Finish();
    }
    void Skip() override
    {
        Close();
        Event::Skip();
    }

private:
    // Resetting the watch makes the second of Start and Skip do nothing, so this event closes the
    // window at most once.
    void Close()
    {
        if (!mAlive.expired())
            mWindow->Close();
        mAlive.reset();
    }
    QWindow* mWindow;
    std::weak_ptr<const void> mAlive;
};

// Fills the text from the string table entry questionReveal with the classmate's name and answer.
// Without a table, the starting text is kept and the miss is logged.
TString RevealText(const TString& name, const TString& answer)
{
    TString text("#####");
    TApplication* application = TApplication::Current();
    if (TStringTable* table = application ? application->GetStringTable() : nullptr)
        table->GetString(text, TString("questionReveal"), name, answer);
    else
        WriteLog("Answer window: no string table for \"questionReveal\"");
    return text;
}

} // namespace

QWindow::QWindow(bool build)
{
    if (!build)
        return;
    // Bound before the script runs, so the script can already call Close on this window.
    if (TWindowScript* script = GetWindowScript())
        LuaBind<&QWindow::Close>(script->GetState(), "Close", this);
    RunScript("scripts/QWindow.lua");

    GameRecord* record = Record();
    const int32_t save = record ? record->saveCount : 0;
    const int32_t copy = record ? record->copyCount : 0;
    const int32_t peek = record ? record->peekCount : 0;
    // While some of a help remain, its used-up picture is hidden; once none are left, its button
    // is hidden. With save 1 the button stays and img_NoSave goes. Without a record, every count
    // reads 0 and all three buttons are hidden.
    ShowChild(save > 0 ? "img_NoSave" : "btn_Save", false);
    ShowChild(copy > 0 ? "img_NoCopy" : "btn_Copy", false);
    ShowChild(peek > 0 ? "img_NoPeek" : "btn_Peek", false);
    // No helps on the final question: the tray goes with all on it.
    if (record && record->correctCount >= kFinalCount) {
        for (const char* piece : kTray)
            ShowChild(piece, false);
        ShowChild("btn_DropOut", false);
    }
}

// Tells the show's stage that this window is going, when both exist.
QWindow::~QWindow()
{
    if (ShowController* show = ShowController::Existing())
        if (KDemo* stage = show->GetStage())
            stage->ClearQuestionWindow(this);
}

void QWindow::Build(QBase* question, const char* script)
{
    mQuestion = question;
    RunScript(script);
}

void QWindow::RunScript(const char* script)
{
    // Every script runs on a window placed at the origin and sized to the full screen. A failed
    // run is logged and the window is kept as it is.
    MoveTo(0, 0);
    SetSize(kScreenWidth, kScreenHeight);
    TWindowManager* windows = GetWindowManager();
    if (!windows || !windows->RunWindowScript(this, TString(script)))
        WriteLog("Answer window: \"%s\" did not run", script);
}

TWindow* QWindow::Find(const char* name)
{
    return FindChild(TString(name));
}

void QWindow::ShowChild(const char* name, bool shown)
{
    // The whole flags word is set, not only the shown bit, so any other flag the child had is
    // cleared.
    if (TWindow* child = Find(name))
        child->SetFlags(shown ? uint32_t(kWindowShown) : 0u);
}

bool QWindow::OnAttach()
{
    // On the final question (10 or more correct answers) the tray is hidden, so no chalk signs are
    // drawn.
    GameRecord* record = Record();
    if (!record || record->correctCount < kFinalCount)
        UpdateHelpButtons();
    return TWindow::OnAttach();
}

bool QWindow::OnMessage(TMessage* message)
{
    // Only button presses are handled; any other message is left to the subclass or the caller.
    if (!message || message->GetType() != kMsgButtonPress)
        return false;
    if (message->GetName() == "btn_Peek") {
        OnPeek();
        return true;
    }
    if (message->GetName() == "btn_Copy") {
        OnCopy();
        return true;
    }
    return false;
}

void QWindow::Close()
{
    // This guard lets a script's Close, a closing event and Answer all run without removing or
    // queueing the window twice.
    if (mClosed)
        return;
    mClosed = true;
    // Taken off the parent first, so the window is off screen before its children go.
    TWindow* parent = GetParent();
    if (parent)
        parent->RemoveChild(this);
    // The question's watcher is one of the children: it ends the wait.
    DeleteChildren();
    // A window that was never put on screen stays with whoever holds it.
    if (!parent)
        return;
    if (TWindowManager* windows = GetWindowManager()) {
        // Queued only once, even when deletion was already asked for elsewhere.
        if (!windows->IsPendingDelete(this))
            windows->DeferDelete(this);
    } else {
        WriteLog("Answer window closed without a window manager; it is not deleted");
    }
}

void QWindow::Answer(bool correct)
{
    // Only the first answer counts. Later presses, and any answer after a Copy, are ignored.
    if (mAnswered)
        return;
    mAnswered = true;
    // Without a show, the verdict is only logged, but the music still stops and the window still
    // closes.
    if (GameRecord* record = Record())
        record->answerCorrect = correct;
    else
        WriteLog("Answer window: no show to take the answer");
    KEvent::MakeStopMusic();
    KEvent::MakePlaySound(TString("sfx/ButtonPush.ogg"), kSoundGroupEffects);
    Close();
}

void QWindow::OnPeek()
{
    GameRecord* record = Record();
    // With no record or no Peeks left, the press does nothing.
    if (!record || record->peekCount <= 0)
        return;
    --record->peekCount;
    record->peekUsed = true;

    TString answer;
    TString name;
    // Without a current classmate, the name and answer stay empty and the reveal text is built
    // from those.
    if (Quillory::KChild* classmate = record->currentClassmate) {
        classmate->GetAnswer(record->currentQuestion, answer);
        name = classmate->GetName();
    }
    const TString text = RevealText(name, answer);
    // The voice-over, then the reveal text on the studio screens, a 5000 ms wait, then the current
    // question back on them. All of these run as show events after this returns.
    KVO::VOPeek()
        ->Then(KEvent::MakeUpdateMainScreens(text))
        ->Then(KEvent::MakeWaitTime(kPeekRevealMs))
        ->Then(KEvent::Create<eShowCurrentQuestion>());

    // The last Peek swaps the button for its used-up picture and strikes it out at once.
    if (record->peekCount <= 0) {
        ShowChild("btn_Peek", false);
        ShowChild("img_NoPeek", true);
        DrawChalkSign("btn_Peek");
    }
}

void QWindow::OnCopy()
{
    if (mAnswered)
        return;
    // Set before the count check, so after a Copy press the window takes no Answer.
    mAnswered = true;
    // The window stays a moment when the last Copy is struck out, so the
    // chalk cross is seen; it never waits for the chalk line, which lasts
    // until this very window has closed.
    std::shared_ptr<KEvent::Event> wait = KEvent::MakeWaitTime(kCopyCloseDelayMs);
    std::shared_ptr<KEvent::Event> close = KEvent::Create<eCloseAnswerWindow>(this);

    GameRecord* record = Record();
    if (!record || record->copyCount <= 0)
        return;
    // One Copy is spent and the record moves to the copy-answer state. The window is not closed
    // here unless this was the last Copy.
    --record->copyCount;
    record->state = KShow::kCopyAnswer;
    record->copyUsed = true;
    if (record->copyCount <= 0) {
        ShowChild("btn_Copy", false);
        ShowChild("img_NoCopy", true);
        // The close is chained behind the one-second wait only when the chalk sign could be drawn;
        // otherwise both events stay unchained.
        if (DrawChalkSign("btn_Copy"))
            wait->Then(close);
    }
}

void QWindow::UpdateHelpButtons()
{
    GameRecord* record = Record();
    if (!record)
        return;
    // Every used-up help is struck out, even when an earlier button is
    // missing from the layout.
    if (record->peekCount <= 0)
        DrawChalkSign("btn_Peek");
    if (record->copyCount <= 0)
        DrawChalkSign("btn_Copy");
    if (record->saveCount <= 0)
        DrawChalkSign("btn_Save");
}

bool QWindow::DrawChalkSign(const char* button)
{
    // A missing button gives false, and OnCopy then leaves its close unchained.
    TWindow* child = Find(button);
    if (!child)
        return false;
    const TRect rect = child->GetScreenRect();
    // The button's centre on screen: a rect with left 100 and width 60 gives x 130.
    const TVec2 centre(float(rect.left) + 0.5f * float(rect.Width()), float(rect.top) + 0.5f * float(rect.Height()));
    // The wait-for-close event keeps the chalk animation up until this window closes.
    PlayChalkAnim(centre, KEvent::MakeWaitForWindowClose(this), this);
    return true;
}

} // namespace KQuestion
