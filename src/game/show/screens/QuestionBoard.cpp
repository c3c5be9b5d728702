/*
 * Drives the question board: the script builds slot buttons "btn_qN" and labels "txt_qN", and
 * Refresh writes each board question's label and greys those already used. A press on a slot
 * button picks that question once per board: it sets the record's current question, greys the
 * slot, blanks the masks of the other buttons and queues the board's close after the current
 * voice-over line, or after a dummy event when none is playing. The close checks the board's
 * liveness token, so a board already gone is left alone.
 */
#include "game/show/screens/QuestionBoard.h"

#include "game/base/ScreenSize.h"
#include "game/show/GameRecord.h"
#include "game/show/ShowController.h"
#include "game/base/event/CoreEvents.h"
#include "game/base/event/WindowEvents.h"
#include "game/show/question/Question.h"
#include "game/show/screens/ScreenChildren.h"
#include "game/show/vo/VOPlayer.h"
#include "platform/Log.h"
#include "render/Texture.h"
#include "ui/Button.h"
#include "ui/WindowManager.h"

namespace KQuestion {

namespace {

// One value for red, green and blue, giving the grey of a played slot's label.
constexpr float kPlayedGrey = 0.45f;

TString ButtonName(int32_t slot)
{
    return StrFormat("btn_q%d", slot);
}

TString LabelName(int32_t slot)
{
    return StrFormat("txt_q%d", slot);
}

// The board's close: once the board is gone by other means, it closes
// nothing.
class eCloseBoard : public KEvent::eCloseWindow {
public:
    eCloseBoard(TWindow* board, std::weak_ptr<const void> alive) : eCloseWindow(board), mAlive(std::move(alive)) {}

    // With the token expired the event still runs the base Event's Start and then Finish, so
    // whatever is chained after it goes on, but the window is never touched.
    void Start() override
    {
        if (!mAlive.expired()) {
            eCloseWindow::Start();
            return;
        }
        Event::Start();
        Finish();
    }

private:
    std::weak_ptr<const void> mAlive;
};

const std::vector<QBase*>* Board()
{
    ShowController* show = ShowController::Existing();
    // Null when no show exists; otherwise the record's board itself, not a copy.
    return show ? &show->GetRecord().board : nullptr;
}

// The slot from a button name "btn_q0".."btn_q9", else -1.
int32_t SlotOf(const TString& name)
{
    const char* text = name.c_str();
    // Exactly six characters ending in one digit: "btn_q7" gives 7, while "btn_q10" and "btn_q"
    // both give -1.
    if (name.Length() != 6 || TString(text, 5) != "btn_q" || text[5] < '0' || text[5] > '9')
        return -1;
    return text[5] - '0';
}

} // namespace

QuestionBoard::QuestionBoard()
{
    MoveTo(0, 0);
    SetSize(kScreenWidth, kScreenHeight);
    TWindowManager* manager = GetWindowManager();
    if (!manager || !manager->RunWindowScript(this, TString(kScript)))
        WriteLog("QuestionBoard: %s did not run; the board has no buttons", kScript);
    Refresh();
}

QuestionBoard::~QuestionBoard() = default;

void QuestionBoard::Refresh()
{
    const std::vector<QBase*>* board = Board();
    if (!board)
        return;
    // Stops at the shorter of kSlots and the board, and skips null entries, so labels past a short
    // board keep what the script set.
    for (int32_t slot = 0; slot < kSlots && size_t(slot) < board->size(); ++slot) {
        const QBase* question = (*board)[size_t(slot)];
        if (!question)
            continue;
        TString label;
        question->GetLabel(label);
        ShowScreens::SetShadowText(*this, LabelName(slot), label);
        if (question->used)
            GreySlot(slot);
    }
}

bool QuestionBoard::OnMessage(TMessage* message)
{
    if (!message || message->GetType() != kMsgButtonPress)
        return false;
    const int32_t slot = SlotOf(message->GetName());
    if (slot < 0)
        return false;
    PickQuestion(slot);
    // A slot press is reported handled even when PickQuestion ignores it, so the script never
    // receives slot clicks; other buttons pass on unhandled.
    return true;
}

void QuestionBoard::PickQuestion(int32_t slot)
{
    const KVO::VOPlayer* player = KVO::VOPlayer::Existing();
    PickQuestion(slot, player ? player->GetCurrent() : nullptr);
}

void QuestionBoard::PickQuestion(int32_t slot, const std::shared_ptr<KEvent::Event>& after)
{
    // Only the first valid pick counts; an invalid slot logs and leaves mPicked clear, so another
    // slot can still be chosen.
    if (mPicked)
        return;
    const std::vector<QBase*>* board = Board();
    if (slot < 0 || slot >= kSlots || !board || size_t(slot) >= board->size() || !(*board)[size_t(slot)]) {
        WriteLog("QuestionBoard: slot %d has no question; the pick is ignored", slot);
        return;
    }
    mPicked = true;
    // Existing() cannot be null here, since Board() returned a board only because a show existed.
    ShowController::Existing()->GetRecord().currentQuestion = (*board)[size_t(slot)];

    // A finished line is no longer held by the event manager: waiting on it
    // would start it again.
    std::shared_ptr<KEvent::Event> wait = after;
    if (!wait || wait->IsFinished())
        wait = KEvent::MakeDummy();
    // The close holds a weak watch of the board's liveness, which it checks before closing through
    // the raw pointer.
    wait->Then(KEvent::Create<eCloseBoard>(this, mLiveness.Watch()));

    GreySlot(slot);
    StopClicks(slot);
}

void QuestionBoard::GreySlot(int32_t slot)
{
    ShowScreens::HideChild(*this, ButtonName(slot));
    ShowScreens::SetTextColor(*this, LabelName(slot), kPlayedGrey, kPlayedGrey, kPlayedGrey, 1.0f);
}

void QuestionBoard::StopClicks(int32_t picked)
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (slot == picked)
            continue;
        TButton* button = TWindow::Cast<TButton>(FindChild(ButtonName(slot)));
        if (!button)
            continue;
        // A blank mask leaves no pixel of the button to hit.
        TTextureRef blank = TTexture::CreateRenderTarget(1, 1, true);
        // A 1 x 1 target made with the flag true and cleared becomes the mask; if making or
        // clearing it fails, that button keeps its mask, though mPicked still stops a second pick.
        if (blank && blank->Clear())
            button->SetMaskImage(blank);
    }
}

} // namespace KQuestion
