/*
 * Runs the idle loops. Each ePlayIdleAnim step asks the controller for a pick, which plays an
 * idle, waits a drawn pause and makes the loop's next step. The generation counter ties each step
 * to the Start that made it, so loops from an earlier Start stop at their next step.
 */
#include "game/show/cast/IdleAnimController.h"

#include <algorithm>

#include "game/base/MTRandom.h"
#include "game/show/cast/CastAnims.h"
#include "game/base/event/CoreEvents.h"

namespace Quillory {

namespace {

// Classmates 0 to 4 and, for the last pick, the host.
constexpr uint32_t kPicks = 6;

} // namespace

uint32_t IdleAnimController::DrawPause()
{
    const double drawn = MTRandom::Instance()->Range(4000.0, 2000.0);
    // The drawn value is held to 100 to 8000 ms and truncated: 9123.7 gives 8000, 57.2 gives 100
    // and 5321.9 gives 5321.
    const double held = std::clamp(drawn, double(kMinPause), double(kMaxPause));
    return uint32_t(int32_t(held));
}

void IdleAnimController::Start()
{
    if (mEnabled)
        return;
    mEnabled = true;
    // A new generation makes loops from an earlier Start end at their next step.
    ++mGeneration;
    MakePlayIdleAnim();
    std::shared_ptr<KEvent::Event> second = MakePlayIdleAnim();
    KEvent::MakeWaitTime(DrawPause())->Then(second);
}

void IdleAnimController::Stop()
{
    mEnabled = false;
}

std::shared_ptr<KEvent::Event> IdleAnimController::Next(uint32_t generation)
{
    if (!mEnabled || generation != mGeneration)
        return KEvent::MakeDummy();
    // Picks 0 to 4 are those classmates; pick 5 is the host.
    const uint32_t pick = MTRandom::Instance()->NextWord() % kPicks;
    std::shared_ptr<KEvent::Event> idle =
        pick < kPicks - 1 ? PlayClassmateIdle(int32_t(pick), kIdlePriority) : PlayHostIdle(kIdlePriority);
    std::shared_ptr<KEvent::Event> next = MakePlayIdleAnim();
    idle->Then(KEvent::MakeWaitTime(DrawPause()))->Then(next);
    return idle;
}

ePlayIdleAnim::ePlayIdleAnim(uint32_t generation) : mGeneration(generation)
{
    SetName("ePlayIdleAnim");
}

void ePlayIdleAnim::Start()
{
    // Without a controller (shut-down) the loop simply ends.
    if (IdleAnimController* controller = IdleAnimController::Existing())
        controller->Next(mGeneration);
    Event::Start();
    Finish();
}

std::shared_ptr<ePlayIdleAnim> MakePlayIdleAnim()
{
    IdleAnimController* controller = IdleAnimController::Existing();
    return KEvent::Create<ePlayIdleAnim>(controller ? controller->GetGeneration() : 0u);
}

} // namespace Quillory
