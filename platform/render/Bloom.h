#pragma once

namespace Platform {

// The bloom override of a post-processing profile: colours brighter than
// `threshold` spill light into their surroundings, `intensity` times as strong,
// spreading wider as `scatter` (0..1) grows. Bloom needs HDR to see colours
// above 1.
struct Bloom {
    bool active = true;
    float intensity = 0.0f;
    float threshold = 0.9f;
    float scatter = 0.7f;
};

} // namespace Platform
