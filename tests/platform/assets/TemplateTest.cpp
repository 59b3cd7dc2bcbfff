/*
 * Checks how object templates become trees of game objects and what keeps a template loaded.
 * Instances are made either directly from a loaded template or by key through an operation that
 * runs over frames; the latter hold their template until they are released or swept. The tests
 * read the callback journal for the order of setup and use weak pointers to see the template go.
 * The fixture's helpers keep or drop their own handles on purpose, since a forgotten one would
 * hide an unload.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../ExpectMaths.h"
#include "../FileComponents.h"
#include "platform/assets/Assets.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"

using namespace Platform;
using namespace FileTest;
using PlatformTest::ExpectNear;
using PlatformTest::ExpectSameRotation;
using Lines = std::vector<std::string>;

namespace {

class Templates : public testing::Test {
protected:
    void SetUp() override { UseFixtureContent(); }
    // Releases what LoadCrate left open. Copies of a handle name the same load, so those a test
    // has released through m_handles are invalid here and skipped; releasing them again would log
    // an error.
    void TearDown() override {
        for (AssetHandle<ObjectTemplate>& handle : m_handles) {
            if (handle.IsValid()) handle.Release();
        }
    }

    // The handle is stored, so the template stays loaded until TearDown even if the caller drops
    // the pointer. A failed load gives null.
    std::shared_ptr<ObjectTemplate> LoadCrate() {
        AssetHandle<ObjectTemplate> handle = Assets::LoadAsync<ObjectTemplate>("templates/Crate");
        RunUntilDone(runner, *handle.operation());
        m_handles.push_back(handle);
        return handle.result();
    }

    // Runs frames until the operation ends, without checking for failure. The handle list is not
    // touched: the instance itself is what holds the template.
    std::shared_ptr<InstantiateOperation> InstantiateCrate(Vec3 _position, GameObject* _parent = nullptr) {
        auto operation = Assets::InstantiateAsync("templates/Crate", _position, Quat::Identity(), _parent);
        RunUntilDone(runner, *operation);
        return operation;
    }

    // A weak hold on the crate template as the registry has it now.
    std::weak_ptr<ObjectTemplate> WatchCrate() {
        // The pointer LoadCrate returns is a temporary and dies with this statement. Releasing the
        // newest handle next removes the helper's other hold, so the watch shows whether instances
        // or the cache still keep the template.
        std::weak_ptr<ObjectTemplate> watch = LoadCrate();
        m_handles.back().Release();
        return watch;
    }

    HeadlessRunner runner;

private:
    std::vector<AssetHandle<ObjectTemplate>> m_handles;
};

} // namespace

TEST_F(Templates, InstancesGoUnderTheirParentAtThePoseWithTheirSettings) {
    std::shared_ptr<ObjectTemplate> crate = LoadCrate();
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->name, "Crate");
    GameObject& holder = GameObject::Create("Holder");
    // The holder is moved and turned so that world and local pose differ: an instance placed by
    // local values would not end at (1, 2, 3).
    holder.transform().localPosition = {10.0f, 0.0f, 0.0f};
    holder.transform().localRotation = Quat::Euler(0.0f, 90.0f, 0.0f);

    LogCapture capture;
    Quat turn = Quat::Euler(0.0f, 45.0f, 0.0f);
    GameObject& root = crate->Instantiate({1.0f, 2.0f, 3.0f}, turn, &holder);
    EXPECT_EQ(root.name, "Crate");
    EXPECT_EQ(root.parent(), &holder);
    ExpectNear(root.transform().position(), {1.0f, 2.0f, 3.0f}); // the file's own position gives way
    ExpectSameRotation(root.transform().rotation(), turn);
    GameObject& lid = *root.children().at(0);
    ExpectNear(lid.transform().localPosition, {0.0f, 1.0f, 0.0f});

    const Turntable& table = *root.GetComponent<Turntable>();
    EXPECT_EQ(table.speed, 12.0f);
    // References in the file are resolved to the objects of this very instance, the root's lid and
    // its components, not to names looked up in the scene.
    EXPECT_EQ(table.target.get(), &lid);
    EXPECT_EQ(table.camera.get(), lid.GetComponent<EarlyProbe>());
    ASSERT_EQ(table.marks.size(), 2u);
    EXPECT_EQ(table.marks[0].get(), &lid.transform());
    EXPECT_EQ(table.marks[1].get(), &root.transform());

    // References stay inside the template: "../.." does not reach the holder.
    const Turntable& hinge = *lid.GetComponent<Turntable>();
    EXPECT_FALSE(hinge.target);
    EXPECT_FALSE(hinge.camera);
    EXPECT_TRUE(capture.Contains(
        R"([Scene] templates/Crate.json: Crate/Lid (Turntable): "target" names no object of the file at "../..")"));
    EXPECT_TRUE(capture.Contains(R"(Crate/Lid (Turntable): "camera" names an object without a FileTest::EarlyProbe)"));
    EXPECT_EQ(capture.lines().size(), 2u);
    // The settings of the whole tree are read before the first Awake, so an Awake can rely on its
    // references. The lid's probe then wakes ahead of its parent because its ExecutionOrder is
    // -100; the two turntables follow, root first.
    EXPECT_EQ(Journal(), (Lines{"crate.ReadSettings", "lid.ReadSettings", "hinge.ReadSettings", "lid.Awake",
                                "crate.Awake", "hinge.Awake"}));

    // Each instance is a tree of its own.
    GameObject& other = crate->Instantiate({0.0f, 0.0f, 0.0f}, Quat::Identity());
    EXPECT_EQ(other.parent(), nullptr);
    EXPECT_EQ(other.scene(), Scenes::activeScene());
    // The target is this instance's own lid; a reference shared through the template would point
    // into the first tree.
    EXPECT_EQ(other.GetComponent<Turntable>()->target.get(), other.children().at(0));
}

TEST_F(Templates, InstancesUnderAnInactiveParentWakeWhenTheyLeaveIt) {
    std::shared_ptr<ObjectTemplate> crate = LoadCrate();
    GameObject& holder = GameObject::Create("VehicleSpawn");
    holder.SetActive(false);
    GameObject& root = crate->Instantiate({4.0f, 0.0f, 0.0f}, Quat::Identity(), &holder);
    // Under an inactive parent the settings are read at once, but no Awake runs.
    EXPECT_EQ(Journal(), (Lines{"crate.ReadSettings", "lid.ReadSettings", "hinge.ReadSettings"}));
    // Leaving the inactive holder makes the tree active, which runs the delayed Awake calls within
    // this call, in the usual order. The settings are not read again.
    root.SetParent(nullptr);
    EXPECT_EQ(Journal(), (Lines{"crate.ReadSettings", "lid.ReadSettings", "hinge.ReadSettings", "lid.Awake",
                                "crate.Awake", "hinge.Awake"}));
    ExpectNear(root.transform().position(), {4.0f, 0.0f, 0.0f});
}

TEST_F(Templates, InstancesKeepTheirTemplateLoadedUntilTheLastIsReleased) {
    auto first = InstantiateCrate({1.0f, 0.0f, 0.0f});
    auto second = InstantiateCrate({2.0f, 0.0f, 0.0f});
    ASSERT_FALSE(first->failed());
    ASSERT_NE(first->instance(), nullptr);
    ExpectNear(second->instance()->transform().position(), {2.0f, 0.0f, 0.0f});
    // Taken after both instances exist, with the helper's handle already released, so from here on
    // the instances are what keeps the template.
    std::weak_ptr<ObjectTemplate> crate = WatchCrate();
    std::int64_t identity = crate.lock()->identity();

    GameObject& plain = GameObject::Create("plain");
    // An object that InstantiateAsync did not make is refused and left alive.
    EXPECT_FALSE(Assets::ReleaseInstance(plain));
    EXPECT_FALSE(plain.destroyed());

    EXPECT_TRUE(Assets::ReleaseInstance(*first->instance()));
    // The object still exists until the frame ends, so it can be passed again, but its hold was
    // already given back. Counting it twice would unload the template under the second instance.
    EXPECT_FALSE(Assets::ReleaseInstance(*first->instance())); // once
    runner.RunFrame();
    EXPECT_EQ(first->instance(), nullptr); // destroyed at the end of the frame
    EXPECT_FALSE(crate.expired());

    EXPECT_TRUE(Assets::ReleaseInstance(*second->instance()));
    // The template goes with the last release, before a frame has run, and the load below has to
    // make a new one.
    EXPECT_TRUE(crate.expired());
    EXPECT_NE(LoadCrate()->identity(), identity);
}

TEST_F(Templates, InstancesDestroyedWithTheirSceneLetTheTemplateGoAtTheSweep) {
    // A scene of its own for the instance, so that unloading it destroys the instance without a
    // call to ReleaseInstance.
    auto empty = SceneManager::LoadSceneAsync("Empty");
    RunUntilDone(runner, *empty);
    auto instance = InstantiateCrate({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(instance->instance()->scene(), empty->scene());
    std::weak_ptr<ObjectTemplate> crate = WatchCrate();

    RunUntilDone(runner, *SceneManager::UnloadSceneAsync(empty->scene()));
    EXPECT_EQ(instance->instance(), nullptr);
    // Destruction with the scene does not give the hold back by itself; the sweep finds the
    // instance gone and drops the template then.
    EXPECT_FALSE(crate.expired());
    auto sweep = Assets::UnloadUnusedAssets();
    EXPECT_TRUE(sweep->isDone());
    EXPECT_TRUE(crate.expired());
}

TEST_F(Templates, AnInstantiationFailsWithoutItsTemplateOrItsParent) {
    LogCapture capture;
    auto missing = Assets::InstantiateAsync("templates/Nothing", {}, Quat::Identity());
    RunUntilDone(runner, *missing);
    EXPECT_TRUE(missing->failed());
    EXPECT_EQ(missing->instance(), nullptr);
    EXPECT_TRUE(capture.Contains("[Assets] there is no asset with the key \"templates/Nothing\""));

    // Keeps the template available, so the missing parent is what makes the instantiation fail. It
    // is also the one hold that should remain for the last check.
    AssetHandle<ObjectTemplate> held = Assets::LoadAsync<ObjectTemplate>("templates/Crate");
    GameObject& parent = GameObject::Create("parent");
    auto orphan = Assets::InstantiateAsync("templates/Crate", {}, Quat::Identity(), &parent);
    // Destroyed before a frame has run, so the operation finds its parent gone when it comes to
    // build the instance.
    Object::DestroyImmediate(&parent);
    RunUntilDone(runner, *orphan);
    EXPECT_TRUE(orphan->failed());
    EXPECT_TRUE(capture.Contains("[Assets] the parent meant for an instance of \"templates/Crate\" is gone"));
    // Not even ReadSettings was called, so no component of the crate was set up before the
    // failure.
    EXPECT_TRUE(Journal().empty());
    // The failed instantiation holds the template no more.
    std::weak_ptr<ObjectTemplate> crate = held.result();
    held.Release();
    EXPECT_TRUE(crate.expired());
}
