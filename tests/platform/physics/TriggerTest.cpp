#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsScene.h"
#include "platform/base/Log.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Time.h"

using namespace Platform;
using namespace PhysicsTest;

namespace {

// The fixed steps run so far, counted as the frame loop's rigid step starts them.
int& StepNumber() {
    static int s_step = 0;
    return s_step;
}

// Every trigger report the listeners heard, as "step object event other". It outlives
// the scene, whose tear-down still reports exits.
std::vector<std::string>& Journal() {
    static std::vector<std::string> s_lines;
    return s_lines;
}

class Listener : public Component {
protected:
    void OnTriggerEnter(Collider& _other) override { Note("enter", _other); }
    void OnTriggerStay(Collider& _other) override { Note("stay", _other); }
    void OnTriggerExit(Collider& _other) override { Note("exit", _other); }

private:
    void Note(const std::string& _event, Collider& _other) {
        Journal().push_back(std::to_string(StepNumber()) + " " + name() + " " + _event + " " + _other.name());
    }
};

// A trigger box (1 m, at the origin) and a kinematic ball of radius 0.25 on a
// line along x through it, each listening.
class Triggers : public PhysicsScene {
protected:
    void SetUp() override {
        StepNumber() = 0;
        Journal().clear();
        m_counter = FrameLoop::rigidStep.Add([](float) { ++StepNumber(); });
        volume.setIsTrigger(true);
        ball.setIsKinematic(true);
        for (GameObject* object : {&volume.gameObject(), &ball.gameObject()}) object->AddComponent<Listener>();
    }
    void TearDown() override { FrameLoop::rigidStep.Remove(m_counter); }

    // Moves the ball 0.1 m along x each step, _steps times.
    void Slide(int _steps) {
        for (int i = 0; i < _steps; ++i) {
            ball.MovePosition(ball.position() + Vec3{0.1f, 0.0f, 0.0f});
            Steps(1);
        }
    }

