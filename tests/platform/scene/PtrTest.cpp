/*
 * Checks that weak pointers to objects, transforms, components and interfaces read null once their
 * target is destroyed, at once or at the end of a frame. The pointers are made before the
 * destruction and read afterwards, so they must notice it by themselves. Destroying a parent has
 * to reach pointers into its children as well.
 */
#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Ptr.h"

using namespace Platform;

namespace {

struct IWheel {
    virtual ~IWheel() = default;
    virtual int Spokes() const = 0;
};

class Body : public Component {};

// IWheel is unrelated to Component, so a Ptr to it has to follow the life of an object that its
// own type does not reveal.
class Wheel : public Body, public IWheel {
public:
    int Spokes() const override { return 5; }
};

class WeakReferences : public testing::Test {
protected:
    HeadlessRunner runner;
};

} // namespace

TEST_F(WeakReferences, ReadNullOnceTheTargetIsDestroyedImmediately) {
    GameObject& car = GameObject::Create("car");
    GameObject& wheelObject = GameObject::Create("wheel");
    wheelObject.SetParent(&car);
    Wheel& wheel = wheelObject.AddComponent<Wheel>();
    Ptr<GameObject> carPtr = car;
    Ptr<Transform> wheelTransform = wheelObject.transform();
    Ptr<Wheel> wheelPtr = wheel;
    Ptr<Body> asBody = wheelPtr;
    Ptr<IWheel> asInterface = static_cast<IWheel*>(&wheel);
    Ptr<Wheel> copy = wheelPtr;

    EXPECT_EQ(asInterface->Spokes(), 5);
    EXPECT_TRUE(asBody == wheelPtr);
    EXPECT_TRUE(wheelPtr == &wheel);
    EXPECT_FALSE(wheelPtr == nullptr);

    // The wheel is a child of the car, so this also ends its transform and component, and with
    // them the converted and copied pointers.
    Object::DestroyImmediate(&car);
    for (bool alive : {static_cast<bool>(carPtr), static_cast<bool>(wheelTransform), static_cast<bool>(wheelPtr),
                       static_cast<bool>(asBody), static_cast<bool>(asInterface), static_cast<bool>(copy)}) {
        EXPECT_FALSE(alive);
    }
    EXPECT_EQ(wheelPtr.get(), nullptr);
    EXPECT_TRUE(wheelPtr == nullptr);
    // A Ptr made from a destroyed object is null from the start.
    EXPECT_FALSE(Ptr<Wheel>(wheel));
}

TEST_F(WeakReferences, StayNullAfterTheMemoryIsFreed) {
    GameObject& object = GameObject::Create("gone");
    Ptr<Body> body = object.AddComponent<Body>();
    Ptr<GameObject> objectPtr = object;
    Object::Destroy(&object);
    // Destroy is deferred, so both pointers stay valid until a frame has run.
    EXPECT_TRUE(body);
    EXPECT_TRUE(objectPtr);
    runner.RunFrames(2);
    EXPECT_FALSE(body);
    EXPECT_FALSE(objectPtr);
    EXPECT_TRUE(body == nullptr);
}

TEST_F(WeakReferences, OfADestroyedComponentLeaveItsObjectAlive) {
    GameObject& object = GameObject::Create("kept");
    Ptr<Body> body = object.AddComponent<Body>();
    Ptr<GameObject> objectPtr = object;
    Object::DestroyImmediate(body.get());
    EXPECT_FALSE(body);
    EXPECT_TRUE(objectPtr);
    EXPECT_EQ(object.GetComponent<Body>(), nullptr);
    Ptr<Body> none;
    EXPECT_FALSE(none);
    // An empty pointer and one whose target is gone compare equal, as both read null.
    EXPECT_TRUE(none == body);
}
