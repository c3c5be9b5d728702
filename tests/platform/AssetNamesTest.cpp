/*
 * Tests the asset name layer, which maps case-insensitive names to readable files. It covers plain
 * names, names with an "assets/" prefix, "user:", "common:" and "desktop:" folder names, "::" disk
 * paths and memory files. It also covers the manifest files that hide names, the folder scan that
 * fills the name map, and the helpers that find the data, desktop and full paths. The registry and
 * manifest keep state from one call to the next, so each test starts in a fresh temporary working
 * folder. SetUp clears that state and sets the folders, and TearDown clears it again so nothing
 * reaches the next test.
 */
#include "platform/AssetNames.h"

#include "os/system/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/File.h"
#include "platform/FolderScan.h"
#include "platform/PackFile.h"
#include "support/PackWriter.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders first, so a nested asset path can be written in one call.
void WriteText(const std::string& path, const std::string& text)
{
    if (fs::path(path).has_parent_path())
        fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Returns the whole content of an asset opened by name, or the marker "<not open>" so a failed
// open can be compared like any text.
std::string ReadAsset(const char* name)
{
    TFileHandle* file = OpenAssetFile(name, kFileReadBinary);
    if (!file)
        return "<not open>";
    std::string text(FileGetSize(file), '\0');
    // The string is trimmed to the bytes FileRead reports, so a short read does not leave trailing
    // NULs.
    text.resize(FileRead(file, text.data(), static_cast<uint32_t>(text.size())));
    FileClose(file);
    return text;
}

// All registered names, in the map's order.
std::vector<std::string> RegisteredNames(const char* prefix = "", bool subfolders = true)
{
    std::vector<std::string> names;
    // The name doubles as the search cursor: it starts empty, and each call returns the next
    // registered name after it that matches the prefix.
    TString name;
    while (FindRegisteredFile(prefix, name, subfolders))
        names.push_back(name.c_str());
    return names;
}

// Root can read and list files despite chmod, so the tests skip their permission checks when
// running as root.
bool RunningAsRoot()
{
    return geteuid() == 0;
}

// Sets an environment variable, or unsets it when given nullptr. On destruction it puts back the
// earlier value or its absence, and nested instances undo in reverse order.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        const char* old = std::getenv(name);
        mHad = old != nullptr;
        if (old)
            mOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::string mOld;
    // Tells the destructor whether to restore mOld or to unset the variable.
    bool mHad = false;
};

} // namespace

// Each test runs in a fresh temporary working folder with user and common
// folders (the same one) and a desktop folder under it.
class AssetNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means the temporary folder could not be made, and nothing below can run
        // without it.
        ASSERT_FALSE(mRoot.empty());
        mOldCwd = fs::current_path();
        // Relative names such as "assets/..." and "final.txt" are looked up from the working
        // folder, so it must be the test root.
        fs::current_path(mRoot);
        mUser = mRoot + "/User Data";
        mDesktop = mRoot + "/Desk/";
        fs::create_directories(mUser);
        fs::create_directories(mDesktop);
        ClearRegisteredFiles();
        // Parsing "-*" clears whatever manifest an earlier test left behind.
        ParseManifest("-*", true);
        // First peek stays off unless a test turns it on, so only final.txt is read by default.
        SetFirstPeek(false);
        // The user and common folders are the same folder here, which is why scans register its
        // files under both names.
        SetAssetFolders(mUser.c_str(), mUser.c_str(), mDesktop.c_str());
    }

    void TearDown() override
    {
        ClearRegisteredFiles();
        ParseManifest("-*", true);
        UnmountFlatFiles();
        SetAssetFolders("", "", "");
        fs::current_path(mOldCwd);
        // A test may stop before restoring "assets/locked", and this makes sure the temporary
        // folder can still be removed.
        chmod((mRoot + "/assets/locked").c_str(), 0755);
    }

    // Declaration order matters: mLog and mRoot are built from mTemp, so mTemp must come first.
    TTempFolder mTemp{"assetnames"};
    TLogCapture mLog{mTemp.File("log")};
    const std::string mRoot = mTemp.Path();
    std::string mUser;
    std::string mDesktop;
    fs::path mOldCwd;
};

