// The component types that scene and template files may name, each under one type name. Owned
// by the World; the engine registers its own types, the game adds its own at start-up.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

class ComponentTypes {
  public:
    template <class T>
    void Register(std::string name) {
        static_assert(std::is_default_constructible_v<T>,
                      "a component named in files is made without arguments");
        _nameByType[std::type_index(typeid(T))] = name;
        _makerByName[std::move(name)] = [](GameObject& object) -> Component& {
            return object.AddComponent<T>();
        };
    }

    bool Has(std::string_view name) const { return _makerByName.contains(name); }
    /// Adds a component of the named type to the object; null when the name is unknown.
    Component* Create(std::string_view name, GameObject& object) const {
        const auto found = _makerByName.find(name);
        return found == _makerByName.end() ? nullptr : &found->second(object);
    }
    /// The name the component's type is registered under; null when it is not registered.
    const std::string* NameOf(const Component& component) const {
        const auto found = _nameByType.find(std::type_index(typeid(component)));
        return found == _nameByType.end() ? nullptr : &found->second;
    }

  private:
    std::map<std::string, std::function<Component&(GameObject&)>, std::less<>> _makerByName;
    std::unordered_map<std::type_index, std::string> _nameByType;
};

}  // namespace engine
