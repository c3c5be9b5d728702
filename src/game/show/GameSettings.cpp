/*
 * Keeps player profiles and per-player options in a TPrefs store, where slot -1 holds shared keys
 * such as "curuser" and "fullscreen" and slots 0 and up are profiles. The constructor resolves a
 * host, publishes the Lua functions, loads the store, names any nameless profile and applies the
 * current user's sound. Later calls read and write through mStore, taking the current user from
 * "curuser". Creating, selecting or deleting a user stores "curuser", reapplies that user's sound
 * through the host's sound manager and refreshes the main menu when one is set. Renames, creations
 * and deletions keep saved-show files in step with names, but only while CanSave is true, and they
 * leave alone any file that another profile's name also maps to.
 */
#include "game/show/GameSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "game/base/ScreenSize.h"
#include "game/show/GameRecord.h"
#include "game/show/GameSettingsHost.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "script/Script.h"
#include "sound/SoundGroup.h"
#include "sound/SoundManager.h"
#include "ui/ModalWindow.h"
#include "ui/WindowManager.h"
#include "ui/WindowScriptHooks.h"

namespace {

// Upper earnings bounds of ranks 1 to 7, used when the config has no "rankKn" value; earnings
// above the last bound give rank 8.
constexpr int kRankCount = 7;
constexpr int32_t kRankDefaults[kRankCount] = {250000, 500000, 1500000, 3000000, 10000000, 30000000, 50000000};

const TString kCurUser("curuser");
const TString kFullScreen(GameSettings::kFullScreenKey);
const TString kName("name");
const TString kSoundOff(GameSettings::kSoundOffKey);
const TString kSubtitles(GameSettings::kSubtitlesKey);
const TString kEarnings("Earnings");
const TString kHonors("HonorsEngaged");

// A level as a volume; levels edited outside 0..1000 are held to it.
float LevelVolume(int32_t level, const char* key)
{
    constexpr int32_t kScale = GameSettings::kLevelScale;
    // Example: a stored 1200 is logged and held to 1000, which gives a volume of 1.0.
    if (level < 0 || level > kScale) {
        WriteLog("GameSettings: \"%s\" %d is outside 0..%d; held to it", key, level, kScale);
        level = std::clamp(level, 0, kScale);
    }
    // Dividing as double turns the default 750 into 0.75.
    return float(double(level) / kScale);
}

// The window script's Lua state, when there is one.
lua_State* ScriptState(GameSettingsHost& host)
{
    TWindowManager* windows = host.GetWindowManager();
    // The dynamic_cast gives null when the manager's script is not a TScript, and the Lua
    // functions are then skipped, as when there is no script.
    auto* script = windows ? dynamic_cast<TScript*>(windows->GetScript()) : nullptr;
    return script ? script->GetState() : nullptr;
}

} // namespace

GameSettings* GameSettings::Create(GameSettingsHost* host)
{
    // The old instance is destroyed first, so only one exists while the new one registers its Lua
    // functions and loads its store.
    Destroy();
    return Adopt(new GameSettings(host));
}

GameSettings::GameSettings(GameSettingsHost* host)
    : mHost(host)
{
    // Without a host the object makes and owns a default one; mHost then points into mOwnHost,
    // which lives as long as this object.
    if (!mHost) {
        mOwnHost = std::make_unique<GameSettingsHost>();
        mHost = mOwnHost.get();
    }
    if (lua_State* L = ScriptState(*mHost))
        RegisterLua(L);
    else
        WriteLog("GameSettings: no window script; the settings' Lua functions are not published");

    SetConfig("encryptionkey", kPrefsKey);
    mStore = std::make_unique<TPrefs>(true);
    // Runs before "curuser" is read, so every profile has a name before any is applied or shown.
    NameNamelessUsers();

    const int32_t user = GetCurrentUser();
    // Any value below the profile count is written back, including values below -1, but sound is
    // applied only for a real profile. With 3 profiles, 5 is logged and not written, while -3 is
    // both written and logged.
    if (user < GetNumUsers()) {
        mStore->SetInt(kCurUser, user, -1, true);
        if (user >= 0)
            ApplySound(user);
    }
    if (user < -1 || user >= GetNumUsers())
        WriteLog("GameSettings: \"curuser\" %d names no profile (%d profiles); none is current", user,
                 GetNumUsers());
}

GameSettings::~GameSettings() = default;

