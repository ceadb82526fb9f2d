/*
 * Collects an object's methods of one name by passing a visitor through each component's Reflect,
 * ignoring fields and keeping matches. Both kinds of method end up as callables taking a text, so
 * callers treat them alike; no match gives an empty list.
 */
#include "engine/core/method_calls.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {

namespace {

// Sees only the methods of a field list; the fields themselves are left alone.
class MethodFinder final : public FieldVisitor {
  public:
    explicit MethodFinder(std::string_view name) : _name(name) {}

    std::vector<MethodCall> found;

    void Visit(std::string_view, bool&) override {}
    void Visit(std::string_view, std::int32_t&) override {}
    void Visit(std::string_view, std::int64_t&) override {}
    void Visit(std::string_view, float&) override {}
    void Visit(std::string_view, double&) override {}
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view, Vector2&) override {}
    void Visit(std::string_view, Vector3&) override {}
    void Visit(std::string_view, Color&) override {}
    void Visit(std::string_view, const ObjectSlot&) override {}
    void Visit(std::string_view, const AssetSlot&) override {}
    void Visit(std::string_view, const ListSlot&) override {}
    void Visit(std::string_view, const RecordSlot&) override {}
    void Method(std::string_view name, std::function<void()> call) override {
        // Empty functions are dropped here, so every entry in the result can be called.
        if (name == _name && call) {
            // Wrapped to fit MethodCall; the text is accepted and discarded.
            found.push_back([call = std::move(call)](const std::string&) { call(); });
        }
    }
    void Method(std::string_view name, std::function<void(const std::string&)> call) override {
        if (name == _name && call) {
            found.push_back(std::move(call));
        }
    }

  private:
    // A view, not a copy: the caller's name must outlive the finder, which lives only within
    // FindMethods.
    std::string_view _name;
};

}  // namespace

std::vector<MethodCall> FindMethods(GameObject& object, std::string_view name) {
    MethodFinder finder(name);
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        object.ComponentAt(i).Reflect(finder);
    }
    // The explicit move is needed because a member of a local is not moved implicitly on return;
    // without it the list would be copied.
    return std::move(finder.found);
}

}  // namespace engine
