#pragma once
// The automated player: the running game played from its real main script
// by real key presses and clicks, as a person plays it. It goes by the
// show's log lines ("Show: state N") and by what the window shows. The
// questions it plays are all true or false with "True" right, so it knows
// the answers.
//
// With QUILLORY_SCREENSHOT_DIR set, each screen met is saved there as
// NN-what.png, and the game's logs beside them.
#include "GameScreen.h"
#include "SavedShowFile.h"
#include "game/show/ShowState.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace player {

// The 800 x 600 picture. The main menu's buttons (160 x 40 at x = 320) and
// its greeting, rank and winnings.
constexpr Point kNewShow{400, 260}, kContinue{400, 310}, kPlayers{400, 360}, kOptions{400, 410}, kQuit{400, 530};
constexpr PictureArea kWelcome{0, 120, 800, 34};
constexpr PictureArea kRankAndWinnings{250, 160, 300, 60};
constexpr PictureArea kContinueButton{320, 290, 160, 40};
// The player choice (480 x 400, centred) and the name entry (360 x 300).
constexpr Point kNewPlayer{250, 421}, kChoicePlay{300, 470}, kChoiceBack{500, 470};
constexpr PictureArea kChoicePanel{160, 100, 480, 400};
constexpr PictureArea kNameEntry{220, 150, 360, 300};
// The options (480 x 400, centred) and the credits, whose heading stays
// put above their roll.
constexpr Point kCredits{300, 450}, kOptionsDone{500, 450}, kCreditsClose{400, 556};
// The subtitles switch's check box.
constexpr Point kSubtitlesSwitch{242, 250};
constexpr PictureArea kSubtitlesBox{230, 238, 24, 24};
constexpr PictureArea kCreditsHeading{0, 0, 800, 90};
// The loading screen's progress frame.
constexpr PictureArea kLoadingFrame{100, 400, 600, 44};
// The stage's buttons.
constexpr Point kSkip{90, 570}, kStageMainMenu{710, 570};
constexpr PictureArea kStageMainMenuButton{630, 550, 160, 40};
// A classmate's card; a tile of the board. The five cards; the ten tiles.
inline Point Card(int i)
{
    return {108 + 146 * i, 481};
}
inline Point Tile(int i)
{
    return {90 + (i % 2) * 320 + 150, 130 + (i / 2) * 74 + 32};
}
constexpr PictureArea kCards{40, 414, 720, 134};
inline PictureArea CardArea(int i)
{
    return {40 + 146 * i, 414, 136, 134};
}
constexpr PictureArea kTiles{90, 130, 620, 360};
// The answer window: true, false, the answer button, the helps' tray and
// the drop-out button.
constexpr Point kTrue{249, 392}, kFalse{551, 392}, kAnswer{400, 488};
constexpr Point kPeek{566, 156}, kCopy{654, 156};
constexpr PictureArea kPeekButton{528, 118, 76, 76}, kCopyButton{616, 118, 76, 76};
constexpr Point kAnswerDropOut{90, 30};
// A typed answer's line.
constexpr PictureArea kAnswerLine{162, 378, 476, 40};
// The final offer's two choices.
constexpr Point kPlayTheFinal{240, 459}, kOfferDropOut{560, 459};
constexpr PictureArea kOfferChoices{90, 420, 620, 78};
// The middle of the answer window's chalkboard, and of the studio's main
// screen above it.
constexpr PictureArea kChalkboard{110, 320, 580, 200};
constexpr PictureArea kMainScreen{290, 185, 200, 100};
// Where the pointer rests between clicks: over no button of any screen.
constexpr Point kRest{400, 20};
constexpr PictureArea kWhole{0, 0, 800, 600};

constexpr const char* kPlayerName = "Quinn Ada";
// The player's saved show: the name lower-cased, blanks as "_".
constexpr const char* kSaveFile = "/Dunmere/Quillory/saves/quinn_ada";

// Two questions of each board grade and a final one, every one true. The
// first grade's are Math, Tobin's best subject: at that grade his answers
// are always right, so his Copy and his Save both count. The questions of
// typedGrade (none for 0) are typed instead: "True" is right.
std::string TrueQuestions(int typedGrade = 0);

} // namespace player

class GamePlayer : public GameScreenTest {
protected:
    void SetUp() override;

