#include "game/show/AnswerMatch.h"

#include "game/show/NumberWords.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The distance from typed to reference when it is close enough, a slip in
// every three characters of the shorter text; -1 when it is not.
float SlipDistance(const TString& typed, const TString& reference)
{
    const uint32_t threshold = std::min(typed.Length(), reference.Length()) / 3;
    const float distance = AnswerDistance(typed, reference);
    return distance <= float(threshold) ? distance : -1.0f;
}

// The number word nearest to word among those within its slip; empty when
// none is, or when two are equally near.
std::string NearestNumberWord(const std::string& word)
{
    std::string nearest;
    float best = 0;
    bool tie = false;
    const TString typed(word.c_str());
    for (const std::string& candidate : NumberWordList()) {
        const float distance = SlipDistance(typed, TString(candidate.c_str()));
        if (distance < 0)
            continue;
        if (nearest.empty() || distance < best) {
            nearest = candidate;
            best = distance;
            tie = false;
        } else if (distance == best) {
            tie = true;
        }
    }
    return tie ? std::string() : nearest;
}

// typed as a whole number, each word that is no number word read as its
// nearest number word.
bool ReadTypedNumber(const TString& typed, int64_t& value)
{
    if (ReadWholeNumber(typed, value))
        return true;
    const std::string text = typed.c_str();
    std::string mended;
    for (size_t start = 0;;) {
        const size_t end = text.find_first_of(" -", start);
        const std::string nearest = NearestNumberWord(text.substr(start, end - start));
        if (nearest.empty())
            return false;
        mended += nearest;
        if (end == std::string::npos)
            break;
        mended += text[end];
        start = end + 1;
    }
    return ReadWholeNumber(TString(mended.c_str()), value);
}

} // namespace

float AnswerDistance(TString a, TString b)
{
    a.ToLower();
    b.ToLower();
    const uint32_t m = a.Length(), n = b.Length();
    // (m + 1) x (n + 1) table, row by row.
    std::vector<float> d(size_t(m + 1) * (n + 1));
    auto at = [&](uint32_t i, uint32_t j) -> float& { return d[size_t(i) * (n + 1) + j]; };
    for (uint32_t i = 0; i <= m; ++i)
        at(i, 0) = float(i);
    for (uint32_t j = 0; j <= n; ++j)
        at(0, j) = float(j);
    for (uint32_t i = 1; i <= m; ++i) {
        for (uint32_t j = 1; j <= n; ++j) {
            const float cost = a[i - 1] == b[j - 1] ? 0.0f : 1.0f;
            float best = std::min({at(i - 1, j - 1) + cost, at(i, j - 1) + 1.0f, at(i - 1, j) + 1.0f});
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, at(i - 2, j - 2) + cost);
            at(i, j) = best;
        }
    }
    return at(m, n);
}

bool AnswerMatches(TString typed, TString reference)
{
    // A slip in a number makes another number: a number is judged by value.
    int64_t wanted = 0;
    if (ReadWholeNumber(reference, wanted)) {
        int64_t read = 0;
        return ReadTypedNumber(typed, read) && read == wanted;
    }
    return SlipDistance(typed, reference) >= 0;
}
