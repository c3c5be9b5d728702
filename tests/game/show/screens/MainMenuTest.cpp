// The main menu built by a script, with the game settings over a temporary
// preferences file: what it shows for no player and for a player with
// winnings, when it offers to continue, the continue request a refresh
// forgets, the money texts, and a menu that is gone never refreshed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/show/SettingsTestSupport.h"
#include "game/show/GameRecord.h"
#include "game/base/event/EventManager.h"
#include "game/show/vo/VOTable.h"
#include "game/show/ShowController.h"
#include "game/show/ShowScriptLua.h"
#include "game/base/MTRandom.h"
#include "game/show/question/QuestionDB.h"
#include "game/show/screens/MainMenu.h"
#include "platform/AssetManager.h"
#include "platform/AssetMap.h"
#include "render/FontCache.h"
#include "render/TextServices.h"
#include "sound/Sound.h"
#include "support/OggWriter.h"
#include "support/SyntheticFont.h"
#include "ui/HostedScriptSupport.h"
#include "ui/Text.h"

namespace {

constexpr char kMenuScript[] = R"(
PushModal("menu")
MainMenu{ name = "mainmenu", x = 0, y = 0, w = 800, h = 600,
    Text{ name = "txt_welcome", x = 0, y = 10, w = 800, h = 30, label = "" },
    Text{ name = "txt_earnings", x = 0, y = 50, w = 800, h = 30, label = "" },
    Text{ name = "txt_rank", x = 0, y = 90, w = 800, h = 30, label = "" },
    Button{ name = "btn_ContinueGame", x = 300, y = 200, w = 160, h = 40 },
}()
)";

// The bytes of a saved show at the board (two right answers, five board
// questions played), as the game writes them.
std::string BoardSave()
{
    std::string data;
    auto i32 = [&data](int32_t value) {
        for (int i = 0; i < 4; ++i)
            data += char((uint32_t(value) >> (8 * i)) & 0xFF);
    };
    auto u8 = [&data](int value) { data += char(value); };
    i32(1), i32(0), i32(1), i32(3), i32(3);
    for (int flag : {1, 0, 1, 0, 1, 0, 1, 1})
        u8(flag);
    i32(2), i32(5);
    for (auto [number, used] : {std::pair{7, 0}, {2, 1}, {12, 0}, {0, 1}, {16, 0}})
        i32(number), u8(used);
    i32(20), i32(0);
    i32(5);
    for (int flag : {0, 1, 1, 0, 0})
        u8(flag);
    i32(2);
    return data;
}

// 21 questions (the board's last number is 20) and five classmates: what
// the saved show above names.
std::string Questions(int count)
{
    std::string text = "<questions>";
    for (int i = 0; i < count; ++i)
        text += "<question><type>1</type><grade>" + std::to_string(1 + i % 6) +
                "</grade><subject>Math</subject><question>Q" + std::to_string(i) +
                "</question><correct>right</correct><incorrect1>wrong</incorrect1></question>";
    return text + "</questions>";
}
const std::string kRoster = "<children><child name=\"A\"/><child name=\"B\"/><child name=\"C\"/>"
                            "<child name=\"D\"/><child name=\"E\"/></children>";

class MainMenuTest : public uitest::HostedScriptFixture {
protected:
    void SetUp() override
    {
        HostedScriptFixture::SetUp();
        mkdir((mRoot + "/user").c_str(), 0755);
        mFace = synthetic_font::Bytes();
        mFonts = std::make_unique<TFontCache>(mFace.data(), mFace.size());
        SetTextServices(mFonts.get(), nullptr);
        mApp.strings = {{"welcome", "Welcome back, %1%!"}, {"welcome_new", "Welcome, %1%!"}};
        mSettingsHost.windows = mManager.get();
        mSettingsHost.labels = {{"rank1", "Pencil Sharpener"}, {"rank8", "Professor"}};
        mSettings = GameSettings::Create(&mSettingsHost);
        ASSERT_TRUE(RegisterMainMenu(mManager.get()));
        RegisterShowScriptLua(mScript->GetState());
        InstallQuestions(21);
        RegisterMemoryFile("childAI.xml", kRoster.data(), uint32_t(kRoster.size()));
    }
    void InstallQuestions(int count)
    {
        const std::string file = mRoot + "/questions.xml";
        std::ofstream(file) << Questions(count);
        auto db = std::make_unique<KQuestion::QuestionDB>(*MTRandom::Instance());
        db->Load(TString(("::" + file).c_str()));
        ASSERT_EQ(db->GetCount(), count);
        KQuestion::QuestionDB::Install(std::move(db));
    }
    void TearDown() override
    {
        KQuestion::QuestionDB::Destroy();
        ShowController::Instance()->GetRecord().continueSavedShow = false;
        mManager->DoPopModal(TString("menu"));
        Pump();
        GameSettings::Destroy();
        ClearConfig();
        HostedScriptFixture::TearDown();
        SetTextServices(nullptr, nullptr);
        mFonts.reset();
    }

