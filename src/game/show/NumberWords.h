#pragma once
#include <cstdint>

#include "platform/TString.h"

// A whole number as a player types it: digits ("1492", commas between
// groups of three: "3,500") or English words up to the thousands ("twenty-six",
// "twenty six", "one hundred and five", "four thousand"), any case. No
// blanks before or after, no sign, no decimals. False, value untouched,
// for anything else.
bool ReadWholeNumber(const TString& text, int64_t& value);
