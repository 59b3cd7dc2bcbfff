/*
 * Keeps the drawable size, held to at least 1 by 1 so that dividing by it stays defined.
 */
#include "platform/render/Screen.h"

#include <algorithm>

namespace Platform {

namespace {
int s_width = 1280;
int s_height = 720;
} // namespace

int Screen::width() { return s_width; }
int Screen::height() { return s_height; }

void Screen::SetSize(int _width, int _height) {
    s_width = std::max(_width, 1);
    s_height = std::max(_height, 1);
}

} // namespace Platform
