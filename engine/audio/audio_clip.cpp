/*
 * Turns a clip's path into shared metadata by reading the file through the asset folder, parsing
 * its WAV header and caching the result.
 */
#include "engine/audio/audio_clip.h"

#include <sstream>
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
            std::string bytes;
            std::string why;
            if (!assets.Read(path, bytes, why)) {
                return fail(why);
            }
            std::istringstream in(std::move(bytes));
            const std::filesystem::path file(path);
            WavFormat format;
            if (!ReadWavHeader(in, format, why)) {
                return fail(why);
            }
            // Resolve is dereferenced unchecked because Read has already resolved this same path.
            // A path of sounds/hit.wav gives the name hit.
            return std::make_shared<AudioClipData>(AudioClipData{
                file.stem().string(), *assets.Resolve(path), format, format.Seconds()});
        });
    // A failure isn't cached, so a later Load tries the file again.
    return data != nullptr;
}

}  // namespace engine
