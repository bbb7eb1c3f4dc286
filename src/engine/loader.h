// Scene and template files: JSON under assets/ describing objects, their components and field
// values (see platform/reflect.h for values). A scene file:
//
//   { "include": ["scenes/drive/hud.json"],
//     "objects": [ { "id": "gm", "name": "GameManager", "tag": "GameController",
//                    "active": true, "layer": 0,
//                    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                    "components": [ { "type": "GameManager", "enabled": true, "Field": 1 } ],
//                    "children": [ ... ] },
//                  { "template": "vehicles/bus", "name": "Bus", "position": [5, 0, 0],
//                    "override": { "CarAIController": { "Speed": 12 } } } ] }
//
// Included files hold {"include": [...], "objects": [...]} too, so a scene is composed from one
// file per feature; "#id" references reach across the files of one scene, and an object at the
// top of a file with "parent": "#id" becomes the last child of that object of another file (a
// feature's controls in the HUD's canvas). A template file holds
// {"object": {...}} and its ids are its own. A bad file fails whole with one error line naming the
// file, the JSON path and the fault; nothing of it is left in the world.
#pragma once

#include <memory>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace jl {

// Limits of scene and template files; a file past one is refused, naming where.
inline constexpr size_t kMaxSceneFileBytes = 64 << 20;
inline constexpr int kMaxJsonDepth = 256;    // nested lists and objects in one file
inline constexpr int kMaxObjectDepth = 100;  // levels of children, templates' included

class World;
class GameObject;
class Model;
class Prefab;

// Builds the objects of a scene file (path relative to the asset root, with extension) in
// world, not yet active. Returns false (after logging) when the file is bad.
bool BuildFromFile(World& world, const std::string& file, std::vector<GameObject*>& roots);
bool BuildFromText(World& world, const std::string& text, const std::string& fileLabel,
                   std::vector<GameObject*>& roots);
bool BuildFromJson(World& world, const nlohmann::json& doc, const std::string& fileLabel,
                   std::vector<GameObject*>& roots);

// A template file's text, built into the templates world; nullptr (after logging) when bad.
std::unique_ptr<Prefab> TemplateFromText(const std::string& text, const std::string& label);

// Reads a file under the asset root; logs and returns false when it is missing or malformed.
bool ReadJsonFile(const std::string& file, nlohmann::json& out);

// A template of a model's node tree, in the templates world: one object per node under a root
// of that name, a MeshFilter and MeshRenderer on each node with one primitive, and a child per
// material on a node with several.
std::unique_ptr<Prefab> TemplateFromModel(const Model& model, const std::string& name);

// Objects built but not activated are removed without callbacks.
void DiscardBuilt(World& world, const std::vector<GameObject*>& roots);

}  // namespace jl
