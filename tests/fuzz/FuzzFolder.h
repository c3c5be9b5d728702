#pragma once
// A temporary folder made once per fuzzer process and set as the user,
// common and desktop folder, for readers of user files. Removed at exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/AssetNames.h"

namespace fuzzfolder {

inline std::string& FolderPath()
{
    static std::string path;
    return path;
}

inline void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(FolderPath(), ignored);
}

// The folder, made and registered on the first call.
inline const std::string& Folder()
{
    std::string& path = FolderPath();
    if (path.empty()) {
        char folder[] = "/tmp/quilloryfuzzXXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        path = folder;
        SetAssetFolders(folder, folder, folder);
        std::atexit(RemoveFolder);
    }
    return path;
}

// Writes the bytes as the file `name` inside the folder (its folders made).
inline void WriteFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::filesystem::path path = std::filesystem::path(Folder()) / name;
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

} // namespace fuzzfolder
