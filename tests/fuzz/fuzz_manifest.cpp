// Arbitrary bytes as the asset manifest: after it is read every name it
// lists after its last "-*" is left out, and after it is read again to
// remove, none of its names is.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/AssetNames.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The words of the text up to its first NUL, split as the manifest is.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    const char* p = text.c_str();
    while (*p) {
        const size_t length = std::strcspn(p, " \t\n\r");
        if (length)
            words.emplace_back(p, length);
        p += length;
        if (*p)
            ++p;
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> words = Words(text);
    size_t from = 0;
    bool reset = false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "-*") {
            from = i + 1;
            reset = true;
        }
    }
    ParseManifest("-*", true);
    Check(ParseManifest(text.c_str(), true) == reset);
    for (size_t i = from; i < words.size(); ++i)
        Check(!NotInManifest(TString(words[i].c_str())));
    ParseManifest(text.c_str(), false);
    for (const std::string& word : words)
        if (word != "-*")
            Check(NotInManifest(TString(word.c_str())));
    return 0;
}
