#include "game/stage/anim/MoneyAnim.h"

#include <cstdio>

#include "app/Application.h"
#include "game/base/MoneyLadder.h"
#include "game/base/event/CoreEvents.h"
#include "game/stage/StageLinks.h"
#include "platform/Log.h"
#include "platform/StringTable.h"
#include "render/DrawParams.h"

namespace KAnim {

namespace {

// Steps from this one up use the long pictures at the top of the ladder.
constexpr int32_t kTopStep = 10;
constexpr int32_t kRowPitch = 19;
constexpr int32_t kLabelCount = 11;
constexpr int32_t kCounterFps = 20;
constexpr int32_t kStepFps = 30;
// The steps have all lit up: the counter holds this long before it ends.
constexpr uint32_t kHoldMs = 2000;

constexpr const char* kFadeList = "1-4,5[6]";
constexpr const char* kCounterHoldList = "28[10]";

TWindow* gParent = nullptr;

TDrawParams At(TVec2 position)
{
    return TDrawParams(position, 1.0f, 1.0f, 0);
}

} // namespace

int32_t LadderLift(int32_t k)
{
    return k >= 5 ? 2 : 0;
}

TVec2 BlueFadePosition(int32_t k)
{
    if (k >= kTopStep)
        return TVec2(0, 0);
    return TVec2(10, float(195 - kRowPitch * k - LadderLift(k)));
}

TVec2 FlarePosition(int32_t k)
{
    if (k >= kTopStep)
        return TVec2(28, 0);
    return TVec2(28, float(193 - kRowPitch * k - LadderLift(k)));
}

TVec2 HighlightPosition(int32_t k)
{
    if (k >= kTopStep)
        return TVec2(68, 11);
    return TVec2(66, float(205 - kRowPitch * k - LadderLift(k)));
}

TRect LadderTextRect(int32_t first, int32_t index)
{
    const int32_t row = index - first;
    if (row >= kTopStep)
        return TRect(0, 1, 137, 23);
    const int32_t top = 185 - kRowPitch * row - LadderLift(index);
    return TRect(10, top, 122, top + 40);
}

TString LadderLabel(int32_t index)
{
    char label[32];
    std::snprintf(label, sizeof label, "money_ladder_%d", int(index));
    TString text("#####");
    TApplication* application = TApplication::Current();
    if (TStringTable* table = application ? application->GetStringTable() : nullptr)
        table->GetString(text, TString(label));
    else
        WriteLog("Money display: no string table for \"%s\"", label);
    return text;
}

std::shared_ptr<SimpleAnim> MakeBlueFade(int32_t k)
{
    const char* file = k >= kTopStep ? "anim/blue_fade_long.xml" : "anim/blue_fade.xml";
    return SimpleAnim::Create(TString(file), At(BlueFadePosition(k)), 0, TString(kFadeList), false);
}

std::shared_ptr<SimpleAnim> MakeFlare(int32_t k)
{
    return SimpleAnim::Create(TString("anim/flare.xml"), At(FlarePosition(k)), 0, TString(), false);
}

std::shared_ptr<StaticImageAnim> MakeLadderHighlight(int32_t k, const std::shared_ptr<KEvent::Event>& owner)
{
    const char* image = k >= kTopStep ? "anim/blue_static_long" : "anim/blue_static";
    return MakeStaticImageAnim(TString(image), At(HighlightPosition(k)), owner);
}

std::shared_ptr<StaticTextAnim> MakeLadderText(int32_t first, int32_t index,
                                               const std::shared_ptr<KEvent::Event>& owner)
{
    return MakeStaticTextAnim(LadderLabel(index), LadderTextRect(first, index), owner);
}

namespace {

using KEvent::EventPtr;

// The display's four tracks; the counter's first pass opens track 1.
struct MoneyTracks {
    MultiAnim::Track* counter = nullptr;
    MultiAnim::Track* steps = nullptr;
    MultiAnim::Track* labels = nullptr;
    MultiAnim::Track* flares = nullptr;
    std::shared_ptr<SimpleAnim> firstPass;
};

// Where the step chain has got to: the last step's fade and flare.
struct StepEnds {
    EventPtr fade;
    EventPtr flare;
};

int32_t ClampToLadder(int32_t count)
{
    if (count >= 0 && count <= kMoneyLadderSteps)
        return count;
    const int32_t shown = count < 0 ? 0 : kMoneyLadderSteps;
    WriteLog("Money display: %d right answers is off the ladder; %d is shown", int(count), int(shown));
    return shown;
}

// Track 1 gets the counter's first pass; tracks 2 to 4 (steps, labels,
// flares) start when it has ended.
MoneyTracks AddTracks(MultiAnim& group)
{
    MoneyTracks tracks;
    tracks.counter = group.AddTrack();
    tracks.firstPass = SimpleAnim::Create(TString("anim/money.xml"), At(TVec2(0, 0)), 0, TString(), false);
    tracks.firstPass->SetFps(kCounterFps);
    tracks.counter->AppendAnim(tracks.firstPass);

    tracks.steps = group.AddTrack();
    tracks.labels = group.AddTrack();
    tracks.flares = group.AddTrack();
    tracks.firstPass->GetEvent()->Then(tracks.steps->GetStartEvent());
    tracks.steps->GetStartEvent()->Then(tracks.labels->GetStartEvent());
    tracks.labels->GetStartEvent()->Then(tracks.flares->GetStartEvent());
    return tracks;
}

// The counter's hold after its first pass, looping until release has
// finished; returns its event, which the labels and highlights live by.
EventPtr AddCounterHold(const MoneyTracks& tracks, const EventPtr& release)
{
    std::shared_ptr<SimpleAnim> holdPass = SimpleAnim::CreateLooping(
        TString("anim/money.xml"), At(TVec2(0, 0)), release, TString(kCounterHoldList), false);
    holdPass->SetFps(kCounterFps);
    tracks.counter->AppendAnim(holdPass);
    const EventPtr shown = holdPass->GetEvent();
    tracks.firstPass->GetEvent()->Then(shown);
    return shown;
}

// The eleven labels, from index 1 with honours.
void AddLabels(MultiAnim::Track* labels, bool honours, const EventPtr& shown)
{
    const int32_t first = honours ? 1 : 0;
    for (int32_t i = first; i < first + kLabelCount; ++i)
        labels->AppendAnim(MakeLadderText(first, i, shown));
}

// Step k's fade (then its highlight) and flare, both waiting for both
// pieces of the step below.
StepEnds AddStep(const MoneyTracks& tracks, int32_t k, const StepEnds& below, const EventPtr& shown)
{
    std::shared_ptr<SimpleAnim> fade = MakeBlueFade(k);
    fade->SetFps(kStepFps);
    tracks.steps->AppendAnim(fade);
    std::shared_ptr<StaticImageAnim> highlight = MakeLadderHighlight(k, shown);
    tracks.steps->AppendAnim(highlight);
    std::shared_ptr<SimpleAnim> flare = MakeFlare(k);
    flare->SetFps(kStepFps);
    tracks.flares->AppendAnim(flare);

    const StepEnds step{fade->GetEvent(), flare->GetEvent()};
    below.fade->Then(step.fade);
    below.flare->Then(step.fade);
    below.fade->Then(step.flare);
    below.flare->Then(step.flare);
    step.fade->Then(highlight->GetEvent());
    return step;
}

// Once the last step is lit, the counter holds kHoldMs (and until hold
// has finished, when given), then release ends its loop.
void ReleaseAfterHold(const StepEnds& last, const EventPtr& hold, const EventPtr& release)
{
    EventPtr wait = KEvent::MakeWaitTime(kHoldMs);
    last.fade->Then(wait);
    last.flare->Then(wait);
    wait->Then(release);
    if (hold)
        hold->Then(release);
}

} // namespace

std::shared_ptr<KEvent::Event> MakeMoneyAnim(std::shared_ptr<KEvent::Event>& out, int32_t count,
                                             const std::shared_ptr<KEvent::Event>& afterEvent,
                                             const std::shared_ptr<KEvent::Event>& hold, bool honours,
                                             TWindow* parent)
{
    count = ClampToLadder(count);
    MoneyDisplay* display = MoneyDisplay::Instance();
    if (display->Get())
        display->Get()->Stop();
    const EventPtr after = afterEvent ? afterEvent : KEvent::MakeDummy();

    std::shared_ptr<MultiAnim> group = MultiAnim::Create();
    display->Set(group);
    after->Then(group->GetStartEvent());
    const MoneyTracks tracks = AddTracks(*group);

    // The first step waits for the flare track's start; the counter's loop
    // ends when release has finished.
    StepEnds ends{KEvent::MakeDummy(), KEvent::MakeDummy()};
    const EventPtr release = KEvent::MakeDummy();
    tracks.flares->GetStartEvent()->Then(ends.fade);
    tracks.flares->GetStartEvent()->Then(ends.flare);

    const EventPtr shown = AddCounterHold(tracks, release);
    AddLabels(tracks.labels, honours, shown);
    for (int32_t k = 0; k < count; ++k)
        ends = AddStep(tracks, k, ends, shown);
    ReleaseAfterHold(ends, hold, release);

    group->ShowInWindow(out, parent);
    if (out)
        after->Then(out);
    return group->GetEvent();
}

std::shared_ptr<KEvent::Event> MakeMoneyAnim(std::shared_ptr<KEvent::Event>& out, int32_t count,
                                             const std::shared_ptr<KEvent::Event>& after,
                                             const std::shared_ptr<KEvent::Event>& hold)
{
    const KScene::StageShow* show = KScene::GetStageShow();
    const bool honours = show && show->HasHonours();
    return MakeMoneyAnim(out, count, after, hold, honours, gParent);
}

void SetMoneyDisplayParent(TWindow* parent)
{
    gParent = parent;
}

TWindow* GetMoneyDisplayParent()
{
    return gParent;
}

} // namespace KAnim
