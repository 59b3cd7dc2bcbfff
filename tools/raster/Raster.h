#pragma once

#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/render/Image.h"

// A small software renderer for the generators' pictures (map previews, prop
// icons, car previews): flat-shaded
// triangles under a sun and a sky light, depth-tested, with distance haze,
// drawn at twice the size and filtered down. The same input always gives the
// same picture, on any machine with the same floating-point rules.
class Raster {
public:
    struct Look {
        Platform::Vec3 sunDirection{-0.4f, -1.0f, 0.5f};
        Platform::Color sky{0.55f, 0.7f, 0.9f, 1.0f};
        Platform::Color horizon{0.8f, 0.86f, 0.92f, 1.0f};
        // Metres at which haze is full; 0 for none.
        float haze = 0.0f;
        // A see-through background (icons).
        bool clear = false;
    };

    Raster(int _width, int _height, Look _look);

    void LookAt(Platform::Vec3 _eye, Platform::Vec3 _target, float _fieldOfView);
    // Looks at the box between _low and _high from along _direction (toward the
    // eye), so that its bounding sphere just fills the view.
    void Frame(Platform::Vec3 _low, Platform::Vec3 _high, Platform::Vec3 _direction, float _fieldOfView);
    void Triangle(Platform::Vec3 _a, Platform::Vec3 _b, Platform::Vec3 _c, Platform::Color _color);
    Platform::Image Picture() const;

private:
    struct Projected {
        float x, y, w; // pixels, and 1 / view depth
    };
    void Fill(const Projected& _a, const Projected& _b, const Projected& _c, Platform::Color _color, float _alpha);

    int m_width, m_height; // of the supersampled buffer
    Look m_look;
    Platform::Vec3 m_eye{0.0f, 0.0f, 0.0f}, m_forward{0.0f, 0.0f, 1.0f}, m_right{1.0f, 0.0f, 0.0f},
        m_up{0.0f, 1.0f, 0.0f};
    float m_focal = 1.0f;
    std::vector<float> m_depth;
    std::vector<Platform::Color> m_color;
};
