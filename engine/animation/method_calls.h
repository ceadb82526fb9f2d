// Calling a component method by name, as animation events do: every component of an object
// offers its callable methods through Reflect (FieldVisitor::Method), and a call by name reaches
// each component that offers one of that name.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

/// The methods called `name` on the object's components, in component order.
std::vector<std::function<void()>> FindMethods(GameObject& object, std::string_view name);

}  // namespace engine
