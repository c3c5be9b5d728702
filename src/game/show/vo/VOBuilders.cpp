/*
 * Chooses which voice-over line the host says at each moment of the show and returns its event.
 * Most public builders first fetch the VOTable and the running controller's GameRecord through
 * GetShow, and return a dummy when either is missing. They then pick a fixed row (PlayRow) or a
 * category whose next line the table supplies (PlayNext). The choice rests on the record's counts,
 * grade, honours, helps and saves, plus random draws from std::rand and MTRandom. A few builders
 * change shared state: VOPeek sets helpUsed, VOBoard remembers its last remark on the controller,
 * and VOAnswerReaction returns the row's Prestige through its parameter.
 */
#include "game/show/vo/VOBuilders.h"

#include <cstdlib>

#include "game/base/MTRandom.h"
#include "game/show/QuestionTimer.h"
#include "game/show/ShowController.h"
#include "game/base/event/CoreEvents.h"
#include "game/show/question/Question.h"
#include "game/show/vo/VOIds.h"
#include "game/show/vo/VOTable.h"

namespace KVO {

namespace {

using namespace Id;

BuiltEvent Dummy()
{
    return KEvent::MakeDummy();
}

// A missing row gives a dummy without a log, unlike PlayVORow, which logs it.
BuiltEvent PlayRow(VOTable& table, int32_t id)
{
    if (std::shared_ptr<KVOElem> row = table.FindById(id))
        return row->MakePlayEvent();
    return Dummy();
}

// The table decides which line of the category comes next.
BuiltEvent PlayNext(VOTable& table, int32_t category)
{
    return table.PlayNextOfCategory(table.GetCategory(category));
}

// The low bit of std::rand, used as a coin toss.
bool RandOdd()
{
    return (std::rand() & 1) != 0;
}

// The first of two lines, then the second; the result ends with the second.
BuiltEvent PlayBoth(const BuiltEvent& first, const BuiltEvent& second)
{
    first->Then(second);
    return KEvent::MakeWrapper(first, second);
}

// Returns 0 when there is no question, which sends every grade switch to its default case.
int32_t CurrentGrade(const GameRecord& record)
{
    return record.currentQuestion ? record.currentQuestion->grade : 0;
}

bool AtFinalQuestion(const GameRecord& record)
{
    // A null current question never counts as final, even when finalQuestion is null too.
    return record.currentQuestion && record.currentQuestion == record.finalQuestion;
}

// Questions played, one more with honours once two have been played.
int32_t PlayedWithHonours(const GameRecord& record, int32_t played)
{
    // With honours, 2 played gives 3, while 1 played stays 1.
    return record.honours && played >= 2 ? played + 1 : played;
}

// The builders' common start: the table and the controller's record, or
// null when either is missing.
struct Show {
    VOTable* table = nullptr;
    GameRecord* record = nullptr;
    // A builder goes on only when both the table and the record were found.
    explicit operator bool() const { return table && record; }
};

Show GetShow()
{
    Show show;
    show.table = VOTable::Existing();
    if (ShowController* controller = ShowController::Existing())
        show.record = &controller->GetRecord();
    return show;
}

// The row chosen in the grade branch of a question's introduction: a row
// id (row > 0) or a category.
struct Pick {
    int32_t row = 0;
    int32_t category = 0;
};

// Grades 1 to 5 are added to kCatGradeIntro, so grade 3 gives kCatGradeIntro + 3. Grade 6 plays
// one of two fixed rows with honours, or one of two categories without. Any other grade, including
// 0, uses kCatQuestionIntro.
Pick IntroByGrade(const GameRecord& record)
{
    const int32_t grade = CurrentGrade(record);
    if (grade >= 1 && grade <= 5)
        return {0, kCatGradeIntro + grade};
    if (grade == 6) {
        if (record.honours)
            return {RandOdd() ? kFinalQuestion : kFinalQuestionAlt, 0};
        return {0, RandOdd() ? kCatFinalIntroAlt : kCatFinalIntro};
    }
    return {0, kCatQuestionIntro};
}

Pick IntroByCount(const GameRecord& record)
{
    // With honours, one more question counts: 10 played gives n 11, which with honours uses
    // kCatFinalIntro. n 12 plays a fixed final row, and n outside 1 to 12 falls back to
    // kCatQuestionIntro.
    const int32_t n = record.CountPlayed() + (record.honours ? 1 : 0);
    if (n >= 1 && n <= 10)
        return {0, kCatQuestionIntro + n};
    if (n == 11) {
        if (record.honours)
            return {0, kCatFinalIntro};
        return {0, RandOdd() ? kCatFinalIntroAlt : kCatFinalIntro};
    }
    if (n == 12)
        return {RandOdd() ? kFinalQuestion : kFinalQuestionAlt, 0};
    return {0, kCatQuestionIntro};
}

// A prompt's first line from category, sometimes followed by a line of the
// follow-up category (when a draw in [0, 1) is at most followUp).
BuiltEvent PromptWithFollowUp(VOTable& table, int32_t category, double followUp)
{
    BuiltEvent first = PlayNext(table, category);
    if (MTRandom::Instance()->RandomDouble() <= followUp)
        return PlayBoth(first, PlayNext(table, kCatPromptFollowUp));
    return first;
}

} // namespace

BuiltEvent VOQuestionIntro()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    const GameRecord& record = *show.record;
    MTRandom* random = MTRandom::Instance();
    // An even draw picks the grade branch. With honours, a second draw must also be even, so the
    // count branch comes up more often.
    bool byGrade = (random->NextWord() & 1) == 0;
    if (record.honours && byGrade)
        byGrade = (random->NextWord() & 1) == 0;
    const Pick pick = byGrade ? IntroByGrade(record) : IntroByCount(record);
    // A positive row wins; otherwise the category's next line plays.
    if (pick.row > 0)
        return PlayRow(*show.table, pick.row);
    return PlayNext(*show.table, pick.category);
}

