/*
 * Drives the static mods service through a per-test sandbox: an archive is put in the mods folder,
 * Init scans it, and the resulting car is followed into the catalogue, the UI hook and a player
 * profile. The service, the hook, the folder paths, the service registry and the runtime catalogue
 * are global state, so the fixture sets them up before a test and clears what it left there
 * afterwards. The profile is started after Init and has just a starter car of its own, so a mod
 * car has to reach it through the shared runtime catalogue and become owned through a grant.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ModTestFolder.h"
#include "features/mods/builder/ModVehicleBuilder.h"
#include "features/mods/service/ModService.h"
#include "game/core/save/SaveIntegrity.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/ui/extensions/ModsHook.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "platform/files/Folder.h"
#include "platform/files/Preferences.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"

using namespace Bentfold::Mods;
using Bentfold::Vehicles::VehicleCatalog;
using Bentfold::Vehicles::VehicleDefinition;
namespace fs = std::filesystem;

// The mods service over the sandbox's data folder, with a player profile
// over a catalogue of one starter car.
class ModServiceTest : public ModTestFolder {
protected:
    void SetUp() override {
        // The base creates the sandbox, and the paths below are built from it, so it runs first.
        ModTestFolder::SetUp();
        Platform::Folder::Data().SetPath((sandbox / "data").string());
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        prefs = std::make_unique<Platform::Preferences>((sandbox / "prefs.json").string());
        // A raw pointer is lent here, so the preferences must live until TearDown takes it back.
        Bentfold::SaveIntegrity::UsePreferences(prefs.get());
        Bentfold::GameServices::Clear();
    }
    void TearDown() override {
        // The profile was built over the save and the wallet, and the wallet over the save, so
        // they go in the reverse order of their making.
        profile.reset();
        wallet.reset();
        save.reset();
        Bentfold::GameServices::Clear();
        Bentfold::SaveIntegrity::UsePreferences(nullptr);
        // This catalogue is static: cars left in it would still be there for the next test in the
        // process.
        VehicleCatalog::runtime().clear();
        Platform::Folder::Data().SetPath("");
        ModTestFolder::TearDown();
    }

    // Puts the archive in place without unpacking it; that waits for a scan. copy_file throws if
    // the target exists, so one call per test.
    void Install() {
        fs::copy_file(BENTFOLD_MOD_FIXTURES "/generated/direda_zizi_hatchback.zip", mods / "direda_zizi_hatchback.zip");
    }

    // Builds save, wallet and profile in the order they depend on each other, then registers the
    // profile globally, because Grant and the hook's refresh take no profile argument.
    void StartProfile() {
        content = std::make_shared<Bentfold::Gameplay::GameContent>();
        VehicleDefinition starter;
        starter.id = "direda_zizi";
        starter.starter = true;
        starter.configurations.push_back(
            {"hatchback", "Hatchback", "templates/Vehicles/direda_zizi/hatchback", "", nullptr});
        content->vehicles->vehicles = {starter};
        save = std::make_unique<Bentfold::SaveService>((sandbox / "data").string());
        save->Load();
        wallet = std::make_unique<Bentfold::Wallet>(*save);
        profile = std::make_unique<Bentfold::Gameplay::PlayerProfile>(*save, *wallet, content);
        Bentfold::GameServices::Register(profile.get());
    }

    std::unique_ptr<Platform::Preferences> prefs;
    std::shared_ptr<Bentfold::Gameplay::GameContent> content;
    std::unique_ptr<Bentfold::SaveService> save;
    std::unique_ptr<Bentfold::Wallet> wallet;
    std::unique_ptr<Bentfold::Gameplay::PlayerProfile> profile;
};

TEST_F(ModServiceTest, InitFillsTheHookAndRegistersTheInstalledModAsAFreeCar) {
    Install();
    // A folder without a config costs one report line and does not keep the archive beside it from
    // installing.
    fs::create_directories(mods / "Empty");
    ModService::Init();
    EXPECT_TRUE(Bentfold::UI::ModsHook::enabled);
    EXPECT_EQ(Bentfold::UI::ModsHook::folder, mods.string());
    EXPECT_EQ(Bentfold::UI::ModsHook::downloadUrl, ModService::DownloadUrl);
    EXPECT_EQ(Bentfold::UI::ModsHook::report(), "Empty: no config.xml\n");

    ASSERT_EQ(ModService::vehicles().size(), 1u);
    const VehicleDefinition& car = *ModService::vehicles().front();
    EXPECT_EQ(car.id, "mod.direda_zizi_hatchback");
    EXPECT_EQ(car.displayName, "Direda Zizi Mod");
    EXPECT_EQ(car.bodyType, "Hatchback");
    EXPECT_EQ(car.description, "Bentfold");
    EXPECT_EQ(car.author, "Bentfold");
    EXPECT_EQ(car.version, "1.0");
    EXPECT_TRUE(car.isMod);
    EXPECT_EQ(car.price, 0);
    EXPECT_FALSE(car.starter || car.rewardOnly);
    EXPECT_EQ(car.icon, (mods / "direda_zizi_hatchback" / "preview.png").string());
    ASSERT_NE(ModService::Preview(car.id), nullptr);
    EXPECT_EQ(ModService::Preview(car.id)->width(), 64);
    ASSERT_EQ(car.configurations.size(), 1u);
    EXPECT_EQ(car.configurations[0].id, "mod");
    EXPECT_EQ(car.configurations[0].displayName, "Direda Zizi Mod");
    EXPECT_TRUE(car.configurations[0].templateReference.empty());
    EXPECT_EQ(car.configurations[0].runtimeSource, ModService::Builder(car.id));
    ASSERT_NE(ModService::Builder(car.id), nullptr);
    EXPECT_EQ(ModService::Builder(car.id)->config().name, "Direda Zizi Mod");
    // Even a newly made catalogue finds the car, and as the same object, so mod cars are shared
    // between catalogues and not copied into each.
    EXPECT_EQ(VehicleCatalog().Find("mod.direda_zizi_hatchback"), &car);

    // The profile comes later; the garage grants, once.
    StartProfile();
    EXPECT_FALSE(profile->Owns(&car));
    const int64_t coins = wallet->coins();
    EXPECT_EQ(Bentfold::UI::ModsHook::refresh(), 1);
    // Looked up anew, because the refresh scans again and may have replaced the object that car
    // refers to.
    const VehicleDefinition* granted = content->vehicles->Find("mod.direda_zizi_hatchback");
    ASSERT_NE(granted, nullptr);
    EXPECT_TRUE(profile->Owns(granted));
    EXPECT_EQ(wallet->coins(), coins) << "mod cars are free";
}

TEST_F(ModServiceTest, ARemovedModFallsBackToTheFirstOwnedStoredCar) {
    Install();
    ModService::Init();
    StartProfile();
    ModService::Grant();
    const VehicleDefinition* mod = content->vehicles->Find("mod.direda_zizi_hatchback");
    ASSERT_TRUE(mod && profile->SelectVehicle(mod));
    EXPECT_EQ(profile->selectedVehicle(), mod);

    // This takes the archive along with the unpacked folder; with the archive left behind, the
    // next scan would unpack the mod again.
    fs::remove_all(mods);
    EXPECT_EQ(Bentfold::UI::ModsHook::refresh(), 0);
    EXPECT_TRUE(ModService::vehicles().empty());
    ASSERT_NE(profile->selectedVehicle(), nullptr);
    EXPECT_EQ(profile->selectedVehicle()->id, "direda_zizi");
    EXPECT_TRUE(fs::is_directory(mods)) << "a scan makes the mods folder";
    EXPECT_TRUE(ModService::report().empty());
}

TEST_F(ModServiceTest, EveryGarageLoadGrantsAndOtherScenesDoNot) {
    Install();
    ModService::Init();
    ModService::Init(); // a second run of the hook changes nothing
    StartProfile();
    // The car is in the catalogue before it is owned: being found and being granted are separate
    // steps.
    const VehicleDefinition* mod = content->vehicles->Find("mod.direda_zizi_hatchback");
    ASSERT_NE(mod, nullptr);
    int grants = 0;
    profile->changed.Add([&] { ++grants; });
    Platform::SceneManager::sceneLoaded.Raise(Platform::Scenes::CreateScene("Gameplay"),
                                              Platform::LoadSceneMode::Single);
    EXPECT_FALSE(profile->Owns(mod));
    Platform::SceneManager::sceneLoaded.Raise(Platform::Scenes::CreateScene("Garage"), Platform::LoadSceneMode::Single);
    EXPECT_TRUE(profile->Owns(mod));
    EXPECT_EQ(grants, 1);
    Platform::SceneManager::sceneLoaded.Raise(Platform::Scenes::CreateScene("Garage"), Platform::LoadSceneMode::Single);
    EXPECT_EQ(grants, 1) << "a car granted once is not granted again";
}
