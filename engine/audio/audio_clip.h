// Sound clips: a WAV file under the assets folder (assets/sounds/*.wav), named in scene data by
// its path. Loading reads only the file's header, for the format and the length; a backend that
// makes sound opens the file itself.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/wav_header.h"

namespace engine {

class AssetFolder;

struct AudioClipData {
    /// The file's name without its extension, as callers name the clip.
    std::string name;
    std::filesystem::path file;
    WavFormat format;
    double length = 0;  // seconds
};

struct AudioClipAsset {
    static constexpr std::string_view kKind = "audio";
    // A sound that cannot be read leaves the game silent there, not stopped.
    static constexpr bool kOptional = true;

    std::string path;
    std::shared_ptr<const AudioClipData> data;

    /// Reads the WAV header at `path`; on failure `data` is empty and `error` names the file and
    /// the fault.
    bool Load(const AssetFolder& assets, std::string& error);
};

}  // namespace engine
