/*
 * Builds object trees in a world from JSON nodes, which come from a scene or template file or are
 * written from a live object to be copied. LoadSceneFile and both Instantiate functions open a
 * creation batch, give a TreeBuilder a FileScope, build the roots and end with Finish. Build makes
 * an object, then its components through a FieldReader, then its children; object paths wait in a
 * list until Finish, when their targets exist. The first failure stops the work, and Finish logs
 * it and removes what was built. A live tree is written with FieldWriter, the FieldReader's
 * counterpart.
 */
#include "engine/scene/scene_file.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_folder.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// The top-level objects of one file as built, under the names the file gives them, so that
// paths inside a template resolve whatever its copy is called.
struct FileScope {
    // What error lines name as the source: a scene's or template's path, or "copy of" and the
    // object's name.
    std::string file;
    // An entry is added after the root's Build returns, which is early enough since paths are
    // resolved only in Finish. Names may repeat; Resolve takes the first match.
    std::vector<std::pair<std::string, GameObject*>> roots;

    // Segments are child names, or "#n" for the child at sibling index n (used by copies,
    // whose siblings may share a name).
    GameObject* Resolve(std::string_view path) const {
        // Cut segment by segment: for "Menu/#1/Icon", "Menu" picks the root, "#1" its second
        // child, and Find looks up "Icon" from there. A miss leaves `at` null, which ends the loop
        // and is returned.
        std::size_t slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        GameObject* at = nullptr;
        for (const auto& [name, object] : roots) {
            if (name == head) {
                at = object;
                break;
            }
        }
        while (at && slash != std::string_view::npos) {
            path = path.substr(slash + 1);
            slash = path.find('/');
            const std::string_view segment = path.substr(0, slash);
            if (segment.size() > 1 && segment[0] == '#') {
                // Digits add up from the left: "#12" gives 1, then 1 * 10 + 2 = 12. An index past
                // the last child does not resolve.
                std::size_t index = 0;
                for (const char digit : segment.substr(1)) {
                    index = digit >= '0' && digit <= '9' ? index * 10 + std::size_t(digit - '0')
                                                         : std::numeric_limits<std::size_t>::max();
                }
                at = index < at->ChildCount() ? &at->Child(index) : nullptr;
            } else {
                at = at->Find(segment);
            }
        }
        return at;
    }
};

// An object path met while reading fields, kept until the whole build is done, since its target
// may come later in the file. `scope` points into the builder's deque, so the path is looked up
// among the objects of the file that wrote it; `place` is the wording for an error.
struct PendingReference {
    ObjectSlot slot;
    std::string path;
    const FileScope* scope;
    std::string place;
};

// Builds object trees from nodes; keeps the first failure and everything needed to undo.
class TreeBuilder {
  public:
    // `outside` is the side table of a live copy and has to outlive the builder, which keeps only
    // the pointer. For files it is null, so an "$outside" node in a file is refused.
    TreeBuilder(World& world, const std::vector<GameObject*>* outside = nullptr)
        : _world(world), _outside(outside) {}

    // The error text doubles as the failure flag; Fail puts ": " between its parts, so a recorded
    // failure is never an empty text.
    bool Failed() const { return !_error.empty(); }
    // Later failures are dropped, as they may be mere consequences of the first: after one, Lookup
    // finds nothing, so CheckAllUsed would call fields unknown that were simply not read.
    void Fail(const FileScope& scope, std::string_view place, std::string_view message) {
        if (_error.empty()) {
            _error = scope.file + ": " + std::string(place) + ": " + std::string(message);
        }
    }

    // Returns null only after a failure. An object already made is returned even when a later step
    // failed, so that a root's caller can put it in the list that Finish removes.
    GameObject* Build(const Json& node, GameObject* parent, FileScope& scope,
                      const std::string& place);
    void ResolveReferences();

    /// One error line, and everything built removed; or nothing when all went well.
    bool Finish(std::vector<GameObject*>& built) {
        // References are tried only on a tree that was built whole. This step can fail too, which
        // is why Failed is asked again below.
        if (!Failed()) {
            ResolveReferences();
        }
        if (!Failed()) {
            return true;
        }
        _world.GetLog().Error("cannot load " + _error);
        for (GameObject* object : built) {
            _world.DestroyImmediate(*object);
        }
        // Leaves the caller no pointers to destroyed objects.
        built.clear();
        return false;
    }

