#pragma once

namespace Platform {

// Makes the rendering components that scene and template files set up known by
// their type names: "Camera", "Light", "MeshFilter", "MeshRenderer" and
// "ParticleSystem".
class RenderComponentTypes {
public:
    static void Register();
};

} // namespace Platform
