#include "engine/ui/asset_file.h"

#include "engine/assets/asset_folder.h"
#include "engine/platform/regular_file.h"

namespace engine {

bool CheckAssetFile(const AssetFolder& assets, std::string_view kind, const std::string& path,
                    std::string& error) {
    if (path.empty()) {
        return true;
    }
    const auto file = assets.Resolve(path);
    if (!file) {
        error = std::string(kind) + " path refused: " + path;
        return false;
    }
    // Only looked at, never opened: a FIFO in the file's place is refused here, not waited on.
    const FileContents verdict = CheckRegularPath(*file);
    if (verdict.outcome == FileOutcome::Missing) {
        error = std::string(kind) + " not found: " + path;
        return false;
    }
    if (verdict.outcome == FileOutcome::Refused) {
        error = std::string(kind) + " " + path + " is " + verdict.reason;
        return false;
    }
    return true;
}

}  // namespace engine
