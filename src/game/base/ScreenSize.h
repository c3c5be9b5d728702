#pragma once
#include <cstdint>

// The game's screen: the display it opens and every full-screen window.
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
