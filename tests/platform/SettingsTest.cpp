/*
 * Exercises the global settings store: SetConfig and GetConfig on the shared gSettingsMap,
 * IsEnabled reading a value as a number, the order keys are kept in, and LoadSettingsFile filling
 * the map from an XML fixture's "settings" element. Every test starts and ends with ClearConfig,
 * so the map holds only what the test itself put there. Load failures are checked two ways: the
 * map is left as it was, and one line naming the file goes to the log that TTempLogFolder
 * captures.
 */
#include "platform/Settings.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "XmlTestSupport.h"

namespace {

// Clearing in both SetUp and TearDown matters because gSettingsMap is global; keys left behind
// would change the size checks in later tests.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { ClearConfig(); }
    void TearDown() override { ClearConfig(); }
};

// Builds a TString from a literal, so the calls below stay short.
TString T(const char* text)
{
    return TString(text);
}

} // namespace

TEST_F(Settings, SetAndGet)
{
    SetConfig(T("volume"), T("5"));
    SetConfig(T("volume"), T("7"));
    EXPECT_EQ(GetConfig(T("volume")), T("7"));
    EXPECT_TRUE(GetConfig(T("Volume")).IsEmpty()); // keys are case-sensitive

    // Reading a missing key inserts nothing.
    size_t size = gSettingsMap.size();
    EXPECT_TRUE(GetConfig(T("missing")).IsEmpty());
    EXPECT_FALSE(IsEnabled(T("missing")));
    EXPECT_EQ(gSettingsMap.size(), size);

    ClearConfig();
    EXPECT_TRUE(GetConfig(T("volume")).IsEmpty());
    EXPECT_TRUE(gSettingsMap.empty());
}

TEST_F(Settings, KeysAreInByteOrder)
{
    // Keys go in out of order and include the empty key and one whose bytes are above 0x7F.
    for (const char* key : {"b", "\xE9t\xE9", "B", "a", ""})
        SetConfig(T(key), T("1"));
    std::string order;
    for (const auto& entry : gSettingsMap)
        order += std::string("[") + entry.first.c_str() + "]";
    // The expected order puts "" first, then "B" (0x42) before "a" (0x61), and the key that starts
    // with byte 0xE9 last. So keys compare as unsigned bytes, with no case folding; with signed
    // chars, 0xE9 would sort first.
    EXPECT_EQ(order, "[][B][a][b][\xE9t\xE9]");
}

// Any leading integer other than zero counts as enabled, even after a space or before trailing
// text ("3 apples"). Words like "yes" or "true", blank values and "0" do not.
TEST_F(Settings, IsEnabledReadsAnInteger)
{
    struct Case {
        const char* value;
        bool enabled;
    } cases[] = {
        {"1", true}, {"2", true}, {"-1", true}, {" 7", true}, {"3 apples", true},
        {"", false}, {"0", false}, {"yes", false}, {"true", false}, {" ", false},
    };
    for (const Case& c : cases) {
        // Each case writes over the same key, so IsEnabled only ever sees the current value.
        SetConfig(T("key"), T(c.value));
        EXPECT_EQ(IsEnabled(T("key")), c.enabled) << "'" << c.value << "'";
    }
}

TEST_F(Settings, LoadsTheSettingsElement)
{
    TTempLogFolder log;
    // This key is still "kept" after the load, so loading only adds to the map or overwrites keys;
    // it never clears it first.
    SetConfig(T("version"), T("kept"));
    EXPECT_TRUE(LoadSettingsFile(TString(FixtureAsset("settings/settings.xml").c_str())));
    EXPECT_EQ(GetConfig(T("volume")), T("7")); // the later element wins
    EXPECT_EQ(GetConfig(T("Volume")), T("case counts"));
    EXPECT_EQ(GetConfig(T("firstpeek")), T("0"));
    EXPECT_EQ(GetConfig(T("encryptionkey")), T("k3y")); // attributes ignored
    EXPECT_EQ(GetConfig(T("version")), T("kept"));
    // Comments inside "settings" give no keys.
    EXPECT_EQ(gSettingsMap.size(), 5u);
    // A well-formed file logs nothing.
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(Settings, MissingFileOrElementChangesNothing)
{
    TTempLogFolder log;
    SetConfig(T("volume"), T("3"));
    // The file is missing, or has no "settings" element: both return false and leave the map as it
    // was.
    EXPECT_FALSE(LoadSettingsFile(TString(FixtureAsset("settings/no-such.xml").c_str())));
    EXPECT_FALSE(LoadSettingsFile(TString(FixtureAsset("settings/no-settings.xml").c_str())));
    EXPECT_EQ(GetConfig(T("volume")), T("3"));
    EXPECT_EQ(gSettingsMap.size(), 1u);
    // Each is logged with the file's name.
    EXPECT_EQ(log.Count("no-such.xml does not open"), 1) << log.Text();
    EXPECT_EQ(log.Count("no-settings.xml has no \"settings\" element"), 1) << log.Text();

    // Garbled: cut inside its first tag, or not XML at all.
    const std::string cut = log.File("cut.xml");
    // Cut off in the middle of the opening tag.
    std::ofstream(cut) << "<sett";
    const std::string noise = log.File("noise.xml");
    std::ofstream(noise) << "\x01\x02 volume=9";
    // A garbled file gives the same "has no settings element" message as a well-formed file
    // without the element, as the counts below expect.
    EXPECT_FALSE(LoadSettingsFile(TString(("::" + cut).c_str())));
    EXPECT_FALSE(LoadSettingsFile(TString(("::" + noise).c_str())));
    EXPECT_EQ(log.Count("cut.xml has no \"settings\" element"), 1) << log.Text();
    EXPECT_EQ(log.Count("noise.xml has no \"settings\" element"), 1) << log.Text();
    EXPECT_EQ(GetConfig(T("volume")), T("3"));
}