void GameSettings::NameNamelessUsers()
{
    const int32_t count = GetNumUsers();
    for (int32_t user = 0; user < count; ++user) {
        if (!GetUserName(user).IsEmpty())
            continue;
        TString name;
        // The name starts at "Player <index+1>" and counts up until no other profile's name maps
        // to the same file. For example, profile 1 becomes "Player 3" when another player already
        // saves as "Player 2".
        for (int32_t n = user + 1; name.IsEmpty() || SharesSaveFile(name, user); ++n)
            name = StrFormat("Player %d", n);
        WriteLog("GameSettings: profile %d has no name; it is named \"%s\"", user, name.c_str());
        MoveSavedShow(TString(), name, user);
        mStore->SetString(kName, name, user, true);
    }
}

bool GameSettings::SharesSaveFile(const TString& name, int32_t except) const
{
    // Comparing file paths rather than names means that names mapping to one file count as shared.
    const TString file = SaveFilePath(name);
    for (int32_t user = 0; user < GetNumUsers(); ++user)
        if (user != except && SaveFilePath(GetUserName(user)) == file)
            return true;
    return false;
}

// ---------------------------------------------------------------- display and sound

void GameSettings::ApplyStartup()
{
    const int32_t user = GetCurrentUser();
    // A missing "fullscreen" reads as 1, so the display opens full screen until 0 is stored.
    const bool fullScreen = mStore->GetInt(kFullScreen, 1, user) == 1;
    mHost->CreateDisplay(kScreenWidth, kScreenHeight, fullScreen);
    ApplySound(user);
}

void GameSettings::OnDisplayModeChanged()
{
    mStore->SetInt(kFullScreen, IsFullScreen() ? 1 : 0, -1, true);
}

bool GameSettings::IsFullScreen() const
{
    return mHost->IsFullScreen();
}

void GameSettings::ApplyUserSound()
{
    ApplySound(GetCurrentUser());
}

void GameSettings::ApplySound(int32_t user)
{
    TSoundManager* sound = mHost->GetSoundManager();
    // Without a sound manager, no volume is set.
    if (!sound)
        return;
    sound->SetGroupVolume(kSoundGroupMusic, StoredLevel(SoundLevel::Music, user));
    sound->SetGroupVolume(kSoundGroupEffects, StoredLevel(SoundLevel::Effects, user));
    sound->SetGroupVolume(kSoundGroupVoice, StoredLevel(SoundLevel::Voice, user));
    // Mute works only through the master volume, so the group levels keep their stored values.
    sound->SetMasterVolume(mStore->GetInt(kSoundOff, 0, user) == 0 ? 1.0f : 0.0f);
}

bool GameSettings::ToggleFullScreen()
{
    const bool fullScreen = !mHost->IsFullScreen();
    // The store is written only when the host reports that the switch worked, so a failed switch
    // leaves the stored mode as it was.
    if (!mHost->SetFullScreen(fullScreen))
        return false;
    mStore->SetInt(kFullScreen, fullScreen ? 1 : 0, -1, true);
    return true;
}

void GameSettings::ToggleSoundMute()
{
    const int32_t user = GetCurrentUser();
    if (!IsWritable(user, kSoundOff.c_str()))
        return;
    // Flips 0 to 1 and any nonzero value to 0.
    const int32_t off = mStore->GetInt(kSoundOff, 0, user) == 0 ? 1 : 0;
    mStore->SetInt(kSoundOff, off, user, true);
    if (TSoundManager* sound = mHost->GetSoundManager())
        sound->SetMasterVolume(off == 0 ? 1.0f : 0.0f);
}

// ---------------------------------------------------------------- users

bool GameSettings::IsWritable(int32_t user, const char* key) const
{
    // Slot -1 counts as writable, so with no current profile the options go to the shared slot.
    if (user >= -1 && user < GetNumUsers())
        return true;
    WriteLog("GameSettings: user %d has no profile; \"%s\" not stored", user, key);
    return false;
}

int32_t GameSettings::GetNumUsers() const
{
    return mStore->GetUserCount();
}

int32_t GameSettings::GetCurrentUser() const
{
    return mStore->GetInt(kCurUser, -1, -1);
}

TString GameSettings::GetCurrentUserName() const
{
    // Reads "curuser" with default 0 rather than -1, so a missing key names profile 0.
    return GetUserName(mStore->GetInt(kCurUser, 0, -1));
}

