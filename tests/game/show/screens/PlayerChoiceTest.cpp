// The player choice window and the game's text edit, run by the window
// script with the game settings over a temporary preferences file: the
// profiles handed to the script (also hostile names, which must stay data),
// the selected profile, the one-argument SetCurrentUser, the prompt that
// the first key or click clears, the typing clicks, the accept button
// following the text, and the player screens' scripts end to end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/show/SettingsTestSupport.h"
#include "game/base/ScreenSize.h"
#include "game/show/screens/ChoosePlayer.h"
#include "game/show/screens/CustomTextEdit.h"
#include "platform/AssetManager.h"
#include "render/FontCache.h"
#include "render/TextServices.h"
#include "sound/Sound.h"
#include "support/OggWriter.h"
#include "support/SyntheticFont.h"
#include "ui/Button.h"
#include "ui/HostedScriptSupport.h"
#include "ui/Text.h"

namespace {

using uitest::Ev;

// Backspace and Enter go through Type as the characters 8 and 13, while Left and Delete are only
// ever sent as key-down events through Key.
constexpr int32_t kBackspace = 8, kEnter = 13, kLeft = 37, kDelete = 46;

// Sets up a hosted-script window manager and a fake settings host whose active sound streams are
// counted as typing clicks. The synthetic font is registered under both font names, and the player
// screens' scripts are read from the source tree.
class PlayerChoiceTest : public uitest::HostedScriptFixture {
protected:
    void SetUp() override
    {
        HostedScriptFixture::SetUp();
        // The result of mkdir is not checked, so a user folder that already exists does no harm.
        mkdir((mRoot + "/user").c_str(), 0755);
        mFace = synthetic_font::Bytes();
        // The same face bytes serve both font files; they are passed by pointer, and mFace is a
        // member, so the bytes outlive every test.
        for (const char* font : {"fonts/default.mvec", "fonts/bold.mvec"})
            RegisterMemoryFile(font, mFace.data(), uint32_t(mFace.size()));
        mFonts = std::make_unique<TFontCache>(mFace.data(), mFace.size());
        SetTextServices(mFonts.get(), nullptr);
        SetAssetManager(&mAssetManager);
        RegisterSoundAssetLoader();
        // One short tone is encoded once and registered under every typing-sound name.
        mOgg = EncodeOgg(MakeSine(22050, 1, 0.05));
        // Names run from 01 up to kTypingSounds with two digits; for example, k = 3 registers
        // sfx/sfx_typing_03.ogg.
        for (int32_t k = 1; k <= TCustomTextEdit::kTypingSounds; ++k)
            RegisterMemoryFile(StrFormat("sfx/sfx_typing_%02d.ogg", k).c_str(), mOgg.data(), uint32_t(mOgg.size()));
        for (const char* face : {"button_normal", "button_pressed", "button_rollover", "button_on", "panel"})
            AddFile(std::string("ui/") + face + ".png", std::string(QUILLORY_ASSET_DIR) + "/ui/" + face + ".png");
        for (const char* script : {"chooseplayer", "entername", "deleteplayer"})
            AddFile(std::string("assets/scripts/") + script + ".lua",
                    std::string(QUILLORY_SOURCE_DIR) + "/assets/scripts/" + script + ".lua");
        // The tests compare shown text against these strings, for example "Type your name" in a
        // fresh name field and "Taken" in txt_error.
        mApp.strings = {{"player_name_prompt", "Type your name"},
                        {"player_name_taken", "Taken"},
                        {"player_name_empty", "Empty"}};
        // The host has to know the manager before GameSettings::Create receives it.
        mSettingsHost.windows = mManager.get();
        mSettings = GameSettings::Create(&mSettingsHost);
        // The probe records each menu refresh flag, which the SetCurrentUser checks read.
        mSettings->SetMainMenu(&mMenu);
        // After registration, the script constructors ChoosePlayerWindow and TextEdit build these
        // classes, as the GetClassName check later confirms.
        ASSERT_TRUE(RegisterChoosePlayer(mManager.get()));
        ASSERT_TRUE(RegisterCustomTextEdit(mManager.get()));
    }
    void TearDown() override
    {
        // The settings go first and Pump then runs any queued work while the manager still exists;
        // the fonts are released only after the text services stop pointing at them.
        GameSettings::Destroy();
        ClearConfig();
        Pump();
        HostedScriptFixture::TearDown();
        TAssetMap::ClearLoaders();
        SetAssetManager(nullptr);
        SetTextServices(nullptr, nullptr);
        mFonts.reset();
    }

