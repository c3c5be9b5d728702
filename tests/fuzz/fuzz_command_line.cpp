// Arbitrary bytes as a command line: split at NUL bytes into the program's
// arguments, joined as the process does, and read by every switch parser.
// A working folder given as the first argument reads back whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/CommandLine.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void ReadSwitches(const char* line)
{
    uint32_t handle = 0;
    TString text;
    (void)HasSwitch(line, "-pq=");
    (void)ParseWindowSwitch(line, handle);
    if (ParseWorkingFolder(line, text))
        Check(!text.IsEmpty());
    if (ParseHostProgram(line, text))
        Check(!text.IsEmpty() && text.Length() <= 259 && std::strpbrk(text.c_str(), " \t\r\n") == nullptr);
    for (const auto& [key, value] : ParseOptions(line))
        Check(std::strchr(key.c_str(), '=') == nullptr && std::strchr(value.c_str(), '&') == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadSwitches(bytes.c_str());

    std::vector<std::string> args{"quillory"};
    for (size_t start = 0; start <= size;) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = size;
        args.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    const TString line = JoinCommandLine(int(argv.size()), argv.data());
    ReadSwitches(line.c_str());

    const std::string& first = args[1];
    const std::string folder = first.rfind("-wd=", 0) == 0 ? first.substr(4) : std::string();
    if (!folder.empty() && folder[0] != '"' && folder.find('"') == std::string::npos &&
        folder.find_first_of(" \t") != std::string::npos) {
        TString read;
        Check(ParseWorkingFolder(line.c_str(), read) && read == folder.c_str());
    }
    return 0;
}
