/*
 * Wraps the host character. Every animation it plays is chosen by the mark it stands on, one of
 * kMarks marks numbered from 1.
 */
#include "game/show/cast/CVModel.h"

#include "game/base/MTRandom.h"
#include "platform/Log.h"

namespace Quillory {

CVModel::CVModel() : KChild(TString(kName), TString(kInitAnim))
{
    LoadModel(TString(kModelFile), TString(kAnimFile));
}

std::shared_ptr<KEvent::Event> CVModel::PlayAnim(const TString& name, int32_t priority)
{
    // At mark 2, "Talk1" plays "Pos2_Talk1".
    return KChild::PlayAnim(StrFormat("Pos%u_%s", mPosition, name.c_str()), priority);
}

void CVModel::PickRandomPosition()
{
    // The remainder plus one gives a mark from 1 to kMarks.
    mPosition = MTRandom::Instance()->NextWord() % kMarks + 1;
}

void CVModel::SetPosition(uint32_t position)
{
    // A mark out of range is logged and the current one is kept.
    if (position < 1 || position > kMarks) {
        WriteLog("Host: no mark %u; staying at mark %u", position, mPosition);
        return;
    }
    mPosition = position;
}

void CVModel::ResetForShow()
{
    KChild::ResetForShow();
    mPosition = 1;
}

} // namespace Quillory
