/*
 * Resets a show's record, deals and checks its board, and turns its counts into earnings and the
 * money display. DealQuestions fills the board and the final question from the question database.
 * HasWholeBoard and WhyUnplayable check that result before a show is played. WhyUnplayable logs
 * the first fault it finds and returns a string-table key.
 */
#include "game/show/GameRecord.h"

#include "game/base/MoneyLadder.h"
#include "game/show/cast/KChildManager.h"
#include "game/show/question/QuestionDB.h"
#include "game/stage/anim/MoneyAnim.h"
#include "platform/Log.h"

void GameRecord::Reset()
{
    saveCount = peekCount = copyCount = 1;
    correctCount = 0;
    state = 0;
    finalQuestion = nullptr;
    currentClassmate = nullptr;
    currentQuestion = nullptr;
    continueSavedShow = false;
    copyUsed = peekUsed = saveUsed = helpUsed = false;
    lost = false;
    noHelpsVoicePlayed = false;
    honours = false;
    finalOffered = false;
}

bool GameRecord::HasHelpsLeft() const
{
    return copyCount > 0 || peekCount > 0 || saveCount > 0;
}

int32_t GameRecord::CountPlayed() const
{
    int32_t played = 0;
    // Empty board slots are skipped, so they never count as played.
    for (const KQuestion::QBase* question : board)
        if (question && question->used)
            ++played;
    return played;
}

bool GameRecord::HasWholeBoard() const
{
    // The size check comes first: nine questions and a final question fail even with no empty
    // slot. A board longer than ten passes when none of its slots is empty.
    if (board.size() < size_t(kBoardSize) || !finalQuestion)
        return false;
    for (const KQuestion::QBase* question : board)
        if (!question)
            return false;
    return true;
}

const char* GameRecord::WhyUnplayable() const
{
    // The show's cast, read now unless the loading screen read it.
    if (Quillory::KChildManager::Instance()->GetClassmateCount() == 0) {
        WriteLog("Show: cannot be played: there is no classmate to choose (is %s missing or damaged?)",
                 Quillory::KChildManager::kRosterFile);
        return "SHOW_NO_CLASSMATES";
    }
    if (!HasWholeBoard()) {
        WriteLog("Show: cannot be played: the board has %zu of %d questions%s (is the question file missing or "
                 "damaged?)",
                 board.size(), int(kBoardSize), finalQuestion ? "" : " and no final question");
        return "SHOW_NO_QUESTIONS";
    }
    return nullptr;
}

void GameRecord::DealQuestions()
{
    // Emptied first, so Deal gets an empty vector whatever the last show left.
    board.clear();
    finalQuestion = KQuestion::QuestionDB::Instance()->Deal(board, honours);
}

int32_t GameRecord::GetEarnings() const
{
    // Besides the right answers so far, the last verdict and honours go into the amount.
    return ShowEarnings(answerCorrect, correctCount, honours);
}

std::shared_ptr<KEvent::Event> GameRecord::StartMoneyAnim(std::shared_ptr<KEvent::Event>& start,
                                                          const std::shared_ptr<KEvent::Event>& end) const
{
    // Not after end as well: at a win end is the advance to the show's end,
    // which would cut the display off before it ever showed.
    return KAnim::MakeMoneyAnim(start, correctCount, nullptr, end, honours, KAnim::GetMoneyDisplayParent());
}