    std::vector<PendingReference>& References() { return _references; }
    const std::vector<GameObject*>* Outside() const { return _outside; }
    World& GetWorld() { return _world; }
    std::deque<FileScope>& Scopes() { return _scopes; }

  private:
    // Sets the node's transform values and name and refuses unknown keys. `allowStructure` lets
    // "components" and "children" through and `templateUse` lets "parts" through; reading those is
    // left to AddStructure and ApplyParts.
    void ApplyNode(const Json& node, GameObject& object, const FileScope& scope,
                   const std::string& place, bool allowStructure, bool templateUse);
    void AddStructure(const Json& node, GameObject& object, FileScope& scope,
                      const std::string& place, bool overrideExisting);
    void ApplyParts(const Json& node, GameObject& object, FileScope& scope,
                    const std::string& place);
    // Goes by registered type names, so a component of an unregistered type is passed over; of
    // several of one type, the first by index is taken.
    Component* FindComponent(GameObject& object, std::string_view typeName) const;

    World& _world;
    const std::vector<GameObject*>* _outside;
    std::vector<PendingReference> _references;
    std::deque<FileScope> _scopes;  // template uses get scopes of their own; addresses stay put
    std::vector<std::string> _expanding;  // the templates being built, outermost first
    std::string _error;
};

// The "name" of a node: empty when it has none, nothing when it is not a text (or the node is
// not an object).
std::optional<std::string> NameOf(const Json& node) {
    // The three outcomes let Build tell a missing name, which is allowed, from a wrong one.
    // Callers that only need a label use value_or("") and leave the error to Build.
    if (!node.is_object()) {
        return std::nullopt;
    }
    const auto name = node.find("name");
    if (name == node.end()) {
        return std::string();
    }
    if (!name->is_string()) {
        return std::nullopt;
    }
    return name->get<std::string>();
}

// Writes only the entries the list has and leaves the rest of `out` as the caller filled it, so
// the caller chooses what a missing last number means. With bounds 2 and 3, [4, 5] sets out[0] and
// out[1] and keeps out[2]. A false result can leave `out` partly written, so callers read into an
// array of their own.
bool ReadFloats(const Json& value, float* out, std::size_t least, std::size_t most) {
    if (!value.is_array() || value.size() < least || value.size() > most) {
        return false;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) {
            return false;
        }
        out[i] = value[i].get<float>();
    }
    return true;
}

// Sets component fields from a node's keys, and reports keys that name no field.
class FieldReader final : public FieldVisitor {
  public:
    // Keeps references to the node and the scope, so both must outlive the reader.
    FieldReader(TreeBuilder& builder, const Json& fields, const FileScope& scope, std::string place)
        : _builder(builder), _fields(fields), _scope(scope), _place(std::move(place)) {}

    // To be called after Reflect, since a key counts as used only once a Visit has looked it up.
    // Only the first stray key is reported. `reserved` lists keys that belong to the node itself,
    // such as a component's "type".
    void CheckAllUsed(std::initializer_list<std::string_view> reserved) {
        for (const auto& [key, value] : _fields.items()) {
            const bool isReserved =
                std::find(reserved.begin(), reserved.end(), key) != reserved.end();
            if (!isReserved && !_used.contains(key)) {
                _builder.Fail(_scope, _place, "unknown field \"" + key + "\"");
                return;
            }
        }
    }

