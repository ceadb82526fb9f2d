// What makes sound: a backend plays clips as voices and answers whether a voice still plays.
// The World owns one; the null backend stands in where nothing can be heard (tests, headless
// runs), and a device backend sits behind the same interface.
#pragma once

#include <cstdint>

namespace engine {

struct AudioClipData;

/// One playing of a clip; 0 is no voice and never plays.
using AudioVoice = std::uint64_t;
inline constexpr AudioVoice kNoVoice = 0;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    /// Starts the clip at a volume from 0 to 1, from its beginning; a looping voice plays until
    /// stopped.
    virtual AudioVoice Play(const AudioClipData& clip, float volume, bool loop) = 0;
    /// Ends the voice at once; an ended or unknown voice is ignored.
    virtual void Stop(AudioVoice voice) = 0;
    virtual bool IsPlaying(AudioVoice voice) const = 0;
};

}  // namespace engine
