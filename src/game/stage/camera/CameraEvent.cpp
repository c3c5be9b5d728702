/*
 * eCameraEvent::Start hands a move or a return to the CameraAnimator singleton, then attaches
 * itself as the event the animator finishes. Each Update steps the animator. A move starts from
 * the scene camera as it stands when the event starts.
 */
#include "game/stage/camera/CameraEvent.h"

#include "game/stage/camera/CameraAnimator.h"
#include "game/stage/scene/SceneSet.h"

namespace KScene {

eCameraEvent::eCameraEvent(const CameraRecord& target, Kind kind, uint32_t durationMs)
    : mTarget(target), mKind(kind), mDuration(durationMs)
{
    SetName("eCameraEvent");
}

void eCameraEvent::Start()
{
    CameraAnimator* animator = CameraAnimator::Instance();
    if (mKind == kMove)
        animator->MoveTo(KSceneSet::Instance()->GetCamera(), mTarget, mDuration);
    else
        animator->Return(mDuration);
    // Attached after MoveTo or Return; SetEvent finishes any unfinished event attached before this
    // one.
    animator->SetEvent(GetSharedPtr());
    KEvent::Event::Start();
}

void eCameraEvent::Update()
{
    CameraAnimator::Instance()->Advance();
}

std::shared_ptr<eCameraEvent> MakeCameraMove(const CameraRecord& target, uint32_t durationMs)
{
    return KEvent::Create<eCameraEvent>(target, eCameraEvent::kMove, durationMs);
}

std::shared_ptr<eCameraEvent> MakeCameraReturn(uint32_t durationMs)
{
    // A return ignores its target, so an empty record is passed.
    return KEvent::Create<eCameraEvent>(CameraRecord(), eCameraEvent::kReturn, durationMs);
}

} // namespace KScene
