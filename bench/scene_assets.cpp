/*
 * Builds the scene and its four templates as JSON trees in memory, then writes them with six small
 * SVG sprites into the scratch folder. Helpers return fragments for components and objects, the
 * template functions and MainScene nest these, and the constructor dumps each result to disk.
 * Objects refer to templates, sprites and button targets by plain strings, so a renamed file or
 * object has to be renamed wherever a string mentions it. The first failed write skips the later
 * ones and leaves Ok() false.
 */
#include "bench/scene_assets.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

namespace {

using Json = nlohmann::ordered_json;

// Positions and sizes are {x, y} pairs. Callers pass components in braces, which the JSON library
// turns into an array, because it makes an object only from a list whose elements are all pairs
// starting with a string.
Json Node(const std::string& name, std::vector<float> position, std::vector<float> size,
          Json components, Json children = Json::array()) {
    Json node = {{"name", name}, {"position", position}, {"size", size}};
    node["components"] = std::move(components);
    // An object without children gets no "children" key, whereas an empty component list is still
    // written as an empty array.
    if (!children.empty()) {
        node["children"] = std::move(children);
    }
    return node;
}

// Refers to a template by its path under the assets root and writes no size or components. The
// name given here may differ from the root's name inside the template, as "close" does for
// "button".
Json Use(const std::string& prefab, const std::string& name, std::vector<float> position) {
    return {{"prefab", prefab}, {"name", name}, {"position", position}};
}

Json Image(const std::string& sprite) {
    return {{"type", "Image"}, {"Sprite", sprite}};
}

// An Image without a sprite, its channels from 0 to 1. The side bar passes alpha 0, which gives
// its buttons a fully transparent image as target.
Json Tint(float r, float g, float b, float a) {
    return {{"type", "Image"}, {"Color", {r, g, b, a}}, {"RaycastTarget", false}};
}

Json Label(const std::string& value, int fontSize) {
    return {{"type", "Text"}, {"Value", value}, {"FontSize", fontSize}};
}

/// A button that dims the image of the object at `path` while it is not interactable.
Json Button(const std::string& path) {
    return {{"type", "Button"}, {"Interactable", true}, {"Target", path}};
}

// The target path starts with the name of the template's own root object, so the two "button"
// strings belong together. Deeper targets go on from there, as "row/claim" does in the row
// template.
Json ButtonTemplate() {
    return {{"object",
             Node("button", {0, 0}, {200, 72}, {Image("sprites/button.svg"), Button("button")},
                  {Node("label", {0, 0}, {200, 72}, {Label("确定", 28)})})}};
}

Json IconTemplate() {
    return {{"object", Node("icon", {0, 0}, {96, 96}, {Image("sprites/icon.svg")},
                            {Node("badge", {36, 36}, {24, 24}, {Tint(1, 0.2f, 0.2f, 1)}),
                             Node("count", {0, -40}, {96, 24}, {Label("x1", 18)})})}};
}

// Nests both other templates.
Json ItemTemplate() {
    return {{"object", Node("item", {0, 0}, {640, 120}, {Image("sprites/panel.svg")},
                            {Use("prefabs/icon.json", "icon", {-250, 0}),
                             Node("title", {-40, 22}, {300, 36}, {Label("每日任务", 26)}),
                             Node("desc", {-40, -22}, {300, 28}, {Label("观看视频 0/3", 20)}),
                             Use("prefabs/button.json", "get", {220, 0})})}};
}

Json RowTemplate() {
    return {{"object", Node("row", {0, 0}, {640, 96}, {Image("sprites/panel.svg"), Button("row")},
                            {Node("rank", {-280, 0}, {60, 60}, {Label("1", 30)}),
                             Node("avatar", {-190, 0}, {72, 72}, {Image("sprites/icon.svg")},
                                  {Node("frame", {0, 0}, {80, 80}, {Image("sprites/frame.svg")})}),
                             Node("name", {-20, 16}, {220, 32}, {Label("快乐的小明", 24)}),
                             Node("score", {-20, -18}, {220, 28}, {Label("37 级", 20)}),
                             Node("claim", {230, 0}, {140, 60},
                                  {Image("sprites/button.svg"), Button("row/claim")},
                                  {Node("label", {0, 0}, {140, 60}, {Label("领取", 24)})})})}};
}

// With 7 items a panel comes to 61 objects: itself, a title, a close button of 2, the list, and 7
// items of 8 each. Four such panels make up 244 of the scene's 306 objects.
Json Panel(const std::string& name, const std::string& title, bool active, int items) {
    Json list = Json::array();
    for (int i = 0; i < items; ++i) {
        // Items are 120 high and 130 apart, which leaves gaps of 10: item 0 is at y 300, item 6 at
        // -480.
        list.push_back(Use("prefabs/item.json", "item" + std::to_string(i),
                           {0, 300 - 130 * static_cast<float>(i)}));
    }
    Json panel = Node(name, {0, 0}, {680, 1000}, {Image("sprites/panel.svg")},
                      {Node("title", {0, 450}, {400, 48}, {Label(title, 34)}),
                       Use("prefabs/button.json", "close", {290, 450}),
                       Node("list", {0, -40}, {660, 900}, Json::array(), list)});
    // Only panels carry this key. A hidden panel is still written with all its items, so loading
    // the scene includes them.
    panel["active"] = active;
    return panel;
}

Json MainScene() {
    const std::string canvas = "canvas";
    Json sideBar = Json::array();
    for (int i = 0; i < 6; ++i) {
        const std::string name = "side" + std::to_string(i);
        // The path repeats the nesting built below, canvas, then "side_bar", then this object, so
        // it must follow any change to that nesting.
        sideBar.push_back(Node(name, {0, 240 - 110 * static_cast<float>(i)}, {100, 100},
                               {Tint(1, 1, 1, 0), Button(canvas + "/side_bar/" + name)},
                               {Use("prefabs/icon.json", "icon", {0, 0})}));
    }
    Json bottomBar = Json::array();
    for (int i = 0; i < 4; ++i) {
        // Four tabs 180 apart, centred on the bar: x is -270, -90, 90 and 270.
        bottomBar.push_back(Use("prefabs/button.json", "tab" + std::to_string(i),
                                {-270 + 180 * static_cast<float>(i), 0}));
    }
    Json tips = Json::array();
    for (int i = 0; i < 3; ++i) {
        tips.push_back(Node("tip" + std::to_string(i), {0, 40 - 40 * static_cast<float>(i)},
                            {600, 36}, {Label("离线收益已到账", 22)}));
    }
    Json children = {
        Node("background", {0, 0}, {720, 1280}, {Image("sprites/background.svg")}),
        Node("top_bar", {0, 590}, {720, 100}, {Image("sprites/panel.svg")},
             {Node("avatar", {-300, 0}, {80, 80}, {Image("sprites/icon.svg")}),
              Node("nick", {-170, 20}, {180, 32}, {Label("快乐的小明同学", 24)}),
              Node("gold", {40, 20}, {200, 32}, {Label("12.83亿", 26)}),
              Node("cash", {40, -20}, {200, 32}, {Label("12.37元", 26)}),
              Use("prefabs/button.json", "settings", {300, 20}),
              Use("prefabs/button.json", "withdraw", {220, -20})}),
        Node("building", {0, 80}, {520, 640}, {Image("sprites/building.svg")},
             {Node("level", {0, 280}, {200, 40}, {Label("37 级", 30)}),
              Node("production", {0, 240}, {300, 32}, {Label("每秒 1.2万", 24)}),
              Use("prefabs/button.json", "collect", {-120, -300}),
              Use("prefabs/button.json", "levelup", {120, -300})}),
        Node("side_bar", {-310, 0}, {100, 700}, Json::array(), sideBar),
        Node("bottom_bar", {0, -590}, {720, 100}, {Image("sprites/panel.svg")}, bottomBar),
        Node("tips", {0, -420}, {600, 120}, Json::array(), tips),
        Node("panels", {0, 0}, {720, 1280}, Json::array(),
             {Panel("ranking", "排行榜", true, 0), Panel("tasks", "每日任务", false, 7),
              Panel("sign_in", "签到", false, 7), Panel("catalogue", "图鉴", false, 7),
              Panel("shop", "商店", false, 7)}),
    };
    // The braces around the canvas component count: the innermost pair is a key with its value,
    // the next level makes the object, and the outer one the component array.
    Json root = Node(canvas, {0, 0}, {720, 1280}, {{{"type", "Canvas"}}}, children);
    return {{"objects", {root}}};
}

// A folder that can't be made needs no check of its own, since opening the file then fails and the
// stream stays in a failed state. The flush comes before the result is read because an error in
// the last buffered bytes would otherwise appear only in the destructor, where it is lost.
bool Write(const std::filesystem::path& file, const std::string& text) {
    std::error_code failure;
    std::filesystem::create_directories(file.parent_path(), failure);
    std::ofstream out(file, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

SceneAssets::SceneAssets() {
    // With an empty path Root() would be just "assets", and the files would land in the working
    // directory.
    if (_folder.Path().empty()) {
        return;
    }
    const std::filesystem::path root = Root();
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
        "<rect width=\"8\" height=\"8\" fill=\"#e8a33d\"/></svg>\n";
    _ok = Write(root / "scenes/main.json", MainScene().dump(4)) &&
          Write(root / "prefabs/button.json", ButtonTemplate().dump(4)) &&
          Write(root / "prefabs/icon.json", IconTemplate().dump(4)) &&
          Write(root / "prefabs/item.json", ItemTemplate().dump(4)) &&
          Write(root / "prefabs/row.json", RowTemplate().dump(4));
    // These names cover the sprites that the scene and templates mention; a new one used there has
    // to be added here. All six share the same picture.
    for (const char* sprite : {"background", "building", "button", "frame", "icon", "panel"}) {
        _ok = _ok && Write(root / "sprites" / (std::string(sprite) + ".svg"), svg);
    }
    std::error_code failure;
    // create_directories returns true only when it makes a directory, so this relies on the data
    // folder not existing yet.
    _ok = _ok && std::filesystem::create_directories(Data(), failure);
}

}  // namespace bench
