/*
 * Tests a stage type against a bit mask.
 */
#include "features/scenarios/data/ScenarioStage.h"

namespace Bentfold::Scenarios {

bool LowerIsBetter(ScenarioType _type) {
    // A negative type turns huge here and fails the bound, keeping the shift defined.
    const auto number = static_cast<uint32_t>(_type);
    return number < 32 && ((0x63u >> number) & 1u) != 0;
}

bool ScenarioStage::lowerIsBetter() const { return LowerIsBetter(type); }

} // namespace Bentfold::Scenarios
