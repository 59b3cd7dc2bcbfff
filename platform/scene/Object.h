#pragma once

#include <memory>

namespace Platform {

template <class T> class Ptr;

// The base of everything a scene owns (objects, their transforms and components):
// it carries the liveness that Ptr reads and the two ways of destroying.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Destroyed objects stay in memory until the end of the frame, so code that
    // still holds a plain reference may finish; Ptr reads null at once.
    bool destroyed() const { return m_destroyed; }

    // Takes the object out of every later callback of this frame; its disable and
    // destroy callbacks run and it goes at the end of the frame.
    static void Destroy(Object* _object);
    // Runs the disable and destroy callbacks and destroys the object now.
    static void DestroyImmediate(Object* _object);

protected:
    Object() = default;

    // Marks the object gone for every Ptr; called once, when it is destroyed.
    void MarkDestroyed();

private:
    struct Anchor {
        bool alive = true;
    };

    template <class T> friend class Ptr;

    std::shared_ptr<Anchor> AnchorForPtr() const;

    mutable std::shared_ptr<Anchor> m_anchor; // made when the first Ptr is
    bool m_destroyed = false;
};

} // namespace Platform