TEST_F(AssetNamesTest, NamesAreCaseInsensitiveAndPathsKeepTheirCase)
{
    // The files keep mixed case on disk. Lookups in any case, or with backslashes, must find the
    // exact stored path.
    WriteText("assets/Textures/A.PNG", "png");
    WriteText("assets/UI/Menu/Back.TGA", "tga");
    LoadAssetManifest();

    EXPECT_EQ(std::string(ResolveAssetPath("textures/a.png", true).c_str()), "assets/Textures/A.PNG");
    EXPECT_EQ(ResolveAssetPath("Textures/A.PNG", true), ResolveAssetPath("textures/a.png", true));
    EXPECT_EQ(std::string(ResolveAssetPath("ui/menu/back.tga", false).c_str()),
              "assets/UI/Menu/Back.TGA");
    EXPECT_EQ(ReadAsset("TEXTURES/a.png"), "png");
    EXPECT_EQ(ReadAsset("ui\\menu\\back.tga"), "tga");
}

TEST_F(AssetNamesTest, AssetsPrefixResolvesLikeThePlainName)
{
    WriteText("assets/x.png", "x");
    WriteText("assets/assetsy.png", "y");
    LoadAssetManifest();

    // For example, "assetsx.png" fails because the prefix needs a separator after it. "assets" and
    // "assets/" name the folder itself and resolve to nothing. "assets/assets/x.png" still reaches
    // assets/x.png.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"x.png", "assets/x.png"},
        {"assets/x.png", "assets/x.png"},
        {"assets\\x.png", "assets/x.png"},
        {"ASSETS/X.PNG", "assets/x.png"},
        {"assets/assets/x.png", "assets/x.png"},
        {"assetsx.png", ""},
        {"assets", ""},
        {"assets/", ""},
        {"assetsy.png", "assets/assetsy.png"}, // registered by the scan under that name
        {"missing.png", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(ResolveAssetPath(c.name, true).c_str()), c.expected);
        // AssetExists must agree with ResolveAssetPath for every name, including the empty one.
        EXPECT_EQ(AssetExists(c.name), c.expected[0] != 0);
    }
}

TEST_F(AssetNamesTest, ManifestHidesNamesAndResetsOnDashStar)
{
    for (const char* name : {"a.png", "b.png", "c.png", "ui/x.png", "ui/y.png", "sub/z.png"})
        WriteText(std::string("assets/") + name, name);
    WriteText(mUser + "/prefs.dat", "p");
    // "-*" forgets a.png; ui hides the whole folder; names are lower-cased.
    WriteText("final.txt", "a.png\t-*\r\nB.PNG  UI\nuser:prefs.dat sub\\z.png\n");
    LoadAssetManifest();

    EXPECT_TRUE(AssetExists("a.png"));
    EXPECT_FALSE(AssetExists("b.png"));
    EXPECT_TRUE(AssetExists("c.png"));
    EXPECT_FALSE(AssetExists("ui/x.png"));
    EXPECT_FALSE(AssetExists("ui/y.png"));
    EXPECT_FALSE(AssetExists("sub/z.png"));
    EXPECT_FALSE(NotInManifest("b.png"));
    EXPECT_TRUE(NotInManifest("a.png"));
    // A listed "user:" name fails only when it must exist.
    EXPECT_TRUE(ResolveAssetPath("user:prefs.dat", true).IsEmpty());
    EXPECT_EQ(std::string(ResolveAssetPath("user:prefs.dat", false).c_str()), mUser + "/prefs.dat");

    // After these two calls both y and z are listed, whatever their case. Parsing "Y" with false
    // afterwards leaves y unlisted, and a null text gives false.
    EXPECT_TRUE(ParseManifest("x -* y", true));
    EXPECT_FALSE(ParseManifest("z", true));
    EXPECT_FALSE(NotInManifest("y"));
    EXPECT_FALSE(NotInManifest("Z"));
    EXPECT_FALSE(ParseManifest("Y\n", false));
    EXPECT_TRUE(NotInManifest("y"));
    EXPECT_FALSE(ParseManifest(nullptr, true));
}

