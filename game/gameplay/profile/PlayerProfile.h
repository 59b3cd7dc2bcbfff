#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/save/SaveData.h"
#include "game/core/save/VehicleSave.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PurchaseResult.h"
#include "game/vehicles/data/PaintSpec.h"
#include "platform/base/Color.h"
#include "platform/base/Event.h"

namespace Bentfold {
class SaveService;
class Wallet;
} // namespace Bentfold

namespace Bentfold::Gameplay {

// The player's cars, the selected car and map, and what was bought for each
// car. All of it lives in the save; every change marks it dirty and raises changed.
class PlayerProfile {
public:
    static constexpr const char* TypeName = "PlayerProfile";
    static constexpr const char* DefaultMap = "Polygon";
    static constexpr const char* DefaultVehicle = "direda_zizi";
    static constexpr const char* DefaultConfiguration = "hatchback";

    using Vehicle = Vehicles::VehicleDefinition;

    // Gives a new player (or a save that misses a starter car) the defaults.
    PlayerProfile(SaveService& _save, Wallet& _wallet, std::shared_ptr<const GameContent> _content);

    SaveData& data();
    // The stored catalog's cars (mod cars are not listed).
    const std::vector<Vehicle>& allVehicles() const { return m_content->vehicles->vehicles; }

    bool Owns(const Vehicle* _vehicle) const;
    VehicleSave* GetSave(const Vehicle* _vehicle);
    const Vehicle* selectedVehicle() const;
    const Vehicles::VehicleConfiguration* selectedConfiguration();
    VehicleSave* selectedSave();
    const MapDefinition* selectedMap() const;

    bool Grant(const Vehicle* _vehicle);
    void SelectMap(const MapDefinition* _map);
    bool SelectVehicle(const Vehicle* _vehicle);
    void SelectConfiguration(const Vehicle* _vehicle, const std::string& _id);
    PurchaseResult Buy(const Vehicle* _vehicle);

    // _defaultPaint with the saved finish and colours of an owned car.
    Vehicles::PaintSpec GetPaint(const Vehicle* _vehicle, const Vehicles::PaintSpec& _defaultPaint);
    bool OwnsFinish(const Vehicle* _vehicle, const Vehicles::PaintFinish* _finish);
    PurchaseResult SetPaint(const Vehicle* _vehicle, const Vehicles::PaintFinish* _finish, Platform::Color _primary,
                            Platform::Color _secondary, bool _free);

    // _stock is the car's stock choice as the caller knows it.
    bool OwnsEngine(const Vehicle* _vehicle, int _index, int _stock);
    bool OwnsWheels(const Vehicle* _vehicle, int _index, int _stock);
    PurchaseResult SetEngine(const Vehicle* _vehicle, int _index, int _stock);
    PurchaseResult SetWheels(const Vehicle* _vehicle, int _index, int _stock);

    // Marks the save dirty, then raises changed.
    void Changed();
    Platform::Event<> changed;

    static VehicleSave NewSave(const Vehicle& _vehicle);
    // The configuration id, ":" and the index: "hatchback:2".
    static std::string TuningKey(const VehicleSave& _save, int _index);

private:
    void EnsureDefaults();
    const VehicleSave* FindSave(const std::string& _id) const;
    bool OwnsTuning(const Vehicle* _vehicle, std::vector<std::string> VehicleSave::*_list, int _index,
                    int _stock);
    PurchaseResult SetTuning(const Vehicle* _vehicle, std::vector<std::string> VehicleSave::*_list,
                             int32_t VehicleSave::*_choice, int64_t _price, int _index, int _stock);

    SaveService& m_save;
    Wallet& m_wallet;
    std::shared_ptr<const GameContent> m_content;
};

} // namespace Bentfold::Gameplay
