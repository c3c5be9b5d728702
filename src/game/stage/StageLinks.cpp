/*
 * File-scope pointers, one per interface; setting replaces any earlier registration unchecked, and
 * nothing here deletes them.
 */
#include "game/stage/StageLinks.h"

namespace KScene {

namespace {
StageShow* gShow = nullptr;
StageCast* gCast = nullptr;
SubtitleHost* gSubtitles = nullptr;
} // namespace

void SetStageShow(StageShow* show) { gShow = show; }
StageShow* GetStageShow() { return gShow; }
void SetStageCast(StageCast* cast) { gCast = cast; }
StageCast* GetStageCast() { return gCast; }
void SetSubtitleHost(SubtitleHost* host) { gSubtitles = host; }
SubtitleHost* GetSubtitleHost() { return gSubtitles; }

} // namespace KScene
