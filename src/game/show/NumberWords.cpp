/*
 * Parses a typed whole number, given either as digits with optional comma grouping or as English
 * words up to the thousands. It also lists every word the word reader accepts. ReadWholeNumber
 * picks the reader by the first character: a digit goes to ReadDigits, anything else to ReadWords.
 * ReadWords splits the text with Words and walks a small state machine over the words.
 * NumberWordList builds its list once from the same two tables the readers use, so list and parser
 * agree.
 */
#include "game/show/NumberWords.h"

#include <cctype>
#include <iterator>

namespace {

const char* const kSmall[] = {"zero",    "one",     "two",       "three",    "four",
                              "five",    "six",     "seven",     "eight",    "nine",
                              "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                              "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// kSmall[n] is the word for n (0 to 19); kTens[n] is the word for 20 + 10 * n.
const char* const kTens[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

bool ReadDigits(const std::string& text, int64_t& value)
{
    // Without commas any run of digits; with them, 1 to 3 digits and then
    // groups of exactly three.
    const size_t firstComma = text.find(',');
    int64_t result = 0;
    size_t digits = 0, sinceComma = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',') {
            // A leading comma fails. The first comma may follow 1 to 3 digits, and every later one
            // exactly 3. Example: "12,345" passes with 2 then 3 digits, "1234,567" fails at its
            // first comma with 4, and ",," fails because 0 digits precede the second comma.
            if (i == 0 || (i == firstComma ? sinceComma > 3 : sinceComma != 3))
                return false;
            sinceComma = 0;
            continue;
        }
        // More than 15 digits fails, which keeps result far below the int64_t limit.
        if (!std::isdigit(static_cast<unsigned char>(c)) || ++digits > 15)
            return false;
        ++sinceComma;
        result = result * 10 + (c - '0');
    }
    // Empty text, or a last group that is not three digits ("3,50"), fails; value is written only
    // on success.
    if (digits == 0 || (firstComma != std::string::npos && sinceComma != 3))
        return false;
    value = result;
    return true;
}

int SmallNumber(const std::string& word)
{
    for (int n = 0; n < 20; ++n)
        if (word == kSmall[n])
            return n;
    return -1;
}

int Tens(const std::string& word)
{
    for (int n = 0; n < 8; ++n)
        if (word == kTens[n])
            return 20 + 10 * n;
    return -1;
}

// The lower-cased words of text, parted at blanks and hyphens; a ten
// joined to a unit ("twentysix") counts as the two words.
std::vector<std::string> Words(const std::string& text)
{
    // Starts with one empty word. Leading, trailing or doubled separators therefore leave empty
    // words, which match no rule in ReadWords and make it fail.
    std::vector<std::string> words(1);
    for (char c : text) {
        if (c == ' ' || c == '-')
            words.emplace_back();
        else
            words.back() += char(std::tolower(static_cast<unsigned char>(c)));
    }
    std::vector<std::string> parted;
    for (const std::string& word : words) {
        bool joined = false;
        for (const char* tens : kTens) {
            const std::string head = tens;
            if (word.size() <= head.size() || word.compare(0, head.size(), head) != 0)
                continue;
            const int unit = SmallNumber(word.substr(head.size()));
            // The rest must be a unit 1 to 9. "twentysix" becomes "twenty" and "six", while
            // "twentyten" or "twentyzero" stay whole and fail later.
            joined = unit >= 1 && unit <= 9;
            if (joined) {
                parted.push_back(head);
                parted.push_back(word.substr(head.size()));
            }
            // Stops after the first matching tens word, since no tens word begins another.
            break;
        }
        if (!joined)
            parted.push_back(word);
    }
    return parted;
}

bool ReadWords(const std::string& text, int64_t& value)
{
    const std::vector<std::string> words = Words(text);
    // "zero" is accepted only alone; inside a longer number it matches no rule and fails.
    if (words.size() == 1 && words[0] == "zero") {
        value = 0;
        return true;
    }
    // What the last word was decides what may follow it.
    enum Last { kNone, kOnes, kTeen, kTens, kHundred, kAnd, kThousand } last = kNone;
    int64_t thousands = 0, group = 0;
    for (const std::string& word : words) {
        const int small = SmallNumber(word), tens = Tens(word);
        // A new ones, teen or tens word may start a group only at the beginning or after
        // "hundred", "and" or "thousand".
        const bool freshGroup = last == kNone || last == kHundred || last == kAnd || last == kThousand;
        // A unit may also follow a tens word ("twenty six" adds 6 to 20). It may not follow a teen
        // or another unit ("eleven six" fails).
        if (small >= 1 && small <= 9 && (freshGroup || last == kTens)) {
            group += small;
            last = kOnes;
        } else if (small >= 10 && freshGroup) {
            group += small;
            last = kTeen;
        } else if (tens > 0 && freshGroup) {
            group += tens;
            last = kTens;
        } else if (word == "hundred" && last == kOnes && group < 10) {
            group *= 100;
            last = kHundred;
        } else if (word == "and" && (last == kHundred || last == kThousand)) {
            last = kAnd;
        } else if (word == "thousand" && last != kNone && last != kAnd && last != kThousand && thousands == 0) {
            thousands = group * 1000;
            group = 0;
            last = kThousand;
        } else {
            return false;
        }
    }
    // A trailing "and" ("one hundred and") fails.
    if (last == kAnd)
        return false;
    // Example: "four thousand and twenty six" gives 4000 + 26 = 4026.
    value = thousands + group;
    return true;
}

} // namespace

bool ReadWholeNumber(const TString& text, int64_t& value)
{
    const std::string plain = text.c_str();
    if (plain.empty())
        return false;
    // Only the first character decides: "3,500" goes to the digit reader, "three" to the word
    // reader, and a leading blank to the word reader, where it fails.
    if (std::isdigit(static_cast<unsigned char>(plain[0])))
        return ReadDigits(plain, value);
    return ReadWords(plain, value);
}

const std::vector<std::string>& NumberWordList()
{
    static const std::vector<std::string> kList = [] {
        // Gives 103 words: "zero" to "nineteen", then each ten followed by its nine joined forms,
        // then "hundred", "thousand" and "and".
        std::vector<std::string> list(std::begin(kSmall), std::end(kSmall));
        for (const char* tens : kTens) {
            list.push_back(tens);
            for (int unit = 1; unit <= 9; ++unit)
                list.push_back(std::string(tens) + kSmall[unit]);
        }
        for (const char* word : {"hundred", "thousand", "and"})
            list.push_back(word);
        return list;
    }();
    return kList;
}
