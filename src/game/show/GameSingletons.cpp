/*
 * Lists the game's singletons by name, each with the function that destroys it, in teardown order,
 * and tears them all down in that order. The table is built on first use and kept for the
 * program's life. DestroyGameSingletons walks it front to back, so the show controller goes first
 * and the settings last.
 */
#include "game/show/GameSingletons.h"

#include "game/show/GameSettings.h"
#include "game/base/MTRandom.h"
#include "game/show/ShowController.h"
#include "game/show/cast/IdleAnimController.h"
#include "game/show/cast/KChildManager.h"
#include "game/base/event/EventManager.h"
#include "game/show/question/QuestionDB.h"
#include "game/show/screens/SceneLoadHolder.h"
#include "game/show/vo/VOPlayer.h"
#include "game/show/vo/VOTable.h"
#include "game/stage/anim/AnimManager.h"
#include "game/stage/anim/FlunkDropAnim.h"
#include "game/stage/anim/MoneyAnim.h"
#include "game/stage/camera/CameraAnimator.h"
#include "game/stage/effects/LensFlare.h"
#include "game/stage/scene/MaterialTable.h"
#include "game/stage/scene/SceneSet.h"

namespace {

// The animations the show keeps between its steps go before the manager
// that runs them.
void DestroyAnimations()
{
    KAnim::MoneyDisplay::Destroy();
    Quillory::CurrentFlunkDrop::Destroy();
    KAnim::AnimManager::Destroy();
}

} // namespace

const std::vector<TGameSingleton>& GameSingletons()
{
    // Entries run top to bottom, so moving an entry changes which singletons still exist when its
    // destroy runs. The animation entry destroys three objects in its own fixed order.
    static const std::vector<TGameSingleton> table = {
        {"ShowController", &ShowController::Destroy},
        {"AnimManager", &DestroyAnimations},
        {"IdleAnimController", &Quillory::IdleAnimController::Destroy},
        {"QuestionDB", &KQuestion::QuestionDB::Destroy},
        {"VOPlayer", &KVO::VOPlayer::Destroy},
        {"VOTable", &KVO::VOTable::Destroy},
        {"EventManager", &KEvent::EventManager::Destroy},
        {"LensFlare", &KScene::LensFlare::Destroy},
        {"KSceneSet", &KScene::KSceneSet::Destroy},
        {"MaterialTable", &KScene::MaterialTable::Destroy},
        {"CameraAnimator", &KScene::CameraAnimator::Destroy},
        {"SceneLoadHolder", &SceneLoadHolder::Destroy},
        {"MTRandom", &MTRandom::Destroy},
        {"KChildManager", &Quillory::KChildManager::Destroy},
        {"GameSettings", &GameSettings::Destroy},
    };
    return table;
}

void DestroyGameSingletons()
{
    // Every destroy function runs in table order; the names play no part here.
    for (const TGameSingleton& singleton : GameSingletons())
        singleton.destroy();
}