BuiltEvent VOThinkingPrompt1()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    // u is NextWord divided by 2 to the 32. Below 0.33 it picks the grade's prompt category
    // (kCatPromptGrade plus the grade), below 0.67 kCatPromptFirst, and otherwise kCatPromptAny. A
    // follow-up is then added when the draw is at most 0.1.
    const double u = double(MTRandom::Instance()->NextWord()) / 4294967296.0;
    int32_t category = kCatPromptAny;
    if (u < 0.33)
        category = kCatPromptGrade + CurrentGrade(*show.record);
    else if (u < 0.67)
        category = kCatPromptFirst;
    return PromptWithFollowUp(*show.table, category, 0.1);
}

BuiltEvent VOThinkingPrompt2()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    // With both helps left, kCatPromptBoth plays; with none, nothing plays. With only one left, a
    // coin toss picks between that help's own category and kCatPromptHelps.
    const bool copyLeft = show.record->copyCount > 0;
    const bool peekLeft = show.record->peekCount > 0;
    if (copyLeft && peekLeft)
        return PlayNext(*show.table, kCatPromptBoth);
    if (!copyLeft && !peekLeft)
        return Dummy();
    if (RandOdd())
        return PlayNext(*show.table, copyLeft ? kCatPromptCopy : kCatPromptPeek);
    return PlayNext(*show.table, kCatPromptHelps);
}

BuiltEvent VOThinkingPrompt3()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    static constexpr int32_t kRows[] = {kPrompt3At2, kPrompt3At3, kPrompt3At4, kPrompt3At5, kPrompt3At6,
                                        kPrompt3At7, kPrompt3At8, kPrompt3At9, kPrompt3At10, kPrompt3At11};
    // The rows start at two questions: n 2 plays kPrompt3At2 and n 11 plays kPrompt3At11. Any
    // other n plays nothing.
    const int32_t n = PlayedWithHonours(*show.record, show.record->CountPlayed());
    if (n < 2 || n > 11)
        return Dummy();
    return PlayRow(*show.table, kRows[n - 2]);
}

BuiltEvent VOThinkingPrompt4()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    // An even draw prompts from kCatPromptLast, otherwise from kCatPromptAny. Here a follow-up is
    // added when the draw is at most 0.6.
    const bool even = (MTRandom::Instance()->NextWord() & 1) == 0;
    return PromptWithFollowUp(*show.table, even ? kCatPromptLast : kCatPromptAny, 0.6);
}