TEST_F(AssetNamesTest, ManifestSizeLimitAndFirstPeek)
{
    WriteText("assets/a.png", "a");
    WriteText("assets/b.png", "b");
    WriteText("firstpeek.txt", "b.png");

    // 99,999 bytes are read; 100,000 bytes are ignored as a whole.
    std::string text = "a.png";
    // The manifest is padded to 99,999 bytes, so it is read and a.png is hidden. At 100,000 bytes
    // it is dropped as a whole and a log line says so.
    text.resize(99999, ' ');
    WriteText("final.txt", text);
    LoadAssetManifest();
    EXPECT_FALSE(AssetExists("a.png"));
    EXPECT_TRUE(AssetExists("b.png"));

    ClearRegisteredFiles();
    ParseManifest("-*", true);
    text.resize(100000, ' ');
    WriteText("final.txt", text);
    LoadAssetManifest();
    EXPECT_TRUE(AssetExists("a.png"));
    EXPECT_NE(mLog.Text().find("final.txt ignored"), std::string::npos);

    ClearRegisteredFiles();
    ParseManifest("-*", true);
    // With first peek on, firstpeek.txt's list applies: b.png is hidden and a.png shows again.
    SetFirstPeek(true);
    LoadAssetManifest();
    EXPECT_TRUE(AssetExists("a.png"));
    EXPECT_FALSE(AssetExists("b.png"));
}

TEST_F(AssetNamesTest, DoubleColonNamesResolveOnlyWhileTheFileIsReadable)
{
    WriteText("Data/File.TXT", "text");
    fs::create_directories("Data/Folder");
    for (bool mustExist : {true, false}) {
        SCOPED_TRACE(mustExist);
        // "::" takes a path relative to the working folder or an absolute one, with backslashes
        // turned into slashes. Missing files, folders and a bare "::" resolve to nothing whatever
        // mustExist says.
        EXPECT_EQ(std::string(ResolveAssetPath("::Data/File.TXT", mustExist).c_str()), "Data/File.TXT");
        EXPECT_EQ(std::string(ResolveAssetPath("::Data\\File.TXT", mustExist).c_str()), "Data/File.TXT");
        EXPECT_EQ(std::string(ResolveAssetPath(("::" + mRoot + "/Data/File.TXT").c_str(), mustExist).c_str()),
                  mRoot + "/Data/File.TXT");
        EXPECT_TRUE(ResolveAssetPath("::Data/Missing.txt", mustExist).IsEmpty());
        EXPECT_TRUE(ResolveAssetPath("::Data/Folder", mustExist).IsEmpty());
        EXPECT_TRUE(ResolveAssetPath("::", mustExist).IsEmpty());
    }
    // Opening for writing does not make a new file through "::".
    EXPECT_EQ(OpenAssetFile("::Data/New.txt", kFileWriteBinary), nullptr);
    EXPECT_FALSE(fs::exists("Data/New.txt"));

    if (!RunningAsRoot()) {
        // A write-only file counts as unreadable, so even a lookup that need not exist fails.
        chmod("Data/File.TXT", 0200);
        EXPECT_TRUE(ResolveAssetPath("::Data/File.TXT", false).IsEmpty());
        chmod("Data/File.TXT", 0644);
    }
    fs::remove("Data/File.TXT");
    // Unlike folder names, a "::" path to a removed file never resolves, even with mustExist
    // false.
    EXPECT_TRUE(ResolveAssetPath("::Data/File.TXT", false).IsEmpty());
}

