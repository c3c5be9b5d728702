/*
 * Binds the options dialog's widgets to the current player's stored settings. PostInit copies the
 * stored values into the toggles and sliders through LoadValues before the base window finishes
 * its own setup. Button messages route "btn_exit" to Close, which stores the widgets back through
 * StoreValues, applies the player's sound and pops the modal, and "btn_credits" to OpenCredits,
 * which runs the credits code. Every widget lookup goes through FindToggle or FindSlider, which
 * log and return null, so a missing widget is skipped when loading and when storing.
 */
#include "game/show/screens/OptionMenu.h"

#include "game/show/GameSettings.h"
#include "game/show/GameSettingsHost.h"
#include "platform/Log.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/WindowManager.h"

namespace {

// The first five names are found as children when values are loaded and stored; the last two are
// only matched against the name of a button-press message.
constexpr const char* kFullScreenButton = "btn_fullscreen";
constexpr const char* kSubtitlesButton = "btn_subtitles";
constexpr const char* kMuteButton = "btn_mute";
constexpr const char* kSoundSlider = "slider_sound";
constexpr const char* kVoiceSlider = "slider_vo";
constexpr const char* kExitButton = "btn_exit";
constexpr const char* kCreditsButton = "btn_credits";

// Logs on every call that finds no settings, so each caller that then skips its work leaves a
// trace; callers must test the result for null.
GameSettings* Settings()
{
    GameSettings* settings = GameSettings::Instance();
    if (!settings)
        WriteLog("OptionMenu: no game settings; the options are neither shown nor stored");
    return settings;
}

} // namespace

// The type is registered as "OptionsMenu", which differs from the name GetClassName returns.
bool RegisterOptionMenu(TWindowManager* windows)
{
    return windows && windows->RegisterWindowType(TString("OptionsMenu"), &OptionMenu::GetCreator);
}

TWindow* OptionMenu::GetCreator()
{
    return new OptionMenu();
}

OptionMenu::OptionMenu() = default;
OptionMenu::~OptionMenu() = default;

TButton* OptionMenu::FindToggle(const char* name)
{
    // CastToButton gives null both for a missing child and for one that is not a button, so both
    // cases log the same line.
    TButton* button = CastToButton(FindChild(TString(name)));
    if (!button)
        WriteLog("OptionMenu: no button \"%s\"; its option keeps its stored value", name);
    return button;
}

TSlider* OptionMenu::FindSlider(const char* name)
{
    TSlider* slider = TWindow::Cast<TSlider>(FindChild(TString(name)));
    if (!slider)
        WriteLog("OptionMenu: no slider \"%s\"; its level keeps its stored value", name);
    return slider;
}

void OptionMenu::PostInit(const TStyle& style)
{
    // The stored values go in before the base PostInit runs, so the widgets already carry them
    // during the base setup.
    if (GameSettings* settings = Settings())
        LoadValues(*settings);
    TWindow::PostInit(style);
}

void OptionMenu::LoadValues(GameSettings& settings)
{
    if (TButton* button = FindToggle(kFullScreenButton))
        button->SetToggleState(settings.IsFullScreen());
    // Subtitles and mute are per-user integers read with 0 as the default, so only a stored 1
    // turns the toggle on and any other value shows it off.
    if (TButton* button = FindToggle(kSubtitlesButton))
        button->SetToggleState(settings.GetUserInt(TString(GameSettings::kSubtitlesKey), 0) == 1);
    if (TButton* button = FindToggle(kMuteButton))
        button->SetToggleState(settings.GetUserInt(TString(GameSettings::kSoundOffKey), 0) == 1);
    // Not quiet: each slider reports its change, which nobody acts on.
    if (TSlider* slider = FindSlider(kSoundSlider))
        slider->SetValue(settings.GetSoundLevel(GameSettings::SoundLevel::Music), false);
    if (TSlider* slider = FindSlider(kVoiceSlider))
        slider->SetValue(settings.GetSoundLevel(GameSettings::SoundLevel::Voice), false);
}

bool OptionMenu::OnMessage(TMessage* message)
{
    if (!message || message->GetType() != kMsgButtonPress)
        return false;
    // Names are compared against the message's name; the result is false on every path, so the
    // message is never marked handled.
    if (message->GetName() == kExitButton)
        Close();
    else if (message->GetName() == kCreditsButton)
        OpenCredits();
    return false;
}

void OptionMenu::Close()
{
    // Storing comes before ApplyUserSound so that the sound applied is the one just taken from the
    // sliders and the mute toggle; without settings nothing is stored, yet the modal is still
    // popped.
    if (GameSettings* settings = Settings()) {
        StoreValues(*settings);
        settings->ApplyUserSound();
    }
    TWindowManager* manager = GetWindowManager();
    // The modal is popped by name, so the dialog must have been pushed as kModalName; no manager
    // or a false result only logs.
    if (!manager || !manager->DoPopModal(TString(kModalName)))
        WriteLog("OptionMenu: no modal \"%s\" to close", kModalName);
}

void OptionMenu::StoreValues(GameSettings& settings)
{
    if (TButton* button = FindToggle(kSubtitlesButton))
        settings.SetUserInt(TString(GameSettings::kSubtitlesKey), button->IsOn() ? 1 : 0);
    // Full screen is both stored as a user integer and passed to the host at once; the other
    // options are only stored here.
    if (TButton* button = FindToggle(kFullScreenButton)) {
        settings.SetUserInt(TString(GameSettings::kFullScreenKey), button->IsOn() ? 1 : 0);
        // The stored choice stands even when the display cannot switch.
        if (GameSettingsHost* host = settings.GetHost())
            host->SetFullScreen(button->IsOn());
    }
    if (TButton* button = FindToggle(kMuteButton))
        settings.SetUserInt(TString(GameSettings::kSoundOffKey), button->IsOn() ? 1 : 0);
    if (TSlider* slider = FindSlider(kSoundSlider))
        settings.SetSoundLevel(GameSettings::SoundLevel::Music, slider->GetValue());
    if (TSlider* slider = FindSlider(kVoiceSlider))
        settings.SetSoundLevel(GameSettings::SoundLevel::Voice, slider->GetValue());
}

void OptionMenu::OpenCredits()
{
    TWindowManager* manager = GetWindowManager();
    // The credits open by running kCreditsCode as a window string with this dialog as its context;
    // no manager or a failed run only logs.
    if (!manager || !manager->RunWindowString(this, TString(kCreditsCode)))
        WriteLog("OptionMenu: the credits did not open");
}
