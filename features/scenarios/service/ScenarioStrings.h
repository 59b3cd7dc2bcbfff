#pragma once

#include <span>
#include <string>

namespace Bentfold::Scenarios {

struct ScenarioStage;

// The career's texts, added to Loc in code so the feature carries its own
// words, and the functions that write goals, star marks and results.
class ScenarioStrings {
public:
    struct Row {
        const char* key;
        const char* en;
        const char* ru;
    };

    // Adds every row to Loc; a repeat replaces the rows with the same texts.
    static void Register();
    static std::span<const Row> entries();

    // "1:23.4": minutes, two-digit seconds, tenths (truncated); "--:--" below 0.
    static std::string Time(float _seconds);
    // "1:30": minutes and two-digit seconds of the whole seconds rounded up.
    static std::string Short(float _seconds);
    // "3rd" ("3-м" in Russian).
    static std::string Ordinal(int _place);
    // Rounded half to even, in groups of three digits: "2 500".
    static std::string Points(float _value);
    // The stage's goal sentence.
    static std::string Goal(const ScenarioStage& _stage);
    // The value a star count asks for.
    static std::string Mark(const ScenarioStage& _stage, int _stars);
    // A result value in the stage's unit.
    static std::string Value(const ScenarioStage& _stage, float _value);

private:
    static std::string Seconds(float _value, const char* _format);
};

} // namespace Bentfold::Scenarios
