/*
 * Lua functions for the stage: loading the studio scene and moving the camera, bound by name in
 * RegisterStageLua. The camera calls return whether a move event was made, so a script can tell a
 * rejected shot from one that runs.
 */
#include "game/stage/StageLua.h"

#include <cmath>

#include "game/stage/camera/CameraEvent.h"
#include "game/stage/camera/CameraShots.h"
#include "game/stage/scene/SceneSet.h"
#include "platform/Log.h"
#include "ui/LuaBinding.h"

namespace {

// Negative or absurd durations become a cut.
uint32_t Duration(int32_t ms)
{
    return ms > 0 ? uint32_t(ms) : 0;
}

int32_t LoadStudio(const TString& file)
{
    KScene::KSceneSet* scene = KScene::KSceneSet::Instance();
    scene->Load(file, false);
    // Lua gets the scene's element count after the load, cast to int32.
    return int32_t(scene->GetElementCount());
}

bool CameraShot(const TString& name, int32_t ms)
{
    KScene::CameraRecord shot;
    if (!KScene::FindCameraShot(name, shot)) {
        WriteLog("CameraShot: no shot named \"%s\"", name.c_str());
        return false;
    }
    return KScene::MakeCameraMove(shot, Duration(ms)) != nullptr;
}

bool CameraMove(double x, double y, double z, double pitch, double yaw, double roll, double fov, int32_t ms)
{
    for (double value : {x, y, z, pitch, yaw, roll, fov}) {
        // Rejects NaN, infinities and magnitudes over a million before any float conversion, so
        // one bad value leaves the camera where it is.
        if (!std::isfinite(value) || std::fabs(value) > 1e6) {
            WriteLog("CameraMove: %g is no camera value; the camera stays", value);
            return false;
        }
    }
    const KScene::CameraRecord shot{float(x), float(y), float(z), float(pitch), float(yaw), float(roll), float(fov)};
    return KScene::MakeCameraMove(shot, Duration(ms)) != nullptr;
}

bool CameraReturn(int32_t ms)
{
    return KScene::MakeCameraReturn(Duration(ms)) != nullptr;
}

} // namespace

void RegisterStageLua(lua_State* L)
{
    // A null state registers nothing.
    if (!L)
        return;
    LuaBind<&LoadStudio>(L, "LoadStudio");
    LuaBind<&CameraShot>(L, "CameraShot");
    LuaBind<&CameraMove>(L, "CameraMove");
    LuaBind<&CameraReturn>(L, "CameraReturn");
}
