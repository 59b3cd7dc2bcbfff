#pragma once

#include <cstdint>

#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"

// The settings of a scene's soft-body world. A running world keeps the values it
// was created with, unless Validate pushes them.
class KvSceneSettings final : public Platform::Component {
public:
    // World step in seconds.
    float simulationStep = 0.01f;
    // Substeps per step = 2^power.
    int32_t substepPower = 0;
    // Solver passes per substep.
    int32_t solverIterations = 5;
    // m/s^2.
    Platform::Vec3 globalGravity{0.0f, -9.80665f, 0.0f};
    // Ambient pressure, Pa.
    float globalPressure = 101325.0f;
    // Advance on the worker threads between two physics steps.
    bool asyncSimulation = true;

    // n >= 0: at most n workers; n < 0: the processor count less -n.
    int32_t workerThreads() const { return m_workerThreads; }
    // Reaches a running world through Validate.
    void setWorkerThreads(int32_t _setting) { m_workerThreads = _setting; }

    // The worker count for a setting on a machine of `_processors` processors;
    // none are started when it is 0 or less.
    static int32_t WorkerCount(int32_t _setting, int32_t _processors);
    // The validation tools run when a value is edited: the step becomes the
    // engine's fixed step, the substep power at least 0, the iterations at least
    // 1, the pressure at least 0 (not a number becomes 0); then, with a world
    // running, the values and the worker count are pushed to it.
    static void Validate(KvSceneSettings& _settings);

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;

private:
    int32_t m_workerThreads = -2;
};
