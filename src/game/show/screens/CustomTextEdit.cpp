/*
 * Game text edit registered under "TextEdit" in place of the framework's. mCleared records whether
 * the starting prompt is gone: the first click, edit attempt or backspace empties it. After each
 * change the base edit leaves unreported, UpdateAcceptWindow shows or hides the accept window and
 * PostTextChanged posts kMsgTextChanged. ShowLiteral runs after SetText, Update, OnChar and
 * OnKeyDown. It rewrites the displayed string, which the base builds from the value with a caret
 * tag spliced in, so backslashes and '<' are shown as typed.
 */
#include "game/show/screens/CustomTextEdit.h"

#include <algorithm>
#include <string>

#include "platform/Log.h"
#include "sound/Sound.h"
#include "ui/Message.h"
#include "ui/ModalWindow.h"
#include "ui/Style.h"
#include "ui/WindowManager.h"

namespace {

// ASCII backspace.
constexpr int32_t kBackspace = 8;
constexpr const char* kCaretTag = "<cursor>";

// Text the layout shows as it is: "\\" and "<" behind a backslash.
std::string MarkupLiteral(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Only these two characters are escaped: "a<b\c" becomes "a\<b\\c".
        if (c == '\\' || c == '<')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

bool RegisterCustomTextEdit(TWindowManager* windows)
{
    // Without a manager, nothing is registered and the result is false.
    return windows && windows->RegisterWindowType(TString("TextEdit"), &TCustomTextEdit::GetCreator);
}

TWindow* TCustomTextEdit::GetCreator()
{
    return new TCustomTextEdit();
}

TString TCustomTextEdit::TypingSoundName(int32_t k)
{
    // k=3 gives "sfx/sfx_typing_03.ogg?group=1000".
    return StrFormat("sfx/sfx_typing_%02d.ogg?group=1000", k);
}

TCustomTextEdit::TCustomTextEdit()
{
    // Looked up once: a missing sound is logged here, not at every key.
    for (int32_t k = 1; k <= kTypingSounds; ++k)
        mTyping[k - 1] = mSounds.GetSound(TypingSoundName(k));
}

TCustomTextEdit::~TCustomTextEdit() = default;

void TCustomTextEdit::Init(const TStyle& style)
{
    // "clearinitial" true means the starting text is a prompt, so mCleared starts false; without
    // the key it starts true.
    mCleared = !style.GetBool("clearinitial", false);
    // An empty name turns UpdateAcceptWindow into a no-op.
    mAcceptWindow = style.GetString("enablewindow", TString());
    TTextEdit::Init(style);
}

void TCustomTextEdit::SetText(const TString& value)
{
    TTextEdit::SetText(value);
    ShowLiteral();
}

bool TCustomTextEdit::Update()
{
    const bool more = TTextEdit::Update();
    ShowLiteral();
    return more;
}

void TCustomTextEdit::ShowLiteral()
{
    const std::string value = GetText().c_str();
    // A value with neither character needs no escaping, and the base display is left alone.
    if (value.find_first_of("\\<") == std::string::npos)
        return;
    const std::string shown = TText::GetText().c_str();
    // The caret is held to the range 0 to the value's length before slicing.
    const size_t caret = std::min(size_t(std::max(GetCaret(), 0)), value.size());
    // Value "a<b" with the caret at 1: the base shows "a<cursor><b", which matches, and the
    // rewrite is "a<cursor>\<b".
    const bool caretShown = shown == value.substr(0, caret) + kCaretTag + value.substr(caret);
    // Anything else is a password's stars or the value shown already.
    if (!caretShown && shown != value)
        return;
    const std::string literal =
        MarkupLiteral(value.substr(0, caret)) + (caretShown ? kCaretTag : "") + MarkupLiteral(value.substr(caret));
    // The qualified call sets only the TText base's displayed string; the edit's value in GetText
    // stays unescaped.
    TText::SetText(TString(literal.c_str(), uint32_t(literal.size())));
}

void TCustomTextEdit::ClearPrompt()
{
    mCleared = true;
    // SetText also reruns ShowLiteral on the empty value.
    SetText(TString());
}

bool TCustomTextEdit::OnMouseUp(TPoint point)
{
    if (mCleared)
        return TTextEdit::OnMouseUp(point);
    // The release is consumed, so the base does not handle it.
    ClearPrompt();
    UpdateAcceptWindow();
    PostTextChanged();
    return true;
}

bool TCustomTextEdit::OnChar(int32_t character)
{
    // The base erases at the caret it saw before asking; on a prompt the
    // backspace only clears it.
    if (!mCleared && (character & 0xFF) == kBackspace && IsEditable() && GetCaret() > 0) {
        ClearPrompt();
        UpdateAcceptWindow();
        PostTextChanged();
        return true;
    }
    const bool handled = TTextEdit::OnChar(character);
    if (handled)
        UpdateAcceptWindow();
    ShowLiteral();
    return handled;
}

bool TCustomTextEdit::OnKeyDown(int32_t key, int32_t extra)
{
    // Delete and paste change the text without a character of their own:
    // they are reported here as typing is by the base.
    const TString before = GetText();
    // Comparing the value before and after catches any key that changed it, such as Delete or
    // paste.
    const bool handled = TTextEdit::OnKeyDown(key, extra);
    if (GetText() != before) {
        UpdateAcceptWindow();
        PostTextChanged();
    }
    ShowLiteral();
    return handled;
}

bool TCustomTextEdit::AllowEdit(int32_t action, int32_t character)
{
    if (!mCleared) {
        // The prompt is emptied before the base decides, so even a refused edit clears it.
        ClearPrompt();
        UpdateAcceptWindow();
    }
    if (!TTextEdit::AllowEdit(action, character))
        return false;
    // Only inserts click; deletions are silent.
    if (action == kEditInsert)
        PlayTypingSound();
    return true;
}

void TCustomTextEdit::PlayTypingSound()
{
    const int32_t k = mRandom.RandomInt(1, kTypingSounds);
    // k is a 1-based index into mTyping; an empty slot plays nothing.
    if (const std::shared_ptr<TSound>& sound = mTyping[k - 1])
        sound->Play(0);
}

TString TCustomTextEdit::WithoutOuterBlanks(const TString& text)
{
    const char* chars = text.c_str();
    uint32_t start = 0, end = text.Length();
    // Only spaces and tabs are trimmed: "  hi\t" gives "hi", and an all-blank text gives start
    // equal to end, so an empty Mid.
    while (start < end && (chars[start] == ' ' || chars[start] == '\t'))
        ++start;
    while (end > start && (chars[end - 1] == ' ' || chars[end - 1] == '\t'))
        --end;
    return text.Mid(start, end - start);
}

void TCustomTextEdit::UpdateAcceptWindow()
{
    if (mAcceptWindow.IsEmpty())
        return;
    TModalWindow* modal = GetModalWindow();
    // The accept window is looked up under the modal window, not under this edit.
    TWindow* accept = modal ? modal->FindChild(mAcceptWindow) : nullptr;
    if (!accept)
        return;
    const bool sends = !WithoutOuterBlanks(GetText()).IsEmpty();
    const uint32_t flags = accept->GetFlags();
    // Only the kWindowShown bit changes; the other flags are kept.
    accept->SetFlags(sends ? flags | kWindowShown : flags & ~kWindowShown);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void TCustomTextEdit::PostTextChanged()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->PostMessage(std::make_unique<TMessage>(kMsgTextChanged, GetName()));
}
