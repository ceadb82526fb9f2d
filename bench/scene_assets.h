// A representative assets folder for the scene benchmarks, written at start-up into a scratch
// folder: the game has no real scene yet, so this stands for its main page. The scene
// "scenes/main.json" holds about 300 objects (a canvas, top and bottom bars, the building, a
// side bar of icons, tips and five list panels, the ranking panel shown with its list empty),
// made of Image, Text and Button components, buttons dimming their own images, and templates
// nested two deep (an item uses an icon and a button template). "prefabs/row.json" is a list
// row of eight objects with references inside. Sprites are tiny SVG files, so that the
// loader's file checks find what they look for.
#pragma once

#include <filesystem>

#include "bench/scratch_folder.h"

namespace bench {

inline constexpr char kMainScene[] = "scenes/main.json";
inline constexpr char kRowTemplate[] = "prefabs/row.json";
/// Where the rows of the list benchmark go in the main scene.
inline constexpr char kRowListPath[] = "panels/ranking/list";

class SceneAssets {
  public:
    /// Writes the folder; Ok() tells whether every file was written.
    SceneAssets();

    bool Ok() const { return _ok; }
    std::filesystem::path Root() const { return _folder.Path() / "assets"; }
    /// A folder for the benchmarks' key-value store and device id.
    std::filesystem::path Data() const { return _folder.Path() / "data"; }

  private:
    ScratchFolder _folder;
    bool _ok = false;
};

}  // namespace bench
