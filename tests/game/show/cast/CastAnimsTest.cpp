// The cast's animation pickers: idles and talk drawn from the show's random
// source, the class writing and clapping as one event, PlayKidsAnim, and
// the show's model reset through the cast's link.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/show/cast/CastEventFixture.h"
#include "game/show/ShowSequences.h"
#include "game/show/cast/CastAnims.h"
#include "game/show/event/ShowEvents.h"
#include "game/base/event/ShowLinks.h"
#include "game/show/question/Question.h"

namespace {

using Quillory::KChild;
using Quillory::KChildManager;

using CastAnims = CastEventFixture;

// Every event given has finished (null ones are passed over).
bool AllFinished(const std::vector<std::shared_ptr<KEvent::Event>>& events)
{
    // A null entry counts as finished, so the writes vector can leave the helper's slot 3 empty
    // and still be checked; an empty vector also gives true.
    return std::all_of(events.begin(), events.end(), [](const auto& e) { return !e || e->IsFinished(); });
}

// Sixty seeds are tried (seed * 10 + i for seeds 1 to 12 and classmates 0 to 4). Classmate 2 is
// made the helper, so only index 2 expects a Stand idle and the others a Sit idle.
TEST_F(CastAnims, ClassmateIdleStandsForTheHelperAndSitsForTheOthers)
{
    KChildManager& cast = Cast();
    SetCurrent(cast.GetChild(2));
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (int32_t i = 0; i < 5; ++i) {
            MTRandom::Instance()->Seed(seed * 10 + uint32_t(i));
            // The copy is taken after seeding, so its draws replay what the picker will draw from
            // the shared source.
            MTRandom copy = Copy();
            // The low bit of the copy's first word decides the variant: an even word gives 1 and
            // an odd word gives 2.
            const uint32_t variant = (copy.NextWord() & 1u) + 1;
            auto idle = Quillory::PlayClassmateIdle(i, 2);
            const std::string want = (i == 2 ? "StandIdle" : "SitIdle") + std::to_string(variant);
            EXPECT_EQ(Played(idle), want) << seed << " " << i;
            EXPECT_EQ(cast.GetChild(i)->GetCurrentAnim(), idle);
            EXPECT_EQ(cast.GetChild(i)->GetCurrentPriority(), 2);
            // The copy has already spent one word, so the two sources give the same next word only
            // if the picker took exactly one.
            EXPECT_EQ(MTRandom::Instance()->NextWord(), copy.NextWord()) << "one word a pick";
            seen.insert(want);
        }
    }
    // Over the sixty seeds both variants must show up in both poses, so a picker stuck on one
    // value of the bit fails here.
    EXPECT_EQ(seen, (std::set<std::string>{"SitIdle1", "SitIdle2", "StandIdle1", "StandIdle2"}));

    // No such classmate: a dummy, nothing drawn.
    for (int32_t missing : {-1, 5, 254}) {
        // The copy is taken before the call, so the matching next word proves that nothing was
        // drawn for an index with no classmate.
        MTRandom copy = Copy();
        EXPECT_EQ(Played(Quillory::PlayClassmateIdle(missing, 2)), "dummy") << missing;
        EXPECT_EQ(MTRandom::Instance()->NextWord(), copy.NextWord()) << missing;
    }
    // The caller's priority decides: a stronger claim holds.
    auto sit = cast.GetChild(0)->PlayAnim(TString("Sit"), 1);
    EXPECT_EQ(Played(Quillory::PlayClassmateIdle(0, 2)), "dummy");
    EXPECT_EQ(cast.GetChild(0)->GetCurrentAnim(), sit);
}

