#pragma once
#include <memory>

#include "platform/Singleton.h"

namespace KScene {
class KSceneSet;
}

// The loading screen's record of the scene set it has loaded. Made on
// first use, destroyed at shut-down (after the scene set it points at).
// Main thread only.
struct SceneLoadHolder : public TSingleton<SceneLoadHolder> {
    KScene::KSceneSet* sceneSet = nullptr;
    // Held for the length of the process; released at shut-down.
    std::shared_ptr<void> keep;
};