TEST_F(AssetNamesTest, FolderNamesBuildPathsUnderTheirRoots)
{
    // Missing files resolve only when they need not exist; then the path is
    // remembered, so later lookups hit the map.
    EXPECT_TRUE(ResolveAssetPath("user:saves/a.dat", true).IsEmpty());
    // The built path is lower-cased and uses slashes: "User:Saves\\A.dat" becomes
    // <user>/saves/a.dat.
    EXPECT_EQ(std::string(ResolveAssetPath("User:Saves\\A.dat", false).c_str()), mUser + "/saves/a.dat");
    // The missing file now resolves even when it must exist, because the earlier lookup put the
    // path in the map.
    EXPECT_EQ(std::string(ResolveAssetPath("user:saves/a.dat", true).c_str()), mUser + "/saves/a.dat");

    WriteText(mUser + "/prefs.dat", "p");
    EXPECT_EQ(std::string(ResolveAssetPath("user:PREFS.DAT", true).c_str()), mUser + "/prefs.dat");
    EXPECT_EQ(std::string(ResolveAssetPath("common:prefs.dat", true).c_str()), mUser + "/prefs.dat");
    // mDesktop already ends in a slash, so the name is joined to it directly.
    EXPECT_EQ(std::string(ResolveAssetPath("desktop:shot.png", false).c_str()), mDesktop + "shot.png");

    // Writing through a folder name creates the file where it resolves.
    TFileHandle* file = OpenAssetFile("user:Notes.TXT", kFileWriteBinary);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileWrite(file, "abc", 3), 3u);
    FileClose(file);
    // The file is created under the lower-cased name that the resolve produced, not the name as
    // written.
    EXPECT_TRUE(fs::exists(mUser + "/notes.txt"));
    EXPECT_EQ(ReadAsset("USER:notes.txt"), "abc");

    // Without folders nothing resolves, rather than a path from the file
    // system's root.
    ClearRegisteredFiles();
    SetAssetFolders("", "", "");
    EXPECT_TRUE(ResolveAssetPath("user:prefs.dat", false).IsEmpty());
    EXPECT_TRUE(ResolveAssetPath("desktop:x", false).IsEmpty());
}

TEST_F(AssetNamesTest, ScanRegistersUserAndCommonTrees)
{
    WriteText(mUser + "/A.txt", "a");
    WriteText(mUser + "/Saves/B.txt", "b");
    WriteText("assets/Sub/Deeper/c.txt", "c");
    LoadAssetManifest();

    EXPECT_EQ(std::string(ResolveAssetPath("user:a.txt", true).c_str()), mUser + "/A.txt");
    EXPECT_EQ(std::string(ResolveAssetPath("user:saves/b.txt", true).c_str()), mUser + "/Saves/B.txt");
    // The common folder is the user folder, scanned once more.
    EXPECT_EQ(std::string(ResolveAssetPath("common:saves/b.txt", true).c_str()), mUser + "/Saves/B.txt");
    EXPECT_EQ(ReadAsset("sub/deeper/c.txt"), "c");
    // The map is in byte order of lower-cased names, so "common:" comes before "sub/" and "sub/"
    // before "user:". The user tree appears twice, once for each folder name.
    EXPECT_EQ(RegisteredNames(), (std::vector<std::string>{"common:a.txt", "common:saves/b.txt",
                                                           "sub/deeper/c.txt", "user:a.txt",
                                                           "user:saves/b.txt"}));
}

