/*
 * Finds a material slot's colour, metallic and smoothness by name in a fixed table, and makes
 * recoloured copies for callers with their own colour.
 */
#include "tools/cargen/generator/CarLooks.h"

namespace {

constexpr CarLook Looks[] = {
    {"Paint", 0.70f, 0.15f, 0.18f, 0.0f, 0.8f},     {"Trim", 0.08f, 0.08f, 0.09f, 0.0f, 0.3f},
    {"Glass", 0.10f, 0.13f, 0.16f, 0.2f, 0.95f},    {"HeadLamps", 0.95f, 0.95f, 0.88f, 0.0f, 0.9f},
    {"TailLamps", 0.75f, 0.05f, 0.05f, 0.0f, 0.8f}, {"Tyre", 0.05f, 0.05f, 0.05f, 0.0f, 0.1f},
    {"Rim", 0.62f, 0.64f, 0.66f, 0.8f, 0.6f}};

} // namespace

const CarLook& CarLook::Of(const std::string& _slot) {
    for (const CarLook& look : Looks) {
        if (_slot == look.slot) return look;
    }
    // Static because the caller gets a reference that must outlive this call.
    static const CarLook grey{"", 0.5f, 0.5f, 0.5f, 0.0f, 0.5f};
    return grey;
}

CarLook CarLook::Recoloured(const char* _slot, const std::array<float, 3>& _rgb) {
    // A copy, so the shared table stays unchanged; metallic and smoothness carry over.
    CarLook look = Of(_slot);
    look.red = _rgb[0];
    look.green = _rgb[1];
    look.blue = _rgb[2];
    return look;
}
