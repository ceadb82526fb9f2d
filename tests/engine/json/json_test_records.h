// Records shared by the JSON writer and reader tests: every field type once, nesting, lists of
// records and of lists, a record without fields, and defaults that are not zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/json_fields.h"

namespace json_test {

struct Scalars {
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    std::string s;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("i32", &Scalars::i32), engine::JsonField("i64", &Scalars::i64),
        engine::JsonField("f", &Scalars::f), engine::JsonField("d", &Scalars::d),
        engine::JsonField("b", &Scalars::b), engine::JsonField("s", &Scalars::s));
};

struct Item {
    std::string name;
    std::int32_t count = 0;

    static constexpr auto Fields = engine::JsonFields(engine::JsonField("name", &Item::name),
                                                      engine::JsonField("count", &Item::count));
};

struct Nested {
    // Declared out of alphabetical order on purpose: the wire order is the declaration order.
    std::string title = "untitled";
    Item item;
    std::vector<Item> list;
    std::vector<std::int32_t> ids;
    std::vector<bool> flags;
    std::vector<std::vector<std::int32_t>> grid;
    std::int32_t level = 7;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("title", &Nested::title), engine::JsonField("item", &Nested::item),
        engine::JsonField("list", &Nested::list), engine::JsonField("ids", &Nested::ids),
        engine::JsonField("flags", &Nested::flags), engine::JsonField("grid", &Nested::grid),
        engine::JsonField("level", &Nested::level));
};

struct Empty {
    static constexpr auto Fields = engine::JsonFields();
};

}  // namespace json_test