    // The show's states in the order the log has them.
    std::vector<KShow::ShowState> States();
    size_t StateCount(KShow::ShowState state);
    bool WaitForState(KShow::ShowState state, size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(120));
    // Clicks the points in turn until `done` holds. A window may not be
    // taking clicks yet: the clicks go again, but only while `untouched`
    // holds (the screen they act on is as it was, so no click landed late;
    // another would act on what came after).
    bool ClickUntil(std::initializer_list<Point> points, const std::function<bool()>& untouched,
                    const std::function<bool()>& done);
    // The same until the show has run the state `count` times, the clicks
    // acting on a chalk screen: untouched while more than `share` of
    // `screen` is chalkboard green once it has come to rest (a button drawn
    // pressed by a click that was lost leaves it so; one that landed takes
    // the screen down, and the show has logged its state by the time the
    // next screen rests).
    bool ClickUntil(std::initializer_list<Point> points, const PictureArea& screen, double share,
                    KShow::ShowState state, size_t count);

    // Waits until the share of the area's pixels that differ from `before`
    // is at least `share`.
    // The waits allow for a machine busy with other tests.
    bool WaitForChange(const PictureArea& area, const std::vector<unsigned long>& before, double share = 0.2,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until the area looks the same twice in a row, turns of the
    // game's event loop apart (but for a blinking caret).
    bool WaitForSteady(const PictureArea& area, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Clicks the point until the area changes (a screen opens or closes),
    // the pointer resting out of the pictures.
    bool ClickUntilChange(Point point, const PictureArea& area, double share = 0.2);
    void Rest();
    // The answer window is up once its chalkboard covers the studio.
    bool WaitForAnswerWindow();
    // The share of the area's pixels of a colour; that are chalkboard green.
    double Share(const PictureArea& area, bool (*colour)(int r, int g, int b));
    double GreenShare(const PictureArea& area);
    // Waits until more than `share` of the area is chalkboard green (the
    // cards, the board, the final offer are up) and the area is at rest.
    bool WaitForChalk(const PictureArea& area, double share);
    // The studio's main screen changes from what it showed (the question)
    // and settles: a classmate's answer is up.
    bool WaitForMainScreen(const std::vector<unsigned long>& before);
    // Key presses for the text, with Shift for capitals.
    void TypeText(const std::string& text);

    // The whole picture as it is now, saved as NN-what.png.
    void Screenshot(const char* what);
    // No line of the log tells of trouble; the log is kept with the pictures.
    void ExpectCleanLog(const char* run);
    // The sound the game mixed into its WAV file: not silence.
    void ExpectSoundIn(const std::string& wav);
    long SaveFileSize();
    // The player's saved show as the game left it; nothing when there is
    // none or it is no whole file.
    std::optional<SavedShowFile> ReadSavedShow();
    // The player's saved show replaced, as the game writes it.
    void WriteSavedShow(const SavedShowFile& show);
    // Waits until the game has saved the show with `right` answers (the
    // board's step writes it after its log line) and expects it to be
    // `expected` for the board the game dealt, which holds each grade's two
    // questions at its two tiles.
    void ExpectSavedShow(int32_t right,
                         const std::function<SavedShowFile(const std::vector<int32_t>& board)>& expected);
    // The player stored by the game's own players' file code as the only
    // and current player, subtitles on or off: the first start opens no
    // player choice.
    void StorePlayer(bool subtitles);
    // Starts the game in the folder with its sound written into a WAV file
    // of this run.
    void Start(const char* run);

    // The first start's player choice: a new player named by key presses.
    void NamePlayerAtFirstStart();
    // From the loading screen on: once the process's `show`-th show has
    // started, its opening's voice-over skipped line by line up to its
    // classmate choice.
    void SkipOpening(size_t show);
    // New Show from the menu, up to the classmate choice.
    void StartNewShow();
    // Once the answer window is up: the choice, then the answer button (it
    // comes with a choice), until the show has run `answered` `count` times;
    // the picture, when asked for, is taken between the two.
    void Answer(Point choice, KShow::ShowState answered, size_t count, const char* picture);
    // Continue from the menu: the loading screen, then the saved board
    // (the process's `boards`-th) without the opening.
    void ContinueToTheBoard(size_t boards);
    // A question picked and answered right.
    void AnswerRight(int tile, size_t turn, const char* picture);
    // The game's window closed by Quit from the menu.
    void Quit();

    std::string mFolder;
    std::string mWav;
    std::vector<unsigned long> mWelcome;

private:
    void ClearShotFolder();

    std::string mShotDir;
    TempFolder mSound;
    int mShots = 0;
};
