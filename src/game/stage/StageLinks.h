#pragma once

#include "render/TextureRef.h"

class KDemo;
class TRenderer;
class TWindow;

namespace KScene {

// What the stage reaches in the show, the cast and the voice-over player,
// which register themselves while they live. With nothing registered the
// stage starts no show, draws no characters and subtitles have no stage
// parent.

// The running show (the show controller).
class StageShow {
public:
    virtual ~StageShow() = default;
    // The stage window (not owned) registers itself while it lives.
    virtual void SetStage(KDemo* stage) = 0;
    virtual KDemo* GetStage() const = 0;
    // During a studio tour a stage that opens starts no show.
    virtual bool IsStudioTour() const = 0;
    // Moves the show on at the next event pass.
    virtual void AdvanceNextFrame() = 0;
    virtual bool IsRunning() const = 0;
    // The window shown on the studio screens (null: none).
    virtual TWindow* GetScreenWindow() const = 0;
    // Both studio screens show the texture; or the clean blackboard.
    virtual void SetMainScreensTexture(const TTextureRef& texture) = 0;
    virtual void ClearMainScreens() = 0;
    // From the show's record.
    virtual bool IsMainMenuButtonShown() const = 0;
    virtual bool HasHonours() const = 0;
};

// The host and the classmates, drawn in the stage's 3D pass.
class StageCast {
public:
    virtual ~StageCast() = default;
    virtual void Draw(TRenderer* renderer) = 0;
};

// Receives the window subtitles are made under (null: none).
class SubtitleHost {
public:
    virtual ~SubtitleHost() = default;
    virtual void SetSubtitleParent(TWindow* parent) = 0;
    virtual TWindow* GetSubtitleParent() const = 0;
};

// Registration; null unregisters. Not owned.
void SetStageShow(StageShow* show);
StageShow* GetStageShow();
void SetStageCast(StageCast* cast);
StageCast* GetStageCast();
void SetSubtitleHost(SubtitleHost* host);
SubtitleHost* GetSubtitleHost();

} // namespace KScene
