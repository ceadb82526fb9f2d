// Field visitors for component tests: one records the names a Reflect lists (methods with "()"
// after them), the other plays the part of a scene file by writing chosen values into named
// fields.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace test {

// Each overload ignores the value and passes the name to Note, so the fields are left unchanged
// and the list keeps the order of the calls, duplicates included.
class FieldNames : public engine::FieldVisitor {
  public:
    std::vector<std::string> names;

    void Visit(std::string_view name, bool&) override { Note(name); }
    void Visit(std::string_view name, std::int32_t&) override { Note(name); }
    void Visit(std::string_view name, std::int64_t&) override { Note(name); }
    void Visit(std::string_view name, float&) override { Note(name); }
    void Visit(std::string_view name, double&) override { Note(name); }
    void Visit(std::string_view name, std::string&) override { Note(name); }
    void Visit(std::string_view name, engine::Vector2&) override { Note(name); }
    void Visit(std::string_view name, engine::Vector3&) override { Note(name); }
    void Visit(std::string_view name, engine::Color&) override { Note(name); }
    void Visit(std::string_view name, const engine::ObjectSlot&) override { Note(name); }
    void Visit(std::string_view name, const engine::AssetSlot&) override { Note(name); }
    void Visit(std::string_view name, const engine::ListSlot&) override { Note(name); }
    void Visit(std::string_view name, const engine::RecordSlot&) override { Note(name); }
    // The callback is dropped without being called, so listing a component never runs its methods.
    void Method(std::string_view name, std::function<void()>) override {
        names.push_back(std::string(name) + "()");
    }
    // The different suffix tells a method that takes a string from one that takes nothing: "Load"
    // is listed here as "Load(text)" and above as "Load()".
    void Method(std::string_view name, std::function<void(const std::string&)>) override {
        names.push_back(std::string(name) + "(text)");
    }

  private:
    void Note(std::string_view name) { names.emplace_back(name); }
};

// Fill the maps before the visitor is handed to a Reflect, since each field is looked up at the
// moment it is visited. Only 32-bit integers, floats, strings and object slots can be written; the
// other overloads are empty because the base class's visitor is called for those types too. An
// entry whose name or type matches no visited field is ignored without an error, so a misspelt
// name shows only as an unchanged value.
class WriteFields : public engine::FieldVisitor {
  public:
    // The transparent std::less<> lets find take the visitor's string_view directly, without
    // building a std::string for each lookup.
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, std::int32_t, std::less<>> ints;
    std::map<std::string, std::string, std::less<>> strings;
    // The map does not own these objects. A null entry still counts as found and is passed on to
    // the slot.
    std::map<std::string, engine::GameObject*, std::less<>> objects;

    void Visit(std::string_view, bool&) override {}
    void Visit(std::string_view name, std::int32_t& value) override { Take(ints, name, value); }
    void Visit(std::string_view, std::int64_t&) override {}
    void Visit(std::string_view name, float& value) override { Take(floats, name, value); }
    void Visit(std::string_view, double&) override {}
    void Visit(std::string_view name, std::string& value) override { Take(strings, name, value); }
    void Visit(std::string_view, engine::Vector2&) override {}
    void Visit(std::string_view, engine::Vector3&) override {}
    void Visit(std::string_view, engine::Color&) override {}
    // An object slot is written through its set function and not through a reference, so it cannot
    // share Take.
    void Visit(std::string_view name, const engine::ObjectSlot& slot) override {
        if (const auto found = objects.find(name); found != objects.end()) {
            slot.set(found->second);
        }
    }
    void Visit(std::string_view, const engine::AssetSlot&) override {}
    void Visit(std::string_view, const engine::ListSlot&) override {}
    void Visit(std::string_view, const engine::RecordSlot&) override {}

  private:
    // Leaves the value as it was when the map has no entry for the name, so a component keeps its
    // own defaults.
    template <class Map, class T>
    static void Take(const Map& map, std::string_view name, T& value) {
        if (const auto found = map.find(name); found != map.end()) {
            value = found->second;
        }
    }
};

}  // namespace test
