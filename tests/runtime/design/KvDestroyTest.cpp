/*
 * Runs one headless frame over an object carrying a destroy component and checks which components
 * survive it, through pointers that turn false once their component is gone.
 */
#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Ptr.h"
#include "runtime/design/KvDestroy.h"

namespace {

class Marker final : public Platform::Component {};

} // namespace

TEST(KvDestroy, RemovesItsTargetAndItselfWhenItStarts) {
    Platform::HeadlessRunner runner{0.02};
    Platform::GameObject& object = Platform::GameObject::Create("Car");
    Marker& marker = object.AddComponent<Marker>();
    // A second component of the same type shows that the target is removed by identity, not by
    // type.
    Marker& other = object.AddComponent<Marker>();
    KvDestroy& destroy = object.AddComponent<KvDestroy>();
    destroy.target = &marker;
    Platform::Ptr<Marker> markerPtr(marker);
    Platform::Ptr<Marker> otherPtr(other);
    Platform::Ptr<KvDestroy> destroyPtr(destroy);
    // The plain references to removed components must not be used after this frame.
    runner.RunFrame();
    EXPECT_FALSE(markerPtr);
    EXPECT_FALSE(destroyPtr);
    EXPECT_TRUE(otherPtr);
    EXPECT_EQ(object.GetComponent<Marker>(), &other);
}

TEST(KvDestroy, WithoutATargetRemovesOnlyItself) {
    Platform::HeadlessRunner runner{0.02};
    Platform::GameObject& object = Platform::GameObject::Create("Car");
    Platform::Ptr<Marker> marker(object.AddComponent<Marker>());
    Platform::Ptr<KvDestroy> destroy(object.AddComponent<KvDestroy>());
    runner.RunFrame();
    EXPECT_FALSE(destroy);
    EXPECT_TRUE(marker);
}
