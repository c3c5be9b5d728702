// The game's main script (assets/scripts/mainloop.lua) run by the window
// script without a display, through the real window manager and the game's
// own menu, player, options and credits scripts, with the game settings over
// a temporary preferences file: the first start's player choice, the
// greeting of a player made by typing a name, renamed or deleted, the
// menu's buttons and what each opens, the Continue and Honours buttons, and
// quitting. Labels go through the game's string table, as in the game. Also
// the widgets dialog (assets/widgets.lua), a gallery of every widget.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "StringTableHost.h"
#include "game/show/GameMain.h"
#include "game/show/GameRecord.h"
#include "game/show/ShowController.h"
#include "game/show/ShowScriptLua.h"
#include "game/show/screens/LoadingScreen.h"
#include "game/show/screens/MainMenu.h"
#include "game/show/screens/OptionMenu.h"
#include "game/show/states/StateSupport.h"
#include "game/show/vo/VOTable.h"
#include "platform/StringTable.h"
#include "render/FontCache.h"
#include "render/MarkupState.h"
#include "render/TextChars.h"
#include "render/TextServices.h"
#include "support/SyntheticFont.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextEdit.h"
#include "ui/WindowScriptSupport.h"

namespace {

using uitest::Ev;

const char* const kUiTextures[] = {
    "button_normal", "button_pressed", "button_rollover", "button_on", "check_off", "check_on",
    "radio_off", "radio_on", "slider_top", "slider_mid", "slider_bot", "slider_thumb",
    "slider_thumb_roll", "round_normal", "round_pressed", "round_rollover", "round_mask", "panel",
    "title_backdrop", "title_rule", "loading_frame", "loading_bar",
};

const char* const kDialogScripts[] = {
    "scripts/mainmenu.lua", "scripts/chooseplayer.lua", "scripts/entername.lua", "scripts/deleteplayer.lua",
    "scripts/options.lua", "scripts/credits.lua", "scripts/loading.lua", "scripts/notice.lua", "widgets.lua",
};

// The characters a text window draws for its text: markup tags left out,
// escapes read as the characters they stand for.
std::string Drawn(const TString& text)
{
    const char* s = text.c_str();
    const size_t length = text.Length();
    const size_t lastClose = TMarkupTag::LastClose(s, length);
    TMarkupTag tag;
    std::string drawn;
    size_t pos = 0;
    while (pos < length) {
        size_t end = 0;
        if (s[pos] == '<' && tag.Read(s, length, pos, lastClose, end)) {
            pos = end;
            continue;
        }
        size_t start = pos;
        uint32_t code = 0;
        bool escaped = false;
        if (ReadTextChar(s, length, pos, code, escaped))
            drawn.append(s + start + (escaped ? 1 : 0), s + pos);
    }
    return drawn;
}

class MainScriptTest : public uitest::WindowScriptFixture {
protected:
    void SetUp() override
    {
        mScriptHost = &mStrings;
        WindowScriptFixture::SetUp();
        mkdir((mRoot + "/user").c_str(), 0755);
        // The main script as an asset; the files it and the dialog library
        // open, through "assets/" paths.
        const std::string sourceAssets = std::string(QUILLORY_SOURCE_DIR) + "/assets/";
        const std::string builtAssets = std::string(QUILLORY_ASSET_DIR) + "/";
        AddGameAsset("scripts/mainloop.lua", sourceAssets + "scripts/mainloop.lua");
        for (const char* script : kDialogScripts)
            AddGameAsset(std::string("assets/") + script, sourceAssets + script);
        for (const char* name : kUiTextures)
            AddGameAsset("ui/" + std::string(name) + ".png", builtAssets + "ui/" + name + ".png");
        AddGameAsset("credits.txt", sourceAssets + "credits.txt");
        AddGameAsset("strings.xml", sourceAssets + "strings.xml");
        ASSERT_TRUE(mStrings.table.Load(TString("strings.xml")));
        mManager->SetTranslateLabels(true);
        mFace = synthetic_font::Bytes();
        for (const char* font : {"fonts/default.mvec", "fonts/bold.mvec"})
            RegisterMemoryFile(font, mFace.data(), uint32_t(mFace.size()));
        mFonts = std::make_unique<TFontCache>(mFace.data(), mFace.size());
        SetTextServices(mFonts.get(), nullptr);
        mSettingsHost.windows = mManager.get();
        mSettingsHost.strings = &mStrings.table;
        mSettings = GameSettings::Create(&mSettingsHost);
        mBaseModals = mManager->GetModalCount();
        RegisterGame();
    }
    void TearDown() override
    {
        PopEverything();
        GameSettings::Destroy();
        ShowController::Destroy();
        KVO::VOTable::Destroy();
        ClearConfig();
        WindowScriptFixture::TearDown();
        SetTextServices(nullptr, nullptr);
        mFonts.reset();
    }

