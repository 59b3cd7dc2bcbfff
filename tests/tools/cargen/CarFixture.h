/*
 * Shares one generated car and the source tree's folders among the car generator's tests. The
 * folders are compiled in as absolute prefixes.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/files/Files.h"
#include "tools/cargen/generator/CarGenerator.h"

namespace CargenTest {

inline const std::string CarsFolder = BENTFOLD_SOURCE_DIR "/tools/cargen/cars";
inline const std::string ContentFolder = BENTFOLD_SOURCE_DIR "/content";

// The first car, generated once per test program.
inline const GeneratedCar& Zizi() {
    // The lambda runs on the first call only. It has to return a car, which rules out ASSERT, so a
    // failed step is reported and an empty value carried on.
    static const GeneratedCar car = [] {
        std::string error;
        const std::optional<std::string> text = Platform::Files::ReadText(CarsFolder + "/direda_zizi_hatchback.json");
        EXPECT_TRUE(text);
        std::optional<CarDescription> description = CarGenerator::Read(text.value_or(""), "zizi", error);
        EXPECT_TRUE(description) << error;
        std::optional<GeneratedCar> generated = CarGenerator::Generate(description.value_or(CarDescription{}), error);
        EXPECT_TRUE(generated) << error;
        return generated.value_or(GeneratedCar{});
    }();
    return car;
}

} // namespace CargenTest
