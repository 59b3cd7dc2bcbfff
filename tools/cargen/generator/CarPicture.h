#pragma once

#include "platform/render/Image.h"

struct GeneratedCar;

// The catalogue's picture of a car: its body, wheels and bucket in their looks,
// seen from ahead and to the left a little above, filling a 400x240 picture on
// a clear background. The same car always gives the same bytes.
class CarPicture {
public:
    static constexpr int Width = 400;
    static constexpr int Height = 240;

    static Platform::Image Build(const GeneratedCar& _car);
};
