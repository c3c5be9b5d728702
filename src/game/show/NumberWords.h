#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/TString.h"

// A whole number as a player types it: digits ("1492", commas between
// groups of three: "3,500") or English words up to the thousands
// ("twenty-six", "twenty six", "twentysix", "one hundred and five", "four
// thousand"), any case. No blanks before or after, no sign, no decimals.
// False, value untouched, for anything else.
bool ReadWholeNumber(const TString& text, int64_t& value);

// Every word ReadWholeNumber reads, in lower case: "zero" to "nineteen",
// the tens, a ten joined to a unit ("twentysix"), "hundred", "thousand" and
// "and". The words of a number are parted by blanks or hyphens.
const std::vector<std::string>& NumberWordList();
