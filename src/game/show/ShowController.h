#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/show/GameRecord.h"
#include "game/show/ShowState.h"
#include "game/base/event/ShowLinks.h"
#include "game/stage/StageLinks.h"
#include "platform/Singleton.h"
#include "render/TextureRef.h"
#include "ui/Liveness.h"

class KDemo;
class TWindow;
struct lua_State;
namespace Quillory {
class QuestionTimer;
}

// The one object that owns a running show: its record, the window shown on
// the studio screens and the music playing. It runs the show one state at
// a time (ShowStep, called by the advance event) and gives scripts four
// functions to move the show on: "AdvanceNextFrame", "ExitNextFrame",
// "DropOut" and "SkipVO" (and the menu "TakeShowRefusal"). Made on first
// use (GameMain makes it at start), destroyed at shut-down.
// Main thread only.
class ShowController : public KEvent::ShowLink, public KScene::StageShow, public TSingleton<ShowController> {
public:
    // The states are KShow::ShowState.
    // One state's step. The states register themselves (SetState).
    using State = void (*)(ShowController& show);

    // Event factories: a sound played once in its group; the running
    // music skipped.
    static std::shared_ptr<KEvent::Event> MakeSoundEvent(const TString& name, int32_t group);
    static std::shared_ptr<KEvent::Event> MakeStopMusicEvent();

    ~ShowController() override;
    ShowController(const ShowController&) = delete;
    ShowController& operator=(const ShowController&) = delete;

    bool IsRunning() const override { return mRunning; }
    // A show that starts running forgets the last show's board remark.
    void SetRunning(bool running)
    {
        mRunning = running;
        if (running)
            mLastBoardRemark = 0;
    }
    GameRecord& GetRecord() { return mRecord; }
    bool IsMainMenuButtonShown() const override { return mRecord.mainMenuButtonShown; }
    bool HasHonours() const override { return mRecord.honours; }

    // The step of a state; null clears it. A state without a step does
    // nothing but count as run.
    static void SetState(int32_t state, State step);

    // The stage window (not owned): it registers itself while it lives.
    void SetStage(KDemo* stage) override { mStage = stage; }
    // During a studio tour a stage that opens shows the set without
    // starting a show (Lua "StudioTour").
    void SetStudioTour(bool on) { mStudioTour = on; }
    bool IsStudioTour() const override { return mStudioTour; }
    KDemo* GetStage() const override { return mStage; }

    // The window shown on the studio screens; replacing or clearing it
    // deletes the one before.
    void SetScreenWindow(std::unique_ptr<TWindow> window);
    TWindow* GetScreenWindow() const override { return mScreenWindow.get(); }
    // Both studio screens show the texture (none: untextured).
    void SetMainScreensTexture(const TTextureRef& texture) override;
    // Both studio screens show the clean blackboard; the screen window goes.
    void ClearMainScreens() override;
    void SetCurrentMusic(std::shared_ptr<KEvent::Event> music) { mCurrentMusic = std::move(music); }

    // The running question's timer (empty before the first question). A
    // replaced timer keeps ticking while its task runs.
    const std::shared_ptr<Quillory::QuestionTimer>& GetQuestionTimer() const { return mQuestionTimer; }
    void SetQuestionTimer(std::shared_ptr<Quillory::QuestionTimer> timer) { mQuestionTimer = std::move(timer); }
    // The board remark the host made last (its VOid; 0: none), so the next
    // one differs. Not saved; a new show forgets it.
    int32_t GetLastBoardRemark() const { return mLastBoardRemark; }
    void SetLastBoardRemark(int32_t id) { mLastBoardRemark = id; }

    // A show that could not be played: the string-table key of the
    // player's message, kept until the menu takes it (Lua
    // "TakeShowRefusal", empty when there is none).
    void Refuse(const char* messageKey) { mRefusal = messageKey; }
    TString TakeRefusal();

    // The script functions.
    void AdvanceNextFrame() override;
    void ExitNextFrame();
    void DropOut();
    void SkipVO();
    // For scripts that show the board: a new board (with honours when the
    // record says so), a board question's text and its label ("3rd Grade
    // Science"), by position 1 to 10; empty past the board.
    void DealQuestions() { mRecord.DealQuestions(); }
    TString GetBoardQuestion(int32_t position) const;
    TString GetBoardLabel(int32_t position) const;

    // KEvent::ShowLink: one step runs the record's state (the previous
    // state becomes that state first). Question windows go on the stage,
    // or on the top screen while there is no stage. The main screens show a
    // question's or a text's display window, which becomes the screen
    // window; an empty text shows the bare chalkboard. While the controller
    // lives the show's events reach the pedestal lights through it.
    void ShowStep() override;
    std::shared_ptr<KEvent::Event> GetCurrentMusic() override { return mCurrentMusic; }
    void ShowQuestionOnMainScreens(KEvent::QuestionView* question) override;
    void ShowCurrentQuestionOnMainScreens() override;
    void ShowChalkboardText(const TString& text) override;
    void ShowQuestionWindow(TWindow* window) override;

    const TLiveness& GetLiveness() const { return mLiveness; }

private:
    friend class TSingleton<ShowController>;

    ShowController();
    void RegisterLua(lua_State* L);

    std::shared_ptr<Quillory::QuestionTimer> mQuestionTimer;
    GameRecord mRecord;
    KDemo* mStage = nullptr;
    std::unique_ptr<TWindow> mScreenWindow;
    std::vector<std::unique_ptr<TWindow>> mUnshown; // question windows with nowhere to go
    std::shared_ptr<KEvent::Event> mCurrentMusic;
    bool mRunning = false;
    bool mStudioTour = false;
    int32_t mLastBoardRemark = 0;
    TString mRefusal;
    TLiveness mLiveness;
};
