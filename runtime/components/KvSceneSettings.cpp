/*
 * Brings a scene's simulation settings into range and hands them to a running soft-body world.
 * ReadSettings stores values as they come; Validate clamps them and, when a KvWorld exists, pushes
 * them and restarts the worker threads with the number WorkerCount works out.
 */
#include "runtime/components/KvSceneSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/base/SystemInfo.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvWorld.h"
#include "runtime/native/KvNative.h"

int32_t KvSceneSettings::WorkerCount(int32_t _setting, int32_t _processors) {
    // On 8 processors, -2 gives 6 and 12 gives 8; on 2 processors, -2 gives 0.
    return _setting < 0 ? _processors + _setting : std::min(_processors, _setting);
}

void KvSceneSettings::Validate(KvSceneSettings& _settings) {
    _settings.simulationStep = Platform::Time::fixedDeltaTime();
    _settings.substepPower = std::max(_settings.substepPower, 0);
    _settings.solverIterations = std::max(_settings.solverIterations, 1);
    // The test for not a number is needed because std::max would return it unchanged as its first
    // argument.
    _settings.globalPressure = std::isnan(_settings.globalPressure) ? 0.0f : std::max(_settings.globalPressure, 0.0f);
    if (!KvWorld::created()) return;
    const int32_t world = KvWorld::instance().worldID();
    KvNative::WorldSetSimulationStep(world, _settings.simulationStep);
    KvNative::WorldSetSimulationSubstepPower(world, _settings.substepPower);
    KvNative::WorldSetSolverIterations(world, _settings.solverIterations);
    KvNative::WorldSetGlobalGravity(world, _settings.globalGravity);
    KvNative::WorldSetGlobalPressure(world, _settings.globalPressure);
    // The old workers stop even when the new count is 0 or less, which leaves none running.
    KvNative::ThreadsStopWorkers();
    const int32_t workers = WorkerCount(_settings.m_workerThreads, Platform::SystemInfo::ProcessorCount());
    if (workers > 0) KvNative::ThreadsStartWorkers(workers);
}

void KvSceneSettings::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_simulationStep", simulationStep);
    _settings.Read("m_substepPower", substepPower);
    _settings.Read("m_solverIterations", solverIterations);
    _settings.Read("m_globalGravity", globalGravity);
    _settings.Read("m_globalPressure", globalPressure);
    _settings.Read("m_workerThreads", m_workerThreads);
    _settings.Read("m_asyncSimulation", asyncSimulation);
}