    void AddFile(const std::string& name, const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // An ASSERT inside a void helper returns from the helper only, so the test itself goes on
        // after a missing file.
        ASSERT_TRUE(in) << path;
        std::ostringstream text;
        text << in.rdbuf();
        AddAsset(name, text.str());
    }

    TWindow* Find(const std::string& name)
    {
        // Only the top modal is searched, so once a dialog closes, the same names resolve in the
        // window beneath it.
        TModalWindow* top = mManager->GetTopModal();
        return top ? top->FindChild(TString(name.c_str())) : nullptr;
    }
    TCustomTextEdit* Edit(const std::string& name) { return TWindow::Cast<TCustomTextEdit>(Find(name)); }
    static std::string Shown(TWindow* window)
    {
        TText* text = TWindow::Cast<TText>(window);
        // TText::GetText is named explicitly to get the displayed, markup-escaped text rather than
        // the edit's raw text; a window that is not text yields "<no text>", which no expectation
        // matches.
        return text ? text->TText::GetText().c_str() : "<no text>";
    }
    bool IsShown(const std::string& name)
    {
        TWindow* window = Find(name);
        // A missing window counts as not shown.
        return window && window->HasFlags(kWindowShown);
    }

    void Type(const std::string& text)
    {
        for (char c : text)
            mManager->HandleEvent(Ev(kEventChar, 0, 0, static_cast<unsigned char>(c)));
        Settle();
    }
    void Key(int32_t key)
    {
        // Only a key-down is sent, with no character event, so Left and Delete edit without typing
        // anything.
        TPlatformEvent event = Ev(kEventKeyDown, 0, 0, key);
        mManager->HandleEvent(event);
        Settle();
    }
    void Click(TWindow* window)
    {
        ASSERT_NE(window, nullptr);
        // The press lands in the window's centre, converted to screen coordinates, and the move
        // comes first so the window sees the pointer over it before the button goes down.
        const TPoint p = window->ClientToScreen({window->GetWidth() / 2, window->GetHeight() / 2});
        for (int32_t type : {kEventMouseMove, kEventLeftDown, kEventLeftUp})
            mManager->HandleEvent(Ev(type, p.x, p.y));
        Settle();
    }
    void Settle()
    {
        // Four rounds of ticking and pumping let queued messages and script work run before the
        // test checks anything.
        for (int i = 0; i < 4; ++i) {
            Tick(20);
            Pump();
        }
    }
    // A script error, reported by the dialog library or by DoLuaString.
    bool LuaFailed() const { return LogHas("Lua error") || LogHas("Lua Error"); }
    // Each typing click starts one stream, so the tests compare this count before and after an
    // action.
    size_t Voices() { return mSettingsHost.sound.GetActiveStreamCount(); }

    // A dialog of one text edit (with the given keys) and an accept button.
    TCustomTextEdit* EditDialog(const std::string& keys)
    {
        // The keys are spliced into the Lua table constructor; EXPECT is used here because the
        // helper returns a value, which ASSERT cannot do.
        EXPECT_TRUE(Run("PushModal('d'); Window{ name = 'box', w = 400, h = 200,"
                        " TextEdit{ name = 'edit', x = 10, y = 10, w = 300, h = 30, " +
                        keys +
                        " },"
                        " Button{ name = 'btn_ok', x = 10, y = 100, w = 80, h = 30 } }()"))
            << mLog.Text();
        TCustomTextEdit* edit = Edit("edit");
        // Focus is needed for typed characters to reach the edit.
        if (edit)
            mManager->SetFocus(edit);
        return edit;
    }

    // Records what the window hands the script.
    void RecordChoices()
    {
        // Replaces the script's UpdatePlayerChoices with a version that stores its three arguments
        // in the global got.
        ASSERT_TRUE(Run("function UpdatePlayerChoices(current, count, names)"
                        " got = { current = current, count = count, names = names } end"));
    }
    void MakeChooser()
    {
        ASSERT_TRUE(Run("PushModal('cp'); ChoosePlayerWindow{ name = 'chooser', w = 400, h = 300 }()"))
            << mLog.Text();
    }
    // Lua arrays start at 1, so index 0 reads got.names[1].
    std::string LuaName(int index) { return Eval("got.names[" + std::to_string(index + 1) + "]"); }