    void Visit(std::string_view name, bool& value) override {
        // An absent key keeps the value the component has, be it its default or the template's.
        // Both arms of the conditional must be void, as Wrong is, hence the cast of the
        // assignment.
        if (const Json* v = Lookup(name)) {
            v->is_boolean() ? void(value = v->get<bool>()) : Wrong(name, "a boolean");
        }
    }
    void Visit(std::string_view name, std::int32_t& value) override { Integer(name, value); }
    void Visit(std::string_view name, std::int64_t& value) override { Integer(name, value); }
    void Visit(std::string_view name, float& value) override {
        if (const Json* v = Lookup(name)) {
            v->is_number() ? void(value = v->get<float>()) : Wrong(name, "a number");
        }
    }
    void Visit(std::string_view name, double& value) override {
        if (const Json* v = Lookup(name)) {
            v->is_number() ? void(value = v->get<double>()) : Wrong(name, "a number");
        }
    }
    void Visit(std::string_view name, std::string& value) override {
        if (const Json* v = Lookup(name)) {
            v->is_string() ? void(value = v->get<std::string>()) : Wrong(name, "a text");
        }
    }
    void Visit(std::string_view name, Vector2& value) override {
        if (const Json* v = Lookup(name)) {
            float xy[2] = {};
            ReadFloats(*v, xy, 2, 2) ? void(value = {xy[0], xy[1]}) : Wrong(name, "[x, y]");
        }
    }
    void Visit(std::string_view name, Vector3& value) override {
        if (const Json* v = Lookup(name)) {
            // Starts from zero, so [4, 5] gives {4, 5, 0} whatever the field held before; a node's
            // own "position" keeps its third number instead.
            float xyz[3] = {};
            ReadFloats(*v, xyz, 2, 3) ? void(value = {xyz[0], xyz[1], xyz[2]})
                                      : Wrong(name, "[x, y, z]");
        }
    }
    void Visit(std::string_view name, Color& value) override {
        if (const Json* v = Lookup(name)) {
            // The starting alpha is 1, so [1, 0, 0] comes out opaque.
            float rgba[4] = {1, 1, 1, 1};
            ReadFloats(*v, rgba, 3, 4) ? void(value = {rgba[0], rgba[1], rgba[2], rgba[3]})
                                       : Wrong(name, "[r, g, b, a]");
        }
    }
    // A path has to wait for Finish, but an "$outside" object exists before the copy starts, so
    // its slot is set at once. A false from `set` is reported as a missing component.
    void Visit(std::string_view name, const ObjectSlot& slot) override {
        const Json* v = Lookup(name);
        if (!v) {
            return;
        }
        if (v->is_null()) {
            slot.set(nullptr);
        } else if (v->is_string()) {
            // The scope goes along by address: a path in a template's own node is resolved in the
            // template, one in a node that uses the template is resolved in the using file.
            _builder.References().push_back(
                {slot, v->get<std::string>(), &_scope, _place + ", field \"" + Named(name) + "\""});
        } else if (const auto outside = OutsideIndex(*v);
                   outside && _builder.Outside() && *outside < _builder.Outside()->size()) {
            if (!slot.set((*_builder.Outside())[*outside])) {
                Wrong(name, "an object with the field's component");
            }
        } else {
            Wrong(name, "an object path");
        }
    }
    void Visit(std::string_view name, const AssetSlot& slot) override {
        const Json* v = Lookup(name);
        if (!v || v->is_null()) {
            return;
        }
        if (!v->is_string()) {
            Wrong(name, "an asset path");
            return;
        }
        // Set before the load, which is handed only the folder and the error text and so has to
        // find the path in place.
        slot.path = v->get<std::string>();
        std::string error;
        const AssetFolder& assets = _builder.GetWorld().Assets();
        if (slot.load(assets, error)) {
            return;
        }
        // A missing optional asset goes to WarnOnce, keyed by kind and path, and the field keeps
        // its path; a required one fails the whole tree.
        if (slot.optional) {
            assets.WarnOnce(std::string(slot.kind) + ":" + slot.path,
                            _scope.file + ": " + _place + ", field \"" + Named(name) +
                                "\": " + std::string(slot.kind) + " \"" + slot.path +
                                "\": " + error + "; going on without it");
        } else {
            _builder.Fail(_scope, _place + ", field \"" + Named(name) + "\"",
                          std::string(slot.kind) + " \"" + slot.path + "\": " + error);
        }
    }
    void Visit(std::string_view name, const ListSlot& slot) override {
        const Json* v = Lookup(name);
        if (!v) {
            return;
        }
        if (!v->is_array()) {
            Wrong(name, "a list");
            return;
        }
        // The list takes the JSON list's length first, so that each element has a place to be read
        // into.
        slot.resize(v->size());
        const std::string listName = Named(name);
        for (std::size_t i = 0; i < v->size() && !_builder.Failed(); ++i) {
            // Elements have no keys, so while `_element` is set Lookup returns it whatever name is
            // asked for. The old values are put back after each element because lists can nest: in
            // a field "grid", the list that is element 1 is called "grid[1]" and its first element
            // "grid[1][0]".
            const Json* saved = _element;
            const std::string savedName = _elementName;
            _element = &(*v)[i];
            _elementName = listName + "[" + std::to_string(i) + "]";
            slot.element(i, *this);
            _element = saved;
            _elementName = savedName;
        }
    }
    void Visit(std::string_view name, const RecordSlot& slot) override {
        const Json* v = Lookup(name);
        if (!v) {
            return;
        }
        if (!v->is_object()) {
            Wrong(name, "an object");
            return;
        }
        // A record has keys of its own, so it gets a reader with its own set of used keys and no
        // current element, even when the record is itself a list element. Nothing is reserved, so
        // each key must name a field.
        FieldReader nested(_builder, *v, _scope, _place + ", field \"" + Named(name) + "\"");
        slot.reflect(nested);
        nested.CheckAllUsed({});
    }