BuiltEvent VOAnswerReaction(int32_t& prestige)
{
    // prestige is cleared first, so every path that plays nothing reports 0.
    prestige = 0;
    Show show = GetShow();
    if (!show)
        return Dummy();
    const GameRecord& record = *show.record;
    // Without a timer, the elapsed time is taken as 11000, which falls in the middle band.
    int32_t elapsed = 11000;
    if (const std::shared_ptr<Quillory::QuestionTimer>& timer = ShowController::Existing()->GetQuestionTimer())
        elapsed = timer->GetElapsed();
    // Under 10000 is band 0, under 25000 is band 1, and anything else is band 2. For example,
    // 12000 picks kCatRightMiddle or kCatWrongMiddle.
    const int32_t band = elapsed < 10000 ? 0 : elapsed < 25000 ? 1 : 2;
    static constexpr int32_t kRight[] = {kCatRightQuick, kCatRightMiddle, kCatRightSlow};
    static constexpr int32_t kWrong[] = {kCatWrongQuick, kCatWrongMiddle, kCatWrongSlow};
    int32_t category = record.answerCorrect ? kRight[band] : kWrong[band];
    // A used help overrides both the timing and whether the answer was right.
    if (record.helpUsed)
        category = kCatHelpedAnswer;
    // The row is drawn at random from the category, and its Prestige is copied out before its play
    // event is made.
    std::shared_ptr<KVOElem> row = show.table->RandomOfCategory(show.table->GetCategory(category));
    if (!row)
        return Dummy(); // an empty category says nothing
    prestige = row->Prestige;
    return row->MakePlayEvent();
}

BuiltEvent VOGradeComment()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    const GameRecord& record = *show.record;
    // Grades 1 and 2 comment at a chance of 0.1, grade 3 at 0.3, grade 4 at 0.4, and any other
    // grade, including 5, 6 and 0, at 0.8. There is never a comment after a help.
    double chance = 0.8;
    switch (CurrentGrade(record)) {
    case 1:
    case 2: chance = 0.1; break;
    case 3: chance = 0.3; break;
    case 4: chance = 0.4; break;
    default: break;
    }
    if (MTRandom::Instance()->RandomDouble() < chance && !record.helpUsed)
        return PlayNext(*show.table, record.answerCorrect ? kCatGradeRight : kCatGradeWrong);
    return Dummy();
}

BuiltEvent VOIntro()
{
    Show show = GetShow();
    return show ? PlayRow(*show.table, kIntro) : Dummy();
}

BuiltEvent VOBoard()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    const GameRecord& record = *show.record;
    VOTable& table = *show.table;
    const int32_t played = record.CountPlayed();
    // The first board and the board after ten questions have their own lines; with honours, the
    // tenth board is silent.
    if (played == 0)
        return PlayRow(table, kBoardFirst);
    if (played == 10)
        return record.honours ? Dummy() : PlayNext(table, kCatFinalOffer);
    BuiltEvent board = PlayNext(table, kCatBoard);
    // Three times in four, the board line plays alone.
    if (std::rand() % 4 != 0)
        return board;
    // Now and then a remark too, never the one made last time while the
    // category has another within nine tries.
    ShowController* controller = ShowController::Existing();
    VOCategory& remarks = table.GetCategory(kCatBoardRemark);
    std::shared_ptr<KVOElem> remark = table.NextOfCategory(remarks);
    for (int tries = 0; tries < 8 && remark && remark->VOid == controller->GetLastBoardRemark(); ++tries)
        remark = table.NextOfCategory(remarks);
    // A category that yields no remark leaves only the board line. If the last draw still matches
    // the previous remark, it is played anyway.
    if (!remark)
        return board;
    // The remark is remembered on the controller, so the next board can avoid it.
    controller->SetLastBoardRemark(remark->VOid);
    return PlayBoth(board, remark->MakePlayEvent());
}

BuiltEvent VOChooseClassmate()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    // After 0, 2 or 8 questions, a fixed row plays. Otherwise the category's next line plays four
    // times in five, and kChooseAny plays once in five.
    switch (show.record->CountPlayed()) {
    case 0: return PlayRow(*show.table, kChooseFirst);
    case 2: return PlayRow(*show.table, kChooseAfterTwo);
    case 8: return PlayRow(*show.table, kChooseAfterEight);
    default: break;
    }
    if (std::rand() % 5 != 0)
        return PlayNext(*show.table, kCatChooseClassmate);
    return PlayRow(*show.table, kChooseAny);
}

BuiltEvent VOHalfway()
{
    Show show = GetShow();
    // With honours, no halfway line is said.
    if (!show || show.record->honours)
        return Dummy();
    return PlayRow(*show.table, kHalfway);
}

