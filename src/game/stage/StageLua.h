#pragma once

struct lua_State;

// Script functions of the stage, for stage scripts and for trying shots:
//   LoadStudio(file)        reads a scene file at once (textures and
//                           meshes included); the number of elements
//   CameraShot(name, ms)    a camera move to the named shot ("default",
//                           "intro", "board", "final") over ms; false for
//                           an unknown name
//   CameraMove(x, y, z, pitch, yaw, roll, fov, ms)  the same to any shot
//   CameraReturn(ms)        back to the shot before the first move
// The moves run as show events, from the next event pass. The cast's
// functions are the show's (game/show/cast/CastLua.h).
void RegisterStageLua(lua_State* L);
