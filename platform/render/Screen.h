#pragma once

namespace Platform {

// The size of what is drawn, in pixels: the window's drawable area, or the null
// renderer's pretend screen. The back end sets it before every frame is built.
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int _width, int _height);
};

} // namespace Platform