TEST_F(CastAnims, HostIdleAndTalkPlayAtTheHostsMark)
{
    KChildManager& cast = Cast();
    Quillory::CVModel& host = *cast.GetHost();
    struct Case {
        uint32_t mark;
        const char* kind;
        std::shared_ptr<KEvent::Event> (*pick)(int32_t);
        int32_t priority;
    };
    // The last talk case passes priority 0, to show that the picker stores the caller's priority
    // rather than a fixed one.
    const Case cases[] = {{2, "Idle", Quillory::PlayHostIdle, 2},
                          {3, "Idle", Quillory::PlayHostIdle, 2},
                          {1, "Talk", Quillory::PlayHostTalk, 2},
                          {2, "Talk", Quillory::PlayHostTalk, 0}};
    for (const Case& c : cases) {
        // The mark picks which Pos<mark>_ set the name is built from.
        host.SetPosition(c.mark);
        std::set<std::string> seen;
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            MTRandom::Instance()->Seed(seed);
            MTRandom copy = Copy();
            // For example, mark 2 with an idle and a first word of 7 gives 7 % 3 + 1 = 2, so
            // "Pos2_Idle2".
            const std::string want =
                "Pos" + std::to_string(c.mark) + "_" + c.kind + std::to_string(copy.NextWord() % 3 + 1);
            auto anim = c.pick(c.priority);
            EXPECT_EQ(Played(anim), want) << seed;
            EXPECT_EQ(host.GetCurrentAnim(), anim);
            EXPECT_EQ(host.GetCurrentPriority(), c.priority);
            EXPECT_EQ(MTRandom::Instance()->NextWord(), copy.NextWord()) << "one word a pick";
            seen.insert(want);
        }
        // Thirty seeds must reach all three variants at each mark.
        EXPECT_EQ(seen.size(), 3u) << c.mark << c.kind;
    }
}

TEST_F(CastAnims, TheClassClapsAfterShortDelaysAndTheGroupEndsWithTheLastClap)
{
    KChildManager& cast = Cast();
    SetCurrent(cast.GetChild(1));
    // The delays: one word each, drawn classmate by classmate.
    MTRandom copy = Copy();
    // Each delay is 20 + word % 60, so it lies between 20 and 79 ms. The delays are drawn in
    // classmate order, 0 to 4.
    uint32_t delay[5];
    for (uint32_t& d : delay)
        d = 20 + copy.NextWord() % 60;

    auto group = Quillory::MakeClassmatesClap();
    // The copy has spent five words, so this comparison proves the group took exactly one word per
    // classmate.
    EXPECT_EQ(MTRandom::Instance()->NextWord(), copy.NextWord()) << "five words";
    std::vector<std::shared_ptr<KEvent::Event>> claps;
    for (int32_t i = 0; i < 5; ++i) {
        claps.push_back(cast.GetChild(i)->GetCurrentAnim());
        // Classmate 1 is the helper, so only index 1 stands to clap.
        EXPECT_EQ(Played(claps.back()), i == 1 ? "StandClap" : "SitClap") << i;
        EXPECT_EQ(cast.GetChild(i)->GetCurrentPriority(), 1) << i;
    }

    // Each clap starts a few passes after its delay (a pass for the group's
    // head, one for the wait to start, one after it ends); passes 1 ms apart.
    const uint32_t t0 = now;
    uint32_t started[5] = {};
    uint32_t allDone = 0;
    // Fake time moves 1 ms a pass. Each clap records the first pass on which it reports started.
    // The 2000 ms cap ends the loop if the group never finishes.
    for (;;) {
        Pass();
        for (size_t i = 0; i < 5; ++i)
            if (!started[i] && claps[i]->IsStarted())
                started[i] = now;
        if (!allDone && AllFinished(claps))
            allDone = now;
        if (group->IsFinished() || now - t0 > 2000)
            break;
        now += 1;
    }
    ASSERT_TRUE(group->IsFinished());
    for (size_t i = 0; i < 5; ++i) {
        // A clap that never started leaves 0 in started[i], and 0 - t0 then fails one of the two
        // bounds.
        EXPECT_GT(started[i] - t0, delay[i]) << i;
        EXPECT_LE(started[i] - t0, delay[i] + 4) << i;
    }
    ASSERT_NE(allDone, 0u);
    // The group must finish on a later pass than the last clap, and no more than four passes after
    // it.
    EXPECT_GT(now, allDone) << "the group ends after every clap";
    EXPECT_LE(now - allDone, 4u);
}