  private:
    static std::optional<std::size_t> OutsideIndex(const Json& v) {
        // Exactly the shape FieldWriter makes: an object with this one key and an unsigned number.
        // The caller checks the number against the table's size.
        if (v.is_object() && v.size() == 1 && v.contains("$outside") &&
            v["$outside"].is_number_unsigned()) {
            return v["$outside"].get<std::size_t>();
        }
        return std::nullopt;
    }

    std::string Named(std::string_view name) const {
        return _element ? _elementName : std::string(name);
    }

    const Json* Lookup(std::string_view name) {
        // After a failure nothing is found, so the remaining Visits leave their fields alone.
        if (_builder.Failed()) {
            return nullptr;
        }
        if (_element) {
            return _element;
        }
        const auto found = _fields.find(name);
        if (found == _fields.end()) {
            return nullptr;
        }
        _used.emplace(name);
        return &*found;
    }

    template <class T>
    void Integer(std::string_view name, T& value) {
        const Json* v = Lookup(name);
        if (!v) {
            return;
        }
        // The kind of number counts, not just its value: 3.0 is parsed as floating point and
        // refused. Integers are held signed or unsigned at 64 bits, so both are widened to one
        // type before the range check. For an std::int32_t, 3000000000 is above 2147483647 and is
        // refused, not wrapped.
        if (v->is_number_integer()) {
            const auto wide = v->is_number_unsigned()
                                  ? static_cast<long double>(v->get<std::uint64_t>())
                                  : static_cast<long double>(v->get<std::int64_t>());
            if (wide >= std::numeric_limits<T>::min() && wide <= std::numeric_limits<T>::max()) {
                value = static_cast<T>(wide);
                return;
            }
        }
        Wrong(name, "a whole number in range");
    }

    void Wrong(std::string_view name, std::string_view expected) {
        _builder.Fail(_scope, _place,
                      "field \"" + Named(name) + "\" must be " + std::string(expected));
    }

    TreeBuilder& _builder;
    const Json& _fields;
    const FileScope& _scope;
    std::string _place;
    std::set<std::string, std::less<>> _used;
    const Json* _element = nullptr;
    std::string _elementName;
};

void TreeBuilder::ApplyNode(const Json& node, GameObject& object, const FileScope& scope,
                            const std::string& place, bool allowStructure, bool templateUse) {
    RectTransform& t = object.Transform();
    // Reads into an array that already holds the transform's present values, so an absent key or a
    // short list leaves the rest as it was: over a position of (1, 2, 3), [7, 8] gives (7, 8, 3).
    // A template use can thus change one value and keep the template's others.
    const auto vector = [&](const char* key, float* out, std::size_t least, std::size_t most) {
        if (const auto found = node.find(key);
            found != node.end() && !ReadFloats(*found, out, least, most)) {
            Fail(scope, place, std::string("\"") + key + "\" must be a list of numbers");
        }
    };
    float position[3] = {t.localPosition.x, t.localPosition.y, t.localPosition.z};
    vector("position", position, 2, 3);
    t.localPosition = {position[0], position[1], position[2]};
    float scale[3] = {t.localScale.x, t.localScale.y, t.localScale.z};
    vector("scale", scale, 2, 3);
    t.localScale = {scale[0], scale[1], scale[2]};
    float size[2] = {t.size.x, t.size.y};
    vector("size", size, 2, 2);
    t.size = {size[0], size[1]};
    float pivot[2] = {t.pivot.x, t.pivot.y};
    vector("pivot", pivot, 2, 2);
    t.pivot = {pivot[0], pivot[1]};
    if (const auto rotation = node.find("rotation"); rotation != node.end()) {
        rotation->is_number() ? void(t.localRotation = rotation->get<float>())
                              : Fail(scope, place, "\"rotation\" must be a number");
    }
    // On a template use this renames the copy, while the template's scope keeps the name from its
    // file, so paths inside the template still start with that one.
    if (const auto name = node.find("name"); name != node.end()) {
        name->is_string() ? object.SetName(name->get<std::string>())
                          : Fail(scope, place, "\"name\" must be a text");
    }
    for (const auto& [key, value] : node.items()) {
        static const std::set<std::string, std::less<>> structure = {"components", "children"};
        static const std::set<std::string, std::less<>> common = {
            "name", "active", "position", "scale", "size", "pivot", "rotation", "prefab"};
        // A misspelt key fails here instead of being ignored. "active" passes, but is applied
        // later, by Build and ApplyParts.
        if (!common.contains(key) && !(allowStructure && structure.contains(key)) &&
            !(templateUse && key == "parts")) {
            Fail(scope, place, "unknown key \"" + key + "\"");
        }
    }
}