TString GameSettings::GetUserName(int32_t user) const
{
    if (user < 0)
        return TString();
    return mStore->GetString(kName, TString(), user);
}

int32_t GameSettings::VolumeLevel(float volume)
{
    // Truncates toward zero with no clamping: 0.7509 gives 750. Out-of-range levels are held only
    // when they are read back.
    return int32_t(volume * float(kLevelScale));
}

float GameSettings::StoredLevel(SoundLevel level, int32_t user) const
{
    const char* key = LevelKey(level);
    // A missing key reads as 750, so a profile without a stored level hears 0.75.
    return LevelVolume(mStore->GetInt(TString(key), kDefaultLevel, user), key);
}

float GameSettings::GetSoundLevel(SoundLevel level) const
{
    return StoredLevel(level, GetCurrentUser());
}

void GameSettings::SetSoundLevel(SoundLevel level, float volume)
{
    SetUserInt(TString(LevelKey(level)), VolumeLevel(volume));
}

int32_t GameSettings::GetUserInt(const TString& key, int32_t def) const
{
    return mStore->GetInt(key, def, GetCurrentUser());
}

void GameSettings::SetUserInt(const TString& key, int32_t value)
{
    const int32_t user = GetCurrentUser();
    if (IsWritable(user, key.c_str()))
        mStore->SetInt(key, value, user, true);
}

void GameSettings::CreateNewUser(const TString& name)
{
    const int32_t user = GetNumUsers();
    // Creation stops once the new slot index plus one would exceed TPrefs::kMaxSlot.
    if (user + 1 > TPrefs::kMaxSlot) {
        WriteLog("GameSettings: %d profiles is the most the store holds; \"%s\" not made", user, name.c_str());
        return;
    }
    // A saved show left at the name by a player now gone is not the new
    // player's.
    RemoveUnsharedSavedShow(name, user);
    mStore->SetString(kName, name, user, true);

    // The new player starts with the current player's sound.
    const int32_t from = GetCurrentUser();
    // Music and effects levels and mute come from the current user, or from the shared slot when
    // there is none; subtitles and earnings start at 0.
    for (SoundLevel level : {SoundLevel::Music, SoundLevel::Effects}) {
        const TString key(LevelKey(level));
        mStore->SetInt(key, mStore->GetInt(key, kDefaultLevel, from), user, false);
    }
    mStore->SetInt(kSoundOff, mStore->GetInt(kSoundOff, 0, from), user, false);
    mStore->SetInt(kSubtitles, 0, user, false);
    mStore->SetInt(kEarnings, 0, user, true);

    SetCurrentUser(user, true);
}

void GameSettings::SetCurrentUser(int32_t index, bool flag)
{
    // Any index below the count is stored, including -1, which leaves no current profile and
    // applies no sound.
    if (index >= GetNumUsers())
        return;
    mStore->SetInt(kCurUser, index, -1, true);
    if (index >= 0)
        ApplySound(index);
    if (mMainMenu)
        mMainMenu->Refresh(flag);
}

void GameSettings::ChangeCurrentUserName(const TString& name)
{
    // Reads with default 0, as GetCurrentUserName does, so old matches the name shown.
    const int32_t user = mStore->GetInt(kCurUser, 0, -1);
    if (user >= 0 && IsWritable(user, kName.c_str())) {
        const TString old = GetUserName(user);
        mStore->SetString(kName, name, user, true);
        MoveSavedShow(old, name, user);
    } else if (user < 0)
        WriteLog("GameSettings: no current profile to rename");
}

void GameSettings::MoveSavedShow(const TString& from, const TString& to, int32_t user)
{
    // Nothing moves when another copy keeps the file or when both names map to one file, as a
    // change only in letter case may.
    if (!CanSave() || SaveFilePath(from) == SaveFilePath(to))
        return;
    // Another player's file is left to that player on either side.
    const bool fromShared = SharesSaveFile(from, user);
    // If the destination is shared and the source is not, the source file is dropped. If the
    // source is shared and the destination is free, the destination's file is removed. If neither
    // is shared, the file is moved. If both are shared, nothing happens.
    if (SharesSaveFile(to, user)) {
        if (!fromShared) {
            WriteLog("GameSettings: \"%s\" shares its saved show with another player; the show of \"%s\" is dropped",
                     to.c_str(), from.c_str());
            RemoveSaveFile(from);
        }
    } else if (fromShared) {
        RemoveSaveFile(to);
    } else {
        MoveSaveFile(from, to);
    }
}