// Packs are mounted from the assets tree only: one in the user folder is a
// plain user file, and its entries never stand in for the game's assets.
TEST_F(AssetNamesTest, OnlyTheAssetsTreeMountsPacks)
{
    // Only the pack in assets is mounted. The user pack's "replaced" entry never overrides
    // ui/a.txt, and its ui/b.txt never becomes visible.
    WriteFile("assets/game.dnp", BuildPack({{"ui/a.txt", "packed"}}));
    WriteFile(mUser + "/mods.dnp", BuildPack({{"ui/b.txt", "user pack"}, {"ui/a.txt", "replaced"}}));
    LoadAssetManifest();

    EXPECT_EQ(ReadAsset("ui/a.txt"), "packed");
    EXPECT_EQ(ReadAsset("ui/b.txt"), "<not open>");
    EXPECT_EQ(std::string(ResolveAssetPath("user:mods.dnp", true).c_str()), mUser + "/mods.dnp");
}

TEST_F(AssetNamesTest, FindRegisteredFileSteps)
{
    for (const char* name : {"strings.xml", "Strings2.xml", "strings/x.xml", "other.xml", "stringy"})
        WriteText(mUser + "/" + name, "s");
    // Registers the user folder's files under the "user:" prefix.
    ScanAssetFolder(mUser.c_str(), "user:");
    // "uses:" shares the first letters of "user:", so this name checks that the prefix match does
    // not stop early.
    RegisterAssetFile("uses:strings.xml", "elsewhere");

    // Byte order puts '.' before '/' before '2' before 'y', which gives the order below. Without
    // subfolders, strings/x.xml is left out.
    EXPECT_EQ(RegisteredNames("user:string", false),
              (std::vector<std::string>{"user:strings.xml", "user:strings2.xml", "user:stringy"}));
    EXPECT_EQ(RegisteredNames("USER:String", true),
              (std::vector<std::string>{"user:strings.xml", "user:strings/x.xml", "user:strings2.xml",
                                        "user:stringy"}));
    TString name;
    EXPECT_FALSE(FindRegisteredFile("user:nothing", name, true));
    // A search with no match leaves the cursor empty.
    EXPECT_TRUE(name.IsEmpty());
    name = "user:stringy";
    // Starting from the last match finds nothing more, which shows the cursor carries over between
    // calls.
    EXPECT_FALSE(FindRegisteredFile("user:string", name, false));
}

TEST_F(AssetNamesTest, MemoryFilesAndLookupsDoNotGrowTheMap)
{
    static const char kData[] = "memory bytes";
    // Only the first 6 bytes are registered, so the asset reads as "memory".
    RegisterMemoryFile("Mem/Data.BIN", kData, 6);
    TString resolved = ResolveAssetPath("mem/data.bin", true);
    ASSERT_FALSE(resolved.IsEmpty());
    // A memory file resolves to a path beginning with '&' rather than a disk path.
    EXPECT_EQ(resolved[0], '&');
    EXPECT_EQ(ReadAsset("MEM/data.bin"), "memory");

    size_t before = RegisteredNames().size();
    // Failed must-exist lookups of every kind add no entries, unlike folder-name lookups that need
    // not exist.
    for (const char* miss : {"nothing.png", "assets/nothing.png", "::nothing", "ui/"})
        EXPECT_TRUE(ResolveAssetPath(miss, true).IsEmpty());
    EXPECT_EQ(RegisteredNames().size(), before);

    // Removal finds the name in any case.
    RegisterMemoryFile("MEM/DATA.bin", nullptr, 0);
    EXPECT_FALSE(AssetExists("mem/data.bin"));
    EXPECT_EQ(RegisteredNames().size(), before - 1);
}

