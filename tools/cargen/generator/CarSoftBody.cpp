/*
 * Fills in soft-body settings on top of the struct's defaults: a mass scale for a car's body, gas
 * filling, fast rotation and a tyre matter for a wheel.
 */
#include "tools/cargen/generator/CarSoftBody.h"

CarSoftBody CarSoftBody::Body(const KvTruss& _truss, float _mass) {
    float total = 0.0f;
    for (const float mass : _truss.nodeMass) total += mass;
    CarSoftBody body;
    // Node masses summing to 800 with a `_mass` of 1200 give a scale of 1.5.
    body.massScale = total > 0.0f ? _mass / total : 1.0f;
    return body;
}

CarSoftBody CarSoftBody::Wheel() {
    CarSoftBody wheel;
    wheel.filling = true;
    wheel.internalPressure = 750000.0f;
    wheel.adiabaticIndex = 1.1f;
    wheel.fastRotation = true;
    wheel.matter = "Matters/Tyre";
    return wheel;
}