TEST_F(CastAnims, TheClassWritesAfterThinkingExceptTheHelper)
{
    KChildManager& cast = Cast();
    SetCurrent(cast.GetChild(3));
    // The helper holds StandWrite at priority 0, which is stronger than the writes' priority 1, so
    // the check at 159 also holds if the group did try it.
    auto held = cast.GetChild(3)->PlayAnim(TString("StandWrite"), 0);
    // The thinking times, replayed on the same draws.
    const MTRandom before = Copy();
    int32_t think[5] = {};
    for (int32_t i : {0, 1, 2, 4})
        think[i] = cast.GetChild(i)->GetThinkTime();
    const MTRandom after = Copy();
    *MTRandom::Instance() = before;

    auto group = Quillory::MakeClassmatesWrite();
    MTRandom expected = after;
    // After the group the live source must stand where it stood after the four replayed thinking
    // times.
    EXPECT_EQ(MTRandom::Instance()->NextWord(), expected.NextWord()) << "one draw a writer";
    EXPECT_EQ(cast.GetChild(3)->GetCurrentAnim(), held) << "the helper does not write";
    std::vector<std::shared_ptr<KEvent::Event>> writes(5);
    for (int32_t i : {0, 1, 2, 4}) {
        writes[size_t(i)] = cast.GetChild(i)->GetCurrentAnim();
        EXPECT_EQ(Played(writes[size_t(i)]), "SitWrite") << i;
        EXPECT_EQ(cast.GetChild(i)->GetCurrentPriority(), 1) << i;
        // No current question is set in the record, so this range is the one CastTest expects for
        // a think time with no question.
        EXPECT_GE(think[i], 1000) << i;
        EXPECT_LE(think[i], 4500) << i;
    }

    // Each write starts a few passes after its thinking time; passes 20 ms
    // apart.
    const uint32_t t0 = now;
    const uint32_t step = 20;
    uint32_t allDone = 0;
    for (;;) {
        Pass();
        // On each pass, a write must not have started before its thinking time has gone. It must
        // have started once more than four 20 ms steps have passed beyond that time.
        for (int32_t i : {0, 1, 2, 4}) {
            const uint32_t gone = now - t0;
            if (gone < uint32_t(think[i])) {
                EXPECT_FALSE(writes[size_t(i)]->IsStarted()) << i << " at " << gone;
            }
            if (gone > uint32_t(think[i]) + 4 * step) {
                EXPECT_TRUE(writes[size_t(i)]->IsStarted()) << i << " at " << gone;
            }
        }
        if (!allDone && AllFinished(writes))
            allDone = now;
        // The 10000 ms cap ends the loop if the group never finishes.
        if (group->IsFinished() || now - t0 > 10000)
            break;
        now += step;
    }
    ASSERT_TRUE(group->IsFinished());
    ASSERT_NE(allDone, 0u);
    EXPECT_GT(now, allDone) << "the group ends after every write";
    EXPECT_LE(now - allDone, 4 * step);
}

TEST_F(CastAnims, GroupsPassOverMissingClassmates)
{
    // With zero classmates and with three, both groups must still finish. Both are run against the
    // same cast.
    for (int classmates : {0, 3}) {
        SCOPED_TRACE(classmates);
        KChildManager& cast = Cast(classmates);
        for (auto make : {Quillory::MakeClassmatesWrite, Quillory::MakeClassmatesClap}) {
            auto group = make();
            for (int32_t i = 0; i < classmates; ++i)
                EXPECT_NE(Played(cast.GetChild(i)->GetCurrentAnim()), "null") << i;
            Run(2000);
            EXPECT_TRUE(group->IsFinished());
        }
        // Once both groups have run out, the event manager must hold no events.
        EXPECT_EQ(Manager().GetCount(), 0u);
        // The cast is destroyed so that the next Cast call rebuilds it from the new roster file.
        KChildManager::Destroy();
    }
}

// Who, the animation, what comes back and who moves.
TEST_F(CastAnims, PlayKidsAnimByNumber)
{
    struct Case {
        int32_t who;
        bool withHelper;
        const char* result;  // what comes back
        int32_t moved;       // the classmate that plays, -1 none, or the host
    };
    // Index -1 means the helper. With the helper set it plays on classmate 2; without one it gives
    // a dummy. Asking for index 2 while 2 is the helper gives a dummy and nothing moves. The host
    // plays but a dummy comes back. Indices 5, -2 and kHost + 1 move no one.
    const Case cases[] = {
        {-1, true, "Stand", 2},   {-1, false, "dummy", -1}, {0, true, "Stand", 0},  {4, true, "Stand", 4},
        {2, true, "dummy", -1},   {2, false, "Stand", 2},   {KChildManager::kHost, true, "dummy", KChildManager::kHost}, {5, true, "dummy", -1},
        {-2, true, "dummy", -1},  {KChildManager::kHost + 1, true, "dummy", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.who) + (c.withHelper ? " with helper" : ""));
        KChildManager& cast = Cast();
        SetCurrent(c.withHelper ? cast.GetChild(2) : nullptr);
        // Mark 3 makes the host's expected animation "Pos3_Stand".
        cast.GetHost()->SetPosition(3);
        auto result = PlayKidsAnim(c.who, "Stand");
        EXPECT_EQ(Played(result), c.result);
        // Characters that were not asked must have no current animation. This shows the call
        // touches only the one it names.
        for (int32_t i : {0, 1, 2, 3, 4, KChildManager::kHost}) {
            KChild& who = *cast.GetChild(i);
            if (i == c.moved) {
                EXPECT_EQ(Played(who.GetCurrentAnim()), i == KChildManager::kHost ? "Pos3_Stand" : "Stand") << i;
                EXPECT_EQ(who.GetCurrentPriority(), 1) << i;
            } else {
                EXPECT_EQ(who.GetCurrentAnim(), nullptr) << i;
            }
        }
        // For the host, the returned dummy must finish within two passes while Pos3_Stand is still
        // running.
        if (c.moved == KChildManager::kHost) {
            Pass(2);
            EXPECT_TRUE(result->IsFinished()) << "does not wait for the host";
            EXPECT_FALSE(cast.GetHost()->GetCurrentAnim()->IsFinished());
        }
        // Both singletons are destroyed, so each case starts from a fresh cast and a fresh show
        // record.
        KChildManager::Destroy();
        ShowController::Destroy();
    }
}

