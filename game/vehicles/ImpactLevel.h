#pragma once

namespace Bentfold::Vehicles {

// How hard a contact of a car's frame was, from its impulse.
enum class ImpactLevel : int { Light = 0, Weak = 1, Medium = 2, Strong = 3 };

} // namespace Bentfold::Vehicles
