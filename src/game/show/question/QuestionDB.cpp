/*
 * Keeps every question record read from the question file and deals them out by grade. Load reads
 * the document, ReadDocument hands each "question" element to CreateQuestion, and Add gives each
 * record its index in mQuestions as its number and files a pointer to it in its grade's bucket.
 * mQuestions owns the records; the buckets only point at them. Each bucket is dealt from its
 * cursor, and a cursor at or past the end reshuffles its bucket first. Deal clears the board,
 * calls ShuffleAll, and takes one or two records per listed grade through TakeQuestions and
 * PrepareCursor.
 */
#include "game/show/question/QuestionDB.h"

#include <algorithm>

#include "app/Application.h"
#include "game/base/MTRandom.h"
#include "platform/Log.h"
#include "platform/StringTable.h"
#include "platform/XmlNode.h"
#include "platform/XmlParser.h"

namespace KQuestion {

namespace {

bool OnBoard(const std::vector<QBase*>& board, const QBase* record)
{
    return std::find(board.begin(), board.end(), record) != board.end();
}

} // namespace

QuestionDB* QuestionDB::MakeInstance()
{
    // The database keeps a reference to the shared generator, so that generator has to outlive it.
    auto db = std::make_unique<QuestionDB>(*MTRandom::Instance());
    TString fileName("#####");
    TApplication* application = TApplication::Current();
    if (TStringTable* table = application ? application->GetStringTable() : nullptr)
        table->GetString(fileName, TString("_QUESTION_DB"));
    else
        WriteLog("Questions: no string table names the question file");
    // A file that does not open leaves an empty database, which is still returned.
    db->Load(fileName);
    // Ownership of the database passes to the caller.
    return db.release();
}

QuestionDB* QuestionDB::Install(std::unique_ptr<QuestionDB> db)
{
    return Adopt(db.release());
}

QuestionDB::QuestionDB(MTRandom& random) : mRandom(random)
{
    for (int32_t grade = 0; grade <= kFinalGrade; ++grade) {
        // operator[] creates an empty bucket, so grades 0 to 6 exist as keys before any record is
        // read.
        mBuckets[grade];
        mCursors[grade] = 0;
    }
}

QuestionDB::~QuestionDB() = default;

void QuestionDB::Load(const TString& fileName)
{
    TXmlNode document;
    if (!LoadXmlFile(&document, fileName)) {
        WriteLog("Questions: %s does not open; no questions", fileName.c_str());
        return;
    }
    // Only the records this call adds are counted, because Add appends after any earlier load.
    const int32_t before = GetCount();
    ReadDocument(document);
    WriteLog("Questions: %d read from %s", GetCount() - before, fileName.c_str());
    ShuffleAll();
}

void QuestionDB::ReadDocument(TXmlNode& document)
{
    TXmlNode* level = &document;
    level->BeginChildren();
    TString name;
    TXmlNode* child = nullptr;
    // When a "questions" child is met, iteration moves into its children. For root(question A,
    // questions(B), question C), A and B are read but C is not.
    while (level->NextChild(name, child)) {
        if (name == "questions") {
            // The rest of the level left behind is not read.
            level = child;
            level->BeginChildren();
        } else if (name == "question") {
            // Refused elements come back null (CreateQuestion logs them) and take no number, so
            // the numbers stay contiguous.
            if (std::unique_ptr<QBase> record = CreateQuestion(*child, mRandom))
                Add(std::move(record));
        }
    }
}

void QuestionDB::Add(std::unique_ptr<QBase> record)
{
    // The number is the record's index in mQuestions, which is what GetQuestion looks up.
    record->number = int32_t(mQuestions.size());
    // CreateQuestion refuses grades outside 0 to 6, so this lands in one of the buckets the
    // constructor made.
    mBuckets[record->grade].push_back(record.get());
    mQuestions.push_back(std::move(record));
}

void QuestionDB::ShuffleAll()
{
    for (int32_t grade = 0; grade <= kFinalGrade; ++grade) {
        // The generator is drawn in grade order 0 to 6, so the same seed gives the same shuffles.
        mRandom.Shuffle(mBuckets[grade]);
        mCursors[grade] = 0;
    }
}

QBase* QuestionDB::NextQuestion(int32_t grade)
{
    auto found = mBuckets.find(grade);
    if (found == mBuckets.end() || found->second.empty())
        return nullptr;
    std::vector<QBase*>& bucket = found->second;
    size_t& cursor = mCursors[grade];
    // Bucket of 3 with its cursor at 3: it is reshuffled, bucket[0] is returned, and the cursor
    // moves to 1.
    if (cursor >= bucket.size()) {
        mRandom.Shuffle(bucket);
        cursor = 0;
    }
    QBase* record = bucket[cursor++];
    record->used = false;
    return record;
}

bool QuestionDB::PrepareCursor(int32_t grade, const std::vector<QBase*>& board, const QBase* first)
{
    std::vector<QBase*>& bucket = mBuckets[grade];
    size_t& cursor = mCursors[grade];
    const size_t n = bucket.size();
    if (cursor >= n) {
        mRandom.Shuffle(bucket);
        cursor = 0;
    }
    // When every record is already on the board, no swap is made to avoid a repeat. Only the
    // subject rule can then move records, and the result is false.
    const bool fresh = std::any_of(bucket.begin(), bucket.end(), [&](QBase* q) { return !OnBoard(board, q); });
    // Swap later records to the cursor: past a record already dealt to this
    // board (while the bucket has another), and past the first pick's
    // subject for at most four swaps. The partner walks on from the cursor
    // and wraps to the start, so every record comes by within n steps.
    // Only the swaps made for the subject count towards the four.
    size_t partner = cursor + 1;
    int subjectSwaps = 0;
    // Trace with n=3, cursor 0, bucket [A,B,C] and A, B on the board: A is swapped with slot 1 to
    // give [B,A,C], then B is swapped with slot 2 to give [C,A,B], and C stops the loop.
    for (size_t step = 0; step < 4 + 2 * n; ++step) {
        const QBase* at = bucket[cursor];
        const bool repeat = fresh && OnBoard(board, at);
        const bool sameSubject = first && subjectSwaps < 4 && at->subject == first->subject;
        if (!repeat && !sameSubject)
            break;
        if (partner >= n)
            partner = 0;
        std::swap(bucket[cursor], bucket[partner]);
        ++partner;
        if (!repeat)
            ++subjectSwaps;
    }
    return !OnBoard(board, bucket[cursor]);
}

void QuestionDB::TakeQuestions(std::vector<QBase*>& board, int32_t grade)
{
    auto found = mBuckets.find(grade);
    if (found == mBuckets.end() || found->second.empty())
        return;
    std::vector<QBase*>& bucket = found->second;
    size_t& cursor = mCursors[grade];
    QBase* first = nullptr;
    for (int pick = 0; pick < 2; ++pick) {
        // With a single record, a second pick could only repeat the first. Returning here avoids
        // PrepareCursor's refusal and its log line.
        if (pick == 1 && bucket.size() == 1)
            return;
        if (!PrepareCursor(grade, board, first)) {
            WriteLog("Questions: grade %d has no question left for this board", grade);
            return;
        }
        // The cursor may now equal the bucket size; the next PrepareCursor or NextQuestion
        // reshuffles before reading.
        QBase* record = bucket[cursor++];
        record->used = false;
        board.push_back(record);
        // The first pick's subject is what the second pick tries to avoid.
        first = record;
    }
}

QBase* QuestionDB::Deal(std::vector<QBase*>& board, bool honours)
{
    board.clear();
    ShuffleAll();
    static const int32_t kPlain[] = {1, 2, 3, 4, 5};
    static const int32_t kHonours[] = {4, 4, 4, 5, 5};
    // Grades are taken in array order. With honours, grade 4 is taken three times, and the records
    // already dealt to the board are skipped as repeats.
    for (int32_t grade : honours ? kHonours : kPlain)
        TakeQuestions(board, grade);
    // The final question comes from grade 6 through NextQuestion, with no check against the board.
    return NextQuestion(kFinalGrade);
}

QBase* QuestionDB::GetQuestion(int32_t number) const
{
    if (number < 0 || number >= GetCount())
        return nullptr;
    return mQuestions[size_t(number)].get();
}

const std::vector<QBase*>& QuestionDB::GetBucket(int32_t grade) const
{
    // The static empty vector keeps the returned reference valid for grades without a bucket.
    static const std::vector<QBase*> kEmpty;
    auto found = mBuckets.find(grade);
    return found == mBuckets.end() ? kEmpty : found->second;
}

} // namespace KQuestion
