#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/base/Vec3.h"
#include "platform/json/Json.h"

// A car as its designer describes it, the one input of the car generator (and
// of the test-mod generator, which builds the same car as a mod). SI units;
// the car's frame has x to the right, y up and z forward, its origin on the
// ground under the middle of the wheelbase.
struct CarDescription {
    // A link's spring: the truss file's per-link values.
    struct Spring {
        float stiffness = 300000.0f; // N/m
        float damping = 600.0f;      // N s/m
        float elastic = 0.06f;       // m before the link yields for good
        float stretching = 0.5f;     // cap of the plastic lengthening, of the rest length
    };

    // One station of the side profile, measured from the front of the car.
    struct Station {
        float at = 0.0f;   // m behind the front
        float lift = 0.0f; // m of the underside above the ride height
        float belt = 0.0f; // m above the ground: the top of the doors or the bonnet
        float roof = 0.0f; // m above the ground: the roof, or the bonnet where there is no cabin
    };

    struct Body {
        float spacing = 0.35f;    // m between lattice nodes along and across
        int layers = 4;           // node layers from the underside to the top
        float tumblehome = 0.15f; // how much narrower the roof is than the body
        float envelope = 0.45f;   // m of skin reach of each surface face
        Spring spring;
        Spring knuckle{600000.0f, 600.0f, 0.2f, 0.5f}; // the wheel mounts
    };

    struct Wheel {
        float radius = 0.29f;    // m, unloaded
        float width = 0.185f;    // m, also the distance of the two hub nodes
        float rimRadius = 0.18f; // m, for the mesh
        float mass = 16.0f;      // kg
        float hubMass = 3.0f;    // kg of each hub node
        int segments = 16;       // nodes around each side of the tread
        // m the tyre gives under the car; the tread itself rests on the contact
        // margins of tyre and ground (see ContactGap).
        float deflection = 0.006f;
        float envelope = 0.15f;         // m of skin reach of each surface face
        float snapStrength = 120000.0f; // N each hub snap holds before the wheel comes off
        Spring tread{100000.0f, 80.0f, 0.2f, 0.5f};
        Spring spoke{300000.0f, 60.0f, 0.2f, 0.5f};
    };

    // One engine the car can be tuned with: its power (the drivetrain's
    // enginePower) and its sounds, the folder below "Audio/Engines".
    struct Engine {
        std::string displayName;
        float power = 80.0f;
        std::string sound = "Petrol4";
    };

    // One set of tyres the car can be tuned with, all four on the same wheel
    // truss: its surface matter resource and the rim's colour.
    struct WheelSet {
        std::string name;
        std::string matter = "Matters/Tyre";
        std::array<float, 3> rim{0.62f, 0.64f, 0.66f};
    };

    // A tipping part above the rear of the frame (a dumper's bucket), turned
    // about its front edge between its two limits (degrees).
    struct Bucket {
        float length = 0.0f; // m; 0 for none
        float width = 0.0f;
        float height = 0.0f;
        float lowerLimit = 50.0f;
        float upperLimit = 5.0f;
        float speed = 15.0f; // degrees a second
        std::array<float, 3> colour{0.35f, 0.36f, 0.38f};
    };

    std::string id;
    std::string configuration;
    float length = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float wheelbase = 0.0f;
    float frontOverhang = 0.0f; // m from the front to the front axle
    float track = 0.0f;         // m between the centres of the left and right tyres
    float rideHeight = 0.0f;    // m of the underside above the ground at rest
    float mass = 0.0f;          // kg, the whole car with its wheels
    std::string drivetrain;     // "FWD", "RWD" or "AWD"
    Body body;
    Wheel wheel;
    std::vector<Station> profile;
    // The gearbox: the ratios of the gears and of the final drive.
    std::vector<float> gears{6.6f, 4.0f, 2.8f, 2.1f, 1.6f};
    float diffGear = 4.5f;
    float steerAngle = 0.5f; // rad, the largest steering angle
    // The stock engine first; no engines gives one "Petrol 4" of 80.
    std::vector<Engine> engines;
    // The stock set first; no sets gives one "Road" set.
    std::vector<WheelSet> wheelSets;
    Bucket bucket;
    // The car's own paint (red, green, blue), which the player's paint replaces.
    std::array<float, 3> paint{0.7f, 0.15f, 0.18f};

    // The light, weak, medium and strong impact thresholds (N s), which grow
    // with the car's mass: per kilogram, from crashes of the first car into a
    // wall: at 15 km/h the contact grows over a dozen steps from 60 to 350 N s
    // (a weak hit, the first touches below the light threshold so they do not
    // latch), at 60 km/h it reaches 3,350 N s (strong).
    std::array<float, 4> ImpactThresholds() const;
    // The mass the body truss carries: the car's less its four wheels.
    float BodyMass() const { return mass - 4.0f * wheel.mass; }
    // Where the two axles are along z.
    float FrontAxle() const { return 0.5f * wheelbase; }
    float RearAxle() const { return -0.5f * wheelbase; }
    // z of the front and back of the car.
    float Front() const { return FrontAxle() + frontOverhang; }
    float Back() const { return Front() - length; }
    // The profile at `_at` m behind the front, stations linearly blended.
    Station ProfileAt(float _at) const;
    // Where the bucket hangs: on its rear edge over the back of the frame, so it tips backwards.
    Platform::Vec3 BucketHinge() const;
    // m the contacts keep between a resting tread and the ground: nine tenths
    // of the tyre's and the ground's 1 cm contact margins.
    static constexpr float ContactGap = 0.018f;
    // The height of the wheel centres at rest.
    float AxleHeight() const { return wheel.radius + ContactGap - wheel.deflection; }

    // The engines and wheel sets as built: the described ones, or the one default.
    std::vector<Engine> EngineList() const;
    std::vector<WheelSet> WheelSetList() const;

    // What is wrong with the description, as one sentence; empty when the car
    // can be built.
    std::string Problem() const;
};

BENTFOLD_JSON_RECORD(CarDescription::Spring, stiffness, damping, elastic, stretching)
BENTFOLD_JSON_RECORD(CarDescription::Station, at, lift, belt, roof)
BENTFOLD_JSON_RECORD(CarDescription::Body, spacing, layers, tumblehome, envelope, spring, knuckle)
BENTFOLD_JSON_RECORD(CarDescription::Wheel, radius, width, rimRadius, mass, hubMass, segments, deflection, envelope,
                     snapStrength, tread, spoke)
BENTFOLD_JSON_RECORD(CarDescription::Engine, displayName, power, sound)
BENTFOLD_JSON_RECORD(CarDescription::WheelSet, name, matter, rim)
BENTFOLD_JSON_RECORD(CarDescription::Bucket, length, width, height, lowerLimit, upperLimit, speed, colour)
BENTFOLD_JSON_RECORD(CarDescription, id, configuration, length, width, height, wheelbase, frontOverhang, track,
                     rideHeight, mass, drivetrain, body, wheel, profile, gears, diffGear, steerAngle, engines,
                     wheelSets, bucket, paint)