GameObject* TreeBuilder::Build(const Json& node, GameObject* parent, FileScope& scope,
                               const std::string& place) {
    if (Failed()) {
        return nullptr;
    }
    if (!node.is_object()) {
        Fail(scope, place, "an object must be a JSON object");
        return nullptr;
    }
    GameObject* object = nullptr;
    // A template use builds the template's root first and then lays this node over it: transform
    // and name, then components and children, then parts.
    if (const auto prefab = node.find("prefab"); prefab != node.end()) {
        if (!prefab->is_string()) {
            Fail(scope, place, "\"prefab\" must be an asset path");
            return nullptr;
        }
        PrefabAsset asset{prefab->get<std::string>(), {}};
        std::string error;
        if (!asset.Load(_world.Assets(), error) || !asset.data) {
            Fail(scope, place,
                 "template \"" + asset.path + "\": " + (error.empty() ? "empty" : error));
            return nullptr;
        }
        // A template that uses itself, directly or through others, would never end.
        if (std::find(_expanding.begin(), _expanding.end(), asset.path) != _expanding.end()) {
            Fail(scope, place, "template \"" + asset.path + "\" uses itself");
            return nullptr;
        }
        const auto rootName = NameOf(asset.data->object);
        if (!rootName) {
            Fail(scope, place, "template \"" + asset.path + "\": \"name\" must be a text");
            return nullptr;
        }
        FileScope& inner = _scopes.emplace_back(FileScope{asset.path, {}});
        // Only templates now being built are on this stack, so two siblings may use the same one.
        // With A using B and B using A, it holds A and B when A comes up again.
        _expanding.push_back(asset.path);
        // Built under the template's own scope, with places starting at its root name, so an error
        // inside it names the template file and not the file that uses it.
        object = Build(asset.data->object, parent, inner, *rootName);
        _expanding.pop_back();
        if (!object) {
            return nullptr;
        }
        inner.roots.emplace_back(*rootName, object);
        // From here on `scope` is the using file's again: errors and object paths in the
        // overriding node belong to that file.
        ApplyNode(node, *object, scope, place, /*allowStructure=*/true, /*templateUse=*/true);
        AddStructure(node, *object, scope, place, /*overrideExisting=*/true);
        ApplyParts(node, *object, scope, place);
    } else {
        const auto name = NameOf(node);
        if (!name) {
            Fail(scope, place, "\"name\" must be a text");
            return nullptr;
        }
        object = &_world.CreateObject(*name, parent);
        ApplyNode(node, *object, scope, place, /*allowStructure=*/true, /*templateUse=*/false);
        AddStructure(node, *object, scope, place, /*overrideExisting=*/false);
    }
    // Read last, once components, children and parts are in place; on a template use it goes over
    // the "active" that the template's own node has set.
    if (const auto active = node.find("active"); active != node.end() && !Failed()) {
        active->is_boolean() ? object->SetActive(active->get<bool>())
                             : Fail(scope, place, "\"active\" must be a boolean");
    }
    return object;
}

Component* TreeBuilder::FindComponent(GameObject& object, std::string_view typeName) const {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const std::string* name = _world.Types().NameOf(object.ComponentAt(i));
        if (name && *name == typeName) {
            return &object.ComponentAt(i);
        }
    }
    return nullptr;
}

