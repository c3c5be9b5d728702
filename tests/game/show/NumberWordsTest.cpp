// Whole numbers as a player types them, in digits or in words.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/show/NumberWords.h"

namespace {

// Each case must read, and must set the value to exactly the listed number.
TEST(NumberWordsTest, ReadsDigitsAndWords)
{
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"0", 0},
        {"26", 26},
        {"3,500", 3500},
        {"12,345,678", 12345678},
        {"zero", 0},
        {"eight", 8},
        {"Thirteen", 13},
        {"twenty", 20},
        {"twenty-six", 26},
        {"twenty six", 26},
        {"twentysix", 26},
        {"Ninetynine", 99},
        {"two thousand fortyfive", 2045},
        {"ninety-nine", 99},
        {"one hundred", 100},
        {"one hundred and five", 105},
        {"nine hundred ninety-nine", 999},
        {"four thousand", 4000},
        {"two thousand and five", 2005},
        {"one thousand four hundred ninety-two", 1492},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a read that reports success without writing the value still fails
        // the check below.
        int64_t value = -1;
        EXPECT_TRUE(ReadWholeNumber(TString(c.text), value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Every text here must be refused, and a refused read must leave the caller's value as it was.
TEST(NumberWordsTest, RefusesWhatIsNotOneWholeNumber)
{
    // The texts cover stray or doubled spaces, misplaced commas, signs and fractions, words in an
    // order no number takes, misspellings, ordinals, and a sixteen-digit number.
    const char* const texts[] = {
        "",          " 8",           "8 ",          "3.14",           "1/2",         "-5",
        "1,00",      "1234,567",     ",5",          "1,",             "twentyzero",  "six twenty",
        "twenty twenty", "ten five", "hundred",     "twenty hundred", "one hundred and", "thousand",
        "one  two",  "twenty-",      "zero five",   "a hundred",      "eigth",       "won",
        "8th",       "1234567890123456", "twentyten", "sixtwenty", "twentysix hundred",
    };
    for (const char* text : texts) {
        // The value starts at -7, so any write made by a refused read shows in the check below.
        int64_t value = -7;
        EXPECT_FALSE(ReadWholeNumber(TString(text), value)) << "'" << text << "'";
        EXPECT_EQ(value, -7) << "'" << text << "'";
    }
}

// The words a typed number's slips are mended to: each one reads, alone or
// in a number, and none is listed twice.
TEST(NumberWordsTest, TheWordListHoldsOnlyWordsTheReaderReads)
{
    const std::vector<std::string>& words = NumberWordList();
    // The list must hold 103 words, counted in four groups.
    EXPECT_EQ(words.size(), 20u + 8u + 72u + 3u);
    // A set built from the list is smaller than the list if any word appears twice.
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
    for (const std::string& word : words) {
        int64_t value = -1;
        // A word passes if it reads alone, after "one" (as "hundred" reads only as "one hundred"),
        // or between "one hundred" and "one".
        const bool read = ReadWholeNumber(TString(word.c_str()), value) ||
                          ReadWholeNumber(TString(("one " + word).c_str()), value) ||
                          ReadWholeNumber(TString(("one hundred " + word + " one").c_str()), value);
        EXPECT_TRUE(read) << word;
    }
}

} // namespace
