// The one check an asset reference of the toolkit makes when it is loaded: that its file is there.
// Reading and decoding the file is the renderer's business, not the toolkit's.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class AssetFolder;

/// True when `path` names an existing file under the assets folder, or is empty (no asset). Else
/// false, with a reason naming the kind and the path in `error`.
bool CheckAssetFile(const AssetFolder& assets, std::string_view kind, const std::string& path,
                    std::string& error);

}  // namespace engine
