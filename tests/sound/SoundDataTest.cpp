/*
 * Tests how TSound::Create turns OGG assets into TSoundData and how TMemSpooler copies PCM out of
 * it. Sounds of at most two seconds are decoded whole into a PCM buffer. Longer sounds, and sounds
 * created with false as the second argument, keep a decoder instead, and every spooler reads it
 * from its own position. Fill reports how many bytes it delivered and returns whether more
 * follows. Without looping it zero-pads the tail, and with looping it wraps inside the same call.
 * Bad, missing, damaged or unallocatable files must give a log line and no sound, or an end that
 * comes without hanging.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SoundTestSupport.h"
#include "os/system/Allocation.h"
#include "sound/MemSpooler.h"
#include "sound/SoundData.h"

namespace {

using SoundData = SoundFixture;

// Copies the samples' bytes in host order, two per sample, so decoded output can be compared with
// memcmp against the spooled PCM.
std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

TEST_F(SoundData, ShortSoundsAreDecodedWholeLongerOnesOnDemand)
{
    struct Case {
        double seconds;
        int rate;
        int channels;
        bool whole;
    };
    // The limit is in seconds, not bytes: 2.0 s mono at 22050 Hz is still whole, while 2.5 s at
    // the same rate is not.
    const Case cases[] = {
        {1.5, 44100, 2, true},
        {2.0, 44100, 2, true}, // exactly the limit is still decoded whole
        {2.0, 22050, 1, true},
        {3.0, 44100, 2, false},
        {2.5, 22050, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s " << c.rate << " Hz x" << c.channels);
        std::vector<uint8_t> ogg = EncodeOgg(MakeSine(c.rate, c.channels, c.seconds));
        AddFile("sfx/case.ogg", ogg);
        std::shared_ptr<TSound> sound = TSound::Create("sfx/case.ogg", true, -1);
        ASSERT_TRUE(sound);
        const TSoundData& data = *sound->GetData();
        EXPECT_EQ(data.GetRate(), c.rate);
        EXPECT_EQ(data.GetChannels(), c.channels);
        EXPECT_DOUBLE_EQ(data.GetLength(), c.seconds);
        EXPECT_EQ(data.IsDecoded(), c.whole);
        // A decoder is kept exactly when the sound was not decoded whole.
        EXPECT_EQ(data.GetDecoder() == nullptr, c.whole);
        if (!c.whole)
            continue;
        // Two bytes per sample times the length plus 0.1 s of headroom, truncated; 1.5 s stereo at
        // 44100 gives 2 × 1.6 × 2 × 44100 = 282240 bytes.
        EXPECT_EQ(data.GetCapacity(), int32_t(2.0 * (c.seconds + double(0.1f)) * c.channels * c.rate));
        std::vector<uint8_t> direct = Bytes(DecodeDirect(ogg));
        // The filled size matches a straight decode, so the headroom in the capacity stays unused.
        ASSERT_EQ(size_t(data.GetSize()), direct.size());
        EXPECT_EQ(std::memcmp(data.GetPcm(), direct.data(), direct.size()), 0);
    }
}

TEST_F(SoundData, FillFromDecodedPcm)
{
    auto data = std::make_shared<TSoundData>();
    std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Ten mono bytes keep every position in the traces below easy to follow.
    data->SetPcm(pcm, 44100, 1);

    struct Step {
        int32_t delivered;
        bool more;
        std::vector<uint8_t> bytes;
    };
    // Without loop: the last short copy ends it, the rest is zeros; a
    // copy that takes the very last byte is not the end yet.
    {
        TMemSpooler spooler(data);
        // Ten bytes in fills of four: 4, 4, then the last 2 with false and zeros over the other
        // two; a further fill delivers nothing.
        const Step steps[] = {
            {4, true, {1, 2, 3, 4}}, {4, true, {5, 6, 7, 8}}, {2, false, {9, 10, 0, 0}}, {0, false, {0, 0, 0, 0}}};
        for (const Step& step : steps) {
            // The 0xEE markers show that the unfilled tail is overwritten with zeros rather than
            // left as it was.
            uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
            int32_t delivered = -1;
            EXPECT_EQ(spooler.Fill(4, out, &delivered, false), step.more);
            EXPECT_EQ(delivered, step.delivered);
            EXPECT_EQ(std::vector<uint8_t>(out, out + 4), step.bytes);
        }
        TMemSpooler exact(data);
        uint8_t out[10];
        int32_t delivered = 0;
        EXPECT_TRUE(exact.Fill(10, out, &delivered, false)) << "exactly the whole sound is not cut short";
        // The end shows only on the fill after the one that took the last byte, and that fill
        // delivers 0.
        EXPECT_FALSE(exact.Fill(10, out, &delivered, false));
        EXPECT_EQ(delivered, 0);
    }
    // With loop: the wrap continues in the same fill without a gap.
    {
        TMemSpooler spooler(data);
        // The third fill takes 9 and 10, then wraps to 1 and 2; the fourth goes on at 3.
        const Step steps[] = {{4, true, {1, 2, 3, 4}}, {4, true, {5, 6, 7, 8}}, {4, true, {9, 10, 1, 2}},
                              {4, true, {3, 4, 5, 6}}};
        for (const Step& step : steps) {
            uint8_t out[4];
            int32_t delivered = 0;
            EXPECT_EQ(spooler.Fill(4, out, &delivered, true), step.more);
            EXPECT_EQ(delivered, step.delivered);
            EXPECT_EQ(std::vector<uint8_t>(out, out + 4), step.bytes);
        }
        // A fill longer than the sound tiles it.
        uint8_t out[25];
        int32_t delivered = 0;
        TMemSpooler tile(data);
        EXPECT_TRUE(tile.Fill(25, out, &delivered, true));
        EXPECT_EQ(delivered, 25);
        // 25 bytes from a fresh spooler are 10 + 10 + 5, so byte i is pcm[i % 10].
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(out[i], pcm[size_t(i % 10)]) << i;
    }
}

TEST_F(SoundData, EmptyOrGoneSourcesEnd)
{
    auto data = std::make_shared<TSoundData>();
    data->SetPcm({}, 44100, 2);
    TMemSpooler spooler(data);
    uint8_t out[8];
    int32_t delivered = -1;
    // With loop an empty sound would wrap forever.
    EXPECT_FALSE(spooler.Fill(8, out, &delivered, true));
    // Nothing is delivered, even with looping.
    EXPECT_EQ(delivered, 0);

    // Drops the test's pointer to the data; the spooler's next fill must still end with nothing
    // delivered.
    data.reset();
    std::memset(out, 0xEE, sizeof out);
    EXPECT_FALSE(spooler.Fill(8, out, &delivered, true)) << "the sound's data is gone";
    EXPECT_EQ(delivered, 0);
}

TEST_F(SoundData, VoicesShareTheDecoderEachFromItsOwnPosition)
{
    std::vector<uint8_t> ogg = EncodeOgg(MakeSine(44100, 2, 3.0));
    AddFile("music/long.ogg", ogg);
    std::shared_ptr<TSound> sound = TSound::Create("music/long.ogg", true, -1);
    ASSERT_TRUE(sound && sound->GetData()->GetDecoder());
    std::vector<uint8_t> direct = Bytes(DecodeDirect(ogg));
    // 3 s × 44100 frames × 4 bytes per stereo frame = 529200 bytes.
    ASSERT_EQ(direct.size(), size_t(3 * 44100 * 4));

    TMemSpooler first(sound->GetData()), second(sound->GetData());
    // 44100 × 2 channels × 2 bytes, so three fills cover the sound exactly.
    const int32_t n = 176400; // one half of a 2-second buffer
    std::vector<uint8_t> a(n), b(n);
    int32_t delivered = 0;
    EXPECT_TRUE(first.Fill(n, a.data(), &delivered, false));
    EXPECT_EQ(delivered, n);
    // The second spooler starts at zero even though the first has already read from the shared
    // decoder.
    EXPECT_TRUE(second.Fill(n, b.data(), &delivered, false));
    EXPECT_EQ(a, b);
    EXPECT_EQ(0, std::memcmp(a.data(), direct.data(), n));
    EXPECT_TRUE(first.Fill(n, a.data(), &delivered, false));
    EXPECT_EQ(0, std::memcmp(a.data(), direct.data() + n, n)) << "the first voice went on from its own position";
    EXPECT_TRUE(first.Fill(n, a.data(), &delivered, false)) << "exactly the rest: not the end yet";
    EXPECT_EQ(0, std::memcmp(a.data(), direct.data() + 2 * n, n));
    // The fourth fill, past the end, returns false and delivers 0.
    EXPECT_FALSE(first.Fill(n, a.data(), &delivered, false));
    EXPECT_EQ(delivered, 0);

    // Looping wraps within the fill.
    EXPECT_TRUE(first.Fill(n, a.data(), &delivered, true));
    // After the end a looping fill wraps back to the start and delivers the full n bytes.
    EXPECT_EQ(delivered, n);
    EXPECT_EQ(0, std::memcmp(a.data(), direct.data(), n));
    first.Rewind();
    EXPECT_EQ(first.GetPosition(), 0);
    first.SeekTime(1.0f);
    // Positions count frames: one second at 44100 Hz is 44100, not a byte offset.
    EXPECT_EQ(first.GetPosition(), 44100);
}

TEST_F(SoundData, StreamingFromTheFileHandleDecodesTheSame)
{
    std::vector<uint8_t> ogg = EncodeOgg(MakeSine(22050, 1, 1.0));
    AddFile("sfx/handle.ogg", ogg);
    std::shared_ptr<TSound> sound = TSound::Create("sfx/handle.ogg", false, -1);
    ASSERT_TRUE(sound);
    // With false as the second argument even a one-second sound keeps a decoder.
    ASSERT_TRUE(sound->GetData()->GetDecoder()) << "a sound read from its file decodes while it plays";
    TMemSpooler spooler(sound->GetData());
    std::vector<uint8_t> direct = Bytes(DecodeDirect(ogg));
    // Asking for 100 bytes more than the sound holds makes this single fill reach the end and
    // return false.
    std::vector<uint8_t> out(direct.size() + 100);
    int32_t delivered = 0;
    EXPECT_FALSE(spooler.Fill(int32_t(out.size()), out.data(), &delivered, false));
    ASSERT_EQ(size_t(delivered), direct.size());
    EXPECT_EQ(0, std::memcmp(out.data(), direct.data(), direct.size()));
}

TEST_F(SoundData, BadFilesGiveALogLineAndAnEmptySound)
{
    // Counts the log lines written; Restart clears the count for each case.
    TTempLogFolder log("sound-bad");
    std::vector<uint8_t> good = EncodeOgg(MakeSine(44100, 2, 1.0));
    std::vector<uint8_t> noise(3000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 7919 >> 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"bad/one-byte.ogg", {0x4F}},
        {"bad/noise.ogg", noise},
        {"bad/headers-only.ogg", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Restart();
        AddFile(c.name, c.bytes);
        EXPECT_FALSE(TSound::Create(c.name, true, -1));
        // Each refused file gives exactly one log line.
        EXPECT_EQ(log.Count("OGG file could not be opened"), 1);
    }
    log.Restart();
    EXPECT_FALSE(TSound::Create("bad/missing.ogg?group=1000", true, -1));
    // The logged name drops the "?group=" suffix.
    EXPECT_EQ(log.Count("OGG file not found: bad/missing.ogg"), 1);
}

TEST_F(SoundData, SamplesTheHeapRefusesGiveALogLineAndNoSound)
{
    TTempLogFolder log("sound-memory");
    AddFile("sfx/short.ogg", EncodeOgg(MakeSine(44100, 2, 1.0)));
    // While allocations are refused, Create must log and return no sound rather than crash.
    OsFailAllocations(1);
    EXPECT_FALSE(TSound::Create("sfx/short.ogg", true, -1));
    OsFailAllocations(0);
    EXPECT_EQ(log.Count("OGG file: out of memory for"), 1);
    // With memory again the same file plays.
    std::shared_ptr<TSound> sound = TSound::Create("sfx/short.ogg", true, -1);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->GetData()->IsDecoded());
}

TEST_F(SoundData, DamagedAudioEndsWithoutHanging)
{
    TTempLogFolder log("sound-damaged");
    std::vector<uint8_t> good = EncodeOgg(MakeSine(44100, 2, 3.0, 440.0, 0.8), 0.1f);
    // Keeps the first 60% of the bytes, cutting the audio mid-stream.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() * 6 / 10));
    std::vector<uint8_t> scribbled = good;
    // Audio pages overwritten after the headers: lost pages and bad packets.
    for (size_t i = scribbled.size() / 3; i < scribbled.size() / 2; i += 3)
        scribbled[i] = uint8_t(scribbled[i] * 31 + 17);
    for (const auto& bytes : {truncated, scribbled}) {
        AddFile("bad/damaged.ogg", bytes);
        std::shared_ptr<TSound> sound = TSound::Create("bad/damaged.ogg", true, -1);
        if (!sound)
            continue; // refused at the start: also fine
        TMemSpooler spooler(sound->GetData());
        std::vector<uint8_t> out(176400);
        int32_t delivered = 0;
        int fills = 0;
        // The cap of 100 fills stops a spooler that never ends; the check below then asks for a
        // real end within 10.
        while (spooler.Fill(int32_t(out.size()), out.data(), &delivered, false) && fills < 100)
            ++fills;
        EXPECT_LT(fills, 10) << "the data ends";
        // Looping over damaged data still returns from each fill.
        TMemSpooler looping(sound->GetData());
        // There is no assertion here; the test passes only if each looping fill returns.
        for (int i = 0; i < 5; ++i)
            looping.Fill(int32_t(out.size()), out.data(), &delivered, true);
    }
}

} // namespace
