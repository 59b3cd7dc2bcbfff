#pragma once

#include "platform/scene/Component.h"
#include "runtime/assets/KvTruss.h"

// The truss designer's place in a scene ("KvTrussDesigner" in scene files),
// next to the soft body whose truss it edits. Editing runs in tools through
// KvTrussDesigner; in the running game the component removes itself as soon as
// it starts, so it never touches a truss during play.
class KvTrussDesignerComponent final : public Platform::Component {
public:
    // The truss of the soft body on the same object, or null.
    KvTruss* trussData() const;

protected:
    void Start() override;
};
