/*
 * Checks when components are created, enabled, started, stepped, disabled and destroyed as their
 * objects are activated, moved or destroyed. Probes write each callback to a journal shared by the
 * whole program, and the tests compare it with an expected list, often clearing it first to leave
 * out the setup. Some probes carry actions that run inside a callback, which is how the tests
 * change the scene in the middle of a frame. Creation and immediate destruction write their lines
 * during the call itself, while Start and the steps need the runner to run a frame.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Probe.h"
#include "platform/base/Log.h"
#include "platform/scene/CreationBatch.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Scenes.h"

using namespace Platform;
using namespace ScenePlatformTest;

namespace {

// One fixed step per frame: frames of 0.02 s at the default step.
class ComponentLifecycle : public testing::Test {
protected:
    // The journal is a static that outlives each test, so lines from an earlier one would spoil
    // the comparisons.
    void SetUp() override { Journal().clear(); }
    HeadlessRunner runner{0.02};
};

} // namespace

TEST_F(ComponentLifecycle, AddedToAnActiveObjectIsCreatedAtOnceAndStartsBeforeItsFirstStep) {
    GameObject& object = GameObject::Create("a");
    Probe& probe = object.AddComponent<Probe>("a");
    EXPECT_EQ(Journal(), (Lines{"a.Awake", "a.OnEnable"}));
    EXPECT_TRUE(probe.isActiveAndEnabled());
    runner.RunFrames(2);
    // Start appears once, in the first frame and before FixedUpdate; the second frame repeats just
    // the four step callbacks.
    EXPECT_EQ(Journal(), (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.OnAfterRigidStep", "a.Update",
                                "a.LateUpdate", "a.FixedUpdate", "a.OnAfterRigidStep", "a.Update", "a.LateUpdate"}));
}

TEST_F(ComponentLifecycle, InactiveObjectsCreateTheirComponentsWhenFirstActivated) {
    GameObject& object = GameObject::Create("a");
    object.SetActive(false);
    Probe& on = object.AddComponent<Probe>("on");
    Probe& off = object.AddComponent<Probe>("off");
    off.setEnabled(false);
    // A frame goes by to show that the runner does not create components on an inactive object
    // either.
    runner.RunFrame();
    EXPECT_TRUE(Journal().empty());

    object.SetActive(true);
    // A disabled component is created but not enabled.
    EXPECT_EQ(Journal(), (Lines{"on.Awake", "on.OnEnable", "off.Awake"}));
    EXPECT_TRUE(on.isActiveAndEnabled());
    EXPECT_FALSE(off.isActiveAndEnabled());

    Journal().clear();
    off.setEnabled(true);
    // Enabling twice gives one OnEnable, since the second call changes nothing.
    off.setEnabled(true);
    EXPECT_EQ(Journal(), (Lines{"off.OnEnable"}));
    runner.RunFrame();
    // Both start only now: "on" was enabled earlier, but no frame has run since the object became
    // active.
    EXPECT_EQ(Calls("Start"), (Lines{"on", "off"}));

    Journal().clear();
    off.setEnabled(false);
    runner.RunFrame();
    // Disabling writes OnDisable at once, and the frame that follows adds no lifecycle line for
    // either probe.
    EXPECT_EQ(LifecycleLines(), (Lines{"off.OnDisable"}));
    EXPECT_EQ(Calls("Update"), (Lines{"on"}));
}

TEST_F(ComponentLifecycle, ADisabledComponentStartsWhenFirstEnabled) {
    GameObject& object = GameObject::Create("a");
    object.SetActive(false);
    Probe& late = object.AddComponent<Probe>("late");
    late.setEnabled(false);
    object.SetActive(true);
    // Awake has run by now, but Start waits for the component to be enabled, however many frames
    // pass.
    runner.RunFrames(2);
    EXPECT_TRUE(Calls("Start").empty());
    late.setEnabled(true);
    runner.RunFrame();
    EXPECT_EQ(LifecycleLines(), (Lines{"late.Awake", "late.OnEnable", "late.Start"}));
}

TEST_F(ComponentLifecycle, DeactivatingAParentDisablesItsActiveSubtreeInHierarchyOrder) {
    GameObject& root = GameObject::Create("root");
    GameObject& child = GameObject::Create("child");
    GameObject& grand = GameObject::Create("grand");
    GameObject& sleeper = GameObject::Create("sleeper");
    child.SetParent(&root);
    grand.SetParent(&child);
    // Made inactive by its own flag before it joins the tree, so its probe is not created and no
    // change to the root should touch it.
    sleeper.SetActive(false);
    sleeper.SetParent(&root);
    root.AddComponent<Probe>("root");
    child.AddComponent<Probe>("child");
    grand.AddComponent<Probe>("grand");
    sleeper.AddComponent<Probe>("sleeper");
    runner.RunFrame();
    Journal().clear();

    root.SetActive(false);
    EXPECT_EQ(Journal(), (Lines{"root.OnDisable", "child.OnDisable", "grand.OnDisable"}));
    // Deactivating the root leaves the flags of its descendants alone; only their state in the
    // hierarchy changes. That is why they come back when the root is activated again.
    EXPECT_TRUE(grand.activeSelf());
    EXPECT_FALSE(grand.activeInHierarchy());
    runner.RunFrame();
    // Still the three OnDisable lines: the frame stepped nothing in the inactive tree.
    EXPECT_EQ(Journal().size(), 3u);

    Journal().clear();
    root.SetActive(true);
    // Created once only; the object inactive itself stays untouched.
    EXPECT_EQ(Journal(), (Lines{"root.OnEnable", "child.OnEnable", "grand.OnEnable"}));
    runner.RunFrame();
    // Start is not repeated after reactivation, because these probes started in the frame before
    // the root was switched off.
    EXPECT_TRUE(Calls("Start").empty());
    EXPECT_EQ(Calls("Update"), (Lines{"root", "child", "grand"}));
}

TEST_F(ComponentLifecycle, ExecutionOrderRulesEveryPass) {
    GameObject& object = GameObject::Create("o");
    {
        // Holds creation back until the end of this block, so all six are known before the first
        // Awake and can be sorted. Without it each would be created within its own AddComponent
        // call.
        CreationBatch batch;
        object.AddComponent<OrderedProbe<0>>("game1");
        object.AddComponent<OrderedProbe<-100>>("cars");
        object.AddComponent<OrderedProbe<-1000>>("boot");
        object.AddComponent<Probe>("game2");
        object.AddComponent<OrderedProbe<-900>>("loading");
        object.AddComponent<OrderedProbe<-200>>("session");
        EXPECT_TRUE(Journal().empty());
    }
    // Ascending order values: -1000, -900, -200, -100, then the two zeros. "game1" and "game2"
    // tie, Probe having the default order, and keep the order in which they were added.
    const Lines order{"boot", "loading", "session", "cars", "game1", "game2"};
    EXPECT_EQ(Calls("Awake"), order);
    EXPECT_EQ(Calls("OnEnable"), order);
    // Each component is created and enabled before the next one is created.
    EXPECT_EQ(Journal()[0], "boot.Awake");
    EXPECT_EQ(Journal()[1], "boot.OnEnable");
    // The lookup gives "game1" with order 0, the first one added, and not "boot" with -1000:
    // sorting the callbacks does not rearrange the object's own components.
    EXPECT_EQ(object.GetComponent<Probe>()->executionOrder(), 0);

    runner.RunFrame();
    for (const char* pass : {"Start", "FixedUpdate", "OnAfterRigidStep", "Update", "LateUpdate"}) {
        EXPECT_EQ(Calls(pass), order) << pass;
    }
    object.SetActive(false);
    // Compared before the object is reactivated and destroyed, since disabling all six again would
    // add to this list.
    EXPECT_EQ(Calls("OnDisable"), order);
    object.SetActive(true);
    Object::DestroyImmediate(&object);
    EXPECT_EQ(Calls("OnDestroy"), order);
}

TEST_F(ComponentLifecycle, ALaterComponentOfLowerOrderStillRunsFirst) {
    GameObject& object = GameObject::Create("o");
    object.AddComponent<Probe>("plain");
    GameObject::Create("boot").AddComponent<OrderedProbe<-1000>>("boot");
    // Outside a batch creation follows the calls.
    EXPECT_EQ(Calls("Awake"), (Lines{"plain", "boot"}));
    runner.RunFrame();
    // Updates are sorted across objects, so "boot" at -1000 comes before "plain" at 0 although it
    // was created later on another object.
    EXPECT_EQ(Calls("Update"), (Lines{"boot", "plain"}));
}

TEST_F(ComponentLifecycle, DestroyTakesTheObjectOutAtOnceAndDestroysItAtTheEndOfTheFrame) {
    GameObject& victim = GameObject::Create("victim");
    GameObject& child = GameObject::Create("child");
    child.SetParent(&victim);
    victim.AddComponent<Probe>("victim");
    child.AddComponent<Probe>("child");
    Ptr<GameObject> victimPtr = victim;
    Ptr<Probe> childProbe = child.GetComponent<Probe>();
    bool done = false;
    bool aliveAfterDestroy = false;
    // Order -1 puts the killer ahead of the victims at 0, so its Update runs before theirs in the
    // same frame.
    GameObject::Create("killer").AddComponent<OrderedProbe<-1>>(
        "killer", std::map<std::string, std::function<void()>>{{"Update", [&] {
                                                                    if (done) return;
                                                                    done = true;
                                                                    Object::Destroy(&victim);
                                                                    Object::Destroy(&victim); // twice is once
                                                                    // Read inside the same callback, where the pointer
                                                                    // must still hold because destruction is only
                                                                    // scheduled.
                                                                    aliveAfterDestroy = static_cast<bool>(victimPtr);
                                                                }}});
    Journal().clear();
    bool aliveAtRender = true;
    // Render comes after the end-of-frame destruction, so the pointer should read null here.
    auto token = FrameLoop::render.Add([&] { aliveAtRender = static_cast<bool>(victimPtr); });

    runner.RunFrame();
    // The hook captures locals of this test by reference and this fixture does not clear the
    // hooks, so it has to be taken out here.
    FrameLoop::render.Remove(token);
    EXPECT_TRUE(aliveAfterDestroy);
    EXPECT_FALSE(aliveAtRender);
    EXPECT_FALSE(childProbe);
    // The victims took part in the fixed step, which came before the killer's Update, but get no
    // Update or LateUpdate. Their OnDisable waits for the end of the frame, where the whole
    // subtree is disabled before any of it is destroyed.
    EXPECT_EQ(Journal(),
              (Lines{"killer.Start", "victim.Start", "child.Start", "killer.FixedUpdate", "victim.FixedUpdate",
                     "child.FixedUpdate", "killer.OnAfterRigidStep", "victim.OnAfterRigidStep",
                     "child.OnAfterRigidStep", "killer.Update", "killer.LateUpdate", "victim.OnDisable",
                     "child.OnDisable", "victim.OnDestroy", "child.OnDestroy"}));
    EXPECT_TRUE(Scenes::activeScene().FindRoot("victim") == nullptr);
}

TEST_F(ComponentLifecycle, DestroyImmediateRunsDisableAndDestroyNow) {
    GameObject& object = GameObject::Create("o");
    Probe& a = object.AddComponent<Probe>("a");
    Probe& b = object.AddComponent<Probe>("b");
    b.setEnabled(false);
    // Taken before the destruction, so that the check below shows an existing pointer turning
    // null.
    Ptr<Probe> aPtr = a;
    Journal().clear();

    Object::DestroyImmediate(&object);
    // A disabled component is destroyed without being disabled again.
    EXPECT_EQ(Journal(), (Lines{"a.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
    EXPECT_FALSE(aPtr);
    // The object and its component can still be asked this after DestroyImmediate, as no frame has
    // run since.
    EXPECT_TRUE(object.destroyed());
    EXPECT_TRUE(a.destroyed());
    // Destroying it again adds no callbacks, so the journal stays at three lines.
    Object::DestroyImmediate(&object);
    EXPECT_EQ(Journal().size(), 3u);
}

TEST_F(ComponentLifecycle, ComponentsThatWereNeverCreatedAreNotDestroyed) {
    GameObject& object = GameObject::Create("o");
    object.SetActive(false);
    // Its object is inactive, so Awake has not run; OnDestroy is paired with Awake and must stay
    // away too.
    object.AddComponent<Probe>("never");
    Object::DestroyImmediate(&object);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ComponentLifecycle, DestroyingOneComponentLeavesTheRest) {
    GameObject& object = GameObject::Create("o");
    Probe& gone = object.AddComponent<Probe>("gone");
    Probe& kept = object.AddComponent<Probe>("kept");
    Object::Destroy(&gone);
    EXPECT_EQ(object.GetComponent<Probe>(), &gone); // until the end of the frame
    runner.RunFrame();
    // "gone" misses even this first frame's Update, although it stays on the object until the
    // frame ends.
    EXPECT_EQ(Calls("Update"), (Lines{"kept"}));
    EXPECT_EQ(Calls("OnDestroy"), (Lines{"gone"}));
    EXPECT_EQ(object.GetComponent<Probe>(), &kept);
    EXPECT_EQ(object.GetComponents<Probe>().size(), 1u);
    runner.RunFrame();
    EXPECT_EQ(Calls("Update"), (Lines{"kept", "kept"}));
}

TEST_F(ComponentLifecycle, ReparentingEnablesAndDisablesWhenActivityChanges) {
    GameObject& closed = GameObject::Create("closed");
    closed.SetActive(false);
    GameObject& open = GameObject::Create("open");
    GameObject& mover = GameObject::Create("mover");
    mover.AddComponent<Probe>("mover");
    GameObject& sleeper = GameObject::Create("sleeper");
    // Moved under the inactive parent before the probe is added, so the probe is not created yet.
    sleeper.SetParent(&closed);
    sleeper.AddComponent<Probe>("sleeper");
    Journal().clear();

    mover.SetParent(&closed);
    mover.SetParent(&open);
    sleeper.SetParent(&open);
    mover.SetParent(&open); // already there
    // The mover was active, so it is disabled under "closed" and enabled again under "open". The
    // sleeper had not been created, so its move brings Awake as well as OnEnable. The last,
    // repeated move writes nothing and does not change the order of the children.
    EXPECT_EQ(Journal(), (Lines{"mover.OnDisable", "mover.OnEnable", "sleeper.Awake", "sleeper.OnEnable"}));
    EXPECT_EQ(open.children(), (std::vector<GameObject*>{&mover, &sleeper}));
    EXPECT_TRUE(closed.children().empty());
    EXPECT_EQ(mover.parent(), &open);

    mover.SetParent(nullptr);
    EXPECT_EQ(mover.parent(), nullptr);
    // An object moved out to the top level goes to the end of the scene's roots.
    EXPECT_EQ(Scenes::activeScene().rootObjects().back(), &mover);
    // Going from an active parent to the top level leaves the mover active, so no callback is
    // added to the four.
    EXPECT_EQ(Journal().size(), 4u);
}

TEST_F(ComponentLifecycle, ReparentingUnderItsOwnDescendantIsRefused) {
    LogCapture capture;
    GameObject& top = GameObject::Create("top");
    GameObject& below = GameObject::Create("below");
    below.SetParent(&top);
    top.SetParent(&below);
    // An object counts as its own descendant here, so this is refused with the second of the two
    // errors.
    top.SetParent(&top);
    EXPECT_EQ(top.parent(), nullptr);
    // The refused calls leave the existing link as it was.
    EXPECT_EQ(below.parent(), &top);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    EXPECT_TRUE(capture.Contains("cannot put 'top' under its own descendant 'below'"));
}

TEST_F(ComponentLifecycle, ACallbackThatThrowsIsLoggedWithItsComponentAndTheOthersGoOn) {
    LogCapture capture;
    GameObject::Create("first").AddComponent<Probe>("first");
    GameObject::Create("bad object")
        .AddComponent<Probe>(
            "bad", std::map<std::string, std::function<void()>>{{"Awake", [] { throw std::runtime_error("no awake"); }},
                                                                {"Update", [] { throw std::runtime_error("boom"); }},
                                                                {"LateUpdate", [] { throw 42; }}});
    GameObject::Create("last").AddComponent<Probe>("last");
    // Creation went on: the failing component was still enabled.
    EXPECT_EQ(Calls("OnEnable"), (Lines{"first", "bad", "last"}));

    runner.RunFrames(2);
    // A probe that throws in one frame is called again in the next; it is not disabled for having
    // thrown.
    EXPECT_EQ(Calls("Update"), (Lines{"first", "bad", "last", "first", "bad", "last"}));
    EXPECT_EQ(Calls("LateUpdate"), (Lines{"first", "bad", "last", "first", "bad", "last"}));
    // One from Awake, two from Update and two from LateUpdate over the two frames.
    EXPECT_EQ(capture.Count(LogLevel::Error), 5);
    EXPECT_TRUE(capture.Contains("[ScenePlatformTest::Probe] Awake threw on 'bad object': no awake"));
    EXPECT_TRUE(capture.Contains("[ScenePlatformTest::Probe] Update threw on 'bad object': boom"));
    // The thrown value is an int, not a std::exception, so there is no message to print.
    EXPECT_TRUE(capture.Contains("[ScenePlatformTest::Probe] LateUpdate threw on 'bad object': unknown exception"));
}

TEST_F(ComponentLifecycle, AComponentAddedDuringAFrameStartsBeforeItsFirstStepOfTheNext) {
    GameObject& host = GameObject::Create("host");
    Probe* late = nullptr;
    host.AddComponent<Probe>(
        "spawner", std::map<std::string, std::function<void()>>{{"Update", [&] {
                                                                     // Adds the probe once, though this Update runs in
                                                                     // both frames.
                                                                     if (!late)
                                                                         late = &host.AddComponent<Probe>("late");
                                                                 }}});
    runner.RunFrame();
    // Created and enabled within the spawner's Update, but without a Start: this frame's starts
    // have already been made.
    EXPECT_EQ(LifecycleLines(),
              (Lines{"spawner.Awake", "spawner.OnEnable", "spawner.Start", "late.Awake", "late.OnEnable"}));
    // Nor does the newcomer join the LateUpdate that still follows in the frame it was added in.
    EXPECT_TRUE(Calls("LateUpdate") == (Lines{"spawner"}));
    Journal().clear();
    runner.RunFrame();
    // Its Start comes before the first FixedUpdate of the frame, even before that of the older
    // spawner.
    EXPECT_EQ(Journal(), (Lines{"late.Start", "spawner.FixedUpdate", "late.FixedUpdate", "spawner.OnAfterRigidStep",
                                "late.OnAfterRigidStep", "spawner.Update", "late.Update", "spawner.LateUpdate",
                                "late.LateUpdate"}));
}

TEST_F(ComponentLifecycle, AwakeMayDisableOrDeactivateBeforeEnable) {
    GameObject& object = GameObject::Create("o");
    Probe* self = nullptr;
    // Awake runs inside AddComponent, before this assignment is made, so the action finds the
    // component through the object. This relies on the component being attached before its Awake.
    self = &object.AddComponent<Probe>("shy", std::map<std::string, std::function<void()>>{
                                                  {"Awake", [&] { object.GetComponent<Probe>()->setEnabled(false); }}});
    GameObject& other = GameObject::Create("other");
    other.AddComponent<Probe>("hider",
                              std::map<std::string, std::function<void()>>{{"Awake", [&] { other.SetActive(false); }}});
    // Whether Awake disables the component or deactivates its object, OnEnable does not follow;
    // enabling looks at the state after Awake.
    EXPECT_EQ(Journal(), (Lines{"shy.Awake", "hider.Awake"}));
    EXPECT_FALSE(self->isActiveAndEnabled());
}

TEST_F(ComponentLifecycle, AnObjectDueForDestructionIsNotCreatedAnyMore) {
    GameObject& object = GameObject::Create("o");
    object.SetActive(false);
    object.AddComponent<Probe>("early");
    Object::Destroy(&object);
    // Activation would normally create "early", but its object is already scheduled for
    // destruction.
    object.SetActive(true);
    // Adding to an object that is active but due for destruction does not create the component
    // either.
    object.AddComponent<Probe>("late");
    runner.RunFrame();
    // Never created, so never destroyed either.
    EXPECT_TRUE(Journal().empty());
}
