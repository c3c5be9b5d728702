#pragma once
#include <cstdint>

#include "ui/Liveness.h"
#include "ui/Window.h"

struct GameRecord;

namespace KQuestion {

// The offer after the tenth board question: go on to the final question
// or drop out. Built by "scripts/Continue.lua", which names it
// "final_offer" (buttons "Btn_continue" and "btn_DropOut", option texts
// "txt_opt0" and "txt_opt1" with their shadow copies, the stakes
// "txt_stakes"). Making one binds the Lua function "TurnOffButtons" to it
// (a later window takes it over; the window's end clears it unless taken
// over). The continue button advances the show and closes the window;
// the drop-out is the stage script's to handle, which closes it too.
// Main thread only.
class QContinue : public TWindow {
public:
    static constexpr const char* kScript = "scripts/Continue.lua";

    QContinue();
    ~QContinue() override;

    // What is at stake at the offer: the money kept by dropping out, won by
    // a right final and left after a wrong one.
    struct Stakes {
        int32_t kept = 0, won = 0, left = 0;
    };
    static Stakes GetStakes(const GameRecord& record);

    // The texts from the string table, naming the show's stakes:
    // "continue_continue" (the prize of a right final), "continue_dropout"
    // (the money kept) and "txt_stakes"'s "continue_stakes" (what a wrong
    // final costs, what it leaves).
    void FillOptions();
    // Hides both buttons, so that neither is pressed twice.
    void TurnOffButtons();
    // "Btn_continue" (exactly) advances the show once and closes the
    // window. Never handled, so the script sees every click too.
    bool OnMessage(TMessage* message) override;

    const TLiveness& GetLiveness() const { return mLiveness; }

private:
    bool mContinued = false;
    TLiveness mLiveness;
};

} // namespace KQuestion
