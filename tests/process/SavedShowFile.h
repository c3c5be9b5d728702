#pragma once
// A player's saved show in the layout the game writes at its board
// (docs/saves.md): written by the played games that start from a saved
// show, read back by the one that checks what the game saved.
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct SavedShowFile {
    // Saves, Peeks and Copies left.
    std::array<int32_t, 3> helps{1, 1, 1};
    // The state to run and the one that ran: the board's.
    std::array<int32_t, 2> states{3, 3};
    // Last answer right, help used on it, Save, Peek and Copy used, lost,
    // honours, main-menu button shown.
    std::vector<bool> flags{true, false, false, false, false, false, false, true};
    int32_t rightAnswers = 0;
    // Which classmates were chosen, and the one at hand.
    std::vector<bool> classmatesUsed;
    int32_t classmate = -1;
    // The board's question numbers in board order, and which are played;
    // the final and the current question's numbers.
    std::vector<int32_t> board;
    std::vector<bool> played;
    int32_t final = -1;
    int32_t current = -1;

    std::string Bytes() const;
    // Nothing when the bytes are not a whole file of this layout.
    static std::optional<SavedShowFile> Read(const std::string& bytes);
    bool operator==(const SavedShowFile& other) const;
};

std::ostream& operator<<(std::ostream& out, const SavedShowFile& show);