    settingstest::FakeSettingsHost mSettingsHost;
    settingstest::MenuProbe mMenu;
    // The settings object is made in SetUp and torn down through GameSettings::Destroy rather than
    // owned here.
    GameSettings* mSettings = nullptr;
    TAssetManager mAssetManager;
    std::vector<uint8_t> mFace;
    std::vector<uint8_t> mOgg;
    std::unique_ptr<TFontCache> mFonts;
};

TEST_F(PlayerChoiceTest, TheCallCarriesTheFirstTenNamesAndTheFullCount)
{
    // With no names the list is "{}", and every name is quoted and followed by a comma.
    EXPECT_STREQ(TChoosePlayer::ChoicesCall(-1, 0, {}).c_str(), "UpdatePlayerChoices( -1, 0, {} )");
    EXPECT_STREQ(TChoosePlayer::ChoicesCall(1, 2, {TString("Ann"), TString("Bob")}).c_str(),
                 "UpdatePlayerChoices( 1, 2, {'Ann','Bob',} )");

    RecordChoices();
    MakeChooser();
    // A chooser built with no players reports current -1, count 0 and an empty list.
    EXPECT_EQ(Eval("got.current .. ' ' .. got.count .. ' ' .. table.getn(got.names)"), "-1 0 0");

    // Twelve players, two more than the names handed over.
    for (int i = 0; i < 12; ++i)
        mSettings->CreateNewUser(StrFormat("Player %d", i));
    mSettings->SetCurrentUser(11, false);
    // The parentheses force a single value; SetPlayerChoices returns nothing, so the result reads
    // nil.
    EXPECT_EQ(Eval("(SetPlayerChoices())"), "nil");
    // The full count is 12, but only ten names arrive.
    EXPECT_EQ(Eval("got.current .. ' ' .. got.count .. ' ' .. table.getn(got.names)"), "11 12 10");
    EXPECT_EQ(LuaName(9), "Player 9");
}

TEST_F(PlayerChoiceTest, HostileNamesReachTheScriptAsTheyWereStoredAndNeverRun)
{
    const std::vector<std::string> names = {
        "O'Brien",
        "back\\slash\\",
        "two\nlines\r",
        "'}) pwned = true --",
        "']] pwned = true --[['",
        "\\'); pwned = true; x = ('",
        "{'table'}",
        "<b>bold</b> [x] (y)",
        "%d %s %1% \"quoted\"",
        std::string("bytes \x01\x7f\xc3\xa9\xff", 11),
        "",
    };
    for (const std::string& name : names)
        mSettings->CreateNewUser(TString(name.c_str(), uint32_t(name.size())));
    RecordChoices();
    MakeChooser();
    EXPECT_EQ(Eval("got.count"), std::to_string(names.size()));
    // If any name had been run as code, pwned would be set.
    EXPECT_EQ(Eval("pwned"), "nil");
    // Eleven names are stored, but only the first ten are handed to the script.
    for (size_t i = 0; i < names.size() && i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LuaName(int(i)), names[i]);
    }
    EXPECT_FALSE(LuaFailed()) << mLog.Text();
}

