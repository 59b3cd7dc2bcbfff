#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "GameplayTestSupport.h"
#include "LeakSuppressions.h"
#include "app/program/Program.h"
#include "features/scenarios/service/ScenarioService.h"
#include "game/core/localization/Loc.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/factory/AssetInstance.h"
#include "game/gameplay/stage/GarageStage.h"
#include "game/vehicles/VehicleController.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/render/Image.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scenes.h"

namespace {

struct Size {
    int width;
    int height;
};

// The program as the player starts it, offscreen and silent, with a data folder of its own.
class ProgramTest : public GameplayTest::Fixture, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        // Mesa offers more than 3.0; the phone gets 3.0, so the test draws with exactly that.
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        Fixture::SetUp();
    }

    static std::string Errors(const Platform::LogCapture& _capture) {
        std::string text;
        for (const auto& line : _capture.lines()) {
            if (line.level == Platform::LogLevel::Error) text += line.text + "\n";
        }
        return text;
    }
};

} // namespace

TEST_P(ProgramTest, BootsIntoTheGarageSavesAndDraws) {
    const Size size = GetParam();
    Platform::LogCapture capture;
    Program program;
    ASSERT_TRUE(program.Start({true, true, size.width, size.height}));
    RenderTest::KeepDriverLoaded();
    for (int frame = 0; frame < 240; ++frame) ASSERT_TRUE(program.RunFrame());

    EXPECT_TRUE(Bentfold::Gameplay::Bootstrapper::booted());
    EXPECT_EQ(Platform::Scenes::activeScene().name(), "Garage");
    EXPECT_FALSE(Bentfold::GameServices::Get<Bentfold::SceneFlow>()->loading());
    EXPECT_TRUE(Platform::Files::Exists(SavePath()));
    // The default car stands on its spot, made by the vehicle factory from its template.
    const auto spots = Platform::Scenes::FindObjectsOfType<Bentfold::Gameplay::GarageStage>();
    ASSERT_EQ(spots.size(), 1u);
    ASSERT_NE(spots[0]->vehicle(), nullptr);
    const Platform::GameObject& car = spots[0]->vehicle()->gameObject();
    EXPECT_EQ(car.name, "direda_zizi_hatchback");
    EXPECT_NE(car.GetComponent<Bentfold::Gameplay::AssetInstance>(), nullptr);
    EXPECT_FALSE(spots[0]->vehicle()->controlled);
    // The career's start-up hook ran: the shipped catalog is on and its texts are there.
    EXPECT_TRUE(Bentfold::Scenarios::ScenarioService::enabled());
    EXPECT_EQ(Bentfold::Loc::Get("sc.title"), "Scenarios");

    std::optional<Platform::Image> shot = program.renderer()->ReadPixels();
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width(), size.width);
    EXPECT_EQ(shot->height(), size.height);
    // The floor is lit: the picture is not one flat colour.
    const Platform::Image::Pixel top = shot->GetPixel(size.width / 2, size.height / 10);
    const Platform::Image::Pixel bottom = shot->GetPixel(size.width / 2, size.height * 9 / 10);
    EXPECT_NE(top.r + top.g + top.b, bottom.r + bottom.g + bottom.b);
    // The car is in the picture: its red paint covers a good part of it (nothing else in the garage is red).
    int painted = 0;
    for (int y = 0; y < size.height; y += 4) {
        for (int x = 0; x < size.width; x += 4) {
            const Platform::Image::Pixel pixel = shot->GetPixel(x, y);
            if (pixel.r > 2 * pixel.g && pixel.r > 2 * pixel.b) ++painted;
        }
    }
    EXPECT_GT(painted, (size.width / 4) * (size.height / 4) / 50);
    Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
    EXPECT_TRUE(shot->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/garage-" + std::to_string(size.width) + "x" +
                               std::to_string(size.height) + ".png"));

    program.Stop();
    EXPECT_EQ(Errors(capture), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, ProgramTest, ::testing::Values(Size{2400, 1080}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& _info) {
                             return std::to_string(_info.param.width) + "x" + std::to_string(_info.param.height);
                         });
