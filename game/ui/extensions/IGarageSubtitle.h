#pragma once

#include <string>

namespace Bentfold::UI {

// The optional second interface of a garage tile: its subtitle, already localized.
class IGarageSubtitle {
public:
    virtual ~IGarageSubtitle() = default;
    virtual std::string subtitle() = 0;
};

} // namespace Bentfold::UI
