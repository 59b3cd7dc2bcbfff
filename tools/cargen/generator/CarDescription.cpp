/*
 * Decides whether a car description can be built and derives the values the generators take from
 * it: the blended profile, the engines and wheel sets with their defaults, the impact thresholds
 * and the bucket's hinge. Problem runs its checks in a fixed order and returns the first failure
 * as a sentence, and some later checks count on earlier ones having passed. The derived values
 * check nothing themselves, so ProfileAt, for one, expects the station order that Problem
 * enforces.
 */
#include "tools/cargen/generator/CarDescription.h"

#include <algorithm>
#include <cmath>

namespace {

// Ids become folder names: lower-case letters, digits and underscores only.
bool IsId(const std::string& _text) {
    if (_text.empty() || _text.size() > 64) return false;
    return std::all_of(_text.begin(), _text.end(),
                       [](char _c) { return (_c >= 'a' && _c <= 'z') || (_c >= '0' && _c <= '9') || _c == '_'; });
}

// Sound folders are CamelCase ("Petrol4"); checked as an id once lowered, so none can climb out of the folder.
std::string ToLowerId(std::string _text) {
    // Only A to Z change, so a slash or a dot is still there for IsId to refuse: "Petrol4" becomes
    // "petrol4" and passes, "../x" does not.
    for (char& c : _text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return _text;
}

// Infinity would pass the comparison alone, so finiteness is tested too.
bool Positive(float _value) { return std::isfinite(_value) && _value > 0.0f; }

// The name opens the sentence, so callers pass it with its article; an empty result means the
// spring is usable.
std::string SpringProblem(const CarDescription::Spring& _spring, const std::string& _name) {
    if (!Positive(_spring.stiffness) || !Positive(_spring.damping) || !Positive(_spring.elastic) ||
        !Positive(_spring.stretching))
        return _name + " needs a stiffness, damping, elastic range and stretching above 0";
    return "";
}

} // namespace

CarDescription::Station CarDescription::ProfileAt(float _at) const {
    if (profile.empty()) return {};
    // Ahead of the first station its values hold unchanged, and the result carries that station's
    // `at`, not `_at`.
    if (_at <= profile.front().at) return profile.front();
    for (std::size_t i = 1; i < profile.size(); ++i) {
        const Station& a = profile[i - 1];
        const Station& b = profile[i];
        if (_at > b.at) continue;
        // `_at` lies past a.at, or an earlier return or pass would have taken it, and not past
        // b.at, so the divisor is above 0. Between stations at 1 m and 2 m with belts of 0.8 and
        // 1.0, an `_at` of 1.25 gives t = 0.25 and a belt of 0.85.
        const float t = (_at - a.at) / (b.at - a.at);
        return Station{_at, a.lift + (b.lift - a.lift) * t, a.belt + (b.belt - a.belt) * t,
                       a.roof + (b.roof - a.roof) * t};
    }
    // Reached past the last station, whose values then hold to the end.
    return profile.back();
}

std::vector<CarDescription::Engine> CarDescription::EngineList() const {
    if (!engines.empty()) return engines;
    // Power and sound repeat the defaults of Engine in the header, so a change to one belongs in
    // both.
    return {Engine{"Petrol 4", 80.0f, "Petrol4"}};
}

std::vector<CarDescription::WheelSet> CarDescription::WheelSetList() const {
    if (!wheelSets.empty()) return wheelSets;
    return {WheelSet{"Road", "Matters/Tyre", {0.62f, 0.64f, 0.66f}}};
}

std::string CarDescription::Problem() const {
    if (!IsId(id)) return "the id must be 1 to 64 lower-case letters, digits or underscores";
    if (!IsId(configuration)) return "the configuration must be 1 to 64 lower-case letters, digits or underscores";
    // The sums below need finite numbers: a NaN makes a test such as `>= length` false and would
    // slip through it.
    for (float value : {length, width, height, wheelbase, frontOverhang, track, rideHeight, mass})
        if (!Positive(value)) return "every dimension and the mass must be above 0";
    if (drivetrain != "FWD" && drivetrain != "RWD" && drivetrain != "AWD")
        return "the drivetrain must be \"FWD\", \"RWD\" or \"AWD\"";
    if (wheelbase + frontOverhang >= length) return "the wheelbase and front overhang leave no rear overhang";
    // The tyres' outer faces are track + wheel.width apart, so the 0.1 m is shared by both sides:
    // a car 1.6 m wide on 0.185 m tyres may have a track of up to about 1.515 m.
    if (track + wheel.width > width + 0.1f) return "the wheels stand out more than 5 cm on each side";
    if (!Positive(body.spacing) || body.spacing < 0.15f) return "the body's lattice spacing must be 0.15 m or more";
    if (body.layers < 2 || body.layers > 8) return "the body needs 2 to 8 node layers";
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (!(body.tumblehome >= 0.0f && body.tumblehome < 0.5f)) return "the tumblehome must lie in [0, 0.5)";
    if (!Positive(body.envelope)) return "the body's skin envelope must be above 0";
    if (!Positive(wheel.radius) || !Positive(wheel.width) || !Positive(wheel.rimRadius) ||
        wheel.rimRadius >= wheel.radius)
        return "the wheel needs a radius, a width and a rim radius below the radius";
    // Even, so that a left wheel's tread is the mirror image of a right one's.
    if (wheel.segments < 8 || wheel.segments > 32 || wheel.segments % 2 != 0)
        return "the wheel needs an even number of segments, 8 to 32";
    // What is left after the hub nodes must be above 0: the default 16 kg wheel with 3 kg hub
    // nodes keeps 10 kg.
    if (!Positive(wheel.hubMass) || !(wheel.mass > 2.0f * wheel.hubMass))
        return "the wheel's mass must exceed its two hub nodes'";
    if (!Positive(wheel.deflection) || wheel.deflection >= 0.25f * wheel.radius)
        return "the tyre's deflection must lie between 0 and a quarter of its radius";
    if (!Positive(wheel.envelope) || !Positive(wheel.snapStrength))
        return "the wheel's skin envelope and snap strength must be above 0";
    if (!(BodyMass() > 0.0f)) return "the four wheels weigh more than the car";
    // With the default wheel the axles sit at 0.29 + 0.018 - 0.006 = 0.302 m, so the ride height
    // must stay below that.
    if (AxleHeight() <= rideHeight) return "the ride height leaves the axles below the underside";
    if (gears.empty() || gears.size() > 12 || !Positive(diffGear) ||
        !std::all_of(gears.begin(), gears.end(), [](float _g) { return Positive(_g); }))
        return "the gearbox needs 1 to 12 gear ratios and a final drive above 0";
    if (!Positive(steerAngle) || steerAngle > 1.0f) return "the steering angle must lie in (0, 1] rad";
    if (engines.size() > 16 || wheelSets.size() > 8) return "a car takes at most 16 engines and 8 wheel sets";
    // Runs over the described engines, not EngineList, so an empty list passes and the default
    // engine is used unchecked.
    for (const Engine& engine : engines)
        if (engine.displayName.empty() || !Positive(engine.power) || !IsId(ToLowerId(engine.sound)))
            return "every engine needs a name, a power above 0 and a sound folder";
    for (const WheelSet& set : wheelSets)
        if (set.name.empty() || set.matter.empty()) return "every wheel set needs a name and a matter";
    // Length 0 means no bucket, so the other sizes and the speed must be above 0 only once there
    // is a length; a negative size is refused either way.
    if (bucket.length < 0.0f || bucket.width < 0.0f || bucket.height < 0.0f ||
        (bucket.length > 0.0f && (!Positive(bucket.width) || !Positive(bucket.height) || !Positive(bucket.speed))))
        return "a bucket needs a length, width, height and speed above 0";
    for (const std::string& problem :
         {SpringProblem(body.spring, "the body's spring"), SpringProblem(body.knuckle, "the knuckle spring"),
          SpringProblem(wheel.tread, "the tread spring"), SpringProblem(wheel.spoke, "the spoke spring")})
        if (!problem.empty()) return problem;
    // Two stations make front() and back() below valid and give ProfileAt a stretch to blend over.
    if (profile.size() < 2) return "the profile needs at least two stations";
    float highest = 0.0f;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const Station& station = profile[i];
        // Equal positions are refused too, so each stretch between stations has a length above 0.
        if (i > 0 && !(station.at > profile[i - 1].at)) return "the profile's stations must run from front to back";
        // With a ride height of 0.15 m and a lift of 0.05 m the belt must be above 0.30 m. The
        // roof may equal the belt, as it does over a bonnet.
        if (!(station.lift >= 0.0f) || !(station.belt > rideHeight + station.lift + 0.1f) ||
            !(station.roof >= station.belt) || !(station.roof <= height))
            return "each station needs its belt 10 cm above the underside and its roof between the belt and the height";
        highest = std::max(highest, station.roof);
    }
    // The first station must be at exactly 0, while the last has 1 mm of slack for rounding in the
    // sums that place it.
    if (profile.front().at != 0.0f || std::fabs(profile.back().at - length) > 0.001f)
        return "the profile must run from 0 to the car's length";
    // No roof is above the height by now, so this catches a profile that stays more than 1 cm
    // below it.
    if (std::fabs(highest - height) > 0.01f) return "the profile's highest roof is not the car's height";
    return "";
}

std::array<float, 4> CarDescription::ImpactThresholds() const {
    // Per kilogram, from crashes of the first car into a wall at eight substeps a step: at 15 km/h
    // the contact grows over a few steps to 170 N s (a weak hit: the first touches stay below the
    // light threshold so they do not latch), at 60 km/h it reaches 490 N s at once (strong).
    const auto threshold = [&](float _perKilogram) { return std::round(_perKilogram * mass); };
    // Rounded to whole N s: a car of 1,000 kg gets 10, 20, 200 and 350.
    return {threshold(0.01f), threshold(0.02f), threshold(0.2f), threshold(0.35f)};
}

Platform::Vec3 CarDescription::BucketHinge() const {
    // 5 cm in from the back and 2 cm above the belt there; length - 0.05 behind the front is the
    // same place along the car as Back() + 0.05.
    return {0.0f, ProfileAt(length - 0.05f).belt + 0.02f, Back() + 0.05f};
}