    std::vector<std::string>& journal = Journal();
    BoxCollider& volume = Box("volume", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    RigidBody& ball = Body(Sphere("ball", {-1.5f, 0.0f, 0.0f}, 0.25f));

private:
    Event<float>::Token m_counter = 0;
};

std::vector<std::string> Reports(int _from, int _to, const std::string& _event) {
    std::vector<std::string> lines;
    for (int step = _from; step <= _to; ++step) {
        lines.push_back(std::to_string(step) + " volume " + _event + " ball");
        lines.push_back(std::to_string(step) + " ball " + _event + " volume");
    }
    return lines;
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> _parts) {
    std::vector<std::string> all;
    for (auto& part : _parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST_F(Triggers, EnterStayAndExitOncePerStepForBothObjects) {
    // The ball overlaps the box while its centre is within 0.75 m: after steps 8 to 22.
    Slide(30);
    EXPECT_EQ(journal, Concat({Reports(8, 8, "enter"), Reports(9, 22, "stay"), Reports(23, 23, "exit")}));
}

TEST_F(Triggers, OncePerStepWhenAFrameRunsSeveralSteps) {
    runner.frameTime = 0.06; // three fixed steps a frame
    ball.setPosition({0.0f, 0.0f, 0.0f});
    runner.RunFrames(2);
    EXPECT_EQ(journal, Concat({Reports(1, 1, "enter"), Reports(2, 6, "stay")}));
}

TEST_F(Triggers, ComeAfterTheStepAndItsAfterRigidStepCallbacks) {
    // A falling ball over the volume, watched at each point of the step.
    ball.setPosition({0.0f, 0.7f, 0.0f});
    ball.setIsKinematic(false);
    std::vector<std::string> order;
    struct Watcher : Component {
        std::vector<std::string>* order = nullptr;
        RigidBody* body = nullptr;
        void FixedUpdate() override { order->push_back("fixed " + std::to_string(body->position().y)); }
        void OnAfterRigidStep() override { order->push_back("after " + std::to_string(body->position().y)); }
        void OnTriggerEnter(Collider&) override { order->push_back("enter " + std::to_string(body->position().y)); }
        void OnTriggerStay(Collider&) override { order->push_back("stay"); }
    };
    auto& watcher = volume.gameObject().AddComponent<Watcher>();
    watcher.order = &order;
    watcher.body = &ball;
    auto hook = FrameLoop::afterRigidStep.Add([&] { order.push_back("hook " + std::to_string(ball.position().y)); });
    Steps(2);
    FrameLoop::afterRigidStep.Remove(hook);
    // 0.7 - 9.81 x 0.02^2 = 0.696076; the ball's bottom is inside the box from the start.
    EXPECT_EQ(order, (std::vector<std::string>{"fixed 0.700000", "hook 0.696076", "after 0.696076", "enter 0.696076",
                                               "fixed 0.696076", "hook 0.688228", "after 0.688228", "stay"}));
}

TEST_F(Triggers, NeedARigidBodyOnOneSide) {
    ball.setPosition({0.0f, 0.0f, 0.0f});
    ball.setEnabled(false); // its sphere is static now, inside the volume
    Steps(3);
    EXPECT_TRUE(journal.empty());
    ball.setEnabled(true);
    Steps(1);
    EXPECT_EQ(journal, Reports(4, 4, "enter"));
}

TEST_F(Triggers, SkipTheColliderOfTheirOwnBodyAndIgnoredLayers) {
    // The ball carries a trigger of its own, which overlaps the ball but reports
    // only the volume, and that not while their layers ignore each other.
    GameObject& aura = Object("aura", {0.0f, 0.0f, 0.0f});
    aura.SetParent(&ball.gameObject(), false);
    auto& auraSphere = aura.AddComponent<SphereCollider>();
    auraSphere.setIsTrigger(true);
    auraSphere.setRadius(0.5f);
    aura.setLayer(6);
    aura.AddComponent<Listener>();
    Physics::IgnoreLayerCollision(6, 0);
    ball.setPosition({0.0f, 0.0f, 0.0f});
    Steps(1);
    EXPECT_EQ(journal, Reports(1, 1, "enter"));

    journal.clear();
    Physics::IgnoreLayerCollision(6, 0, false);
    Steps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"2 volume stay ball", "2 ball stay volume", "2 volume enter aura",
                                                 "2 aura enter volume"}));
}

TEST_F(Triggers, AColliderLeavingTheWorldEndsItsOverlapsAtOnce) {
    ball.setPosition({0.0f, 0.0f, 0.0f});
    Steps(2);
    journal.clear();
    ball.gameObject().GetComponent<SphereCollider>()->setEnabled(false);
    EXPECT_EQ(journal, Reports(2, 2, "exit"));
    Steps(2);
    EXPECT_EQ(journal.size(), 2u) << "nothing more";

    // Destroyed: the one that stays hears it; deactivated: the same.
    ball.gameObject().GetComponent<SphereCollider>()->setEnabled(true);
    Steps(1);
    journal.clear();
    volume.gameObject().SetActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"5 ball exit volume"}));
    volume.gameObject().SetActive(true);
    Steps(1);
    journal.clear();
    Object::DestroyImmediate(&ball.gameObject());
    EXPECT_EQ(journal, (std::vector<std::string>{"6 volume exit ball"}));
    Steps(2);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(Triggers, ABodyFallsThroughATriggerAndIsReportedWhileInside) {
    ball.setIsKinematic(false);
    ball.setPosition({0.0f, 2.0f, 0.0f});
    Steps(60);
    EXPECT_LT(ball.position().y, -5.0f) << "triggers hold nothing up";
    int enters = 0;
    int exits = 0;
    int stays = 0;
    for (const std::string& line : journal) {
        if (line.find("volume enter") != std::string::npos) ++enters;
        if (line.find("volume exit") != std::string::npos) ++exits;
        if (line.find("volume stay") != std::string::npos) ++stays;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_GT(stays, 2);
}

TEST_F(Triggers, TwoTriggersReportEachOtherWhenOneMoves) {
    ball.gameObject().GetComponent<SphereCollider>()->setIsTrigger(true);
    ball.setPosition({0.0f, 0.0f, 0.0f});
    Steps(1);
    EXPECT_EQ(journal, Reports(1, 1, "enter"));
}

TEST_F(Triggers, AThrowingListenerStopsNoOther) {
    struct Thrower : Component {
        void OnTriggerEnter(Collider&) override { throw std::runtime_error("splash failed"); }
    };
    volume.gameObject().AddComponent<Thrower>();
    LogCapture capture;
    ball.setPosition({0.0f, 0.0f, 0.0f});
    Steps(2);
    EXPECT_TRUE(capture.Contains("splash failed"));
    EXPECT_EQ(journal, Concat({Reports(1, 1, "enter"), Reports(2, 2, "stay")}));
}
