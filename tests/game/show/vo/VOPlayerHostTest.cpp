// The voice-over player with the host on hand-built models: a host line's
// talking animation starts with the line, even while its sound waits for
// the line before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/show/cast/CastEventFixture.h"
#include "game/show/vo/VoiceTestSupport.h"
#include "game/show/vo/KVOElem.h"
#include "game/show/vo/VOPlayer.h"
#include "os/audio/AudioDevice.h"
#include "sound/SoundManager.h"
#include "support/OggWriter.h"
#include "ui/Window.h"

using KVO::KVOElem;
using KVO::VOPlayer;

namespace {

// Sets up the cast fixture, then a sound manager on the null audio backend, then a window that the
// voice-over player takes as its subtitle parent. TearDown takes these down in the reverse order.
class VOPlayerHostTest : public CastEventFixture {
protected:
    void SetUp() override
    {
        CastEventFixture::SetUp();
        mSound = std::make_unique<TSoundManager>();
        AudioDeviceOptions options;
        options.backend = AudioBackend::Null;
        mSound->Init(options, false);
        mParent = std::make_unique<TWindow>();
        VOPlayer::Instance()->SetSubtitleParent(mParent.get());
    }
    void TearDown() override
    {
        // The player goes first, while the parent window it was given and the sound manager still
        // exist.
        VOPlayer::Destroy();
        mParent.reset();
        mSound.reset();
        CastEventFixture::TearDown();
    }

    void AddVoice(const std::string& name, double seconds)
    {
        // The sine is 44100 Hz, two channels and the given number of seconds long. It is encoded
        // as Ogg and stored as a fixture file under "vo/".
        const std::vector<uint8_t> bytes = EncodeOgg(MakeSine(44100, 2, seconds));
        AddFile("vo/" + name, std::string(bytes.begin(), bytes.end()));
    }
    static std::shared_ptr<KVOElem> Row(const std::string& children) { return voicetest::Row(children); }
    // 10 ms mixed, polled and called back, then an event pass.
    void Step()
    {
        now += 10;
        // 441 frames at 44100 Hz are 10 ms of audio, which matches the clock step above. A missing
        // device skips only the mixing.
        if (AudioDevice* device = mSound->GetDevice())
            device->Advance(441);
        mSound->Update(false);
        mSound->DispatchCallbacks();
        Pass();
    }

    std::unique_ptr<TSoundManager> mSound;
    std::unique_ptr<TWindow> mParent;
};

TEST_F(VOPlayerHostTest, TheHostTalksAtOnceWhileHisLineWaitsItsTurn)
{
    Quillory::CVModel& host = *Cast().GetHost();
    AddVoice("first.ogg", 1.0);
    AddVoice("second.ogg", 0.3);
    auto first = Row("<AudioFile>first.ogg</AudioFile><Actor>Announcer</Actor>")->MakePlayEvent();
    EXPECT_EQ(Played(host.GetCurrentAnim()), "null") << "the announcer's line moves nobody";

    // This copy of the random source is taken before the host's line is made. Its next word
    // predicts the talk animation that line picks. For example, a word of 7 gives 7 % 3 + 1 = 2,
    // so "Pos1_Talk2".
    MTRandom random = Copy();
    auto second = Row("<AudioFile>second.ogg</AudioFile><Actor>CorinVarnum</Actor>")->MakePlayEvent();
    const std::string talk = "Pos1_Talk" + std::to_string(random.NextWord() % 3 + 1);
    ASSERT_EQ(Played(host.GetCurrentAnim()), talk);
    // The animation event is kept so it can be checked after it may have left the host's current
    // slot.
    const std::shared_ptr<KEvent::Event> anim = host.GetCurrentAnim();

    // Five steps are 50 ms, far short of the first line's 1 s sound, so neither line can have
    // finished yet.
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_TRUE(anim->IsStarted()) << "the talk does not wait for the first line";
    EXPECT_FALSE(first->IsFinished());
    EXPECT_FALSE(second->IsFinished());

    uint32_t steps = 0;
    // The cap of 500 steps (5 s) keeps a line that never ends from hanging the test. The assert
    // runs on every step, so the second line may never finish while the first is still running.
    while (!second->IsFinished() && steps < 500) {
        Step();
        ++steps;
        ASSERT_FALSE(second->IsFinished() && !first->IsFinished());
    }
    EXPECT_TRUE(second->IsFinished());
    // Steps are counted only after the first five. The 1 s first sound plays out before the 0.3 s
    // second one, so at least 100 more steps of 10 ms pass.
    EXPECT_GE(steps * 10, 1000u) << "the host's line ends after both sounds";
}

} // namespace
