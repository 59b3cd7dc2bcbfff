/*
 * Keeps a list of named start-up callbacks and runs those of a phase in the order added, each at
 * most once; one that throws is logged and the rest still run.
 */
#include "platform/scene/StartupHooks.h"

#include <exception>
#include <vector>

#include "platform/base/Log.h"

namespace Platform {

namespace {

struct Hook {
    StartupPhase phase;
    std::string name;
    std::function<void()> run;
    bool done = false;
};

std::vector<Hook>& Hooks() {
    // Built on first use, so hooks can be added even from static initialisers of other files.
    static std::vector<Hook> s_hooks;
    return s_hooks;
}

} // namespace

void StartupHooks::Add(StartupPhase _phase, std::string _name, std::function<void()> _hook) {
    Hooks().push_back({_phase, std::move(_name), std::move(_hook)});
}

void StartupHooks::Run(StartupPhase _phase) {
    // By index: a hook may add others, which run in this pass when of this phase.
    for (std::size_t i = 0; i < Hooks().size(); ++i) {
        if (Hooks()[i].phase != _phase || Hooks()[i].done) continue;
        // Marked before the call, so neither a nested Run nor a throw makes it run again.
        Hooks()[i].done = true;
        // Copied because a hook that adds another may reallocate the list during its own call.
        std::function<void()> run = Hooks()[i].run;
        try {
            if (run) run();
        } catch (const std::exception& e) {
            Log::Error("[Startup] " + Hooks()[i].name + " threw: " + e.what());
        } catch (...) {
            Log::Error("[Startup] " + Hooks()[i].name + " threw an unknown exception");
        }
    }
}

void StartupHooks::RunAll() {
    Run(StartupPhase::Earliest);
    Run(StartupPhase::BeforeFirstScene);
}

} // namespace Platform