    TMainMenu* Menu()
    {
        TModalWindow* top = mManager->GetTopModal();
        return top ? TWindow::Cast<TMainMenu>(top->FindChild(TString("mainmenu"))) : nullptr;
    }
    std::string Text(const char* name)
    {
        TText* text = TWindow::Cast<TText>(Menu()->FindChild(TString(name)));
        return text ? text->TText::GetText().c_str() : "<no text>";
    }
    bool Shown(const char* name)
    {
        TWindow* child = Menu()->FindChild(TString(name));
        return child && child->HasFlags(kWindowShown);
    }
    void WriteSave(const std::string& player, const std::string& bytes)
    {
        std::filesystem::create_directories(mRoot + "/user/saves");
        std::ofstream(mRoot + "/user/saves/" + player, std::ios::binary) << bytes;
    }

    settingstest::FakeSettingsHost mSettingsHost;
    GameSettings* mSettings = nullptr;
    std::vector<uint8_t> mFace;
    std::unique_ptr<TFontCache> mFonts;
};

TEST_F(MainMenuTest, WithoutPlayersTheWelcomeIsHiddenAndNothingIsWon)
{
    ASSERT_TRUE(Run(kMenuScript));
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(mSettings->GetMainMenu(), static_cast<GameSettingsMenu*>(Menu()));
    EXPECT_FALSE(Shown("txt_welcome"));
    EXPECT_EQ(Text("txt_earnings"), "$ 0");
    EXPECT_EQ(Text("txt_rank"), "Pencil Sharpener");
    EXPECT_FALSE(Shown("btn_ContinueGame"));
}

TEST_F(MainMenuTest, APlayerIsGreetedWithTheirWinningsAndOfferedOnlyASoundSave)
{
    mSettings->CreateNewUser(TString("Ann"));
    mSettings->AddEarnings(4000000);
    ASSERT_TRUE(Run(kMenuScript));
    ASSERT_NE(Menu(), nullptr);
    EXPECT_TRUE(Shown("txt_welcome"));
    EXPECT_EQ(Text("txt_welcome"), "Welcome back, Ann!");
    EXPECT_EQ(Text("txt_earnings"), "$ 4,000,000");
    EXPECT_FALSE(Shown("btn_ContinueGame"));

    const struct {
        const char* what;
        std::string bytes;
        bool offered;
    } cases[] = {
        {"a saved show at the board", BoardSave(), true},
        {"an emptied save", "", false},
        {"a cut-off save", BoardSave().substr(0, 40), false},
        {"a save with bytes after it", BoardSave() + "x", false},
    };
    for (const auto& c : cases) {
        WriteSave("ann", c.bytes);
        Menu()->Refresh(true);
        EXPECT_EQ(Shown("btn_ContinueGame"), c.offered) << c.what;
    }
}