void TreeBuilder::AddStructure(const Json& node, GameObject& object, FileScope& scope,
                               const std::string& place, bool overrideExisting) {
    // On a template use, two entries of one type land on the same component and the later one's
    // fields win; on a plain node each entry goes to Create.
    if (const auto components = node.find("components"); components != node.end()) {
        if (!components->is_array()) {
            Fail(scope, place, "\"components\" must be a list");
        } else {
            for (const Json& entry : *components) {
                // An entry that is not an object is mapped to end() as well, so one test covers
                // it, a missing type and a type that is not a text.
                const auto type = entry.is_object() ? entry.find("type") : entry.end();
                if (type == entry.end() || !type->is_string()) {
                    Fail(scope, place, "a component needs a \"type\"");
                    break;
                }
                const std::string typeName = type->get<std::string>();
                // On a template use, a component the template already has takes the listed
                // fields over its own; any other is added.
                Component* component = overrideExisting ? FindComponent(object, typeName) : nullptr;
                if (!component) {
                    component = _world.Types().Create(typeName, object);
                }
                if (!component) {
                    Fail(scope, place, "unknown component type \"" + typeName + "\"");
                    break;
                }
                FieldReader reader(*this, entry, scope, place + ", " + typeName);
                component->Reflect(reader);
                reader.CheckAllUsed({"type"});
                if (Failed()) {
                    break;
                }
            }
        }
    }
    // Children are built in list order and, unlike components, not matched with those the template
    // has: a child listed on a template use is one more child. "parts" is the way to change an
    // existing one.
    if (const auto children = node.find("children"); children != node.end() && !Failed()) {
        if (!children->is_array()) {
            Fail(scope, place, "\"children\" must be a list");
        } else {
            for (const Json& child : *children) {
                // A name that is not a text counts as empty here, and Build reports it. Places
                // grow with the tree: "Menu" and its child "Play" give "Menu/Play".
                const std::string childName = NameOf(child).value_or("");
                Build(child, &object, scope, place.empty() ? childName : place + "/" + childName);
                if (Failed()) {
                    break;
                }
            }
        }
    }
}

void TreeBuilder::ApplyParts(const Json& node, GameObject& object, FileScope& scope,
                             const std::string& place) {
    const auto parts = node.find("parts");
    if (parts == node.end() || Failed()) {
        return;
    }
    if (!parts->is_object()) {
        Fail(scope, place, "\"parts\" must map paths inside the template to nodes");
        return;
    }
    // The JSON library keeps an object's keys sorted, so parts are applied in order of their
    // paths, not in the order they are written in the file.
    for (const auto& [path, part] : parts->items()) {
        const std::string partPlace = place + "/" + path;
        GameObject* target = object.Find(path);
        if (!target) {
            Fail(scope, place, "the template has no object \"" + path + "\"");
            return;
        }
        // A part changes an object that is already built, so it can't be another template or carry
        // parts of its own. A new name would also change what paths by name find.
        if (!part.is_object() || part.contains("prefab") || part.contains("parts") ||
            part.contains("name")) {
            Fail(scope, partPlace, "a part is a node without \"prefab\", \"parts\" or \"name\"");
            return;
        }
        ApplyNode(part, *target, scope, partPlace, /*allowStructure=*/true,
                  /*templateUse=*/false);
        // Components are merged as on a template use: a type the target has takes the listed
        // fields, any other is added.
        AddStructure(part, *target, scope, partPlace, /*overrideExisting=*/true);
        if (const auto active = part.find("active"); active != part.end() && !Failed()) {
            active->is_boolean() ? target->SetActive(active->get<bool>())
                                 : Fail(scope, partPlace, "\"active\" must be a boolean");
        }
        if (Failed()) {
            return;
        }
    }
}

void TreeBuilder::ResolveReferences() {
    // Settled in the order they were met, so a path from an overriding node, queued after the
    // template's own, is the one that stays.
    for (PendingReference& reference : _references) {
        GameObject* target = reference.scope->Resolve(reference.path);
        if (!target) {
            Fail(*reference.scope, reference.place,
                 "path \"" + reference.path + "\" does not resolve");
            return;
        }
        if (!reference.slot.set(target)) {
            Fail(*reference.scope, reference.place,
                 "object \"" + reference.path + "\" has no component of the field's type");
            return;
        }
    }
}

// Writes a live tree as a node. References into the tree become "#clone/#i/#j" paths; those
// to objects outside become {"$outside": n} entries of a side table.
class FieldWriter final : public FieldVisitor {
  public:
    // `root` is the top of the tree being copied and decides whether a target is inside or
    // outside. `outside` is shared by the writers of one copy, so an index means the same object
    // in each component.
    FieldWriter(Json& out, const GameObject& root, std::vector<GameObject*>& outside)
        : _out(out), _root(root), _outside(outside) {}

