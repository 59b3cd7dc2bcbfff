#pragma once

namespace Platform {

// While one lives, components that become active (added to an active object,
// or on objects that become active) wait; when the outermost batch ends they
// are created and enabled together, in execution order. A scene or template
// load builds its objects and sets their stored values inside one, so that
// every component is created with its settings in place and the lowest
// execution orders first.
class CreationBatch {
public:
    CreationBatch();
    ~CreationBatch();
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;
};

} // namespace Platform
