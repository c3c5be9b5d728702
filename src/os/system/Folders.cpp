/*
 * Finds the user's home, data and desktop folders under the XDG conventions, and wraps a few POSIX
 * file calls. Home comes from HOME or from the password database. The data and desktop folders are
 * built on home unless an XDG variable gives an absolute path, and the desktop is read from
 * user-dirs.dirs before falling back to ~/Desktop. Results have no trailing slash except a bare
 * root, and an empty string means no answer.
 */
#include "os/system/Folders.h"

#include "os/system/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string HomeFolder()
{
    // HOME counts only when it is absolute. Otherwise the password entry's home is used. The
    // result is empty when neither gives an absolute path, or when the entry does not fit the
    // 4096-byte buffer.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

void DropTrailingSlashes(std::string& path)
{
    // Keeps one slash so that "/" stays the root; "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

// Value of XDG_DESKTOP_DIR in a user-dirs.dirs file: a double-quoted text
// that is "$HOME/..." or an absolute path, with backslash escapes.
std::string ReadDesktopEntry(const std::string& file, const std::string& home)
{
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return std::string();
    std::string result;
    char line[4096];
    // fgets splits lines longer than the buffer, and the remainder is scanned as a line of its
    // own.
    while (std::fgets(line, sizeof line, f)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        static const char kKey[] = "XDG_DESKTOP_DIR";
        // The key must start the line after any blanks. "XDG_DESKTOP_DIRX" also passes this prefix
        // test but then fails at the '=' check.
        if (std::string(p).compare(0, sizeof kKey - 1, kKey) != 0)
            continue;
        p += sizeof kKey - 1;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p++ != '=')
            continue;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p++ != '"')
            continue;
        std::string value;
        bool closed = false;
        for (; *p; ++p) {
            // A backslash takes the next character literally, so \" keeps a quote inside the
            // value. A backslash at the very end is kept as itself.
            if (*p == '\\' && p[1]) {
                value += *++p;
            } else if (*p == '"') {
                closed = true;
                break;
            } else {
                value += *p;
            }
        }
        // A line whose quote is never closed is discarded.
        if (!closed)
            continue;
        // $HOME expands only as a whole component: "$HOME/Desk" with home "/home/u" gives
        // "/home/u/Desk", while "$HOMEX" fails the absolute-path test and is skipped.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty())
                continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        result = value; // the last assignment counts, as in a shell
    }
    std::fclose(f);
    DropTrailingSlashes(result);
    return result;
}

} // namespace

std::string OsUserDataHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && data[0] == '/') {
        base = data;
    } else {
        std::string home = HomeFolder();
        if (home.empty())
            return std::string();
        DropTrailingSlashes(home);
        // A home of "/" would otherwise give "//.local/share".
        base = (home == "/" ? std::string() : home) + "/.local/share";
    }
    DropTrailingSlashes(base);
    return base;
}

std::string OsDesktopFolder()
{
    std::string home = HomeFolder();
    DropTrailingSlashes(home);

    std::string config;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // An absolute XDG_CONFIG_HOME wins. Without it and without a home, user-dirs.dirs is not read
    // at all.
    if (configHome && configHome[0] == '/')
        config = configHome;
    else if (!home.empty())
        config = home + "/.config";

    if (!config.empty()) {
        DropTrailingSlashes(config);
        std::string desktop = ReadDesktopEntry(config + "/user-dirs.dirs", home);
        // A desktop entry equal to the home folder means "no desktop".
        if (!desktop.empty() && desktop != home && OsIsFolder(desktop))
            return desktop;
    }
    if (!home.empty() && OsIsFolder(home + "/Desktop"))
        return home + "/Desktop";
    return std::string();
}

std::string OsExecutableFolder()
{
    const std::string path = OsExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // Keeps the trailing slash: "/opt/app/bin/run" gives "/opt/app/bin/". The result is empty when
    // the path is unknown or has no slash.
    return path.substr(0, slash + 1);
}

std::string OsFullPath(const std::string& path)
{
    if (path.empty())
        return std::string();
    std::error_code error;
    // Relative paths resolve against the current directory. Lexical normalisation removes "." and
    // ".." without touching the disk, so symlinks are not resolved and the path need not exist.
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error)
        return std::string();
    return full.lexically_normal().string();
}

bool OsIsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OsMakeFolder(const std::string& path)
{
    if (path.empty())
        return false;
    if (mkdir(path.c_str(), 0755) == 0)
        return true;
    // An existing entry counts as success only when it is a folder.
    return errno == EEXIST && OsIsFolder(path);
}

bool OsMakeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    // The search starts at 1 so a leading root slash yields no empty part: "/a/b/c" checks "/a"
    // and "/a/b", then the full path.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        std::string part = path.substr(0, pos);
        // A part ending in '/' comes from a doubled slash and is skipped.
        if (part.back() != '/' && !OsIsFolder(part) && !OsMakeFolder(part))
            return false;
    }
    return OsIsFolder(path) || OsMakeFolder(path);
}

bool OsIsReadableFile(const std::string& path)
{
    struct stat st;
    // access checks the real user's permission. Folders and devices never count, because only
    // regular files pass.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

bool OsCanReadWrite(const std::string& path)
{
    // Accepts any kind of entry, folders included.
    return !path.empty() && access(path.c_str(), R_OK | W_OK) == 0;
}