TEST_F(AssetNamesTest, ScanSurvivesUnreadableLoopingAndDeepFolders)
{
    WriteText("assets/top.txt", "t");
    WriteText("assets/locked/hidden.txt", "h");
    WriteText("assets/sub/s.txt", "s");
    // "loop" points back to assets, "alias" points to sub, and link.txt links a file.
    fs::create_directory_symlink("..", "assets/sub/loop");
    fs::create_directory_symlink("sub", "assets/alias");
    fs::create_symlink("top.txt", "assets/link.txt");
    // deep has 41 levels of "d", deep enough to be refused, while the 3-level shallow.txt is still
    // registered.
    std::string deep = "d";
    for (int i = 0; i < 40; ++i)
        deep += "/d";
    WriteText("assets/" + deep + "/bottom.txt", "b");
    WriteText("assets/d/d/d/shallow.txt", "s");
    if (!RunningAsRoot())
        chmod("assets/locked", 0);

    LoadAssetManifest();
    chmod("assets/locked", 0755);

    EXPECT_EQ(ReadAsset("top.txt"), "t");
    EXPECT_EQ(ReadAsset("link.txt"), "t");
    EXPECT_EQ(ReadAsset("d/d/d/shallow.txt"), "s");
    EXPECT_FALSE(AssetExists((deep + "/bottom.txt").c_str()));
    // Linked folders are followed, except back up to a folder being scanned.
    EXPECT_EQ(ReadAsset("alias/s.txt"), "s");
    EXPECT_FALSE(AssetExists("sub/loop/top.txt"));
    std::string log = mLog.Text();
    EXPECT_NE(log.find("leads back to a folder above it"), std::string::npos);
    EXPECT_NE(log.find("nested too deeply"), std::string::npos);
    if (!RunningAsRoot()) {
        EXPECT_FALSE(AssetExists("locked/hidden.txt"));
        EXPECT_NE(log.find("cannot list assets/locked"), std::string::npos);
    }
}

TEST_F(AssetNamesTest, FolderScanListsEntries)
{
    WriteText("dir/b.txt", "b");
    WriteText("dir/sub/c.txt", "c");
    TFolderScan scan("dir");
    std::vector<std::string> files;
    TString name;
    while (scan.Next(name))
        files.push_back(name.c_str());
    // Without the isFolder pointer only files come back, so "sub" is left out. After the last
    // entry the scan stays finished.
    EXPECT_EQ(files, std::vector<std::string>{"b.txt"});
    EXPECT_FALSE(scan.Next(name)); // closed after the last entry

    TFolderScan all("dir/");
    std::vector<std::pair<std::string, bool>> entries;
    bool isFolder = false;
    while (all.Next(name, &isFolder))
        entries.emplace_back(name.c_str(), isFolder);
    // The entries are sorted, so the test does not rely on the order the folder returns them in.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, bool>>{{"b.txt", false}, {"sub", true}}));

    // A null or missing folder yields no entries and does not fail.
    TFolderScan none(static_cast<const char*>(nullptr));
    EXPECT_FALSE(none.Next(name, &isFolder));
    TFolderScan missing("no-such-folder");
    EXPECT_FALSE(missing.Next(name));
}

