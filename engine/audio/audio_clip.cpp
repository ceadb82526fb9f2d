#include "engine/audio/audio_clip.h"

#include <fstream>
#include <system_error>

#include "engine/assets/asset_folder.h"

namespace engine {

bool AudioClipAsset::Load(const AssetFolder& assets, std::string& error) {
    const auto fail = [&](std::string_view why) -> std::shared_ptr<const AudioClipData> {
        error = "audio clip '" + path + "': ";
        error += why;
        return nullptr;
    };
    // Read once per run; every source of the same sound shares it.
    data = assets.Cached<AudioClipData>(
        "audio:" + path, [&]() -> std::shared_ptr<const AudioClipData> {
            std::ifstream in;
            std::string why;
            if (!assets.Open(path, in, why)) {
                return fail(why);
            }
            const std::filesystem::path file(path);
            WavFormat format;
            if (!ReadWavHeader(in, format, why)) {
                return fail(why);
            }
            return std::make_shared<AudioClipData>(AudioClipData{
                file.stem().string(), *assets.Resolve(path), format, format.Seconds()});
        });
    return data != nullptr;
}

}  // namespace engine
