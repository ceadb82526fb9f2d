// The product's name, given to the engine wherever it needs one: the user's data folder
// ($XDG_DATA_HOME/<name>), the installed assets (<prefix>/share/<name>/assets) and the window's
// title. The engine has no name of its own; this is the only place the name is set.
#pragma once

namespace app {

inline constexpr const char* kProductName = "idletower";

}  // namespace app
