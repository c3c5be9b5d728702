#include "game/show/event/SoundEvents.h"

#include "game/base/event/ShowLinks.h"
#include "platform/Log.h"
#include "sound/Sound.h"
#include "sound/SoundData.h"
#include "sound/SoundInstance.h"

namespace KEvent {

void _playSndHelper::OnSoundFinished(const std::shared_ptr<TSoundInstance>&, const std::shared_ptr<TSound>&)
{
    if (mEvent)
        mEvent->Finish();
}

ePlaySound::ePlaySound(const TString& name, int32_t group)
    : mSoundName(name), mGroup(group), mHelper(std::make_unique<_playSndHelper>(this))
{
    SetName(StrFormat("ePlaySound (%s)", name.c_str()));
}

ePlaySound::~ePlaySound() = default;

void ePlaySound::Start()
{
    mSound = TSound::Create(StrFormat("%s?group=%d", mSoundName.c_str(), mGroup), true, -1);
    // A sound without a moment of sound would never be heard to end.
    if (mSound && mSound->GetData()->GetLength() > 0)
        mVoice = mSound->Play(0);
    if (!mVoice) {
        // Nothing plays (the sound layer has logged why a file did not
        // open): done at once, or after the stand-in time.
        mSound.reset();
        Event::Start();
        if (mStandInMs == 0) {
            Finish();
            return;
        }
        WriteLog("Sound %s cannot play; %u ms stand in for it", mSoundName.c_str(), unsigned(mStandInMs));
        mStandingIn = true;
        mStandIn.Reset();
        mStandIn.Start();
        return;
    }
    mVoice->SetCallback(mHelper.get(), nullptr);
    Event::Start();
}

void ePlaySound::Update()
{
    if (mStandingIn && !IsFinished() && mStandIn.GetTime() > mStandInMs)
        Finish();
}

void ePlaySound::Finish()
{
    mVoice.reset();
    mSound.reset();
    Event::Finish();
}

void ePlaySound::Skip()
{
    if (std::shared_ptr<TSoundInstance> voice = mVoice) {
        voice->Stop(); // its callback may finish this event first
        mVoice.reset();
    }
    Event::Skip();
}

std::shared_ptr<ePlaySound> MakePlaySound(const TString& name, int32_t group)
{
    return Create<ePlaySound>(name, group);
}

eStopMusic::eStopMusic()
{
    SetName("eStopMusic");
}

void eStopMusic::Start()
{
    if (ShowLink* show = GetShowLink())
        if (std::shared_ptr<Event> music = show->GetCurrentMusic())
            music->Skip();
    Event::Start();
    Finish();
}

std::shared_ptr<eStopMusic> MakeStopMusic()
{
    return Create<eStopMusic>();
}

} // namespace KEvent
