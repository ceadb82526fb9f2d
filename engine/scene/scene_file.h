// Scene files (assets/scenes/*.json) and template files (assets/prefabs/*.json): object trees
// with their components and fields, and copies of templates and of live objects.
//
//   scene file:    {"objects": [node, ...]}
//   template file: {"object": node}
//   node:          {"name": "close", "active": true, "position": [x, y, z], "size": [w, h],
//                   "pivot": [x, y], "scale": [x, y, z], "rotation": degrees,
//                   "components": [{"type": "Button", "Interactable": true, ...}],
//                   "children": [node, ...]}
//   template use:  {"prefab": "prefabs/row.json", "name": ..., "active": ..., "position": ...,
//                   "components": [...], "children": [...],
//                   "parts": {"frame/content": {"size": ..., "children": [...]}}}
//
// A template use may add to the copy: components on its root (a type the root already has
// takes the listed fields over the template's values), children under its root, and the same
// for objects inside it named by "parts" paths. What a use adds is written in the using file,
// so its references are paths of that file.
//
// Component fields are those of the type's Reflect. A reference to an object or component is
// the path of an object in the same file, starting with one of the file's top-level names
// ("canvas/panel/close"); the field's type picks the component on that object. Loading happens
// inside a creation batch, so Awake runs once the whole tree stands. A file that names an
// unknown component type or field, a value of the wrong kind, or a path that does not resolve
// loads nothing: one error line names the file and the place, and whatever was built goes.
#pragma once

#include <string_view>

#include "engine/scene/prefab_asset.h"

namespace engine {

class GameObject;
class World;

/// Builds a scene file's objects as roots of the active scene; false when it fails.
bool LoadSceneFile(World& world, std::string_view path);
/// Registers a scene whose content is a scene file.
void RegisterSceneFile(World& world, std::string name, std::string path);

/// A copy of a template under `parent` (null: a root of the active scene), awake on return;
/// null when it fails.
GameObject* Instantiate(World& world, const PrefabAsset& prefab, GameObject* parent);
/// A copy of a live object and all below it under `parent`. References inside the copy point
/// into the copy; references to objects outside stay as they are. Only the fields the
/// components list in Reflect are copied.
GameObject* Instantiate(const GameObject& original, GameObject* parent);

}  // namespace engine
