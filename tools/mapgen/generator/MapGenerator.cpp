/*
 * Gathers the generated files into one list: first those of the maps and props themselves, then
 * the two catalogs that describe them. The catalogs are built from the same Maps::All and
 * PropTemplates::All tables, in table order.
 */
#include "tools/mapgen/generator/MapGenerator.h"

#include "tools/mapgen/generator/Maps.h"
#include "tools/mapgen/generator/PropTemplates.h"
#include "tools/mapgen/generator/SceneJson.h"

using SceneJson::Json;

namespace MapGenerator {

namespace {

// The paths are put together from the id and must match what Maps::AddFiles writes. For Polygon
// the scene entry is "scenes/maps/Polygon", without the ".json" of the file, and the preview
// leaves out the leading "resources/".
GeneratedFile MapCatalog() {
    Json maps = Json::array();
    for (const Maps::Map& map : Maps::All())
        maps.push_back({{"id", map.id},
                        {"displayName", map.displayName},
                        {"description", map.descriptionKey},
                        {"scene", "scenes/maps/" + map.id},
                        {"preview", "Maps/" + map.id + "/Preview.png"},
                        {"spawnPosition", SceneJson::Vector(map.spawnPosition)},
                        {"spawnYaw", SceneJson::Number(map.spawnYaw)}});
    return {"resources/Content/Maps.json", SceneJson::Pretty(Json{{"maps", maps}, {"unlisted", Json::array()}})};
}

// Paths use the prop's file name, not its id, so the two may differ.
GeneratedFile PropCatalog() {
    Json props = Json::array();
    for (const PropTemplates::Prop& prop : PropTemplates::All())
        props.push_back({{"id", prop.id},
                         {"displayName", prop.nameKey},
                         {"template", "templates/Props/" + prop.file},
                         {"icon", "Props/" + prop.file + "/Icon.png"},
                         {"spawnDistance", SceneJson::Number(prop.spawnDistance)},
                         {"placeLift", SceneJson::Number(prop.placeLift)}});
    return {"resources/Content/Props.json", SceneJson::Pretty(Json{{"maxSpawned", 20}, {"props", props}})};
}

} // namespace

// The fixed order of these calls keeps the list the same from run to run.
std::vector<GeneratedFile> Files() {
    std::vector<GeneratedFile> files;
    Maps::AddFiles(files);
    PropTemplates::AddFiles(files);
    files.push_back(MapCatalog());
    files.push_back(PropCatalog());
    return files;
}

} // namespace MapGenerator
