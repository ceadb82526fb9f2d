// Calling a component method by name, as animation events and host callbacks do: every
// component of an object offers its callable methods through Reflect (FieldVisitor::Method), and
// a call by name reaches each component that offers one of that name. A method that takes no
// text ignores the text of the call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

using MethodCall = std::function<void(const std::string& text)>;

/// The methods called `name` on the object's components, in component order.
std::vector<MethodCall> FindMethods(GameObject& object, std::string_view name);

}  // namespace engine
