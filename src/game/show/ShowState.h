#pragma once
#include <cstdint>

namespace KShow {

// The show's states by number. A show runs from the first; ExitNextFrame
// goes to the last, DropOut to the drop-out state.
enum ShowState : int32_t {
    kShowStart = 0,
    kIntroduction = 1,
    kChooseClassmate = 2,
    kQuestionBoard = 3,
    kQuestion = 4,
    kPeekAnswer = 5,
    kCopyAnswer = 6,
    kAnswerGiven = 7,
    kVerdict = 8,
    kRightAnswer = 9,
    kWrongAnswer = 10,
    kExplanation = 11,
    kSaveHelp = 12,
    kNextQuestion = 13,
    kFinalOffer = 14,
    kFinalQuestion = 15,
    kFinalVerdict = 16,
    kFlunkOut = 17,
    kDropOut = 18,
    kWin = 19,
    kShowEnd = 20,
    kShowStateCount
};

} // namespace KShow
