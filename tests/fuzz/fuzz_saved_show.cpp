// Arbitrary bytes as a player's saved show ("user:saves/fuzz"), against a
// question file of 21 questions and a cast of five: the menu's check and
// the restore either refuse it or give a record whose questions and
// classmate belong to the game, which saves and restores unchanged.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "game/show/GameRecord.h"
#include "game/show/GameSettings.h"
#include "game/base/MTRandom.h"
#include "game/show/cast/KChild.h"
#include "game/show/cast/KChildManager.h"
#include "game/show/question/Question.h"
#include "game/show/question/QuestionDB.h"
#include "platform/AssetNames.h"

using KQuestion::QuestionDB;
using Quillory::KChildManager;

namespace {

// Aborting turns a failed expectation into a crash the fuzzer reports.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Two questions of each grade 1 to 5, more of grades 4 and 5 for honours,
// and a final question.
std::string QuestionFile()
{
    // Each question has type 1, one correct and one incorrect answer; counts are indexed by grade,
    // slot 0 unused, so 2+2+2+8+6+1 gives the 21 records.
    std::string text = "<questions>";
    const int counts[] = {0, 2, 2, 2, 8, 6, 1};
    for (int grade = 1; grade <= 6; ++grade)
        for (int i = 0; i < counts[grade]; ++i)
            text += "<question><type>1</type><grade>" + std::to_string(grade) +
                    "</grade><subject>Math</subject><question>Q</question><correct>right</correct>"
                    "<incorrect1>wrong</incorrect1></question>";
    return text + "</questions>";
}

// The fuzzer calls the entry point many times in one process, so the flag keeps this setup to the
// first input only.
void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Making the folder first sets it as the user folder before the settings create the user
    // below.
    fuzzfolder::Folder();
    // The file texts are static so that they last for the whole process.
    static const std::string questions = QuestionFile();
    static const std::string roster = "<children><child name=\"Ada\"/><child name=\"Bo\"/><child name=\"Cy\"/>"
                                      "<child name=\"Di\"/><child name=\"Ed\"/></children>";
    RegisterMemoryFile(TString("fuzz/questions.xml"), questions.data(), uint32_t(questions.size()));
    RegisterMemoryFile(TString(KChildManager::kRosterFile), roster.data(), uint32_t(roster.size()));
    // Installing the database makes it the one QuestionDB::Instance returns when records are
    // checked.
    auto db = std::make_unique<QuestionDB>(*MTRandom::Instance());
    db->Load(TString("fuzz/questions.xml"));
    QuestionDB::Install(std::move(db));
    // The cast is built now, while the five-child roster is registered.
    KChildManager::Instance();
    GameSettings::Create()->CreateNewUser(TString("Fuzz"));
}

// Reads the whole saved file back as bytes; a missing file gives an empty string.
std::string SavedBytes()
{
    std::ifstream in(fuzzfolder::Folder() + "/saves/fuzz", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every question pointer must be the database's own record at its own number; board entries may
// not be null, but the final and current questions may. A classmate must be the cast's object at
// its index, and no more may be played than the board holds.
void CheckRecord(const GameRecord& record)
{
    const QuestionDB* db = QuestionDB::Instance();
    auto inGame = [db](const KQuestion::QBase* question) {
        return question == nullptr || (question->number >= 0 && question->number < db->GetCount() &&
                                        db->GetQuestion(question->number) == question);
    };
    for (const KQuestion::QBase* question : record.board)
        Check(question != nullptr && inGame(question));
    Check(inGame(record.finalQuestion) && inGame(record.currentQuestion));
    Check(record.currentClassmate == nullptr ||
          KChildManager::Instance()->GetChild(record.currentClassmate->GetIndex()) == record.currentClassmate);
    Check(record.CountPlayed() <= int32_t(record.board.size()));
}

// Questions and the classmate are compared as pointers, so a restore must point at the same
// objects, not equal copies.
bool Same(const GameRecord& a, const GameRecord& b)
{
    return a.board == b.board && a.finalQuestion == b.finalQuestion && a.currentQuestion == b.currentQuestion &&
           a.currentClassmate == b.currentClassmate && a.state == b.state && a.previousState == b.previousState &&
           a.saveCount == b.saveCount && a.peekCount == b.peekCount && a.copyCount == b.copyCount &&
           a.correctCount == b.correctCount && a.honours == b.honours && a.lost == b.lost;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    // Each input replaces the saved show left by the previous one.
    fuzzfolder::WriteFile("saves/fuzz", data, size);
    (void)GameRecord::HasSavedShow();
    GameRecord record;
    record.continueSavedShow = true;
    // Inputs the restore refuses end the run without error.
    if (!record.Load())
        return 0;
    CheckRecord(record);

    // Round trip: the record saved and restored must match field by field, and saving it again
    // must write the same bytes.
    record.Save();
    const std::string saved = SavedBytes();
    GameRecord again;
    again.continueSavedShow = true;
    Check(GameRecord::HasSavedShow() && again.Load() && Same(record, again));
    again.Save();
    Check(SavedBytes() == saved);
    return 0;
}
