/*
 * Plays a question's voice-over in a multiple-choice answer window. Each time the window is shown,
 * or its replay button is pressed, any voice-over still running is skipped and the question's row
 * in the voice-over table is played anew. The playing event is held so that the next play can
 * replace it.
 */
#include "game/show/answer/QWVO.h"

#include "game/base/event/Event.h"
#include "game/base/event/WindowEvents.h"
#include "game/show/question/Question.h"
#include "game/show/vo/KVOElem.h"
#include "game/show/vo/VOTable.h"
#include "platform/Log.h"

namespace KQuestion {

QWVO::QWVO() = default;

QWVO::QWVO(QVoiceOver& question) : QWMult(question)
{
    RunScript("scripts/QWVO.lua");
}

QWVO::~QWVO()
{
    mVoiceOver.reset();
}

TWindow* QWVO::GetCreator()
{
    return new QWVO();
}

bool QWVO::OnMessage(TMessage* message)
{
    if (message && ((message->GetType() == kMsgButtonPress && message->GetName() == "btn_replayVO") ||
                    message->GetType() == KEvent::kMsgShowingWindow)) {
        PlayVoiceOver();
        return true;
    }
    return QWMult::OnMessage(message);
}

void QWVO::PlayVoiceOver()
{
    QBase* question = GetQuestion();
    if (!question)
        return;
    // Skipped first, so two readings never overlap.
    if (mVoiceOver && !mVoiceOver->IsFinished())
        mVoiceOver->Skip();
    // The question's vo field holds the table row's id as text.
    const int32_t id = question->vo.ToInt();
    KVO::VOTable* table = KVO::VOTable::Existing();
    std::shared_ptr<KVO::KVOElem> row = table ? table->FindById(id) : nullptr;
    if (!row) {
        WriteLog("Question %d: no voice-over row %d", question->number, id);
        mVoiceOver.reset();
        return;
    }
    mVoiceOver = row->MakePlayEvent();
}

} // namespace KQuestion
