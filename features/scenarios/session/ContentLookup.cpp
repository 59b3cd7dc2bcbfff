/*
 * Finds maps, vehicles and props by id in the game's content service and passes car ownership
 * questions to the player profile. Services are fetched anew on each call, so nothing is cached
 * here, and a call made too early gives null, an empty string or false and can succeed later.
 */
#include "features/scenarios/session/ContentLookup.h"

#include "game/core/services/GameServices.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"

namespace Bentfold::Scenarios {

namespace {

const Gameplay::GameContent* Content() {
    Gameplay::GameContent* content = nullptr;
    return GameServices::TryGet(content) ? content : nullptr;
}

} // namespace

const Gameplay::MapDefinition* ContentLookup::Map(std::string_view _id) {
    const Gameplay::GameContent* content = Content();
    return content ? content->maps->Find(_id) : nullptr;
}

std::string ContentLookup::MapName(std::string_view _id) {
    const Gameplay::MapDefinition* map = Map(_id);
    // Returns a copy, so the caller's text does not depend on the definition staying alive.
    return map ? map->displayName : std::string();
}

std::string ContentLookup::MapPreview(std::string_view _id) {
    const Gameplay::MapDefinition* map = Map(_id);
    return map ? map->preview : std::string();
}

const Vehicles::VehicleDefinition* ContentLookup::Vehicle(std::string_view _id) {
    const Gameplay::GameContent* content = Content();
    // An empty id means no vehicle and is answered without asking the catalog.
    return content && !_id.empty() ? content->vehicles->Find(_id) : nullptr;
}

const Gameplay::PropDefinition* ContentLookup::Prop(std::string_view _id) {
    const Gameplay::PropCatalog* props = Props();
    if (!props) return nullptr;
    for (const Gameplay::PropDefinition& prop : props->props) {
        // Points into the catalog's own list, so the result is valid only as long as that list is
        // unchanged.
        if (prop.id == _id) return &prop;
    }
    return nullptr;
}

const Gameplay::PropCatalog* ContentLookup::Props() {
    const Gameplay::GameContent* content = Content();
    return content ? content->props.get() : nullptr;
}

bool ContentLookup::Grant(const Vehicles::VehicleDefinition* _car) {
    Gameplay::PlayerProfile* profile = nullptr;
    // The order matters: the profile pointer is usable only after TryGet has succeeded, and a null
    // car stops before either.
    return _car && GameServices::TryGet(profile) && profile->Grant(_car);
}

bool ContentLookup::Owns(const Vehicles::VehicleDefinition* _car) {
    Gameplay::PlayerProfile* profile = nullptr;
    return _car && GameServices::TryGet(profile) && profile->Owns(_car);
}

} // namespace Bentfold::Scenarios