    void Visit(std::string_view name, bool& value) override { Put(name, value); }
    void Visit(std::string_view name, std::int32_t& value) override { Put(name, value); }
    void Visit(std::string_view name, std::int64_t& value) override { Put(name, value); }
    void Visit(std::string_view name, float& value) override { Put(name, value); }
    void Visit(std::string_view name, double& value) override { Put(name, value); }
    void Visit(std::string_view name, std::string& value) override { Put(name, value); }
    void Visit(std::string_view name, Vector2& value) override {
        Put(name, Json{value.x, value.y});
    }
    void Visit(std::string_view name, Vector3& value) override {
        Put(name, Json{value.x, value.y, value.z});
    }
    void Visit(std::string_view name, Color& value) override {
        Put(name, Json{value.r, value.g, value.b, value.a});
    }
    void Visit(std::string_view name, const ObjectSlot& slot) override {
        GameObject* target = slot.get();
        if (!target) {
            Put(name, nullptr);
        } else if (target == &_root || target->IsDescendantOf(_root)) {
            // Written as a path, so the copy's field will point at the copied object and not at
            // the original.
            Put(name, PathInside(*target));
        } else {
            // One entry per object: the third distinct outside object gets index 2, and further
            // references to it get 2 again.
            auto found = std::find(_outside.begin(), _outside.end(), target);
            if (found == _outside.end()) {
                found = _outside.insert(_outside.end(), target);
            }
            Put(name, Json{{"$outside", static_cast<std::size_t>(found - _outside.begin())}});
        }
    }
    void Visit(std::string_view name, const AssetSlot& slot) override {
        // An unset asset is written as null, which the reader takes as nothing to load.
        slot.path.empty() ? Put(name, nullptr) : Put(name, slot.path);
    }
    void Visit(std::string_view name, const ListSlot& slot) override {
        Json list = Json::array();
        FieldWriter elements(list, _root, _outside);
        // Elements are appended and their names dropped, as the reader goes by position. A record
        // inside the list still gets a writer of its own below, which writes by name.
        elements._asList = true;
        for (std::size_t i = 0; i < slot.size(); ++i) {
            slot.element(i, elements);
        }
        Put(name, std::move(list));
    }
    void Visit(std::string_view name, const RecordSlot& slot) override {
        Json record = Json::object();
        FieldWriter fields(record, _root, _outside);
        slot.reflect(fields);
        Put(name, std::move(record));
    }

  private:
    std::string PathInside(const GameObject& target) const {
        std::string path;
        // Walks up from the target and puts each index in front: child 0 of the root's child 2
        // gives "/#0", then "/#2/#0". The walk ends only at the root, so the target must be the
        // root or below it.
        for (const GameObject* at = &target; at != &_root; at = at->Parent()) {
            path.insert(0, "/#" + std::to_string(at->SiblingIndex()));
        }
        return "#clone" + path;
    }

    void Put(std::string_view name, Json value) {
        if (_asList) {
            _out.push_back(std::move(value));
        } else {
            _out[std::string(name)] = std::move(value);
        }
    }

    Json& _out;
    const GameObject& _root;
    std::vector<GameObject*>& _outside;
    bool _asList = false;
};

// The node of a live object and everything below it; false when a component can't be named.
bool WriteNode(const GameObject& object, const GameObject& root, std::vector<GameObject*>& outside,
               const ComponentTypes& types, Json& node, std::string& error) {
    const RectTransform& t = object.Transform();
    // The keys are those Build reads, without "prefab": what came from a template is written out
    // as plain objects with their present values.
    node = Json{{"name", object.Name()},
                {"active", object.ActiveSelf()},
                {"position", {t.localPosition.x, t.localPosition.y, t.localPosition.z}},
                {"scale", {t.localScale.x, t.localScale.y, t.localScale.z}},
                {"rotation", t.localRotation},
                {"size", {t.size.x, t.size.y}},
                {"pivot", {t.pivot.x, t.pivot.y}}};
    Json components = Json::array();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.ComponentAt(i);
        const std::string* type = types.NameOf(component);
        if (!type) {
            error = "a component of \"" + object.Name() + "\" has no registered type";
            return false;
        }
        Json entry{{"type", *type}};
        FieldWriter writer(entry, root, outside);
        component.Reflect(writer);
        components.push_back(std::move(entry));
    }
    node["components"] = std::move(components);
    Json children = Json::array();
    // Children are written in sibling order, which the "#n" steps of paths count on when the copy
    // is built.
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        Json child;
        if (!WriteNode(object.Child(i), root, outside, types, child, error)) {
            return false;
        }
        children.push_back(std::move(child));
    }
    node["children"] = std::move(children);
    return true;
}

}  // namespace

