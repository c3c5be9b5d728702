// Arbitrary bytes as the credits text: the three columns it is split into
// stay aligned line by line, whatever the lines hold.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "game/show/screens/Credits.h"
#include "platform/AssetNames.h"

namespace {

size_t Lines(const TString& text)
{
    const char* begin = text.c_str();
    return size_t(std::count(begin, begin + text.Length(), '\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    RegisterMemoryFile(TString("fuzz/credits.txt"), size ? data : &kNothing, uint32_t(size));
    const TCredits::Texts texts = TCredits::ReadTexts(TString("fuzz/credits.txt"), TString("ffcc00ff"), 3);
    RegisterMemoryFile(TString("fuzz/credits.txt"), nullptr, 0);
    const size_t lines = Lines(texts.full);
    if (lines < 4 || Lines(texts.left) != lines || Lines(texts.right) != lines)
        std::abort();
    return 0;
}
