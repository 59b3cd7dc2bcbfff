#pragma once

// Makes the physics components known to scene and template files by their type
// names: "KvSceneSettings", "KvSoftBody", "KvRigidBody", "KvStaticBody",
// "KvConstraint", and the designer's "KvTrussDesigner" and "KvDestroy". Each
// reads its stored settings under the names of its fields ("m_truss",
// "m_collision", ...), with the components' defaults for missing keys; assets
// are named by their resource paths ("Trusses/Crate"), other components by
// their objects' paths ("../Frame").
class KvComponentTypes {
public:
    static void Register();
};