    // What the game's main function gives the script before it starts it.
    void RegisterGame()
    {
        RegisterGameWindowTypes(mManager.get());
        RegisterShowScriptLua(mScript->GetState());
    }

    void AddGameAsset(const std::string& name, const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::ostringstream text;
        text << in.rdbuf();
        mAssets.push_back(std::make_unique<std::string>(text.str()));
        RegisterMemoryFile(name.c_str(), mAssets.back()->data(), uint32_t(mAssets.back()->size()));
    }

    void StartGame()
    {
        ASSERT_TRUE(mScript->RunFile(TString("scripts/mainloop.lua"))) << mLog.Text();
        Settle();
        ASSERT_TRUE(mScript->IsWaiting()) << mLog.Text();
    }

    // The script starts again on the same settings: a new window script,
    // with the settings' functions published in it.
    void RestartScript()
    {
        PopEverything();
        mManager->Init(nullptr);
        mScript = std::make_unique<TWindowScript>(&mStrings);
        mManager->Init(mScript.get());
        mManager->SetTranslateLabels(true);
        mSettings->RegisterLua(mScript->GetState());
        RegisterGame();
        StartGame();
    }

    void PopEverything()
    {
        while (mManager->GetModalCount() > mBaseModals)
            mManager->PopModal();
        Pump();
    }

    void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            Tick(20);
            Pump();
        }
    }

    // Layers over the root window.
    uint32_t Layers() const { return mManager->GetModalCount() - mBaseModals; }
    TWindow* Find(const char* name)
    {
        TModalWindow* top = mManager->GetTopModal();
        return top ? top->FindChild(TString(name)) : nullptr;
    }
    bool IsShown(const char* name)
    {
        TWindow* window = Find(name);
        return window && window->HasFlags(kWindowShown);
    }
    std::string TopName()
    {
        TModalWindow* top = mManager->GetTopModal();
        return top ? top->GetName().c_str() : "<none>";
    }
    TMainMenu* Menu() { return TWindow::Cast<TMainMenu>(Find("main_menu")); }
    // The text a window shows (a button's through its "label" child).
    std::string Label(const char* name)
    {
        TWindow* window = Find(name);
        if (window && !TWindow::Cast<TText>(window))
            window = window->FindChild(TString("label"));
        TText* text = TWindow::Cast<TText>(window);
        return text ? Drawn(text->TText::GetText()) : "<no text>";
    }

    // Where a text window's laid-out text lies on the screen.
    static TRect InkOnScreen(TWindow* window)
    {
        TText* text = TWindow::Cast<TText>(window);
        TRect ink;
        if (!text || !text->GetLayout())
            return ink;
        text->GetLayout()->GetBounds(ink);
        const TPoint corner = text->ClientToScreen({0, 0});
        return {ink.left + corner.x, ink.top + corner.y, ink.right + corner.x, ink.bottom + corner.y};
    }

    // A left click at the window's centre, through the window manager.
    void Click(TWindow* window)
    {
        ASSERT_NE(window, nullptr);
        const TPoint p = window->ClientToScreen({window->GetWidth() / 2, window->GetHeight() / 2});
        ClickAt(p.x, p.y);
    }
    void Click(const char* name)
    {
        SCOPED_TRACE(name);
        Click(Find(name));
    }
    void ClickAt(int32_t x, int32_t y)
    {
        for (int32_t type : {kEventMouseMove, kEventLeftDown, kEventLeftUp})
            mManager->HandleEvent(Ev(type, x, y));
        Settle();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            mManager->HandleEvent(Ev(kEventChar, 0, 0, static_cast<unsigned char>(c)));
        Settle();
    }

    // In the player choice: a new player of that name, typed in.
    void MakePlayer(const std::string& name)
    {
        ASSERT_NE(Find("chooseplayer"), nullptr) << TopName();
        Click("btn_new");
        ASSERT_NE(Find("entername"), nullptr) << mLog.Text();
        Type(name);
        Click("btn_ok");
        ASSERT_EQ(Find("entername"), nullptr) << name;
    }

    // A script error, reported by the dialog library, a chunk or a resume.
    bool ScriptFailed() const { return LogHas("Lua error") || LogHas("Lua Error") || LogHas("lua_resume"); }

    std::vector<std::unique_ptr<std::string>> mAssets;
    showtest::StringTableHost mStrings;
    settingstest::FakeSettingsHost mSettingsHost;
    GameSettings* mSettings = nullptr;
    std::vector<uint8_t> mFace;
    std::unique_ptr<TFontCache> mFonts;
    uint32_t mBaseModals = 0;
};

