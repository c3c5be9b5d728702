#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/TString.h"

namespace KEvent {
class Event;
}
namespace KQuestion {
class QBase;
}
namespace Quillory {
class KChild;
}

// The part of a show that is saved and restored: the board, the helps, the
// state and the answers so far. Fields are in the order the saved-game file
// stores them. The questions belong to the question database and the
// classmate to the cast; the record only points at them.
struct GameRecord {
    // Questions on a whole board: the final offer follows the tenth.
    static constexpr int32_t kBoardSize = 10;

    std::vector<KQuestion::QBase*> board; // ten questions, in board order
    KQuestion::QBase* finalQuestion = nullptr;
    int32_t saveCount = 1;
    int32_t peekCount = 1;
    int32_t copyCount = 1;
    int32_t state = 0;         // the state the next show step runs
    int32_t previousState = 0; // the state of the step that ran last
    KQuestion::QBase* currentQuestion = nullptr;
    Quillory::KChild* currentClassmate = nullptr;
    bool answerCorrect = false;
    bool helpUsed = false;
    bool saveUsed = false;
    bool peekUsed = false;
    bool copyUsed = false;
    bool lost = false;
    bool honours = false;
    bool finalOffered = false;
    int32_t correctCount = 0;
    bool noHelpsVoicePlayed = false;
    bool mainMenuButtonShown = false;
    bool continueSavedShow = false;

    // A new show's record: one of each help, no answers, state 0, no
    // questions chosen, every show flag cleared. The board, the last
    // verdict, the previous state and the menu button stay as they were.
    void Reset();
    bool HasHelpsLeft() const;
    // Board questions already played (their used flag set).
    int32_t CountPlayed() const;
    // A new board from the question database (grades 1 to 5, or 4, 4, 4,
    // 5, 5 with honours, two questions each) and the final question.
    void DealQuestions();
    // A board of at least kBoardSize questions and a final question.
    bool HasWholeBoard() const;
    // Why this show cannot be played, or null when it can: it needs a
    // classmate to choose (the cast's roster) and a whole board. The
    // reason is logged; the answer is the string-table key of the player's
    // message.
    const char* WhyUnplayable() const;
    // What the show has won so far (the money ladder).
    int32_t GetEarnings() const;
    // The money display for the right answers so far, over the stage, shown
    // at once: start is set to the event that shows it; end, when given, is
    // the event it holds for. Returns the display's end event.
    std::shared_ptr<KEvent::Event> StartMoneyAnim(std::shared_ptr<KEvent::Event>& start,
                                                  const std::shared_ptr<KEvent::Event>& end) const;

    // The current player's saved show ("user:saves/" + SaveFilePath of the
    // player's name; GameRecordSave.cpp). Save replaces it whole, so a crash
    // mid-write leaves the old or the new file; ClearSaveFile leaves an empty
    // file (no saved show); neither writes in a copy of the game that saves
    // nothing (GameSettings::CanSave). Load reads it only when
    // continueSavedShow is set, and applies it only when every field is
    // valid: otherwise it logs, keeps the record as it was and returns false.
    void Save() const;
    bool Load();
    static void ClearSaveFile();
    // Whether Load would resume the current player's saved show: the same
    // checks, against the question database and the cast (the roster while
    // there is no cast). A file there that fails them is logged.
    static bool HasSavedShow();
    // Whether the current player has a save file at all, an emptied one
    // included: every show the player started made one (state 0 empties it).
    static bool HasSaveFile();
};

// A player's saved show follows the player: removed with the player (or a
// leftover found for a new one), moved when the player is renamed (over
// whatever the new name's file held; a missing file removes that one).
// Both log what they do; a folder at the name is left alone.
void RemoveSaveFile(const TString& userName);
void MoveSaveFile(const TString& fromName, const TString& toName);

// The saved show's file name for a player's name: lower case, without the
// characters ?\/:;'"(){}[]*<>| and with blanks as underscores. A name that
// leaves nothing, "." or "..", or more than 200 bytes gives "player " and 16
// hexadecimal digits of the name's hash instead.
TString SaveFilePath(const TString& userName);