TEST_F(AssetNamesTest, AppDataFolderFollowsXdgAndTheSizeContract)
{
    std::string data = mRoot + "/xdg data";
    ScopedEnv env("XDG_DATA_HOME", data.c_str());
    std::string expected = data + "/Dunmere/Quiz Game/";

    char buffer[260] = "untouched";
    // A null name or a null buffer gives -1.
    EXPECT_EQ(GetAppDataFolder(false, nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(GetAppDataFolder(false, "Quiz Game", nullptr, 260), -1);

    // Too small: the needed size comes back, the buffer is left alone and
    // nothing is created.
    int needed = GetAppDataFolder(false, "Quiz Game", buffer, 10);
    // The needed size is the path's length plus one for the NUL. A buffer one byte short still
    // gets that size back.
    EXPECT_EQ(needed, static_cast<int>(expected.size() + 1));
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_FALSE(fs::exists(data));
    EXPECT_EQ(GetAppDataFolder(false, "Quiz Game", buffer, static_cast<uint32_t>(needed - 1)), needed);

    std::vector<char> exact(static_cast<size_t>(needed));
    // At exactly the needed size the call returns 0, writes the path and creates the folder.
    EXPECT_EQ(GetAppDataFolder(false, "Quiz Game", exact.data(), static_cast<uint32_t>(needed)), 0);
    EXPECT_EQ(std::string(exact.data()), expected);
    EXPECT_TRUE(fs::is_directory(expected));

    EXPECT_EQ(GetAppDataFolder(true, "Quiz Game", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(GetAppDataFolder(false, "a/b", buffer, sizeof buffer), 0);
    // A slash inside the name becomes '_', so the name stays one folder.
    EXPECT_EQ(std::string(buffer), data + "/Dunmere/a_b/");

    // A relative XDG_DATA_HOME is ignored in favour of the home folder.
    ScopedEnv relative("XDG_DATA_HOME", "relative");
    ScopedEnv home("HOME", (mRoot + "/home").c_str());
    EXPECT_EQ(GetAppDataFolder(false, "G", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), mRoot + "/home/.local/share/Dunmere/G/");
}

TEST_F(AssetNamesTest, DesktopFolderFromUserDirsThenDesktopThenNothing)
{
    std::string home = mRoot + "/home";
    fs::create_directories(home + "/Bureau");
    ScopedEnv homeEnv("HOME", home.c_str());
    // With XDG_CONFIG_HOME unset, user-dirs.dirs is read from $HOME/.config.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    char buffer[260];

    // Bureau exists but nothing names it yet, and there is no Desktop folder, so the lookup fails.
    EXPECT_EQ(GetDesktopPath(buffer, sizeof buffer), -1);
    EXPECT_EQ(GetDesktopPath(nullptr, sizeof buffer), -1);

    fs::create_directories(home + "/Desktop");
    EXPECT_EQ(GetDesktopPath(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), home + "/Desktop/");

    WriteText(home + "/.config/user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
              "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    // XDG_DESKTOP_DIR wins over ~/Desktop, and $HOME in it is expanded.
    EXPECT_EQ(GetDesktopPath(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), home + "/Bureau/");
    int needed = static_cast<int>(home.size() + std::strlen("/Bureau/") + 1);
    // A buffer that is too small gets back the needed size: the home length plus 8 for "/Bureau/"
    // plus 1 for the NUL.
    EXPECT_EQ(GetDesktopPath(buffer, 5), needed);

    // An entry that names a missing folder falls back to ~/Desktop.
    WriteText(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/nonexistent/desk\"\n");
    EXPECT_EQ(GetDesktopPath(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), home + "/Desktop/");
}

TEST_F(AssetNamesTest, FullPathIsAbsoluteAndNormalised)
{
    // Relative paths are joined to the working folder. "." and ".." are resolved and backslashes
    // become slashes, while the empty path stays empty.
    EXPECT_EQ(std::string(GetFullPath("a/../b/./c").c_str()), mRoot + "/b/c");
    EXPECT_EQ(std::string(GetFullPath("a\\b").c_str()), mRoot + "/a/b");
    EXPECT_EQ(std::string(GetFullPath("/x/y").c_str()), "/x/y");
    EXPECT_TRUE(GetFullPath("").IsEmpty());

    std::string exe = OsExecutableFolder();
    ASSERT_FALSE(exe.empty());
    // The executable folder ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(exe.back(), '/');
    EXPECT_TRUE(fs::exists(exe + "test_platform"));
}

TEST(AssetPathTest, DiskPathsAndTheirFolders)
{
    EXPECT_TRUE(IsDiskPath(TString("/home/a/prefs.dat")));
    // Of these names only an absolute path counts as a disk path.
    for (const char* other : {"", "@0:12,40", "&1234,5", "user:prefs.dat", "prefs.dat"})
        EXPECT_FALSE(IsDiskPath(TString(other))) << other;

    const struct {
        const char* path;
        const char* folder;
    } cases[] = {{"/home/a/prefs.dat", "/home/a"}, {"/prefs.dat", "/"}, {"prefs.dat", "."}, {"a/b/", "a/b"}};
    for (const auto& c : cases)
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}
