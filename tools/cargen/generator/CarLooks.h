#pragma once

#include <array>
#include <string>

// How each material slot of the generated meshes looks, shared by the car's
// template and its preview picture. "Paint" is the car's own paint, which its
// VehiclePaint replaces with the player's.
struct CarLook {
    const char* slot;
    float red, green, blue;
    float metallic, smoothness;

    // The look of `_slot`; a mid grey for a slot the table does not know.
    static const CarLook& Of(const std::string& _slot);
    // The look of `_slot` in the colour `_rgb`.
    static CarLook Recoloured(const char* _slot, const std::array<float, 3>& _rgb);
};
