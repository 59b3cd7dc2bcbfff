#pragma once

namespace Platform {

// Makes the renderer's components that scene files name known by their type
// names: "Camera".
class RenderComponentTypes {
public:
    static void Register();
};

} // namespace Platform
