/*
 * Checks scenes and objects built directly in code, without files. It covers which scene a new
 * object joins, the order of the roots, what unloading destroys and what it spares, and how
 * components are found by type across scenes and along a hierarchy. The fixture gives each test
 * its own runner and an emptied journal. Apart from that the tests step no frames, so every effect
 * they check must be immediate.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Probe.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Scenes.h"

using namespace Platform;
using namespace ScenePlatformTest;

namespace {

class Marker : public Component {};
// Derives from Marker so that a search for the base type has to find it too, while a search for
// Special must pass over plain markers.
class Special : public Marker {};

class SceneRegistry : public testing::Test {
protected:
    // The journal is shared between tests, and one of them compares it whole, so entries left by
    // an earlier test would break it.
    void SetUp() override { Journal().clear(); }
    HeadlessRunner runner;
};

} // namespace

TEST_F(SceneRegistry, ObjectsGoToTheActiveSceneAndKeepTheirRootOrder) {
    // There is no scene at first. Creating an object without naming one makes the Untitled scene
    // and activates it.
    EXPECT_FALSE(Scenes::activeScene().IsValid());
    GameObject& first = GameObject::Create("first");
    Scene untitled = Scenes::activeScene();
    EXPECT_EQ(untitled.name(), "Untitled");
    EXPECT_EQ(first.scene(), untitled);

    Scene map = Scenes::CreateScene("Map");
    EXPECT_EQ(Scenes::activeScene(), untitled); // a new scene is not active by itself
    // Names need not be unique. Both spawn points stay in the root list in creation order, and
    // FindRoot gives the earlier one.
    GameObject& spawn1 = GameObject::Create("SpawnPoint", map);
    GameObject& other = GameObject::Create("Other", map);
    GameObject& spawn2 = GameObject::Create("SpawnPoint", map);
    EXPECT_EQ(map.rootObjects(), (std::vector<GameObject*>{&spawn1, &other, &spawn2}));
    EXPECT_EQ(map.FindRoot("SpawnPoint"), &spawn1);
    EXPECT_EQ(map.FindRoot("Missing"), nullptr);

    EXPECT_TRUE(Scenes::SetActiveScene(map));
    // This object also becomes a root of the map, which counts in the size check at the end.
    EXPECT_EQ(GameObject::Create("new").scene(), map);
    // Listed in creation order; making the map active did not move it to the front.
    EXPECT_EQ(Scenes::loadedScenes(), (std::vector<Scene>{untitled, map}));

    // A child moves to its parent's scene and leaves the roots.
    other.SetParent(&first);
    EXPECT_EQ(other.scene(), untitled);
    // The map had three roots and gained "new", which makes four; moving "other" under a parent
    // takes one away.
    EXPECT_EQ(map.rootObjects().size(), 3u);
}

TEST_F(SceneRegistry, UnloadingDestroysItsObjectsButNotTheKeptOnes) {
    Scene boot = Scenes::CreateScene("Boot");
    Scene garage = Scenes::CreateScene("Garage");
    GameObject& services = GameObject::Create("services", boot);
    GameObject& child = GameObject::Create("child", boot);
    child.SetParent(&services);
    services.AddComponent<Probe>("services");
    GameObject::Create("screen", boot).AddComponent<Probe>("screen");
    // Called on the child on purpose: the move climbs to the root and takes the whole tree,
    // because a child shares its parent's scene.
    Scenes::KeepAcrossLoads(child); // keeps its whole hierarchy
    EXPECT_EQ(services.scene(), Scenes::keptScene());
    EXPECT_EQ(child.scene(), Scenes::keptScene());
    EXPECT_EQ(Scenes::keptScene().name(), "KeptAcrossLoads");

    EXPECT_TRUE(Scenes::UnloadScene(boot));
    // The services lines stop at OnEnable, so moving to the kept scene neither disables nor
    // destroys a component. The screen is torn down inside the UnloadScene call itself, OnDisable
    // before OnDestroy.
    EXPECT_EQ(Journal(), (Lines{"services.Awake", "services.OnEnable", "screen.Awake", "screen.OnEnable",
                                "screen.OnDisable", "screen.OnDestroy"}));
    EXPECT_FALSE(boot.IsValid());
    // A handle to an unloaded scene can still be asked: it answers with an empty name and no
    // roots.
    EXPECT_EQ(boot.name(), "");
    EXPECT_TRUE(boot.rootObjects().empty());
    EXPECT_EQ(Scenes::activeScene(), garage);
    // Refusals are reported by the return value: the scene is already gone, and the kept scene can
    // be neither unloaded nor made active.
    EXPECT_FALSE(Scenes::UnloadScene(boot));
    EXPECT_FALSE(Scenes::UnloadScene(Scenes::keptScene()));
    EXPECT_FALSE(Scenes::SetActiveScene(Scenes::keptScene()));
    // The kept scene is not listed among the loaded ones.
    EXPECT_EQ(Scenes::loadedScenes(), (std::vector<Scene>{garage}));
    EXPECT_FALSE(services.destroyed());

    EXPECT_TRUE(Scenes::UnloadScene(garage));
    EXPECT_FALSE(Scenes::activeScene().IsValid());
    // Naming a dead scene throws; the object does not fall back to a new Untitled scene as it
    // would with no scene named.
    EXPECT_THROW(GameObject::Create("lost", garage), std::invalid_argument);
}

TEST_F(SceneRegistry, FindEveryComponentOfATypeInTheLoadedScenes) {
    Scene a = Scenes::CreateScene("A");
    Scene b = Scenes::CreateScene("B");
    Marker& first = GameObject::Create("1", a).AddComponent<Marker>();
    GameObject& hidden = GameObject::Create("2", a);
    // Switched off before the component is added, so the component has never been on an active
    // object.
    hidden.SetActive(false);
    Special& inactive = hidden.AddComponent<Special>();
    Special& inB = GameObject::Create("3", b).AddComponent<Special>();
    GameObject& kept = GameObject::Create("4", b);
    Marker& keptMarker = kept.AddComponent<Marker>();
    // Moves the object from B to the kept scene, which changes its place in the search order
    // below.
    Scenes::KeepAcrossLoads(kept);
    Marker& disabled = GameObject::Create("5", b).AddComponent<Marker>();
    disabled.setEnabled(false);

    // Results follow the scenes in order with the kept scene last, so the marker of "4" comes
    // after that of "5" although it was made earlier. A disabled component still counts; only an
    // inactive object hides its components.
    EXPECT_EQ(Scenes::FindObjectsOfType<Marker>(), (std::vector<Marker*>{&first, &inB, &disabled, &keptMarker}));
    EXPECT_EQ(Scenes::FindObjectsOfType<Marker>(true),
              (std::vector<Marker*>{&first, &inactive, &inB, &disabled, &keptMarker}));
    EXPECT_EQ(Scenes::FindObjectsOfType<Special>(), (std::vector<Special*>{&inB}));
    Object::DestroyImmediate(&inB);
    // The Special on the inactive object still exists, but this search leaves it out.
    EXPECT_TRUE(Scenes::FindObjectsOfType<Special>().empty());
}

TEST_F(SceneRegistry, ComponentsAreFoundOnTheObjectItsChildrenAndItsParents) {
    GameObject& root = GameObject::Create("root");
    GameObject& middle = GameObject::Create("middle");
    GameObject& leaf = GameObject::Create("leaf");
    GameObject& sibling = GameObject::Create("sibling");
    middle.SetParent(&root);
    leaf.SetParent(&middle);
    sibling.SetParent(&root);
    Marker& rootMarker = root.AddComponent<Marker>();
    // Added before the plain marker, which makes it the first match when Marker is asked for.
    Special& leafSpecial = leaf.AddComponent<Special>();
    Marker& leafMarker = leaf.AddComponent<Marker>();
    Special& siblingSpecial = sibling.AddComponent<Special>();

    EXPECT_EQ(leaf.GetComponent<Marker>(), &leafSpecial); // the first one of the type
    EXPECT_EQ(leaf.GetComponents<Marker>(), (std::vector<Marker*>{&leafSpecial, &leafMarker}));
    EXPECT_EQ(leaf.GetComponent<Probe>(), nullptr);
    // The search goes depth first: the leaf, two levels down through middle, comes before the
    // sibling one level down.
    EXPECT_EQ(root.GetComponentInChildren<Special>(), &leafSpecial);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), &rootMarker);
    EXPECT_EQ(root.GetComponentsInChildren<Special>(), (std::vector<Special*>{&leafSpecial, &siblingSpecial}));
    // Searching upwards starts at the object itself, just as searching downwards does.
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &leafSpecial);
    EXPECT_EQ(middle.GetComponentInParent<Marker>(), &rootMarker);
    // Only the line of parents is searched. The Specials on the leaf and the sibling lie outside
    // it.
    EXPECT_EQ(middle.GetComponentInParent<Special>(), nullptr);

    // Inactive objects count only when asked for.
    middle.SetActive(false);
    // Switching middle off hides the leaf below it as well, so the sibling is now the first match.
    EXPECT_EQ(root.GetComponentInChildren<Special>(), &siblingSpecial);
    EXPECT_EQ(root.GetComponentInChildren<Special>(true), &leafSpecial);
    EXPECT_EQ(root.GetComponentsInChildren<Special>(), (std::vector<Special*>{&siblingSpecial}));
    EXPECT_EQ(root.GetComponentsInChildren<Special>(true), (std::vector<Special*>{&leafSpecial, &siblingSpecial}));
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &rootMarker); // the inactive ones are passed over
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(true), &leafSpecial);
    // The starting object is inactive itself, so nothing under it counts, although the leaf has
    // two markers.
    EXPECT_EQ(middle.GetComponentInChildren<Marker>(), nullptr);
}

TEST_F(SceneRegistry, ObjectFlagsAndLayers) {
    LogCapture capture;
    // The name has no bearing on the flags: both start false and are set separately.
    GameObject& object = GameObject::Create("__Hidden__");
    EXPECT_FALSE(object.hidden);
    EXPECT_FALSE(object.neverSaved);
    object.hidden = true;
    object.neverSaved = true;
    EXPECT_EQ(object.layer(), 0);
    object.setLayer(31);
    EXPECT_EQ(object.layer(), 31);
    // Both bad layers are refused with one error each, and the last good value, 31, stays.
    object.setLayer(32);
    object.setLayer(-1);
    EXPECT_EQ(object.layer(), 31);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    EXPECT_TRUE(capture.Contains("layer 32 of '__Hidden__' is outside 0..31"));
    EXPECT_EQ(GameObject::Create().name, "GameObject");
}
