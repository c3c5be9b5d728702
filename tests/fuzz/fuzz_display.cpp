// Arbitrary bytes as "common:display.xml": read as on or off; once the
// setting is written over it, it reads as on.
#include <cstdint>
#include <cstdlib>

#include "FuzzFolder.h"
#include "render/DisplaySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfolder::WriteFile("display.xml", data, size);
    const bool first = ReadLowMemoryVideoSetting();
    if (ReadLowMemoryVideoSetting() != first)
        std::abort();
    if (!WriteLowMemoryVideoSetting() || !ReadLowMemoryVideoSetting())
        std::abort();
    return 0;
}
