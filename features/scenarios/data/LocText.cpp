/*
 * Chooses the text at each call, so a language change shows at the next read.
 */
#include "features/scenarios/data/LocText.h"

#include "game/core/localization/Loc.h"

namespace Bentfold::Scenarios {

std::string LocText::value() const {
    if (Loc::language() == Language::Russian && !ru.empty()) return ru;
    return en;
}

} // namespace Bentfold::Scenarios
