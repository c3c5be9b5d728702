#pragma once
#include "game/show/answer/QWindow.h"

namespace KQuestion {

class QOpenAnswer;

// A typed answer: the text edit "txt_enterAnswer" (focused when shown) and
// "btn_enter", shown only while the edit holds text; "btn_enter" with
// nothing typed but blanks is not taken. The text, less any blanks before
// or after it, is right when AnswerMatches (AnswerMatch.h) takes it for the
// correct answer as the file wrote it or for one of the alternates that are
// not empty. While the window is on screen the keyboard focus stays in the
// text edit: a left press anywhere, on the window or off it, and a dialog
// closed over it give it back.
class QWOpenAnswer : public QWindow {
public:
    explicit QWOpenAnswer(QOpenAnswer& question);

    const char* GetClassName() const override { return "QWOpenAnswer"; }
    bool IsKindOf(TWindowTypeId id) const override { return id == TypeId() || QWindow::IsKindOf(id); }
    static TWindow* GetCreator();
    static TWindowTypeId TypeId() { return MakeWindowTypeId(&GetCreator); }

    // Any message named "btn_enter" answers, once something is typed.
    bool OnMessage(TMessage* message) override;
    // The argument is not used: the typed text decides.
    void Answer(bool unused) override;
    // Makes the text edit its screen's focus window.
    bool OnAttach() override;
    // Hands the focus on to the text edit.
    void OnSetFocus(TWindow* previous) override;

    // Whether typed answers the question.
    static bool Matches(const QBase& question, const TString& typed);

private:
    QWOpenAnswer();
    TString TypedText();
};

} // namespace KQuestion
