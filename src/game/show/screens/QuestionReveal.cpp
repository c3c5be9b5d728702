/*
 * Builds the chain that reveals a question: the question's display window is rendered once to a
 * texture, a full-screen 3D transition carries that picture between the two main screens, and the
 * show-question event follows it. The transition's event goes back through reveal so callers can
 * chain more steps on it.
 */
#include "game/show/screens/QuestionReveal.h"

#include "game/base/event/CoreEvents.h"
#include "game/show/event/SoundEvents.h"
#include "game/base/event/WindowEvents.h"
#include "game/show/question/Question.h"
#include "game/show/screens/StudioScreens.h"
#include "game/stage/WRenderable.h"
#include "game/stage/anim/Trans3DAnim.h"
#include "sound/SoundGroup.h"

namespace {

constexpr uint32_t kTransitionDelay = 600;
constexpr uint32_t kSoundDelay = 400;

} // namespace

std::shared_ptr<KEvent::eShowQuestion> MakeQuestionRevealChain(KQuestion::QBase& question,
                                                                std::shared_ptr<KEvent::Event>& reveal)
{
    question.used = true;
    TTextureRef picture;
    {
        std::unique_ptr<KScene::WRenderable> display = MakeQuestionDisplayWindow(question);
        picture = display->RenderToTexture();
    }
    std::shared_ptr<KAnim::Trans3D_Anim> transition = KAnim::Trans3D_Anim::Create(
        TString("anim/anim_trans_full.xml"), picture, TString("mainscreen_1"), TString("mainscreen_2"));
    reveal = transition->GetEvent();
    std::shared_ptr<KEvent::eShowQuestion> show = KEvent::MakeShowQuestion(&question);

    std::shared_ptr<KEvent::Event> sound = KEvent::MakePlaySound(TString("sfx/reveal_question.ogg"), kSoundGroupEffects);
    KEvent::MakeWaitTime(kTransitionDelay)->Then(reveal)->Then(show);
    // The sound's 400 ms wait starts alongside the 600 ms one, so the sound plays 200 ms before
    // the transition begins.
    KEvent::MakeWaitTime(kSoundDelay)->Then(sound);
    return show;
}
