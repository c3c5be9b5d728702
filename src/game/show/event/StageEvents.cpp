/*
 * Instant and timed stage effects. ePodiumColor fades the pedestal lights' hue and saturation over
 * its duration, updated each pass by Update. The confetti pair share one emitter:
 * MakeStartConfetti hands it back through its out parameter so that the matching eStopConfetti can
 * be given it. Each of these events finishes at once when its light or emitter is missing, with a
 * log.
 */
#include "game/show/event/StageEvents.h"

#include "platform/Log.h"

namespace KEvent {

ePodiumColor::ePodiumColor(float hue, float saturation, int32_t milliseconds)
    : mDuration(milliseconds > 0 ? uint32_t(milliseconds) : 0), mHue(hue), mSaturation(saturation)
{
    if (milliseconds < 0)
        WriteLog("ePodiumColor: duration %d taken as 0", milliseconds);
    SetName(StrFormat("ePodiumColor(%d)", milliseconds));
}

void ePodiumColor::Start()
{
    if (PodiumLights* lights = GetPodiumLights()) {
        float from[2] = {0.0f, 0.0f};
        // The start colour is read when the event starts, not when it is made, so chained fades
        // continue from whatever the lights show.
        lights->ReadPodiumColor(from[0], from[1]);
        const float to[2] = {mHue, mSaturation};
        // There are two channels: 0 is hue and 1 is saturation.
        mFade = std::make_unique<KUtil::KLinearInterpolate>(uint16_t(2), mDuration, from, to);
        mClock.Reset();
        mClock.Start();
        // This sets the lights in the same call as Start; with duration 0 the target is reached
        // here.
        Update();
        Event::Start();
    } else {
        WriteLog("%s: no pedestal lights", GetName().c_str());
        Event::Start();
        Finish();
    }
}

void ePodiumColor::Update()
{
    if (!mFade || IsFinished())
        return;
    // Without a duration the fade is over at once (no division by 0).
    float t = mDuration == 0 ? 2.0f : float(mClock.GetTime()) / float(mDuration);
    if (t > 1.0f) {
        t = 1.0f;
        Finish();
    }
    PodiumLights* lights = GetPodiumLights();
    // If the lights went away mid-fade, nothing is set, though an elapsed fade still finishes.
    if (!lights)
        return;
    lights->SetPodiumLight(mFade->Value(0, t), mFade->Value(1, t));
}

std::shared_ptr<ePodiumColor> MakePodiumColor(float hue, float saturation, int32_t milliseconds)
{
    return Create<ePodiumColor>(hue, saturation, milliseconds);
}

eStartConfetti::eStartConfetti(uint16_t count)
{
    SetName("e Start Confetti");
    // An unregistered factory, or one that returns null, leaves no emitter; Start then only
    // finishes.
    if (const ConfettiFactory& factory = GetConfettiFactory())
        mConfetti = factory(count);
    if (!mConfetti)
        WriteLog("e Start Confetti: no confetti emitter could be made");
}

void eStartConfetti::Start()
{
    if (mConfetti)
        mConfetti->Start();
    Event::Start();
    Finish();
}

std::shared_ptr<eStartConfetti> MakeStartConfetti(uint16_t count, std::shared_ptr<ConfettiControl>& emitter)
{
    std::shared_ptr<eStartConfetti> event = Create<eStartConfetti>(count);
    // The same shared emitter, possibly null, is handed out; a stop event given null does nothing.
    emitter = event->GetConfetti();
    return event;
}

eStopConfetti::eStopConfetti(std::shared_ptr<ConfettiControl> confetti) : mConfetti(std::move(confetti))
{
    SetName("e Stop Confetti");
}

void eStopConfetti::Start()
{
    if (mConfetti)
        mConfetti->StopRespawn();
    Event::Start();
    Finish();
}

std::shared_ptr<eStopConfetti> MakeStopConfetti(const std::shared_ptr<ConfettiControl>& emitter)
{
    return Create<eStopConfetti>(emitter);
}

} // namespace KEvent