void GameSettings::RemoveUnsharedSavedShow(const TString& name, int32_t except)
{
    if (CanSave() && !SharesSaveFile(name, except))
        RemoveSaveFile(name);
}

bool GameSettings::CanSave() const
{
    return mStore->OwnsFile();
}

void GameSettings::DeleteUser(int32_t index)
{
    // The name is read before DeleteUser, which removes the profile it comes from.
    const bool exists = index >= 0 && index < GetNumUsers();
    const TString name = exists ? GetUserName(index) : TString();
    mStore->DeleteUser(index);
    // The player's saved show goes with the player, unless another player's
    // name shares its file.
    if (exists)
        RemoveUnsharedSavedShow(name, -1);
    // The user before it becomes current, or the last one left.
    const int32_t next = index > 0 ? index - 1 : GetNumUsers() - 1;
    if (next >= GetNumUsers())
        return;
    mStore->SetInt(kCurUser, next, -1, true);
    if (next >= 0)
        ApplySound(next);
    if (mMainMenu)
        mMainMenu->Refresh(false);
}

bool GameSettings::IsNameTaken(const TString& name, bool renaming) const
{
    // For a rename the current profile is excluded, so keeping one's own name, or changing only
    // its case, is not taken.
    return SharesSaveFile(name, renaming ? mStore->GetInt(kCurUser, 0, -1) : -1);
}

bool GameSettings::IsNameInUse(const TString& name) const
{
    for (int32_t user = 0; user < GetNumUsers(); ++user) {
        const TString other = mStore->GetString(kName, TString(), user);
        // Compares exact lengths and bytes, unlike IsNameTaken, so "Ann" and "ann" differ here.
        if (other.Length() == name.Length() && std::memcmp(other.c_str(), name.c_str(), name.Length()) == 0)
            return true;
    }
    return false;
}

void GameSettings::SetCurrentGameMode(int32_t mode)
{
    // Other modes are ignored, so mGameMode stays 0 or 1.
    if (mode == 0 || mode == 1)
        mGameMode = mode;
}

void GameSettings::QuitToMainMenu()
{
    TWindowManager* windows = mHost->GetWindowManager();
    if (!windows)
        return;
    // Pops modals from the top until one has no parent or a pop fails, so a parentless modal stays
    // open.
    while (TModalWindow* top = windows->GetTopModal()) {
        if (!top->GetParent() || !windows->DoPopModal(top->GetIdString()))
            break;
    }
}

// ---------------------------------------------------------------- earnings and rank

int32_t GameSettings::GetEarnings() const
{
    return GetUserInt(kEarnings, 0);
}

void GameSettings::AddEarnings(int32_t amount)
{
    // The sum is taken in 64 bits and clamped, so 2,000,000,000 plus 500,000,000 stores
    // 2,147,483,647.
    const int64_t total = int64_t(GetEarnings()) + amount;
    SetUserInt(kEarnings, int32_t(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max())));
}

bool GameSettings::GetHonorsEngaged() const
{
    return GetUserInt(kHonors, 0) == 1;
}

void GameSettings::SetHonorsEngaged(bool engaged)
{
    const int32_t user = GetCurrentUser();
    // Written at once: the menu's switch is often the last thing changed
    // before the game is left.
    if (IsWritable(user, kHonors.c_str()))
        mStore->SetInt(kHonors, engaged ? 1 : 0, user, true);
}

bool GameSettings::IsHonorsAvailable() const
{
    return GetEarnings() >= kHonorsEarnings;
}

TString GameSettings::GetRankTitle() const
{
    const int32_t earnings = GetEarnings();
    // Example with the default bounds: 400,000 passes rank 1 (250,000) and stops at rank 2
    // (500,000), giving "rank2". Exactly 250,000 gives "rank1", and over 50,000,000 gives "rank8".
    int rank = kRankCount + 1;
    for (int k = 1; k <= kRankCount; ++k) {
        if (earnings <= GetConfigInt(StrFormat("rank%dn", k), kRankDefaults[k - 1])) {
            rank = k;
            break;
        }
    }
    return mHost->GetString(StrFormat("rank%d", rank));
}

int32_t GameSettings::GetConfigInt(const TString& key, int32_t def)
{
    const TString value = GetConfig(key);
    // A non-numeric value gives atoi's 0, not def.
    return value.IsEmpty() ? def : std::atoi(value.c_str());
}