TEST_F(PlayerChoiceTest, TheSelectedProfileIsTheFirstToggledButton)
{
    mSettings->CreateNewUser(TString("Ann"));
    mSettings->CreateNewUser(TString("B'ob"));
    mSettings->CreateNewUser(TString("Cy"));
    RecordChoices();
    // The three radio buttons form one group; btn_prof4 points past the three players, so it
    // yields user 4 and an empty name.
    ASSERT_TRUE(Run("PushModal('cp'); ChoosePlayerWindow{ name = 'chooser', w = 400, h = 300,"
                    " BeginGroup(),"
                    " Button{ name = 'btn_prof0', type = kRadio, w = 10, h = 10 },"
                    " Button{ name = 'btn_prof1', type = kRadio, y = 20, w = 10, h = 10 },"
                    " Button{ name = 'btn_prof4', type = kRadio, y = 40, w = 10, h = 10 } }()"));
    // Before anything is toggled, the first button counts as the selection.
    EXPECT_EQ(Eval("GetCurrentSelectedUser()"), "0");
    EXPECT_EQ(Eval("GetSelectedPlayerName()"), "Ann");
    const struct {
        const char* button;
        const char* user;
        const char* name;
    } cases[] = {{"btn_prof1", "1", "B'ob"}, {"btn_prof4", "4", ""}, {"btn_prof0", "0", "Ann"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Eval(std::string("SetButtonToggleState('") + c.button + "', true)");
        EXPECT_EQ(Eval("GetCurrentSelectedUser()"), c.user);
        EXPECT_EQ(Eval("GetSelectedPlayerName()"), c.name);
    }

    // The one-argument SetCurrentUser: the menu refreshed with false.
    mMenu.refreshes.clear();
    // The extra true is passed, yet the probe records a single refresh with false.
    Eval("SetCurrentUser(2, true)");
    EXPECT_EQ(mSettings->GetCurrentUser(), 2);
    EXPECT_EQ(mMenu.refreshes, std::vector<bool>{false});

    // Without the window two of them answer defaults; the others still work.
    ASSERT_TRUE(mManager->DoPopModal(mManager->GetTopModal()->GetIdString()));
    Pump();
    EXPECT_EQ(Eval("GetCurrentSelectedUser()"), "0");
    EXPECT_EQ(Eval("GetSelectedPlayerName()"), "");
    Eval("SetCurrentUser(1)");
    EXPECT_EQ(mSettings->GetCurrentUser(), 1);
    // Clearing got first proves that SetPlayerChoices calls UpdatePlayerChoices again even with no
    // chooser open.
    ASSERT_TRUE(Run("got = nil; SetPlayerChoices()"));
    EXPECT_EQ(Eval("got.current"), "1");
}

TEST_F(PlayerChoiceTest, TheFirstKeyReplacesThePromptWithATypingClick)
{
    // With clearinitial set, the label is a prompt that stays until the first input.
    TCustomTextEdit* edit = EditDialog("clearinitial = true, enablewindow = 'btn_ok', label = 'Your name?'");
    ASSERT_NE(edit, nullptr) << mLog.Text();
    EXPECT_STREQ(edit->GetClassName(), "TCustomTextEdit");
    EXPECT_FALSE(edit->IsCleared());
    EXPECT_STREQ(edit->GetText().c_str(), "Your name?");
    const size_t before = Voices();
    // The first character replaces the prompt rather than being appended to it, and it plays one
    // click.
    Type("J");
    EXPECT_STREQ(edit->GetText().c_str(), "J");
    EXPECT_TRUE(edit->IsCleared());
    EXPECT_EQ(Voices(), before + 1);
    EXPECT_TRUE(IsShown("btn_ok"));
    Type("o");
    EXPECT_STREQ(edit->GetText().c_str(), "Jo");
    EXPECT_EQ(Voices(), before + 2);
}

TEST_F(PlayerChoiceTest, APromptGoesOnTheFirstReleaseOrKey)
{
    struct Case {
        const char* what;
        bool click;
        int32_t key;
    } const cases[] = {{"click", true, 0}, {"backspace", false, kBackspace}, {"enter", false, kEnter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCustomTextEdit* edit = EditDialog("clearinitial = true, enablewindow = 'btn_ok', label = 'Prompt'");
        ASSERT_NE(edit, nullptr);
        const size_t before = Voices();
        if (c.click)
            Click(edit);
        else
            Type(std::string(1, char(c.key)));
        EXPECT_STREQ(edit->GetText().c_str(), "");
        EXPECT_TRUE(edit->IsCleared());
        EXPECT_FALSE(IsShown("btn_ok"));
        // Clearing the prompt plays no typing click.
        EXPECT_EQ(Voices(), before);
        // Cleared once: later text stays through clicks.
        Type("Al");
        Click(edit);
        EXPECT_STREQ(edit->GetText().c_str(), "Al");
        // Closing the dialog lets the next case push a fresh one, because Find only looks at the
        // top modal.
        ASSERT_TRUE(mManager->DoPopModal(mManager->GetTopModal()->GetIdString()));
        Pump();
    }
}

TEST_F(PlayerChoiceTest, TheAcceptButtonFollowsTheText)
{
    // The length of 4 caps the text: the fifth character below is refused without a click.
    TCustomTextEdit* edit = EditDialog("enablewindow = 'btn_ok', label = '', length = 4");
    ASSERT_NE(edit, nullptr);
    // OK is disabled first, so whether it is shown depends only on the edit enabling it.
    Eval("EnableWindow('btn_ok', false)");
    // Each step: keys (a string typed, or a key code), the text after it, the
    // button shown, the typing clicks it plays.
    struct Step {
        // A null entry here means the step sends the key code instead; for example, 37 (Left) puts
        // the caret before "w", so Delete then empties the field.
        const char* typed;
        int32_t key;
        const char* text;
        bool shown;
        size_t clicks;
    } const steps[] = {
        {"a", 0, "a", true, 1},       {"\b", 0, "", false, 0},    {"\b", 0, "", false, 0},
        {"wxyz", 0, "wxyz", true, 4}, {"!", 0, "wxyz", true, 0},  {"\b\b\b", 0, "w", true, 0},
        {nullptr, 37, "w", true, 0},  {nullptr, kDelete, "", false, 0},
        // Blanks alone are nothing to accept.
        {"  ", 0, "  ", false, 2},    {"b", 0, "  b", true, 1},   {"\b", 0, "  ", false, 0},
    };
    for (const Step& s : steps) {
        // Each step is labelled by its typed string or, failing that, its key number.
        SCOPED_TRACE(s.typed ? s.typed : std::to_string(s.key));
        const size_t before = Voices();
        if (s.typed)
            Type(s.typed);
        else
            Key(s.key);
        EXPECT_STREQ(edit->GetText().c_str(), s.text);
        EXPECT_EQ(IsShown("btn_ok"), s.shown);
        EXPECT_EQ(Voices(), before + s.clicks);
    }
}

TEST_F(PlayerChoiceTest, MarkupCharactersAreShownAsTyped)
{
    // In C++ the label is x\\\\y, which reaches Lua as 'x\\y' and becomes the text x\y.
    TCustomTextEdit* edit = EditDialog("length = 20, label = 'x\\\\y'");
    ASSERT_NE(edit, nullptr);
    // Focus is removed and Update is called so that the displayed text is refreshed before it is
    // read.
    mManager->SetFocus(nullptr);
    edit->Update();
    EXPECT_EQ(Shown(edit), "x\\\\y");
    mManager->SetFocus(edit);
    Type("<b>\\");
    mManager->SetFocus(nullptr);
    edit->Update();
    // There was no clearinitial, so the typed characters follow the label: x\y, then <b>, then \.
    EXPECT_STREQ(edit->GetText().c_str(), "x\\y<b>\\");
    // In the display every backslash is doubled and the < is escaped: x\\y\<b>\\.
    EXPECT_EQ(Shown(edit), "x\\\\y\\<b>\\\\");
}

TEST_F(PlayerChoiceTest, TheScreensMakeRenameDeleteAndChooseAPlayer)
{
    // DoModal runs inside a returned function, so the script waits while the test drives events.
    ASSERT_TRUE(Run("return function() result = DoModal('scripts/chooseplayer.lua') end")) << mLog.Text();
    ASSERT_TRUE(mScript->IsWaiting()) << mLog.Text();
    ASSERT_NE(Find("chooseplayer"), nullptr);
    // Every button lies on the panel, which lies on the screen.
    const TRect panel = Find("panel")->GetScreenRect();
    EXPECT_TRUE(panel.left >= 0 && panel.top >= 0 && panel.right <= kScreenWidth && panel.bottom <= kScreenHeight);
    for (const char* name : {"btn_prof0", "btn_prof9", "btn_new", "btn_rename", "btn_delete", "btn_play", "btn_back"}) {
        const TRect r = Find(name)->GetScreenRect();
        EXPECT_TRUE(r.left >= panel.left && r.top >= panel.top && r.right <= panel.right && r.bottom <= panel.bottom)
            << name;
    }
    // With no players, neither a profile button nor Play is shown.
    EXPECT_FALSE(IsShown("btn_prof0"));
    EXPECT_FALSE(IsShown("btn_play"));

    // A new player, typed with characters that mean something to Lua and
    // to the text markup.
    const std::string typed = "O'Ne\\il<b>]]--";
    Click(Find("btn_new"));
    ASSERT_NE(Find("entername"), nullptr) << mLog.Text();
    TCustomTextEdit* edit = Edit("txt_name");
    ASSERT_NE(edit, nullptr);
    EXPECT_STREQ(edit->GetText().c_str(), "Type your name");
    EXPECT_FALSE(IsShown("btn_ok"));
    Type(typed);
    EXPECT_TRUE(IsShown("btn_ok"));
    Click(Find("btn_ok"));
    ASSERT_EQ(mSettings->GetNumUsers(), 1) << mLog.Text();
    EXPECT_EQ(std::string(mSettings->GetUserName(0).c_str()), typed);
    EXPECT_EQ(mSettings->GetCurrentUser(), 0);
    EXPECT_TRUE(IsShown("btn_prof0"));
    EXPECT_FALSE(IsShown("btn_prof1"));
    // The label shows the stored name escaped for markup, with the backslash doubled and the <
    // escaped.
    EXPECT_EQ(Shown(Find("btn_prof0")->FindChild(TString("label"))), "O'Ne\\\\il\\<b>]]--");
    EXPECT_TRUE(IsShown("btn_play"));

    // A name of blanks is not offered: OK stays hidden and Enter sends
    // nothing.
    Click(Find("btn_new"));
    // Three blanks and then Enter (character 13) leave the dialog open and show no error.
    Type("   \r");
    ASSERT_NE(Find("entername"), nullptr);
    EXPECT_FALSE(IsShown("btn_ok"));
    EXPECT_EQ(Shown(Find("txt_error")), "");
    Click(Find("btn_cancel"));
    EXPECT_EQ(Find("entername"), nullptr);
    EXPECT_EQ(mSettings->GetNumUsers(), 1);

    // A taken name is refused in the entry dialog, which stays open saying
    // why until the name is edited (typing, Backspace, Delete).
    const struct {
        const char* what;
        const char* typed; // else Left and Delete
    } edits[] = {{"typing", "x"}, {"backspace", "\b"}, {"delete", nullptr}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        Click(Find("btn_new"));
        // The same name is entered again, so it is refused.
        Type(typed);
        Click(Find("btn_ok"));
        ASSERT_NE(Find("entername"), nullptr);
        EXPECT_EQ(Shown(Find("txt_error")), "Taken");
        if (e.typed) {
            Type(e.typed);
        } else {
            // Left puts the caret before the last character, and Delete removes it.
            Key(kLeft);
            Key(kDelete);
        }
        EXPECT_EQ(Shown(Find("txt_error")), "");
        Click(Find("btn_cancel"));
        EXPECT_EQ(Find("entername"), nullptr);
        EXPECT_EQ(mSettings->GetNumUsers(), 1);
    }

    // Renamed: the field starts with the name, not a prompt.
    Click(Find("btn_rename"));
    edit = Edit("txt_name");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(std::string(edit->GetText().c_str()), typed);
    EXPECT_TRUE(IsShown("btn_ok"));
    // Fourteen backspaces empty the prefilled name, and the OK button hides.
    Type("\b\b\b\b\b\b\b\b\b\b\b\b\b\b");
    EXPECT_FALSE(IsShown("btn_ok"));
    Type("Ann\r"); // Enter presses OK
    EXPECT_EQ(Find("entername"), nullptr);
    EXPECT_STREQ(mSettings->GetUserName(0).c_str(), "Ann");

    // A second player, deleted after a No and then a Yes.
    Click(Find("btn_new"));
    Type("Bea");
    Click(Find("btn_ok"));
    ASSERT_EQ(mSettings->GetNumUsers(), 2);
    // The new player becomes user 1 and also the current user.
    EXPECT_EQ(mSettings->GetCurrentUser(), 1);
    EXPECT_EQ(Eval("GetCurrentSelectedUser()"), "1");
    // A No keeps Bea and a Yes deletes her; both times the dialog shows her name.
    for (const char* answer : {"btn_no", "btn_yes"}) {
        SCOPED_TRACE(answer);
        Click(Find("btn_delete"));
        ASSERT_NE(Find("deleteplayer"), nullptr);
        EXPECT_EQ(Shown(Find("txt_name")), "Bea");
        Click(Find(answer));
    }
    EXPECT_EQ(mSettings->GetNumUsers(), 1);
    EXPECT_FALSE(IsShown("btn_prof1"));

    // A full class has no New button.
    for (int i = 1; i < TChoosePlayer::kProfileButtons; ++i)
        mSettings->CreateNewUser(StrFormat("P%d", i));
    // The players were added from C++, so the script has to be told of them.
    ASSERT_TRUE(Run("SetPlayerChoices()"));
    EXPECT_FALSE(IsShown("btn_new"));
    EXPECT_TRUE(IsShown("btn_prof9"));

    // Choosing a player and playing.
    Click(Find("btn_prof3"));
    EXPECT_EQ(Eval("GetButtonToggleState('btn_prof3')"), "true");
    EXPECT_EQ(Eval("GetButtonToggleState('btn_prof9')"), "false");
    EXPECT_EQ(Eval("GetCurrentSelectedUser()"), "3");
    EXPECT_EQ(mSettings->GetCurrentUser(), 3);
    Click(Find("btn_play"));
    // The result is what the chooser's DoModal returned.
    EXPECT_EQ(Eval("result"), "play");
    EXPECT_EQ(mSettings->GetCurrentUser(), 3);
    EXPECT_FALSE(LuaFailed()) << mLog.Text();
}

// Two players never share a saved show: the name entry refuses a name whose
// save file another player has (the file name is lower-cased and drops a
// few characters), for a new player and for a rename alike; a rename may
// change the case of the player's own name.
TEST_F(PlayerChoiceTest, ANameWhoseSavedShowIsAnotherPlayersIsRefused)
{
    mSettings->CreateNewUser(TString("Mira"));
    mSettings->CreateNewUser(TString("Big Joe"));
    ASSERT_TRUE(Run("return function() result = DoModal('scripts/chooseplayer.lua') end")) << mLog.Text();
    ASSERT_NE(Find("chooseplayer"), nullptr) << mLog.Text();

    const struct {
        const char* button; // btn_new, or btn_rename of the chosen "Big Joe"
        const char* typed;
        bool taken;
    } cases[] = {
        {"btn_new", "Mira", true},     {"btn_new", "mira", true},      {"btn_new", "MIRA", true},
        {"btn_new", "Mira?", true},    {"btn_new", "big joe", true},   {"btn_new", "BIG_JOE", true},
        {"btn_new", "Miranda", false}, {"btn_rename", "mIRA", true},   {"btn_rename", "(Mira)", true},
        {"btn_rename", "BIG JOE", false}, {"btn_rename", "Big Joe", false}, {"btn_rename", "Jo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.typed);
        // Both values are captured each round so that a refused name can be shown to have changed
        // nothing.
        const int32_t users = mSettings->GetNumUsers();
        const TString before = mSettings->GetUserName(1);
        // Big Joe is chosen every round, so btn_rename always renames user 1.
        Click(Find("btn_prof1"));
        ASSERT_EQ(mSettings->GetCurrentUser(), 1);
        Click(Find(c.button));
        TCustomTextEdit* edit = Edit("txt_name");
        ASSERT_NE(edit, nullptr) << mLog.Text();
        if (std::string(c.button) == "btn_rename")
            Type(std::string(before.Length(), '\b'));
        Type(c.typed);
        Click(Find("btn_ok"));
        if (c.taken) {
            ASSERT_NE(Find("entername"), nullptr) << "the name was taken";
            EXPECT_EQ(Shown(Find("txt_error")), "Taken");
            Click(Find("btn_cancel"));
            EXPECT_EQ(mSettings->GetNumUsers(), users);
            EXPECT_STREQ(mSettings->GetUserName(1).c_str(), before.c_str());
        } else if (std::string(c.button) == "btn_new") {
            EXPECT_EQ(Find("entername"), nullptr);
            ASSERT_EQ(mSettings->GetNumUsers(), users + 1);
            EXPECT_STREQ(mSettings->GetUserName(users).c_str(), c.typed);
            // The added player is removed and the list refreshed, so the next case again starts
            // with two players.
            mSettings->DeleteUser(users);
            ASSERT_TRUE(Run("SetPlayerChoices()"));
        } else {
            EXPECT_EQ(Find("entername"), nullptr);
            // The rename stays, and the next round's before reads it, so later renames remove that
            // many characters instead.
            EXPECT_STREQ(mSettings->GetUserName(1).c_str(), c.typed);
        }
        EXPECT_EQ(Find("entername"), nullptr);
    }
    // Mira is never touched: every attempt to take her name was refused.
    EXPECT_STREQ(mSettings->GetUserName(0).c_str(), "Mira");
    EXPECT_FALSE(LuaFailed()) << mLog.Text();
}

} // namespace
