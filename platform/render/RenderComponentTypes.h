#pragma once

namespace Platform {

// Makes the rendering components that scene and template files set up known by
// their type names: "Camera", "MeshFilter" and "MeshRenderer".
class RenderComponentTypes {
public:
    static void Register();
};

} // namespace Platform
