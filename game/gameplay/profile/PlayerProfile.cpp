/*
 * Keeps the player's cars, selections and purchases straight in the save data, with no second copy
 * of them here. The constructor first fills in what a new or incomplete save lacks. After that
 * each change follows one path: find the car's record by its id, check ownership, spend coins if
 * something must be paid for, write the record, then call Changed() so that the save is marked
 * dirty and listeners hear of it. Definitions, prices and maps come from the content catalogues,
 * and the save refers to them by id or index only.
 */
#include "game/gameplay/profile/PlayerProfile.h"

#include <algorithm>

#include "game/core/save/SaveService.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/Wallet.h"
#include "game/vehicles/data/PaintColor.h"

namespace Bentfold::Gameplay {

namespace {

// Compares whole strings, so a tuning key must match in both its configuration and its index.
bool Holds(const std::vector<std::string>& _list, const std::string& _item) {
    return std::find(_list.begin(), _list.end(), _item) != _list.end();
}

} // namespace

// Null content becomes an empty GameContent, so m_content itself is never null. The defaults are
// filled in the body because they need all three members.
PlayerProfile::PlayerProfile(SaveService& _save, Wallet& _wallet, std::shared_ptr<const GameContent> _content)
    : m_save(_save), m_wallet(_wallet), m_content(_content ? std::move(_content) : std::make_shared<GameContent>()) {
    EnsureDefaults();
}

// The live save data, not a copy: whoever writes through it has to call Changed() afterwards.
SaveData& PlayerProfile::data() { return m_save.data(); }

// Runs on each construction and may run on a complete save: what is already there is kept, and
// only gaps are filled.
void PlayerProfile::EnsureDefaults() {
    SaveData& save = data();
    // Taken before the starters are added; afterwards a new player could no longer be told from an
    // old one.
    const size_t before = save.vehicles.size();
    for (const Vehicle& vehicle : allVehicles()) {
        // An owned starter keeps its record, and with it its paint and tuning.
        if (vehicle.starter && !FindSave(vehicle.id)) save.vehicles.push_back(NewSave(vehicle));
    }
    // Starting coins go only to a save that had no car at all, so they are not granted again on
    // the next start.
    if (before == 0) {
        m_wallet.Grant(m_content->economy->startingCoins);
        // Null when the default car is not in the catalogue or was not added as a starter; the
        // check further down then picks the selection.
        if (VehicleSave* first = GetSave(m_content->vehicles->Find(DefaultVehicle))) {
            save.selectedVehicle = DefaultVehicle;
            const Vehicle* vehicle = m_content->vehicles->Find(DefaultVehicle);
            const auto& configurations = vehicle->configurations;
            // Chosen only if the car really has it; otherwise the first configuration set by
            // NewSave stays.
            if (std::any_of(configurations.begin(), configurations.end(),
                            [](const auto& _c) { return _c.id == DefaultConfiguration; })) {
                first->configuration = DefaultConfiguration;
            }
        }
    }
    // A selected car without a record gives way to the first owned one, or to an empty id when
    // nothing is owned.
    if (save.selectedVehicle.empty() || !FindSave(save.selectedVehicle)) {
        save.selectedVehicle = save.vehicles.empty() ? std::string() : save.vehicles.front().id;
    }
    // A map that has left the catalogue is replaced by DefaultMap, else by the first map, else by
    // an empty id.
    if (save.selectedMap.empty() || !m_content->maps->Find(save.selectedMap)) {
        const std::vector<MapDefinition>& maps = m_content->maps->maps;
        if (m_content->maps->Find(DefaultMap)) {
            save.selectedMap = DefaultMap;
        } else {
            save.selectedMap = maps.empty() ? std::string() : maps.front().id;
        }
    }
    // So that the first flush writes the defaults.
    m_save.MarkDirty();
}

// The result points into the vehicles vector. Adding a car through Grant or Buy can move the
// records, so do not keep the pointer across them.
const VehicleSave* PlayerProfile::FindSave(const std::string& _id) const {
    for (const VehicleSave& save : m_save.data().vehicles) {
        if (save.id == _id) return &save;
    }
    return nullptr;
}

bool PlayerProfile::Owns(const Vehicle* _vehicle) const { return _vehicle && FindSave(_vehicle->id); }

VehicleSave* PlayerProfile::GetSave(const Vehicle* _vehicle) {
    // The cast only gives back write access: the record lives in the save data, which is not
    // const.
    return _vehicle ? const_cast<VehicleSave*>(FindSave(_vehicle->id)) : nullptr;
}

const PlayerProfile::Vehicle* PlayerProfile::selectedVehicle() const {
    return m_content->vehicles->Find(m_save.data().selectedVehicle);
}

const Vehicles::VehicleConfiguration* PlayerProfile::selectedConfiguration() {
    const Vehicle* vehicle = selectedVehicle();
    if (!vehicle) return nullptr;
    const VehicleSave* save = GetSave(vehicle);
    // A car that is not owned has no record, so an empty id goes to the definition.
    return vehicle->GetConfiguration(save ? save->configuration : std::string());
}

VehicleSave* PlayerProfile::selectedSave() {
    return const_cast<VehicleSave*>(FindSave(m_save.data().selectedVehicle));
}

const MapDefinition* PlayerProfile::selectedMap() const {
    return m_content->maps->Find(m_save.data().selectedMap);
}

// Adds the car without payment and, unlike Buy, leaves the selection alone. True means a record
// was really added.
bool PlayerProfile::Grant(const Vehicle* _vehicle) {
    if (!_vehicle || Owns(_vehicle)) return false;
    data().vehicles.push_back(NewSave(*_vehicle));
    Changed();
    return true;
}

void PlayerProfile::SelectMap(const MapDefinition* _map) {
    if (!_map || _map->id == data().selectedMap) return;
    data().selectedMap = _map->id;
    Changed();
}

// True also when the car was selected already; in that case nothing is marked dirty or raised.
bool PlayerProfile::SelectVehicle(const Vehicle* _vehicle) {
    if (!Owns(_vehicle)) return false;
    if (data().selectedVehicle != _vehicle->id) {
        data().selectedVehicle = _vehicle->id;
        Changed();
    }
    return true;
}

void PlayerProfile::SelectConfiguration(const Vehicle* _vehicle, const std::string& _id) {
    VehicleSave* save = GetSave(_vehicle);
    if (!save || save->configuration == _id) return;
    save->configuration = _id;
    // Engine and wheel indices count within one configuration, so the old choices would mean other
    // parts in the new one. The bought keys stay, so switching back does not cost again.
    save->wheelSet = -1;
    save->engine = -1;
    Changed();
}

PurchaseResult PlayerProfile::Buy(const Vehicle* _vehicle) {
    if (!_vehicle) return PurchaseResult::Invalid;
    if (Owns(_vehicle)) return PurchaseResult::AlreadyOwned;
    if (_vehicle->rewardOnly) return PurchaseResult::Invalid;
    // Spending comes after the other checks, so a refused purchase never costs coins.
    if (!m_wallet.TrySpend(_vehicle->price)) return PurchaseResult::NotEnoughCoins;
    data().vehicles.push_back(NewSave(*_vehicle));
    data().selectedVehicle = _vehicle->id;
    Changed();
    GameEvents::VehiclePurchased(_vehicle->id);
    return PurchaseResult::Ok;
}

// Starts from the default and replaces it part by part: an unknown finish or an unreadable colour
// leaves just that part at its default.
Vehicles::PaintSpec PlayerProfile::GetPaint(const Vehicle* _vehicle, const Vehicles::PaintSpec& _defaultPaint) {
    Vehicles::PaintSpec paint = _defaultPaint;
    const VehicleSave* save = GetSave(_vehicle);
    if (!save) return paint;
    // Exactly the saved finish: the catalogue's fallback to its first finish
    // would repaint a car whose finish was removed in another one.
    if (!save->finish.empty()) {
        if (const Vehicles::PaintFinish* finish = m_content->paints->FindExact(save->finish)) {
            paint.finish = finish->material;
        }
    }
    // The save holds colours without the "#", so a stored "ff0000" is parsed as "#ff0000".
    if (auto primary = Vehicles::PaintColor::Parse("#" + save->primaryColor)) paint.primary = *primary;
    if (auto secondary = Vehicles::PaintColor::Parse("#" + save->secondaryColor)) paint.secondary = *secondary;
    return paint;
}

bool PlayerProfile::OwnsFinish(const Vehicle* _vehicle, const Vehicles::PaintFinish* _finish) {
    if (!_finish) return false;
    // A finish without a price counts as owned, even for a car the player does not have.
    if (_finish->price <= 0) return true;
    const VehicleSave* save = GetSave(_vehicle);
    return save && Holds(save->ownedFinishes, _finish->id);
}

// A finish is paid for once per car; colours cost nothing. With _free it is applied without being
// added to the owned ones, so a later call without _free still charges for it.
PurchaseResult PlayerProfile::SetPaint(const Vehicle* _vehicle, const Vehicles::PaintFinish* _finish,
                                       Platform::Color _primary, Platform::Color _secondary, bool _free) {
    VehicleSave* save = GetSave(_vehicle);
    if (!save || !_finish) return PurchaseResult::Invalid;
    if (!_free && !OwnsFinish(_vehicle, _finish)) {
        if (!m_wallet.TrySpend(_finish->price)) return PurchaseResult::NotEnoughCoins;
        save->ownedFinishes.push_back(_finish->id);
    }
    save->finish = _finish->id;
    save->primaryColor = Vehicles::PaintColor::ToHex(_primary);
    save->secondaryColor = Vehicles::PaintColor::ToHex(_secondary);
    Changed();
    GameEvents::VehiclePainted(_vehicle->id);
    return PurchaseResult::Ok;
}

std::string PlayerProfile::TuningKey(const VehicleSave& _save, int _index) {
    return _save.configuration + ":" + std::to_string(_index);
}

// The member pointer picks the owned list, so engines and wheels share one check.
bool PlayerProfile::OwnsTuning(const Vehicle* _vehicle, std::vector<std::string> VehicleSave::*_list, int _index,
                               int _stock) {
    // Stock parts need no record and are owned even without a save.
    if (_index == _stock) return true;
    const VehicleSave* save = GetSave(_vehicle);
    return save && Holds(save->*_list, TuningKey(*save, _index));
}

bool PlayerProfile::OwnsEngine(const Vehicle* _vehicle, int _index, int _stock) {
    return OwnsTuning(_vehicle, &VehicleSave::ownedEngines, _index, _stock);
}

bool PlayerProfile::OwnsWheels(const Vehicle* _vehicle, int _index, int _stock) {
    return OwnsTuning(_vehicle, &VehicleSave::ownedWheelSets, _index, _stock);
}

// Pays only for a part not yet owned under the current configuration. Having bought "hatchback:2"
// does not unlock index 2 of another configuration.
PurchaseResult PlayerProfile::SetTuning(const Vehicle* _vehicle, std::vector<std::string> VehicleSave::*_list,
                                        int32_t VehicleSave::*_choice, int64_t _price, int _index, int _stock) {
    VehicleSave* save = GetSave(_vehicle);
    if (!save) return PurchaseResult::Invalid;
    if (!OwnsTuning(_vehicle, _list, _index, _stock)) {
        if (!m_wallet.TrySpend(_price)) return PurchaseResult::NotEnoughCoins;
        (save->*_list).push_back(TuningKey(*save, _index));
    }
    save->*_choice = _index;
    Changed();
    GameEvents::VehicleTuned(_vehicle->id);
    return PurchaseResult::Ok;
}

PurchaseResult PlayerProfile::SetEngine(const Vehicle* _vehicle, int _index, int _stock) {
    return SetTuning(_vehicle, &VehicleSave::ownedEngines, &VehicleSave::engine,
                     m_content->economy->tuningEnginePrice, _index, _stock);
}

PurchaseResult PlayerProfile::SetWheels(const Vehicle* _vehicle, int _index, int _stock) {
    return SetTuning(_vehicle, &VehicleSave::ownedWheelSets, &VehicleSave::wheelSet,
                     m_content->economy->tuningWheelsPrice, _index, _stock);
}

void PlayerProfile::Changed() {
    // Dirty first, so a listener that saves at once already finds the change marked.
    m_save.MarkDirty();
    changed.Raise();
}

// Only builds the record; the caller adds it to the save.
VehicleSave PlayerProfile::NewSave(const Vehicle& _vehicle) {
    VehicleSave save;
    save.id = _vehicle.id;
    if (!_vehicle.configurations.empty()) save.configuration = _vehicle.configurations.front().id;
    return save;
}

} // namespace Bentfold::Gameplay
