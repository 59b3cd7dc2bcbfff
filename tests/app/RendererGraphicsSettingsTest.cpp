/*
 * Drives the graphics and audio settings adapters against the platform's own objects, without a
 * window or a full program. Each change goes in through the adapter, by numeric id where the
 * target is a pipeline, volume or terrain, and is then read back from the platform side. Quality
 * levels, the active bloom and the listener volume are reached through static calls, so the steps
 * share state and their order matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/program/ListenerAudioSettings.h"
#include "app/program/RendererGraphicsSettings.h"
#include "platform/audio/AudioListener.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderPipelineAsset.h"
#include "platform/render/Terrain.h"
#include "platform/render/Volume.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Time.h"

TEST(RendererGraphicsSettingsTest, ChangesReachTheRenderersOwnSettings) {
    Platform::HeadlessRunner runner;
    auto low = std::make_shared<Platform::RenderPipelineAsset>();
    auto high = std::make_shared<Platform::RenderPipelineAsset>();
    // The second argument picks the starting level by index: 1 is High, so the first active
    // pipeline id stands for the high asset.
    Platform::QualitySettings::SetLevels({{"Low", low}, {"High", high}}, 1);
    RendererGraphicsSettings graphics;

    EXPECT_EQ(graphics.qualityLevelCount(), 2);
    const uint64_t highId = graphics.activePipeline();
    EXPECT_NE(highId, 0u);
    EXPECT_EQ(graphics.activePipeline(), highId); // the same pipeline keeps its id
    graphics.SetPipeline(highId, {12.0f, 0.75f, false});
    EXPECT_EQ(high->shadowDistance, 12.0f);
    EXPECT_EQ(high->renderScale, 0.75f);
    EXPECT_FALSE(high->supportsHDR);
    EXPECT_EQ(graphics.GetPipeline(highId), (Bentfold::IGraphicsSettings::Pipeline{12.0f, 0.75f, false}));
    graphics.SetQualityLevel(0, true);
    EXPECT_EQ(graphics.qualityLevel(), 0);
    EXPECT_NE(graphics.activePipeline(), highId);
    EXPECT_FALSE(graphics.PipelineExists(999));

    // Creating the volume alone must leave no active bloom; it appears only once SetBloom passes
    // true as its first value.
    const uint64_t volume = graphics.CreateBloomVolume("GameBloom", 100);
    EXPECT_EQ(Platform::Volume::ActiveBloom(), nullptr); // off until set
    graphics.SetBloom(volume, {true, 0.6f, 1.1f, 0.65f});
    ASSERT_NE(Platform::Volume::ActiveBloom(), nullptr);
    EXPECT_EQ(Platform::Volume::ActiveBloom()->intensity, 0.6f);

    Platform::Terrain& terrain = Platform::GameObject::Create("Map").AddComponent<Platform::Terrain>();
    ASSERT_EQ(graphics.activeTerrains().size(), 1u);
    const uint64_t terrainId = graphics.activeTerrains()[0];
    graphics.SetTerrainDetailDistance(terrainId, 35.0f);
    EXPECT_EQ(terrain.detailObjectDistance, 35.0f);
    EXPECT_EQ(graphics.TerrainDetailDistance(terrainId), 35.0f);
    // The object goes at once, so the terrain reference dangles from here on and only the id may
    // still be used.
    Platform::Object::DestroyImmediate(&terrain.gameObject());
    EXPECT_FALSE(graphics.TerrainExists(terrainId));

    graphics.SetTargetFrameRate(30);
    EXPECT_EQ(Platform::Time::targetFrameRate(), 30);

    ListenerAudioSettings audio;
    audio.SetMasterVolume(0.25f);
    EXPECT_EQ(Platform::AudioListener::volume(), 0.25f);
}
