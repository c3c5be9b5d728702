// Arbitrary bytes as a question file (plain, or compressed when they begin
// with the magic): loaded by a question database of its own, whose records
// must hold together, and dealt with and without honours.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "game/base/MTRandom.h"
#include "game/show/question/QuestionDB.h"
#include "platform/AssetNames.h"

using namespace KQuestion;

namespace {

void Check(bool condition)
{
    if (!condition)
        abort();
}

// Aborts on a bad deal: the board may hold at most 10 records, none of them twice, each of grade 1
// to 5 and not yet marked used, and a final record, when there is one, must be of the final grade.
void CheckBoard(const std::vector<QBase*>& board, const QBase* final)
{
    Check(board.size() <= 10);
    Check(std::set<const QBase*>(board.begin(), board.end()).size() == board.size());
    for (const QBase* record : board)
        Check(record->grade >= 1 && record->grade <= 5 && !record->used);
    Check(!final || final->grade == QuestionDB::kFinalGrade);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterMemoryFile(TString("fuzz/questions.xml"), data, uint32_t(size));
    MTRandom random;
    // Seeding from the first byte makes each input deal the same way on every run, with only 256
    // seeds in all.
    random.Seed(size > 0 ? data[0] : 0);
    QuestionDB db(random);
    db.Load(TString("fuzz/questions.xml"));
    RegisterMemoryFile(TString("fuzz/questions.xml"), nullptr, 0);

    // The bucket sizes over grades 0 through kFinalGrade must add up to the record count, so every
    // record loaded is filed under one of those grades.
    size_t filed = 0;
    for (int32_t grade = 0; grade <= QuestionDB::kFinalGrade; ++grade)
        filed += db.GetBucket(grade).size();
    Check(filed == size_t(db.GetCount()));
    for (int32_t n = 0; n < db.GetCount(); ++n) {
        QBase* record = db.GetQuestion(n);
        // Records may carry grades 0 to 6, which is wider than the 1 to 5 a dealt board accepts.
        Check(record && record->number == n && record->grade >= 0 && record->grade <= 6);
        Check(!record->correct.IsEmpty());
        Check(record->question.Length() <= 2 * kMaxFieldLength);
        // A multiple-choice record must keep its count equal to its answer list, hold 2 to 4
        // answers, and list the correct answer among them.
        if (auto* mult = dynamic_cast<QMult*>(record)) {
            Check(mult->answerCount == int32_t(mult->answers.size()));
            Check(mult->answerCount >= 2 && mult->answerCount <= 4);
            bool found = false;
            for (const TString& answer : mult->answers)
                found = found || answer == record->correct;
            Check(found);
        }
        // The label and wrong-answer calls only have to run; no window may be made here.
        TString label;
        record->GetLabel(label);
        record->GetWrongAnswer(random);
        Check(record->MakeWindow() == nullptr);
    }
    // Each pass deals a fresh board, first without honours and then with them, and then takes
    // questions from it twice, after which the board must still hold no record twice.
    for (bool honours : {false, true}) {
        std::vector<QBase*> board;
        QBase* final = db.Deal(board, honours);
        CheckBoard(board, final);
        db.TakeQuestions(board, 4);
        db.TakeQuestions(board, 4);
        Check(std::set<const QBase*>(board.begin(), board.end()).size() == board.size());
    }
    return 0;
}
