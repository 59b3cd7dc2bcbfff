#pragma once

namespace Platform {

// The keyboard keys the game reads, by their place on the keyboard (a French keyboard's Z is W).
enum class Key { W, A, S, D, Q, E, R, F, Space, LeftShift, UpArrow, DownArrow, LeftArrow, RightArrow, Count };

} // namespace Platform
