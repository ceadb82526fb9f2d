// The header of a WAV file: enough to know a sound's format and length without decoding it.
// Supported: uncompressed PCM with 8 or 16 bits per sample, any channel count and sample rate,
// chunks in any order (the format chunk before the data chunk) and unknown chunks skipped. Not
// supported: compressed formats, float samples, the extensible format header, RF64. A data chunk
// that claims more bytes than the file holds counts only the bytes present.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace engine {

struct WavFormat {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    /// Samples per channel.
    std::uint64_t frames = 0;

    double Seconds() const { return sampleRate ? static_cast<double>(frames) / sampleRate : 0; }
};

/// Reads the header from the stream's start; false with the reason when it is not a WAV file of
/// a supported kind.
bool ReadWavHeader(std::istream& in, WavFormat& out, std::string& error);

}  // namespace engine
