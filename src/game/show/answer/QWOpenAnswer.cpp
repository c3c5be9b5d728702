#include "game/show/answer/QWOpenAnswer.h"

#include "game/show/AnswerMatch.h"
#include "game/show/question/Question.h"
#include "game/show/screens/CustomTextEdit.h"
#include "ui/ModalWindow.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"

namespace KQuestion {

QWOpenAnswer::QWOpenAnswer() : QWindow(false) {}

QWOpenAnswer::QWOpenAnswer(QOpenAnswer& question)
{
    // Full-screen chalk windows lie over the text edit once helps are used
    // up; a press on them walks up to this window, not into the edit.
    ChangeFlags(kWindowTakesFocus, 0);
    Build(&question, "scripts/QWEnterAns.lua");
    // The edit starts empty: the enter button waits for something to send
    // (the edit shows it, see the script's "enablewindow").
    if (TWindow* enter = Find("btn_enter"))
        enter->SetFlags(enter->GetFlags() & ~kWindowShown);
    TWindow* entry = Find("txt_enterAnswer");
    TWindowManager* windows = GetWindowManager();
    if (entry && windows)
        windows->SetFocus(entry);
}

bool QWOpenAnswer::OnAttach()
{
    if (!QWindow::OnAttach())
        return false;
    // The screen hands the focus back to the edit after a press elsewhere
    // or a dialog over it, so typing always reaches the answer line.
    TModalWindow* screen = GetModalWindow();
    TWindow* entry = Find("txt_enterAnswer");
    if (screen && entry)
        screen->SetFocusWindow(entry);
    return true;
}

TWindow* QWOpenAnswer::GetCreator()
{
    return new QWOpenAnswer();
}

bool QWOpenAnswer::OnMessage(TMessage* message)
{
    if (message && message->GetName() == "btn_enter") {
        // Nothing typed but blanks is no answer: the question stays.
        if (!TCustomTextEdit::WithoutOuterBlanks(TypedText()).IsEmpty())
            Answer(false);
        return true;
    }
    return QWindow::OnMessage(message);
}

void QWOpenAnswer::OnSetFocus(TWindow* previous)
{
    TWindow* entry = Find("txt_enterAnswer");
    TWindowManager* windows = GetWindowManager();
    if (entry && windows)
        windows->PassFocus(entry, previous);
}

TString QWOpenAnswer::TypedText()
{
    TText* entry = TWindow::Cast<TText>(Find("txt_enterAnswer"));
    return entry ? entry->GetText() : TString();
}

void QWOpenAnswer::Answer(bool)
{
    QBase* question = GetQuestion();
    QWindow::Answer(question && Matches(*question, TypedText()));
}

bool QWOpenAnswer::Matches(const QBase& question, const TString& typedText)
{
    // The correct answer was escaped for the screen; the typed text is plain.
    const TString typed = TCustomTextEdit::WithoutOuterBlanks(typedText);
    if (AnswerMatches(typed, UnescapeMarkup(question.correct)))
        return true;
    // An empty alternate stands for none; it never matches, not even an
    // empty text.
    for (const TString* alternate : {&question.alternate1, &question.alternate2, &question.alternate3})
        if (!alternate->IsEmpty() && AnswerMatches(typed, *alternate))
            return true;
    return false;
}

} // namespace KQuestion
