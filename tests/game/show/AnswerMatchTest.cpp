// Typed answers: distance and acceptance as one table of cases.
#include <gtest/gtest.h>

#include "game/show/AnswerMatch.h"

namespace {

struct MatchCase {
    const char* typed;
    const char* reference;
    float distance;
    bool accepted;
};

const MatchCase kCases[] = {
    {"Paris", "paris", 0, true},        // case does not count
    {"Pairs", "Paris", 1, true},        // one adjacent transposition, threshold 1
    {"Pxrys", "Paris", 2, false},       // two wrong letters in five
    {"ab", "ba", 1, false},             // two letters must match exactly
    {"", "paris", 5, false},            // empty typed text
    {"", "", 0, true},                  // only two empty texts match
    {" paris", "paris", 1, true},       // a leading blank is an edit, threshold 1
    {"go ", "go", 1, false},            // threshold 0 for two letters
    {"ca", "abc", 3, false},            // no transposition across an insertion
    {"Mississippi", "misisipi", 3, false}, // three deletions, shorter length 8: threshold 2
    {"Mississipi", "mississippi", 1, true},
    {"photosynthesis", "fotosynthesis", 2, true}, // 13 letters: threshold 4
    {"Abraham Lincoln", "abraham lincon", 1, true},
    {"1492", "1942", 1, false},         // two numbers: judged by value
    {"ABC", "abc", 0, true},
};

TEST(AnswerMatchTest, DistanceAndVerdictFollowTheTable)
{
    for (const MatchCase& c : kCases) {
        SCOPED_TRACE(std::string("'") + c.typed + "' for '" + c.reference + "'");
        EXPECT_EQ(AnswerDistance(TString(c.typed), TString(c.reference)), c.distance);
        EXPECT_EQ(AnswerMatches(TString(c.typed), TString(c.reference)), c.accepted);
        // Symmetric: the order of the texts changes nothing.
        EXPECT_EQ(AnswerDistance(TString(c.reference), TString(c.typed)), c.distance);
        EXPECT_EQ(AnswerMatches(TString(c.reference), TString(c.typed)), c.accepted);
    }
}

// A reference that is a whole number is judged by value: the typed text
// must read as that number, in digits or in words, a word of it with a slip
// of its own; a misspelled other number stays wrong, where the slip rule
// against the number's words would take it.
TEST(AnswerMatchTest, NumbersMatchByValue)
{
    const struct {
        const char* typed;
        const char* reference;
        bool accepted;
    } cases[] = {
        // the number in digits or words
        {"twenty-six", "26", true}, {"Twenty Six", "26", true}, {"twentysix", "26", true},
        {"26", "twenty-six", true}, {"3,500", "3500", true}, {"one hundred and five", "105", true},
        {"eight", "8", true}, {"1942", "1492", false}, {"six", "sixty", false},
        {"twenty-five", "twenty-six", false}, {"twenty-five", "26", false}, {"seventy-nine", "seventy-five", false},
        {"fifty-five", "54", false},
        // a slip in a word: its nearest number word
        {"eigth", "8", true}, {"eigth", "eight", true}, {"fifty-fuor", "54", true}, {"fity four", "54", true},
        {"fiftyfor", "54", true}, {"ninteen", "19", true}, {"tow", "2", true}, {"one hundered and fiv", "105", true},
        // a misspelled wrong number is that wrong number
        {"fourty-four", "54", false}, {"fourty-four", "fifty-four", false}, {"fourty-four", "44", true},
        {"twenty-fiv", "26", false}, {"twenty-fiv", "twenty-six", false}, {"twenty-fiv", "twenty-five", true},
        {"twentyon", "20", false}, {"sixtee", "60", false},
        // a word as near two number words, or near none, is no number
        {"sixt", "60", false}, {"sixt", "6", false}, {"eightt", "8", false}, {"eightt", "80", false},
        {"to", "2", false}, {"twenty-sx", "26", false}, {"won", "1", false},
        {"fifty-four minutes", "54", false}, {"", "0", false}, {"one  two", "12", false},
        // digits take no slip
        {"5O", "50", false}, {"45", "54", false}, {"5,4", "54", false},
        // a reference that is no number takes the slip rule
        {"60", "6O", false}, {"8", "eigth", false}, {"one", "won", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "' for '" + c.reference + "'");
        EXPECT_EQ(AnswerMatches(TString(c.typed), TString(c.reference)), c.accepted);
    }
}

TEST(AnswerMatchTest, ThresholdGrowsByOneEditEveryThreeCharacters)
{
    // A text of n 'a's against one with its last letter changed: one edit,
    // accepted from three characters on; n/3 edits accepted, n/3 + 1 not.
    for (uint32_t n = 1; n <= 12; ++n) {
        const std::string base(n, 'a');
        const uint32_t allowed = n / 3;
        std::string within = base, beyond = base;
        for (uint32_t k = 0; k < allowed; ++k)
            within[k] = 'b';
        for (uint32_t k = 0; k <= allowed && k < n; ++k)
            beyond[k] = 'b';
        EXPECT_TRUE(AnswerMatches(TString(within.c_str()), TString(base.c_str()))) << n;
        EXPECT_FALSE(AnswerMatches(TString(beyond.c_str()), TString(base.c_str()))) << n;
    }
}

} // namespace
