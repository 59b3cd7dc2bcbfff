#pragma once

#include <functional>
#include <string>

namespace Platform {

enum class StartupPhase {
    Earliest,         // before any other code of the program runs
    BeforeFirstScene, // just before the first scene loads
};

// The hooks the program runs once at start-up, in one fixed place: every
// Earliest hook, then every BeforeFirstScene hook, each in the order added.
// The program adds them itself, so a feature left out of the build adds none.
class StartupHooks {
public:
    static void Add(StartupPhase _phase, std::string _name, std::function<void()> _hook);
    // Runs the hooks of _phase not run yet; what one throws is logged with its name.
    static void Run(StartupPhase _phase);
    // Earliest, then BeforeFirstScene.
    static void RunAll();
};

} // namespace Platform