TEST_F(CastAnims, TheModelResetRunsThroughTheCastLink)
{
    // The link exists only while a cast exists.
    EXPECT_EQ(KEvent::GetCastLink(), nullptr);
    std::vector<KQuestion::QMult> questions(10);
    struct Case {
        int played;
        bool random;
    };
    // With 0, 1 or all 10 questions played the host goes to mark 1 without a draw. With 2 or 9
    // played, one word picks the mark.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{9, true}, Case{10, false}}) {
        SCOPED_TRACE(c.played);
        KChildManager& cast = Cast();
        ASSERT_NE(KEvent::GetCastLink(), nullptr) << "registered while the cast lives";
        GameRecord& record = ShowController::Instance()->GetRecord();
        record.board.clear();
        for (int i = 0; i < 10; ++i) {
            // The first c.played questions are flagged used; the rest stay unused.
            questions[size_t(i)].used = i < c.played;
            record.board.push_back(&questions[size_t(i)]);
        }
        SetCurrent(cast.GetChild(1));
        cast.GetHost()->SetPosition(3);
        MTRandom copy = Copy();
        // For example, 9 played and a first word of 5 give 5 % 3 + 1 = 3.
        const uint32_t mark = c.random ? copy.NextWord() % 3 + 1 : 1;

        auto reset = KEvent::MakeResetModelPos();
        // One pass is enough to run the reset to its end.
        Pass();
        EXPECT_TRUE(reset->IsFinished());
        EXPECT_EQ(MTRandom::Instance()->NextWord(), copy.NextWord()) << "a word only for a random mark";
        EXPECT_EQ(cast.GetHost()->GetPosition(), mark);
        EXPECT_EQ(Played(cast.GetHost()->GetCurrentAnim()), "Pos" + std::to_string(mark) + "_Stand");
        EXPECT_EQ(cast.GetHost()->GetCurrentPriority(), 1);
        for (int32_t i = 0; i < 5; ++i) {
            // The helper (1) stands, the others sit, and all hold priority 1.
            EXPECT_EQ(Played(cast.GetChild(i)->GetCurrentAnim()), i == 1 ? "Stand" : "Sit") << i;
            EXPECT_EQ(cast.GetChild(i)->GetCurrentPriority(), 1) << i;
        }
        KChildManager::Destroy();
        EXPECT_EQ(KEvent::GetCastLink(), nullptr) << "gone with the cast";
        ShowController::Destroy();
    }

    // Without a show nothing has been played: the host goes to mark 1.
    KChildManager& cast = Cast();
    cast.GetHost()->SetPosition(2);
    EXPECT_EQ(KEvent::GetCastLink()->CountPlayed(), 0);
    KEvent::MakeResetModelPos();
    Pass();
    EXPECT_EQ(cast.GetHost()->GetPosition(), 1u);
    // Marks the host does not have are refused.
    for (int32_t bad : {0, -1, 4}) {
        // Marks 0, -1 and 4 are all refused and the host stays at mark 1. The log is checked for
        // -1 and 4.
        KEvent::GetCastLink()->SetHostPosition(bad);
        EXPECT_EQ(cast.GetHost()->GetPosition(), 1u) << bad;
    }
    EXPECT_TRUE(LogHas("Host: no mark -1"));
    EXPECT_TRUE(LogHas("Host: no mark 4"));
}

} // namespace
