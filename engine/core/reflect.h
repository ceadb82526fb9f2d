// Field lists: every component type names its fields once, in Reflect, and that one list serves
// loading from scene and template files, binding references by path, writing, and cloning.
//
//     void Reflect(engine::FieldVisitor& fields) override {
//         fields.Field("Timeout", Timeout);        // numbers, texts, booleans, enums
//         fields.Field("Tint", Tint);              // Color, Vector2, Vector3
//         fields.Field("Close", Close);            // Ref<Button>, Ref<GameObject>: by path
//         fields.Field("Icon", Icon);              // an asset reference, by asset path
//         fields.Field("Rows", Rows);              // std::vector of any of these
//         fields.Method("Emit", [this] { Emit(); });  // callable from animation events
//         fields.Method("OnCode", [this](const std::string& code) { ... });  // host callbacks
//     }
//
// A visitor sees each field through one of the virtual Visit functions below; the templates
// turn references, assets, enums, lists and nested records into those.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class AssetFolder;
class FieldVisitor;
class GameObject;

/// A reference field to an object, or to a component found on an object, whatever its type.
struct ObjectSlot {
    const std::type_info& type;
    /// Points the field at `object` (null empties it); false when the object lacks the type.
    std::function<bool(GameObject* object)> set;
    /// The object the field points at now, or null.
    std::function<GameObject*()> get;
};

/// A reference field to an asset file, by its path under the assets folder.
struct AssetSlot {
    std::string_view kind;
    std::string& path;
    /// Loads the asset named by `path`; false with a reason when it can't.
    std::function<bool(const AssetFolder& assets, std::string& error)> load;
    /// The game plays on without it (a sound, a picture): a failed load is one warning and
    /// leaves the field unloaded, instead of failing the scene.
    bool optional = false;
};

/// A list field, whatever its element type.
struct ListSlot {
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    /// Shows element `index` to the visitor as an unnamed field.
    std::function<void(std::size_t index, FieldVisitor& visitor)> element;
};

/// A nested record field: a plain struct with its own Reflect.
struct RecordSlot {
    std::function<void(FieldVisitor& visitor)> reflect;
};

/// An asset reference type: a path plus what was loaded from it.
template <class A>
concept AssetReference = requires(A asset, const AssetFolder& assets, std::string& error) {
    { A::kKind } -> std::convertible_to<std::string_view>;
    { asset.path } -> std::convertible_to<std::string>;
    { asset.Load(assets, error) } -> std::same_as<bool>;
};

/// An asset reference the game can do without: it declares `static constexpr bool kOptional`.
template <class A>
concept OptionalAsset = AssetReference<A> && requires {
    requires A::kOptional;
};

template <class R>
concept ReflectedRecord = requires(R record, FieldVisitor& visitor) {
    record.Reflect(visitor);
};

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, std::int32_t& value) = 0;
    virtual void Visit(std::string_view name, std::int64_t& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, double& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    virtual void Visit(std::string_view name, Vector2& value) = 0;
    virtual void Visit(std::string_view name, Vector3& value) = 0;
    virtual void Visit(std::string_view name, Color& value) = 0;
    virtual void Visit(std::string_view name, const ObjectSlot& slot) = 0;
    virtual void Visit(std::string_view name, const AssetSlot& slot) = 0;
    virtual void Visit(std::string_view name, const ListSlot& slot) = 0;
    virtual void Visit(std::string_view name, const RecordSlot& slot) = 0;
    /// A method that animation events and host callbacks may call by name; most visitors
    /// ignore it. The second form takes the text a host callback carries.
    virtual void Method(std::string_view name, std::function<void()> call) {
        (void)name;
        (void)call;
    }
    virtual void Method(std::string_view name, std::function<void(const std::string&)> call) {
        (void)name;
        (void)call;
    }

    template <class T>
    void Field(std::string_view name, T& value) {
        if constexpr (std::is_enum_v<T>) {
            auto raw = static_cast<std::int32_t>(value);
            Visit(name, raw);
            value = static_cast<T>(raw);
        } else if constexpr (AssetReference<T>) {
            Visit(name, AssetSlot{T::kKind, value.path,
                                  [&value](const AssetFolder& assets, std::string& error) {
                                      return value.Load(assets, error);
                                  },
                                  OptionalAsset<T>});
        } else if constexpr (ReflectedRecord<T>) {
            Visit(name, RecordSlot{[&value](FieldVisitor& visitor) { value.Reflect(visitor); }});
        } else {
            Visit(name, value);
        }
    }

    template <class T>
    void Field(std::string_view name, Ref<T>& ref);

    template <class T>
    void Field(std::string_view name, std::vector<T>& list) {
        Visit(name,
              ListSlot{[&list] { return list.size(); }, [&list](std::size_t n) { list.resize(n); },
                       [&list](std::size_t index, FieldVisitor& visitor) {
                           visitor.Field({}, list[index]);
                       }});
    }
};

}  // namespace engine

#include "engine/core/game_object.h"

namespace engine {

template <class T>
void FieldVisitor::Field(std::string_view name, Ref<T>& ref) {
    ObjectSlot slot{typeid(T),
                    [&ref](GameObject* object) {
                        if (!object) {
                            ref.Reset();
                            return true;
                        }
                        if constexpr (std::is_same_v<T, GameObject>) {
                            ref = Ref<T>(object);
                        } else {
                            T* component = object->GetComponent<T>();
                            if (!component) {
                                return false;
                            }
                            ref = Ref<T>(component);
                        }
                        return true;
                    },
                    [&ref]() -> GameObject* {
                        T* target = ref.Get();
                        if constexpr (std::is_same_v<T, GameObject>) {
                            return target;
                        } else {
                            return target ? &target->Owner() : nullptr;
                        }
                    }};
    Visit(name, slot);
}

}  // namespace engine
