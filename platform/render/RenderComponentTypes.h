#pragma once

namespace Platform {

<<<<<<< HEAD
// Makes the renderer's components that scene files name known by their type
// names: "Camera".
=======
// Makes the rendering components that scene and template files set up known by
// their type names: "MeshFilter" and "MeshRenderer".
>>>>>>> vehicle-factory
class RenderComponentTypes {
public:
    static void Register();
};

} // namespace Platform
