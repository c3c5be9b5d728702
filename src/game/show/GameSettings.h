#pragma once
#include <cstdint>
#include <memory>

#include "platform/Singleton.h"
#include "platform/TString.h"
#include "ui/Liveness.h"

struct lua_State;
class GameSettingsHost;
class TPrefs;

// The main menu as the settings see it: refreshed after every change of the
// current user. The menu sets itself and clears itself when it goes.
class GameSettingsMenu {
public:
    virtual void Refresh(bool flag) = 0;

protected:
    ~GameSettingsMenu() = default;
};

// Player profiles and per-player options over the preferences store
// ("user:prefs.dat"). The shared slot is user -1; profiles are users 0, 1,
// ... in order of creation. The current user is the shared "curuser".
// Main thread only; one instance.
class GameSettings : public TSingleton<GameSettings> {
public:
    // Cipher key of the preferences store: never change it, or every
    // player's file becomes unreadable.
    static constexpr const char* kPrefsKey = "QuillKeyMaps";
    // Earnings from which a player may play with honours.
    static constexpr int32_t kHonorsEarnings = 4000000;
    // The keys of a player's switches in the store (0 off, 1 on).
    static constexpr const char* kFullScreenKey = "fullscreen";
    static constexpr const char* kSubtitlesKey = "useSubtitles";
    static constexpr const char* kSoundOffKey = "soundoff";

    // A player's sound levels, stored as 0 to kLevelScale (kDefaultLevel
    // until set) under "soundlevel" (the music), "musiclevel" (the effects)
    // and "volevel" (the voice), and used as volumes 0 to 1.
    enum class SoundLevel { Music, Effects, Voice };
    static constexpr int32_t kLevelScale = 1000;
    static constexpr int32_t kDefaultLevel = 750;
    static constexpr const char* LevelKey(SoundLevel level)
    {
        return level == SoundLevel::Music ? "soundlevel" : level == SoundLevel::Effects ? "musiclevel" : "volevel";
    }
    // A volume as a stored level: x kLevelScale, truncated.
    static int32_t VolumeLevel(float volume);

    // Replaces any instance by a new one (the old one goes first):
    // registers the Lua functions in the window manager's script (when there
    // is one), sets the cipher key, loads the store and applies the current
    // user's sound. A null host is the application's; a given one is not
    // owned. Only Create makes one: Instance is null before it. Destroy
    // deletes the instance and its store without writing it.
    static GameSettings* Create(GameSettingsHost* host = nullptr);

    ~GameSettings();
    GameSettings(const GameSettings&) = delete;
    GameSettings& operator=(const GameSettings&) = delete;

    // Opens the 800 x 600 display, full screen unless the current user's
    // "fullscreen" is other than 1, and applies the user's sound.
    void ApplyStartup();
    // The display mode may have changed: remember it in the shared slot.
    void OnDisplayModeChanged();
    bool IsFullScreen() const;
    // Sets the group volumes and the master volume from the current user's
    // levels and mute.
    void ApplyUserSound();

    int32_t GetCurrentUser() const;
    TString GetCurrentUserName() const;
    TString GetUserName(int32_t user) const;
    // The current user's key (the shared slot while there is none). Writes
    // go to the file at once; a current user that names no profile stores
    // nothing (logged).
    int32_t GetUserInt(const TString& key, int32_t def) const;
    void SetUserInt(const TString& key, int32_t value);
    // The current user's level as a volume; a stored level outside 0 to
    // kLevelScale is held to it (logged).
    float GetSoundLevel(SoundLevel level) const;
    // Stores the volume as the current user's level (see SetUserInt).
    void SetSoundLevel(SoundLevel level, float volume);
    int32_t GetEarnings() const;
    // Saturates at the limits of a 32-bit integer.
    void AddEarnings(int32_t amount);
    bool GetHonorsEngaged() const;
    // Kept in memory; reaches the file with the next write.
    void SetHonorsEngaged(bool engaged);
    bool IsHonorsAvailable() const;
    // The string-table text of "rank1" to "rank8" for the current user's
    // earnings against the thresholds "rank1n" to "rank7n".
    TString GetRankTitle() const;
    // The setting as an integer; `def` when it is empty or missing.
    static int32_t GetConfigInt(const TString& key, int32_t def);

    // Whether this copy of the game keeps what is played in it: false while
    // another copy keeps the players' file (a "--multiple" copy on the same
    // folder), and then no player, option or saved show is written, moved or
    // removed, so that neither copy undoes the other's.
    bool CanSave() const;

    // Scripts' functions (registered under these names).
    bool ToggleFullScreen();
    void ToggleSoundMute();
    void SetCurrentGameMode(int32_t mode);
    int32_t GetNumUsers() const;
    void CreateNewUser(const TString& name);
    void SetCurrentUser(int32_t index, bool flag);
    void ChangeCurrentUserName(const TString& name);
    void DeleteUser(int32_t index);
    bool IsNameInUse(const TString& name) const;
    void QuitToMainMenu();
    // Whether another player saves under the name's file (names that differ
    // only in case or in the characters a file name drops share one): any
    // player for a new name, any but the current one for a rename.
    bool IsNameTaken(const TString& name, bool renaming) const;

    // Publishes the eleven functions above and CanSave as Lua globals bound
    // to this object (no-ops once it is gone).
    void RegisterLua(lua_State* L);

    void SetMainMenu(GameSettingsMenu* menu) { mMainMenu = menu; }
    GameSettingsMenu* GetMainMenu() const { return mMainMenu; }
    GameSettingsHost* GetHost() const { return mHost; }
    int32_t GetGameMode() const { return mGameMode; }
    TPrefs& GetStore() const { return *mStore; }
    const TLiveness& GetLiveness() const { return mLiveness; }

private:
    friend class TSingleton<GameSettings>;

    static GameSettings* MakeInstance() { return nullptr; }

    explicit GameSettings(GameSettingsHost* host);

    // False (logged) when `user` names neither the shared slot nor a profile.
    bool IsWritable(int32_t user, const char* key) const;
    // A profile without a name (a damaged file) gets one (logged).
    void NameNamelessUsers();
    // Whether a player other than `except` saves to the same file as `name`.
    bool SharesSaveFile(const TString& name, int32_t except) const;
    // Carries user's saved show from one name's file to another's.
    void MoveSavedShow(const TString& from, const TString& to, int32_t user);
    // Removes the saved show at the name's file unless a player other than
    // `except` saves there too.
    void RemoveUnsharedSavedShow(const TString& name, int32_t except);
    void ApplySound(int32_t user);
    // The user's level as a volume.
    float StoredLevel(SoundLevel level, int32_t user) const;

    GameSettingsHost* mHost;
    std::unique_ptr<GameSettingsHost> mOwnHost;
    std::unique_ptr<TPrefs> mStore;
    GameSettingsMenu* mMainMenu = nullptr;
    int32_t mGameMode = 0;
    TLiveness mLiveness;
};
