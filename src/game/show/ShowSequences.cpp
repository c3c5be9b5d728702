/*
 * Builds event chains for show moments: the audience's sound after an answer, a cast member's
 * animation, and a chalk cross on the stage. Each function returns an event that callers can chain
 * on; it is a dummy when there is nothing to play or wait for. After a right answer, the applause
 * grows with the count of right answers so far; a wrong answer gets a groan.
 */
#include "game/show/ShowSequences.h"

#include "game/base/MTRandom.h"
#include "game/show/ShowController.h"
#include "game/show/cast/KChildManager.h"
#include "game/base/event/CoreEvents.h"
#include "game/show/event/SoundEvents.h"
#include "game/stage/StageWindow.h"
#include "game/stage/anim/AnimWindow.h"
#include "game/stage/anim/MultiAnim.h"
#include "game/stage/anim/SimpleAnim.h"
#include "game/stage/anim/StaticAnim.h"
#include "platform/Log.h"
#include "platform/Vector.h"
#include "sound/SoundGroup.h"

namespace {

// The priority of every cast animation played from here.
constexpr int32_t kKidsPriority = 1;
// Classmates are numbered 0 to 4, and -1 stands for the current classmate.
constexpr int32_t kClassmateNumbers = 5;

const char* const kGroan = "sfx/audience/awww_5_sec.ogg";
const char* const kLight10 = "sfx/audience/applause_light_10_sec.ogg";
const char* const kMedium6 = "sfx/audience/applause_medium_6_sec.ogg";
const char* const kHeavy6 = "sfx/audience/applause_heavy_6_sec.ogg";
const char* const kHeavy15 = "sfx/audience/applause_heavy_15_sec.ogg";
const char* const kHeavy30 = "sfx/audience/applause_heavy_30_sec.ogg";

// Up to three sounds played in order; a null entry ends the list.
struct Reaction {
    const char* first;
    const char* second;
    const char* third;
};

// The applause after a right answer, by the right answers so far.
Reaction Applause(int32_t correct)
{
    switch (correct) {
    case 0:
    case 1:
        return {kLight10, nullptr, nullptr};
    case 2:
    case 3:
        return {kLight10, kMedium6, nullptr};
    case 4:
        return {kMedium6, kHeavy6, nullptr};
    case 5:
        return {kHeavy6, kMedium6, nullptr};
    case 6:
    case 7:
        return {kHeavy15, kMedium6, nullptr};
    case 8:
    case 9:
        return {kHeavy15, kHeavy6, kMedium6};
    case 10:
        return {kHeavy15, kHeavy6, kHeavy6};
    case 11:
        return {kHeavy30, kHeavy15, kHeavy6};
    // Counts above 11, or negative ones, get no sound and so a dummy event.
    default:
        return {nullptr, nullptr, nullptr};
    }
}

std::shared_ptr<KEvent::Event> Sound(const char* name)
{
    return KEvent::MakePlaySound(TString(name), kSoundGroupEffects);
}

} // namespace

std::shared_ptr<KEvent::Event> AudienceReactionSound()
{
    ShowController* show = ShowController::Existing();
    if (!show)
        return KEvent::MakeDummy();
    const GameRecord& record = show->GetRecord();
    // Example: a right answer with correctCount 4 gives medium then heavy applause; a wrong answer
    // gives only the groan.
    const Reaction reaction = record.answerCorrect ? Applause(record.correctCount) : Reaction{kGroan, nullptr, nullptr};
    if (!reaction.first)
        return KEvent::MakeDummy();
    if (!reaction.second)
        return Sound(reaction.first);

    std::shared_ptr<KEvent::Event> first = Sound(reaction.first);
    std::shared_ptr<KEvent::Event> later = Sound(reaction.second);
    // The wait before the second sound is 600 plus NextWord() % 600, so 600 to 1199.
    std::shared_ptr<KEvent::Event> wait = KEvent::MakeWaitTime(600 + MTRandom::Instance()->NextWord() % 600);
    std::shared_ptr<KEvent::Event> done = KEvent::MakeDummy();
    wait->Then(later);
    // later is replaced by what Then returns, so the next link hangs off the end of the chain, not
    // the second sound.
    if (reaction.third)
        later = later->Then(Sound(reaction.third));
    // done is chained after both the first sound and the end of the later chain; callers wait on
    // it.
    first->Then(done);
    later->Then(done);
    return done;
}

std::shared_ptr<KEvent::Event> PlayKidsAnim(int32_t who, const char* animation)
{
    // A null animation plays under the empty name.
    const TString name(animation ? animation : "");
    Quillory::KChildManager* cast = Quillory::KChildManager::Instance();
    // The host's animation gives no event to wait on, so a dummy comes back at once.
    if (who == Quillory::KChildManager::kHost) {
        cast->GetHost()->PlayAnim(name, kKidsPriority);
        return KEvent::MakeDummy();
    }
    Quillory::KChild* child = nullptr;
    // -1 picks the current classmate. A number 0 to 4 picks that child unless it is the current
    // one. Anything else plays nothing.
    if (who == -1)
        child = Quillory::GetCurrentClassmate();
    else if (who >= 0 && who < kClassmateNumbers) {
        child = cast->GetChild(who);
        if (Quillory::IsCurrentClassmate(child))
            child = nullptr;
    }
    if (!child)
        return KEvent::MakeDummy();
    return child->PlayAnim(name, kKidsPriority);
}

std::shared_ptr<KEvent::Event> PlayChalkAnim(const TVec2& position, const std::shared_ptr<KEvent::Event>& owner,
                                             TWindow* parent, std::shared_ptr<KEvent::Event>* cross)
{
    constexpr int32_t kChalkFps = 30;
    std::shared_ptr<KAnim::MultiAnim> group = KAnim::MultiAnim::Create();
    KAnim::MultiAnim::Track* track = group->AddTrack();

    TDrawParams params(position, 1.0f, 1.0f, kDrawAtOrigin);
    params.origin = TVec2(39.0f, 16.5f);
    std::shared_ptr<KAnim::SimpleAnim> strokes =
        KAnim::SimpleAnim::Create("anim/chalk_cross.xml", params, 0, TString(), false);
    strokes->SetFps(kChalkFps);
    std::shared_ptr<KAnim::StaticImageAnim> line = KAnim::MakeStaticImageAnim("anim/chalk_line", params, owner);
    // Both animations run on one track, strokes then line, and the line's event follows the
    // strokes' event.
    track->AppendAnim(strokes);
    track->AppendAnim(line);
    strokes->GetEvent()->Then(line->GetEvent());
    // Lets the caller wait for the cross strokes alone, before the line.
    if (cross)
        *cross = strokes->GetEvent();

    // With no parent the stage is used; with no stage either, no window is made.
    if (!parent) {
        ShowController* show = ShowController::Existing();
        parent = show ? show->GetStage() : nullptr;
    }
    KAnim::AnimWindow* window = parent ? KAnim::AnimWindow::Create(*group) : nullptr;
    // A window the parent refuses is deleted here, since nothing else holds it.
    if (window && !parent->AddChild(window, true)) {
        delete window;
        window = nullptr;
    }
    if (!window) {
        // Nothing will draw the chalk: its events end now, so chains that
        // wait for them go on.
        WriteLog("PlayChalkAnim: no window to draw the chalk in");
        strokes->GetEvent()->Skip();
        line->GetEvent()->Skip();
    }
    // The group's event is returned whether or not anything draws the chalk.
    return group->GetEvent();
}
