#pragma once
#include <memory>

namespace KScene {
class KSceneSet;
}

// The loading screen's record of the scene set it has loaded. Made on
// first use, destroyed at shut-down (after the scene set it points at).
// Main thread only.
struct SceneLoadHolder {
    KScene::KSceneSet* sceneSet = nullptr;
    // Held for the length of the process; released at shut-down.
    std::shared_ptr<void> keep;

    static SceneLoadHolder* Instance();
    // The record when one exists, else null (never makes one).
    static SceneLoadHolder* Existing();
    static void Destroy();
};