BuiltEvent VOWelcomeBack()
{
    // Said when a saved show comes back: the table alone is enough.
    VOTable* table = VOTable::Existing();
    return table ? PlayNext(*table, kCatWelcomeBack) : Dummy();
}

BuiltEvent VOResume()
{
    Show show = GetShow();
    return show ? PlayRow(*show.table, kResume) : Dummy();
}

BuiltEvent VOFinalOffer()
{
    Show show = GetShow();
    return show ? PlayNext(*show.table, kCatFinalOffer) : Dummy();
}

BuiltEvent VOFinalOfferAlt()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    // A coin toss between the two fixed rows.
    return PlayRow(*show.table, RandOdd() ? kFinalOfferAlt : kFinalQuestionAlt);
}

BuiltEvent VOFinalQuestion()
{
    Show show = GetShow();
    // Silent unless the current question is the final one. Then half the time kFinalQuestion
    // plays; otherwise kFinalQuestionAlt plays with honours, or a kCatFinalIntro line without.
    if (!show || !AtFinalQuestion(*show.record))
        return Dummy();
    if (RandOdd())
        return PlayRow(*show.table, kFinalQuestion);
    if (show.record->honours)
        return PlayRow(*show.table, kFinalQuestionAlt);
    return PlayNext(*show.table, kCatFinalIntro);
}

BuiltEvent VOWinner()
{
    Show show = GetShow();
    return show ? PlayNext(*show.table, kCatWinner) : Dummy();
}

BuiltEvent VOFlunkOut()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    const GameRecord& record = *show.record;
    const int32_t played = record.CountPlayed();
    // A lost show says nothing before six questions, and after that plays kOut6, or kOut7 with
    // honours.
    if (record.lost) {
        if (played < 6)
            return Dummy();
        return PlayRow(*show.table, record.honours ? kOut7 : kOut6);
    }
    // Rows by questions played (the final offer counting as one more).
    static constexpr int32_t kRows[] = {kOut2, kOut3, kOut4, kOut5, kOut6, kOut7,
                                        kOut8, kOut9, kOut10, kOut11, kOut12, kOut12};
    // The final offer and honours each add one. For example, 10 played with the offer made and
    // honours gives 12, which plays kOut12. n 13 also plays kOut12, because the table's last two
    // entries are the same.
    const int32_t n = PlayedWithHonours(record, played + (record.finalOffered ? 1 : 0));
    if (n < 2 || n > 13)
        return Dummy();
    return PlayRow(*show.table, kRows[n - 2]);
}

BuiltEvent VOFlunkOutA()
{
    Show show = GetShow();
    return show ? PlayNext(*show.table, kCatOutEnding) : Dummy();
}

BuiltEvent VOPeek()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    // helpUsed is read later by VOAnswerReaction and VOGradeComment.
    show.record->helpUsed = true;
    return PlayNext(*show.table, kCatPeek);
}

BuiltEvent VOClassmateAnswer()
{
    Show show = GetShow();
    return show ? PlayNext(*show.table, kCatClassmateAnswer) : Dummy();
}

BuiltEvent VOHelpedAnswer()
{
    Show show = GetShow();
    if (!show)
        return Dummy();
    // When the copy help has been used, the copied remark plays one time in four.
    if (show.record->copyUsed && std::rand() % 4 == 0)
        return PlayRow(*show.table, kCopiedRemark);
    return PlayNext(*show.table, kCatHelpedAnswer);
}

BuiltEvent VOHelpedAnswerEnd()
{
    Show show = GetShow();
    return show ? PlayNext(*show.table, kCatHelpedAnswerEnd) : Dummy();
}

BuiltEvent VOSaveAvailable()
{
    Show show = GetShow();
    // Silent with no saves left or at the final question.
    if (!show || show.record->saveCount == 0 || AtFinalQuestion(*show.record))
        return Dummy();
    return PlayNext(*show.table, kCatSaveAvailable);
}

BuiltEvent VOSaveGone()
{
    Show show = GetShow();
    // Speaks only once the saves are gone (saveCount below 1), and never at the final question.
    if (!show || show.record->saveCount >= 1 || AtFinalQuestion(*show.record))
        return Dummy();
    return PlayNext(*show.table, kCatSaveGone);
}

BuiltEvent VOSaveUsed()
{
    Show show = GetShow();
    return show ? PlayNext(*show.table, kCatSaveUsed) : Dummy();
}

} // namespace KVO