// A player is welcomed back once they have won something or started a show
// (which leaves a save file, emptied or not); a brand-new one is not.
TEST_F(MainMenuTest, OnlyAPlayerWhoHasPlayedIsWelcomedBack)
{
    const struct {
        const char* what;
        int32_t earnings;
        const char* save; // the save file's bytes, none when null
        const char* welcome;
    } cases[] = {
        {"new", 0, nullptr, "Welcome, Ann!"},
        {"a show started and ended without winnings", 0, "", "Welcome back, Ann!"},
        {"a show saved at the board", 0, "saved", "Welcome back, Ann!"},
        {"winnings, the save file gone", 1000, nullptr, "Welcome back, Ann!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mSettings->CreateNewUser(TString("Ann"));
        mSettings->AddEarnings(c.earnings);
        if (c.save)
            WriteSave("ann", c.save);
        ASSERT_TRUE(Run(kMenuScript));
        ASSERT_NE(Menu(), nullptr);
        EXPECT_EQ(Text("txt_welcome"), c.welcome);
        mManager->DoPopModal(TString("menu"));
        Pump();
        mSettings->DeleteUser(0);
    }
}

// The menu offers what the show would resume: the same checks, the question
// file and the roster included, and a refused file is logged. "No saved
// show" (no file, an empty one) is not.
TEST_F(MainMenuTest, ContinueIsOfferedOnlyForAShowThatResumes)
{
    mSettings->CreateNewUser(TString("Ann"));
    ASSERT_TRUE(Run(kMenuScript));
    WriteSave("ann", BoardSave());
    Menu()->Refresh(true);
    EXPECT_TRUE(Shown("btn_ContinueGame"));
    EXPECT_EQ(mLog.Count("not offered"), 0);

    // The question file lost its last question, which the save names.
    InstallQuestions(20);
    mLog.Restart();
    Menu()->Refresh(true);
    EXPECT_FALSE(Shown("btn_ContinueGame"));
    EXPECT_EQ(mLog.Count("Saved show user:saves/ann not offered: the final or current question is not in the "
                         "question database"),
              1)
        << mLog.Text();

    // A roster of two: the current classmate (the third) is gone.
    InstallQuestions(21);
    const std::string two = "<children><child name=\"A\"/><child name=\"B\"/></children>";
    RegisterMemoryFile("childAI.xml", two.data(), uint32_t(two.size()));
    mLog.Restart();
    Menu()->Refresh(true);
    EXPECT_FALSE(Shown("btn_ContinueGame"));
    EXPECT_EQ(mLog.Count("the current classmate is not in the class"), 1) << mLog.Text();

    // Damage is logged; no save at all is not.
    mLog.Restart();
    WriteSave("ann", BoardSave() + "x");
    Menu()->Refresh(true);
    EXPECT_EQ(mLog.Count("not offered: bytes follow the last field"), 1) << mLog.Text();
    WriteSave("ann", "");
    Menu()->Refresh(true);
    std::filesystem::remove(mRoot + "/user/saves/ann");
    Menu()->Refresh(true);
    EXPECT_EQ(mLog.Count("not offered"), 1) << mLog.Text();
}

TEST_F(MainMenuTest, ARefreshForgetsTheContinueRequest)
{
    mSettings->CreateNewUser(TString("Ann"));
    ASSERT_TRUE(Run(kMenuScript));
    GameRecord& record = ShowController::Instance()->GetRecord();
    ASSERT_TRUE(Run("SetContinue()"));
    EXPECT_TRUE(record.continueSavedShow);
    Menu()->Refresh(true);
    EXPECT_FALSE(record.continueSavedShow);
    ASSERT_TRUE(Run("SetContinue(true)"));
    EXPECT_TRUE(record.continueSavedShow);
    ASSERT_TRUE(Run("SetContinue(false)"));
    EXPECT_FALSE(record.continueSavedShow);
}

TEST_F(MainMenuTest, MoneyIsWrittenInGroupsOfThree)
{
    const struct {
        int32_t amount;
        const char* text;
    } cases[] = {
        {0, "0"},           {999, "999"},       {1000, "1,000"},        {5000000, "5,000,000"},
        {-2500, "-2,500"},  {4000000, "4,000,000"}, {1001, "1,001"},    {2147483647, "2,147,483,647"},
        {-2147483647 - 1, "-2,147,483,648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(TMainMenu::FormatMoney(c.amount).c_str()), c.text) << c.amount;
}

TEST_F(MainMenuTest, AMenuThatIsGoneIsNeitherRefreshedNorCalled)
{
    mSettings->CreateNewUser(TString("Ann"));
    ASSERT_TRUE(Run(kMenuScript));
    ASSERT_NE(mSettings->GetMainMenu(), nullptr);
    mManager->DoPopModal(TString("menu"));
    Pump();
    EXPECT_EQ(mSettings->GetMainMenu(), nullptr);
    // Switching players refreshes the menu when there is one: none now.
    mSettings->CreateNewUser(TString("Bo"));
    // The menu's functions outlive it as no-ops.
    EXPECT_TRUE(Run("StopMusic(); SetWelcomeName(); avail = HonorsAvail()"));
    EXPECT_EQ(Eval("avail"), "false");
}

// The honours line as a sound of its own (row 108 of the test table, two
// seconds long), so the voices that play can be counted.
class MainMenuHonorsTest : public MainMenuTest {
protected:
    void SetUp() override
    {
        MainMenuTest::SetUp();
        SetAssetManager(&mAssetManager);
        RegisterSoundAssetLoader();
        mOgg = EncodeOgg(MakeSine(22050, 1, 2.0));
        RegisterMemoryFile("vo/108.ogg", mOgg.data(), uint32_t(mOgg.size()));
        KVO::VOTable::Instance()->Load(TString("::" QUILLORY_TEST_DATA "/vo/builders.xml"));
        mSettings->CreateNewUser(TString("Ann"));
        ASSERT_TRUE(Run(kMenuScript));
    }
    void TearDown() override
    {
        KEvent::EventManager::Destroy();
        KEvent::EventManager::AllowRecreateForTests();
        KVO::VOTable::Destroy();
        MainMenuTest::TearDown();
        TAssetMap::ClearLoaders();
        SetAssetManager(nullptr);
    }
    // An event pass: held events start.
    size_t VoicesAfterAPass()
    {
        KEvent::EventManager::Instance()->Update();
        return mSettingsHost.sound.GetActiveStreamCount();
    }

    TAssetManager mAssetManager;
    std::vector<uint8_t> mOgg;
};

TEST_F(MainMenuHonorsTest, ASecondHonoursLineIsTheOneTheSwitchCutsShort)
{
    const size_t quiet = VoicesAfterAPass();
    ASSERT_TRUE(Run("PlayHonorsVO(); PlayHonorsVO()")) << mLog.Text();
    ASSERT_EQ(VoicesAfterAPass(), quiet + 2) << mLog.Text();
    // Only the held (second) line stops; the first plays on by itself.
    ASSERT_TRUE(Run("SetHonors(true)"));
    EXPECT_EQ(VoicesAfterAPass(), quiet + 1);
    EXPECT_TRUE(mSettings->GetHonorsEngaged());
    // Nothing held any more: switching off stops nothing else.
    ASSERT_TRUE(Run("SetHonors(false)"));
    EXPECT_EQ(VoicesAfterAPass(), quiet + 1);
    EXPECT_FALSE(mSettings->GetHonorsEngaged());
}

} // namespace