bool LoadSceneFile(World& world, std::string_view path) {
    std::string error;
    const auto json = LoadJsonAsset(world.Assets(), std::string(path), error);
    // The order of the tests matters: `at` would throw without the key, so the tree must first be
    // known to be an object that has it. No builder exists yet, so this error is logged here.
    if (!json || !json->is_object() || !json->contains("objects") ||
        !json->at("objects").is_array()) {
        world.GetLog().Error("cannot load " + std::string(path) + ": " +
                             (json ? "a scene file holds a list of \"objects\"" : error));
        return false;
    }
    const Json& objects = json->at("objects");
    // Opened before the builder, and so closed only after Finish has set the references or removed
    // the objects.
    World::CreationBatch batch(world);
    TreeBuilder builder(world);
    FileScope& scope = builder.Scopes().emplace_back(FileScope{std::string(path), {}});
    std::vector<GameObject*> built;
    for (const Json& node : objects) {
        const std::string name = NameOf(node).value_or("");
        GameObject* root = builder.Build(node, nullptr, scope, name);
        if (root) {
            // Recorded before the failure check, since a root with a failure further down still
            // has to be removed by Finish.
            built.push_back(root);
            scope.roots.emplace_back(name, root);
        }
        if (builder.Failed()) {
            break;
        }
    }
    return builder.Finish(built);
}

void RegisterSceneFile(World& world, std::string name, std::string path) {
    // The lambda keeps its own path, as the parameter is gone by the time a scene is loaded. The
    // result is dropped, since a failure has been logged by then.
    world.RegisterScene(std::move(name),
                        [path = std::move(path)](World& w) { LoadSceneFile(w, path); });
}

GameObject* Instantiate(World& world, const PrefabAsset& prefab, GameObject* parent) {
    // A prefab without data is loaded into this copy and stays unchanged itself. The copy also
    // shares ownership of the data while objects are built from it.
    PrefabAsset loaded = prefab;
    std::string error;
    // Load succeeds with null data for an empty path, hence the second check and the "no template
    // set" text.
    if (!loaded.data && (!loaded.Load(world.Assets(), error) || !loaded.data)) {
        world.GetLog().Error("cannot copy template \"" + prefab.path +
                             "\": " + (error.empty() ? "no template set" : error));
        return nullptr;
    }
    World::CreationBatch batch(world);
    TreeBuilder builder(world);
    FileScope& scope = builder.Scopes().emplace_back(FileScope{loaded.path, {}});
    const std::string rootName = NameOf(loaded.data->object).value_or("");
    std::vector<GameObject*> built;
    if (GameObject* root = builder.Build(loaded.data->object, parent, scope, rootName)) {
        built.push_back(root);
        scope.roots.emplace_back(rootName, root);
    }
    // When Finish succeeds there is a first element, since Build returns null only after a
    // failure.
    return builder.Finish(built) ? built.front() : nullptr;
}

GameObject* Instantiate(const GameObject& original, GameObject* parent) {
    World& world = original.GetWorld();
    std::vector<GameObject*> outside;
    Json node;
    std::string error;
    // The whole tree is written before the first new object is made, so `parent` may lie inside
    // the original without the copy taking itself in. A failure here has created nothing.
    if (!WriteNode(original, original, outside, world.Types(), node, error)) {
        world.GetLog().Error("cannot copy \"" + original.Name() + "\": " + error);
        return nullptr;
    }
    World::CreationBatch batch(world);
    TreeBuilder builder(world, &outside);
    FileScope& scope = builder.Scopes().emplace_back(FileScope{"copy of " + original.Name(), {}});
    std::vector<GameObject*> built;
    if (GameObject* root = builder.Build(node, parent, scope, original.Name())) {
        built.push_back(root);
        // "#clone" is the head FieldWriter puts on paths inside the tree; under another name none
        // of them would resolve.
        scope.roots.emplace_back("#clone", root);
    }
    return builder.Finish(built) ? built.front() : nullptr;
}

}  // namespace engine