TEST_F(MainScriptTest, TheFirstStartOffersThePlayerChoiceOverTheMenu)
{
    StartGame();
    ASSERT_NE(Find("chooseplayer"), nullptr) << mLog.Text();
    ASSERT_EQ(Layers(), 2u);
    EXPECT_EQ(std::string(mManager->GetModal(1)->GetName().c_str()), "main menu");

    // Back without a player: the menu, with no one to greet.
    Click("btn_back");
    EXPECT_EQ(TopName(), "main menu");
    ASSERT_NE(Menu(), nullptr);
    EXPECT_FALSE(IsShown("txt_welcome"));
    EXPECT_EQ(Label("txt_earnings"), "$ 0");
    EXPECT_EQ(Label("title"), "Quillory");

    // The buttons where the process tests click them, with the string
    // table's labels; Continue and Honours hidden.
    const struct {
        const char* name;
        int32_t left, top;
        const char* label;
        bool shown;
    } buttons[] = {
        {"btn_NewGame", 320, 240, "New Show", true},         {"btn_ContinueGame", 320, 290, "Continue Show", false},
        {"btn_Players", 320, 340, "Players", true},          {"btn_Options", 320, 390, "Options", true},
        {"btn_Studio", 320, 440, "Studio Tour", true},       {"btn_Quit", 320, 510, "Quit", true},
        {"btn_Honors", 620, 540, "Honours Class", false},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(TWindow::Cast<TButton>(Find(b.name)), nullptr);
        const TRect r = Find(b.name)->GetScreenRect();
        EXPECT_EQ(r, TRect(b.left, b.top, b.left + 160, b.top + 40));
        EXPECT_EQ(Label(b.name), b.label);
        EXPECT_EQ(IsShown(b.name), b.shown);
    }

    // A new show needs a player: the choice again, and back is no show.
    ClickAt(400, 260);
    ASSERT_NE(Find("chooseplayer"), nullptr) << TopName();
    Click("btn_back");
    EXPECT_EQ(TopName(), "main menu");
    EXPECT_EQ(Layers(), 1u);
    EXPECT_EQ(mSettings->GetNumUsers(), 0);
    EXPECT_TRUE(mScript->IsWaiting());
    EXPECT_FALSE(LogHas("Missing string")) << mLog.Text();
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

// Play in the first start's choice starts a new show for the player just
// made; its end brings the menu back, greeting them.
TEST_F(MainScriptTest, PlayAtTheFirstStartStartsANewShow)
{
    StartGame();
    MakePlayer("Ann");
    Click("btn_play");
    ASSERT_EQ(TopName(), "loading_window") << mLog.Text();
    EXPECT_FALSE(ShowController::Instance()->GetRecord().continueSavedShow);
    ASSERT_TRUE(mManager->DoPopModal(TString("loading_window")));
    Settle();
    ASSERT_EQ(TopName(), "main menu");
    EXPECT_EQ(Layers(), 1u);
    EXPECT_EQ(Label("txt_welcome"), "Welcome to the class, Ann!");
    EXPECT_TRUE(mScript->IsWaiting());
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

TEST_F(MainScriptTest, APlayerMadeByTypingIsGreetedByTheNameAsTyped)
{
    // Names that mean something to Lua or to the text markup (the name
    // field takes 16 characters).
    const std::vector<std::string> names = {
        "O'Ne\\il <b>\"x\"",
        "]] pwned=1 --[[",
        "\")..os.exit()..(",
        "\\\")pwned=2--",
        "%1% \\n [[x]]",
    };
    StartGame();
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // The first from the first start's choice, the others through the
        // menu's Players button.
        if (i > 0) {
            Click("btn_Players");
            ASSERT_NE(Find("chooseplayer"), nullptr) << mLog.Text();
        }
        MakePlayer(names[i]);
        ASSERT_EQ(mSettings->GetNumUsers(), int32_t(i + 1));
        EXPECT_EQ(std::string(mSettings->GetCurrentUserName().c_str()), names[i]);
        Click("btn_back");
        ASSERT_EQ(TopName(), "main menu");
        EXPECT_TRUE(IsShown("txt_welcome"));
        EXPECT_EQ(Label("txt_welcome"), "Welcome to the class, " + names[i] + "!");
    }
    EXPECT_EQ(Eval("pwned"), "nil");
    EXPECT_TRUE(mScript->IsWaiting());
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

TEST_F(MainScriptTest, TheGreetingFollowsARenameAndTheDeletions)
{
    mSettings->CreateNewUser(TString("Ann"));
    mSettings->CreateNewUser(TString("Bea"));
    StartGame();
    ASSERT_EQ(TopName(), "main menu");
    EXPECT_EQ(Label("txt_welcome"), "Welcome to the class, Bea!");

    // Renamed: the field starts with the name; Enter accepts the new one.
    Click("btn_Players");
    Click("btn_rename");
    ASSERT_NE(Find("entername"), nullptr) << mLog.Text();
    Type(std::string(3, '\b') + "<i>Bo\\\r");
    ASSERT_EQ(Find("entername"), nullptr);
    Click("btn_back");
    ASSERT_EQ(TopName(), "main menu");
    EXPECT_EQ(Label("txt_welcome"), "Welcome to the class, <i>Bo\\!");

    // Deleted: the player before is greeted; with no one left, nobody.
    const char* const greetings[] = {"Welcome to the class, Ann!", nullptr};
    for (const char* greeting : greetings) {
        SCOPED_TRACE(greeting ? greeting : "nobody");
        Click("btn_Players");
        Click("btn_delete");
        ASSERT_NE(Find("deleteplayer"), nullptr) << mLog.Text();
        Click("btn_yes");
        Click("btn_back");
        ASSERT_EQ(TopName(), "main menu");
        EXPECT_EQ(IsShown("txt_welcome"), greeting != nullptr);
        if (greeting) {
            EXPECT_EQ(Label("txt_welcome"), greeting);
        }
    }
    EXPECT_EQ(mSettings->GetNumUsers(), 0);
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

// The menu's rule lies between its title and its welcome, under no
// button; a dialog the player choice opens (a name, a deletion) covers
// every button of the choice, so none shows around it.
TEST_F(MainScriptTest, TheRuleSitsUnderTheTitleAndThePlayersDialogsCoverTheirParent)
{
    mSettings->CreateNewUser(TString("Ann"));
    StartGame();
    ASSERT_EQ(TopName(), "main menu");
    const auto buttonsUnder = [](TWindow* root) {
        std::vector<TWindow*> buttons;
        std::function<void(TWindow*)> visit = [&](TWindow* parent) {
            for (TWindow* child : parent->GetChildren()) {
                if (!child->HasFlags(kWindowShown))
                    continue;
                if (TWindow::Cast<TButton>(child))
                    buttons.push_back(child);
                visit(child);
            }
        };
        visit(root);
        return buttons;
    };
    TWindow* rule = Find("rule");
    ASSERT_NE(rule, nullptr);
    EXPECT_GT(rule->GetWidth(), 0) << "the rule's picture did not load";
    const TRect line = rule->GetScreenRect();
    EXPECT_GE(line.top, Find("title")->GetScreenRect().bottom);
    EXPECT_LE(line.bottom, Find("txt_welcome")->GetScreenRect().top);
    for (TWindow* button : buttonsUnder(Menu()))
        EXPECT_TRUE(TRect::Intersect(line, button->GetScreenRect()).IsEmpty()) << button->GetName().c_str();

    Click("btn_Players");
    ASSERT_NE(Find("chooseplayer"), nullptr) << TopName();
    Click("btn_prof0");
    const std::vector<TWindow*> parentButtons = buttonsUnder(Find("chooseplayer"));
    EXPECT_GE(parentButtons.size(), 6u);
    const struct {
        const char* opener;
        const char* dialog;
        const char* closer;
    } children[] = {{"btn_new", "entername", "btn_cancel"},
                    {"btn_rename", "entername", "btn_cancel"},
                    {"btn_delete", "deleteplayer", "btn_no"}};
    for (const auto& c : children) {
        SCOPED_TRACE(c.opener);
        Click(c.opener);
        ASSERT_NE(Find(c.dialog), nullptr) << TopName();
        const TRect cover = Find(c.dialog)->GetScreenRect();
        for (TWindow* button : parentButtons) {
            const TRect r = button->GetScreenRect();
            EXPECT_EQ(TRect::Intersect(r, cover), r) << button->GetName().c_str() << " shows around the dialog";
        }
        Click(c.closer);
        ASSERT_EQ(Find(c.dialog), nullptr) << TopName();
        ASSERT_NE(Find("chooseplayer"), nullptr) << TopName();
    }
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

// A name of sixteen wide letters (the longest the name field takes) shows
// on one line inside its player button, clear of the face's rounded ends,
// and the menu's welcome for it lies within the players dialog, which
// covers it.
TEST_F(MainScriptTest, ALongNameFitsItsButtonAndItsWelcomeStaysBehindThePlayersDialog)
{
    // The players' names in the game's own letters.
    AddGameAsset("fonts/default.mvec", std::string(QUILLORY_ASSET_DIR) + "/fonts/default.mvec");
    const std::string name(16, 'W');
    mSettings->CreateNewUser(TString(name.c_str()));
    StartGame();
    ASSERT_EQ(TopName(), "main menu");
    EXPECT_EQ(Label("txt_welcome"), "Welcome to the class, " + name + "!");
    const TRect welcome = InkOnScreen(Find("txt_welcome"));

    Click("btn_Players");
    ASSERT_NE(Find("chooseplayer"), nullptr) << TopName();
    const TRect dialog = Find("chooseplayer")->GetScreenRect();
    EXPECT_EQ(TRect::Intersect(welcome, dialog), welcome) << "the welcome shows around the dialog";

    EXPECT_EQ(Label("btn_prof0"), name);
    TText* label = TWindow::Cast<TText>(Find("btn_prof0")->FindChild(TString("label")));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->GetLayout(), nullptr);
    EXPECT_EQ(label->GetLayout()->GetLineCount(), 1);
    const TRect box = label->GetScreenRect(), ink = InkOnScreen(label);
    EXPECT_EQ(TRect::Intersect(ink, box), ink) << "the name leaves its button's label";
    // The face's ends are rounded with a radius of 12 pixels.
    const TRect button = Find("btn_prof0")->GetScreenRect();
    EXPECT_GE(ink.left - button.left, 12) << "the name's ink from x " << ink.left << " in a button from " << button.left;
    EXPECT_GE(button.right - ink.right, 12) << "the name's ink to x " << ink.right << " in a button to " << button.right;
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

TEST_F(MainScriptTest, OptionsAndCreditsOpenOverTheMenuAndCloseBackToIt)
{
    mSettings->CreateNewUser(TString("Ann"));
    StartGame();
    ASSERT_EQ(TopName(), "main menu");

    Click("btn_Options");
    ASSERT_EQ(TopName(), "options menu") << mLog.Text();
    ASSERT_NE(TWindow::Cast<OptionMenu>(Find("options")), nullptr);
    Click("btn_credits");
    ASSERT_NE(Find("credits"), nullptr) << mLog.Text();
    EXPECT_EQ(Layers(), 3u);
    Click("btn_close");
    EXPECT_EQ(TopName(), "options menu");
    Click("btn_exit");
    EXPECT_EQ(TopName(), "main menu");
    EXPECT_EQ(Layers(), 1u);

    // The menu still answers: the player choice, and back.
    Click("btn_Players");
    ASSERT_NE(Find("chooseplayer"), nullptr);
    EXPECT_TRUE(IsShown("btn_prof0"));
    EXPECT_EQ(Label("btn_prof0"), "Ann");
    Click("btn_back");
    EXPECT_EQ(TopName(), "main menu");
    EXPECT_EQ(Label("txt_welcome"), "Welcome to the class, Ann!");
    EXPECT_TRUE(mScript->IsWaiting());
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

// A show that could not be played ends as it starts; back at the menu a
// notice says why, and OK closes it.
TEST_F(MainScriptTest, AShowThatCannotBePlayedIsExplainedAtTheMenu)
{
    mSettings->CreateNewUser(TString("Ann"));
    StartGame();
    Click("btn_NewGame");
    ASSERT_EQ(TopName(), "loading_window") << mLog.Text();
    // As the show's start does when the class has no classmate.
    ShowController::Instance()->Refuse("SHOW_NO_CLASSMATES");
    ASSERT_TRUE(mManager->DoPopModal(TString("loading_window")));
    Settle();
    ASSERT_EQ(TopName(), "scripts/notice.lua") << mLog.Text();
    EXPECT_EQ(Label("txt_title"), "The show cannot start");
    EXPECT_NE(Label("txt_notice").find("no classmate to choose"), std::string::npos) << Label("txt_notice");
    Click("btn_ok");
    ASSERT_EQ(TopName(), "main menu");
    EXPECT_EQ(Layers(), 1u);

    // The next show that ends as usual says nothing.
    Click("btn_NewGame");
    ASSERT_EQ(TopName(), "loading_window");
    ASSERT_TRUE(mManager->DoPopModal(TString("loading_window")));
    Settle();
    EXPECT_EQ(TopName(), "main menu");
    EXPECT_TRUE(mScript->IsWaiting());
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

// A copy of the game beside another on the same players (the other holds
// the players' file) says so once, when its menu first comes up and before
// anything else: at the first start the player choice follows the notice.
TEST_F(MainScriptTest, ACopyThatCannotSaveSaysSoOnceWhenTheMenuComesUp)
{
    GameSettings::Destroy();
    settingstest::OtherCopy other;
    ASSERT_TRUE(other.HoldsTheLock());
    mSettings = GameSettings::Create(&mSettingsHost);
    ASSERT_FALSE(mSettings->CanSave());

    const auto expectNotice = [&] {
        ASSERT_EQ(TopName(), "scripts/notice.lua") << mLog.Text();
        EXPECT_EQ(Label("txt_title"), "Nothing will be saved");
        EXPECT_EQ(Label("txt_notice").rfind("This copy of the game can't save", 0), 0u) << Label("txt_notice");
        // The whole message shows inside its box.
        const TRect box = Find("txt_notice")->GetScreenRect(), ink = InkOnScreen(Find("txt_notice"));
        EXPECT_FALSE(ink.IsEmpty());
        EXPECT_EQ(TRect::Intersect(ink, box), ink);
        Click("btn_ok");
    };
    // The first start: the notice, then the player choice.
    StartGame();
    expectNotice();
    ASSERT_NE(Find("chooseplayer"), nullptr) << TopName();
    MakePlayer("Ann");
    Click("btn_back");
    ASSERT_EQ(TopName(), "main menu");

    // With a player: the notice, then the menu; nothing after that brings it
    // back.
    RestartScript();
    expectNotice();
    ASSERT_EQ(TopName(), "main menu");
    EXPECT_EQ(Layers(), 1u);
    for (const char* button : {"btn_Options", "btn_Players"}) {
        SCOPED_TRACE(button);
        Click(button);
        Click(Find("btn_exit") ? "btn_exit" : "btn_back");
        EXPECT_EQ(TopName(), "main menu");
    }
    EXPECT_TRUE(mScript->IsWaiting());
    EXPECT_FALSE(LogHas("Missing string")) << mLog.Text();
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

TEST_F(MainScriptTest, ContinueIsOfferedWithASaveAndShowsStartInTheLoadingScreen)
{
    mSettings->CreateNewUser(TString("Ann"));
    StartGame();
    ASSERT_NE(Menu(), nullptr);
    EXPECT_FALSE(IsShown("btn_ContinueGame"));

    // A show saved at the board, written by the game; choosing the player
    // again refreshes the menu.
    GameRecord saved;
    saved.previousState = KShow::kQuestionBoard;
    saved.Save();
    ASSERT_TRUE(GameRecord::HasSavedShow());
    Click("btn_Players");
    Click("btn_prof0");
    Click("btn_back");
    ASSERT_EQ(TopName(), "main menu");
    EXPECT_TRUE(IsShown("btn_ContinueGame"));

    const struct {
        const char* button;
        bool resume;
    } cases[] = {{"btn_ContinueGame", true}, {"btn_NewGame", false}, {"btn_ContinueGame", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        ASSERT_EQ(TopName(), "loading_window") << mLog.Text();
        EXPECT_NE(TWindow::Cast<Quillory::LoadingScreen>(Find("loading")), nullptr);
        EXPECT_EQ(ShowController::Instance()->GetRecord().continueSavedShow, c.resume);
        // The show's end: its layers popped, the menu refreshed.
        ASSERT_TRUE(mManager->DoPopModal(TString("loading_window")));
        Settle();
        ASSERT_EQ(TopName(), "main menu");
        Menu()->Refresh(false);
        EXPECT_FALSE(ShowController::Instance()->GetRecord().continueSavedShow);
        EXPECT_TRUE(mScript->IsWaiting());
    }
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

TEST_F(MainScriptTest, HonoursAreOfferedFromTheirWinningsAndShowTheStoredChoice)
{
    const struct {
        int32_t earnings;
        bool offered;
    } cases[] = {{0, false}, {3999999, false}, {4000000, true}, {2147483647, true}};
    int player = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.earnings);
        mSettings->CreateNewUser(StrFormat("P%d", player++));
        mSettings->AddEarnings(c.earnings);
        RestartScript();
        ASSERT_EQ(TopName(), "main menu");
        EXPECT_EQ(IsShown("btn_Honors"), c.offered);
    }

    // Each press stores the choice; the button shows the stored choice
    // when the script starts again, by its check box as well as its colour.
    TButton* honours = TWindow::Cast<TButton>(Find("btn_Honors"));
    ASSERT_NE(honours, nullptr);
    auto check = [](TButton* button) {
        std::string shown;
        for (TWindow* child : button->GetChildren())
            if (child->HasFlags(kWindowShown) && std::string(child->GetName().c_str()).rfind("check_", 0) == 0)
                shown += child->GetName().c_str();
        return shown;
    };
    EXPECT_FALSE(honours->IsOn());
    EXPECT_EQ(check(honours), "check_off");
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        Click(honours);
        EXPECT_EQ(mSettings->GetHonorsEngaged(), on);
        EXPECT_EQ(Eval("HonorsEngaged()"), on ? "true" : "false");
        EXPECT_EQ(honours->IsOn(), on);
        EXPECT_EQ(check(honours), on ? "check_on" : "check_off");
    }
    RestartScript();
    honours = TWindow::Cast<TButton>(Find("btn_Honors"));
    ASSERT_NE(honours, nullptr);
    EXPECT_TRUE(honours->IsOn());
    EXPECT_EQ(check(honours), "check_on");
    // Changed behind the menu's back: the next pass of the menu shows it.
    mSettings->SetHonorsEngaged(false);
    Click("btn_Options");
    Click("btn_exit");
    ASSERT_EQ(TopName(), "main menu");
    EXPECT_FALSE(honours->IsOn());
    EXPECT_EQ(check(honours), "check_off");
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

TEST_F(MainScriptTest, QuitAsksTheWindowManagerToQuit)
{
    mSettings->CreateNewUser(TString("Ann"));
    StartGame();
    EXPECT_FALSE(mManager->IsQuitRequested());
    ClickAt(400, 530);
    EXPECT_TRUE(mManager->IsQuitRequested());
    EXPECT_EQ(mHost.quits, 1);
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

TEST_F(MainScriptTest, WidgetsDialogHasEveryWidgetAndEndsWithItsButtons)
{
    ASSERT_TRUE(Run("gResults = {}"));
    ASSERT_TRUE(Run("return function()"
                    " repeat table.insert(gResults, tostring(DoModal('widgets.lua'))) until false end"))
        << mLog.Text();
    Settle();
    ASSERT_NE(Find("widgets"), nullptr) << mLog.Text();

    // One of every kind, sized by its images where the style leaves it open.
    TImage* panel = TWindow::Cast<TImage>(Find("panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetWidth(), 480);
    EXPECT_NE(panel->GetTexture(), nullptr);
    for (const char* name : {"hello", "music", "round", "easy", "medium", "hard", "subtitles", "close"})
        EXPECT_NE(TWindow::Cast<TButton>(Find(name)), nullptr) << name;
    EXPECT_NE(TWindow::Cast<TText>(Find("link")), nullptr);
    ASSERT_NE(TWindow::Cast<TTextEdit>(Find("playername")), nullptr);
    TSlider* volume = TWindow::Cast<TSlider>(Find("volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->IsHorizontal());
    EXPECT_EQ(volume->GetHeight(), 22); // the thumb across the 12-pixel rail
    EXPECT_TRUE(TWindow::Cast<TButton>(Find("easy"))->IsOn());
    // Every label is the string table's text.
    EXPECT_EQ(Eval("GetLabel('heading')"), "Every widget");
    EXPECT_EQ(Eval("GetLabel('close')"), "Close");
    // A text edit's text is the player's, never translated.
    EXPECT_EQ(Eval("GetLabel('playername')"), "Player");
    EXPECT_FALSE(LogHas("Missing string")) << mLog.Text();

    // The widgets answer: a radio switches its group, the slider drags,
    // the name typed in shows in the hello button's greeting.
    Click("hard");
    EXPECT_TRUE(TWindow::Cast<TButton>(Find("hard"))->IsOn());
    EXPECT_FALSE(TWindow::Cast<TButton>(Find("easy"))->IsOn());
    const TPoint thumb = volume->ClientToScreen({5, 10});
    const TPoint to = volume->ClientToScreen({180, 10});
    mManager->HandleEvent(Ev(kEventMouseMove, thumb.x, thumb.y));
    mManager->HandleEvent(Ev(kEventLeftDown, thumb.x, thumb.y));
    mManager->HandleEvent(Ev(kEventMouseMove, to.x, to.y));
    mManager->HandleEvent(Ev(kEventLeftUp, to.x, to.y));
    Settle();
    EXPECT_FLOAT_EQ(volume->GetValue(), 0.75f);
    Eval("SetLabel('playername', 'Ada')");
    Click("hello");
    EXPECT_EQ(Eval("GetLabel('status')"), "Hello, Ada!");

    // Each ending button closes it with its value; opened again, the
    // dialog starts afresh.
    const struct {
        const char* button;
        const char* result;
    } endings[] = {{"close", "close"}, {"studio", "studio"}};
    for (size_t i = 0; i < std::size(endings); ++i) {
        SCOPED_TRACE(endings[i].button);
        Click(endings[i].button);
        EXPECT_EQ(Eval("gResults[" + std::to_string(i + 1) + "]"), endings[i].result);
        ASSERT_NE(Find("widgets"), nullptr);
        EXPECT_EQ(Layers(), 1u);
        EXPECT_TRUE(TWindow::Cast<TButton>(Find("easy"))->IsOn());
        EXPECT_EQ(Eval("GetLabel('status')"), "");
        EXPECT_EQ(Eval("GetLabel('playername')"), "Player");
        Click("hard");
    }
    EXPECT_TRUE(mScript->IsWaiting());
    EXPECT_FALSE(ScriptFailed()) << mLog.Text();
}

} // namespace
