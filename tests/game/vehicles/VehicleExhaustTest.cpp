/*
 * Checks that VehicleExhaust drives its pipes' particle systems from the throttle the controller
 * reports, not from the raw input. Build puts a car on the lift and hands two stopped pipes to the
 * component. The tests then set the controller's input, step frames and compare both multipliers
 * with the controller's state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "VehicleRig.h"
#include "game/vehicles/VehicleExhaust.h"
#include "platform/render/ParticleSystem.h"

namespace VehicleTest {

using Bentfold::Vehicles::VehicleExhaust;

class VehicleExhaustTest : public VehicleRig {
protected:
    VehicleExhaustTest() { Weightless(); }

    // A controlled car on the lift with two exhaust pipes, stopped until the first frame.
    void Build() {
        m_car = LiftedCar();
        Platform::GameObject& root = m_car.frame->gameObject();
        for (const char* name : {"ExhaustL", "ExhaustR"}) {
            Platform::GameObject& pipe = Platform::GameObject::Create(name);
            pipe.SetParent(&root, false);
            Platform::ParticleSystem& effect = pipe.AddComponent<Platform::ParticleSystem>();
            effect.playOnAwake = false;
            // Left stopped, so a pipe found playing after the first step was started by the
            // component.
            effect.Stop(true);
            m_pipes.push_back(&effect);
        }
        m_exhaust = &root.AddComponent<VehicleExhaust>();
        m_exhaust->setExhausts({m_pipes[0], m_pipes[1]});
    }

    // Speed runs from 1 to 3 and size from 0.15 to 0.5 as _p goes from 0 to 1; at 0.5 they are 2
    // and 0.325.
    void ExpectThrottle(float _p) {
        for (Platform::ParticleSystem* pipe : m_pipes) {
            EXPECT_FLOAT_EQ(pipe->startSpeedMultiplier, 1.0f + 2.0f * _p);
            EXPECT_FLOAT_EQ(pipe->startSizeMultiplier, 0.15f + 0.35f * _p);
        }
    }

    Car m_car;
    std::vector<Platform::ParticleSystem*> m_pipes;
    VehicleExhaust* m_exhaust = nullptr;
};

TEST_F(VehicleExhaustTest, ThePuffsFollowTheThrottleAndStopWithTheEngine) {
    Build();
    EXPECT_FALSE(m_pipes[0]->isPlaying());
    Steps(1);
    // Started when the component first ran, idling.
    for (Platform::ParticleSystem* pipe : m_pipes) EXPECT_TRUE(pipe->isPlaying());
    ExpectThrottle(0.0f);

    m_car.controller->input.throttle = 1.0f;
    Steps(10);
    const float ramped = m_car.controller->throttle();
    ASSERT_GT(ramped, 0.05f);
    ExpectThrottle(ramped);
    // The throttle ramps up over several frames; the cap of 200 ends the loop even if full
    // throttle is not reached.
    for (int i = 0; i < 200 && m_car.controller->throttle() < 1.0f; ++i) Steps(1);
    ExpectThrottle(m_car.controller->throttle());
    EXPECT_FLOAT_EQ(m_pipes[0]->startSpeedMultiplier, 3.0f);
    EXPECT_FLOAT_EQ(m_pipes[0]->startSizeMultiplier, 0.5f);

    // Braking or reversing counts as no throttle.
    m_car.controller->input.throttle = -1.0f;
    // Well below zero, an unclamped value would show: at -0.5 the formula gives speed 0, not the
    // idle 1.
    for (int i = 0; i < 200 && m_car.controller->throttle() > -0.5f; ++i) Steps(1);
    ASSERT_LT(m_car.controller->throttle(), 0.0f);
    ExpectThrottle(0.0f);

    // A stopped engine: particles of no size and no speed.
    m_car.controller->StopEngine();
    Steps(1);
    for (Platform::ParticleSystem* pipe : m_pipes) {
        EXPECT_EQ(pipe->startSpeedMultiplier, 0.0f);
        EXPECT_EQ(pipe->startSizeMultiplier, 0.0f);
    }
}

TEST_F(VehicleExhaustTest, AMissingPipeIsSkipped) {
    Build();
    Platform::Object::DestroyImmediate(&m_pipes[1]->gameObject());
    // Dropped here too, so ExpectThrottle does not read the destroyed pipe, while the component's
    // own list keeps both entries.
    m_pipes.pop_back();
    m_car.controller->input.throttle = 1.0f;
    Steps(10);
    EXPECT_EQ(m_exhaust->exhausts().size(), 2u);
    ExpectThrottle(m_car.controller->throttle());
}

} // namespace VehicleTest
