#pragma once

struct lua_State;

// Script functions of the cast, for stage scripts and for trying animations:
//   LoadCast()              the classmates and the host (read on first
//                           use); how many have a model to show
//   PlayCastAnimation(who, name)  classmate 0 to 4, or 255 for the host
//                           (whose names take its mark: "Talk1" plays
//                           "Pos1_Talk1"), plays the named animation
// The animations run as show events, from the next event pass.
void RegisterCastLua(lua_State* L);
