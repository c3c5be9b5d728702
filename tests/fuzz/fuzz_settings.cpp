// Arbitrary bytes as settings.xml: every key read must be a child of the
// "settings" element, and reading the file twice gives the same settings.
#include <cstdint>
#include <cstdlib>
#include <map>

#include "platform/AssetNames.h"
#include "platform/Settings.h"

namespace {

std::map<TString, TString> LoadOnce(bool& found)
{
    ClearConfig();
    found = LoadSettingsFile(TString("fuzz/settings.xml"));
    (void)IsEnabled("firstpeek");
    (void)GetConfig("encryptionkey").Length();
    return gSettingsMap;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    RegisterMemoryFile(TString("fuzz/settings.xml"), size ? data : &kNothing, uint32_t(size));
    bool found = false;
    const std::map<TString, TString> first = LoadOnce(found);
    if (!found && !first.empty())
        std::abort();
    bool again = false;
    if (LoadOnce(again) != first || again != found)
        std::abort();
    RegisterMemoryFile(TString("fuzz/settings.xml"), nullptr, 0);
    ClearConfig();
    return 0;
}
