/*
 * Walks the chunks of a WAV stream until it reaches the sample data, then works out the frame
 * count from that chunk's size. The format chunk must come first, since its channel count and
 * sample width are the divisor. Each failure returns at once with a reason, and the caller's
 * format is written only on success.
 */
#include "engine/audio/wav_header.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>

namespace engine {

namespace {

// Each byte is widened before its shift, so a top byte of 128 or more doesn't run into an int's
// sign bit. The hex bytes 44 AC 00 00 give 44100.
std::uint32_t Little32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t Little16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

template <std::size_t N>
bool ReadBytes(std::istream& in, std::array<unsigned char, N>& bytes) {
    in.read(reinterpret_cast<char*>(bytes.data()), N);
    // A short read leaves the stream failed. ReadWavHeader returns on each one, so it never has to
    // clear that state.
    return in.gcount() == static_cast<std::streamsize>(N);
}

}  // namespace

bool ReadWavHeader(std::istream& in, WavFormat& out, std::string& error) {
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    if (fileSize < 0 || !in) {
        error = "unreadable";
        return false;
    }

    std::array<unsigned char, 12> riff{};
    if (!ReadBytes(in, riff) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }

    WavFormat format;
    bool haveFormat = false;
    std::streamoff at = 12;
    while (true) {
        std::array<unsigned char, 8> chunk{};
        // A chunk size that leads past the end makes the seek or the read fail, which ends the
        // loop as a missing data chunk.
        in.seekg(at);
        if (!ReadBytes(in, chunk)) {
            error = "no data chunk";
            return false;
        }
        const std::uint32_t size = Little32(chunk.data() + 4);
        const std::streamoff body = at + 8;
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 16> fields{};
            // A longer format chunk is accepted: the first 16 bytes are used, and the next
            // position comes from size, not from what was read.
            if (size < fields.size() || !ReadBytes(in, fields)) {
                error = "format chunk too short";
                return false;
            }
            const std::uint16_t code = Little16(fields.data());
            if (code != 1) {
                error = "not PCM (format code " + std::to_string(code) + ")";
                return false;
            }
            format.channels = Little16(fields.data() + 2);
            format.sampleRate = Little32(fields.data() + 4);
            format.bitsPerSample = Little16(fields.data() + 14);
            // Zero channels would make the frame division below divide by zero.
            if (format.channels == 0 || format.sampleRate == 0) {
                error = "no channels or a sample rate of 0";
                return false;
            }
            if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
                error =
                    std::to_string(format.bitsPerSample) + "-bit samples (8 or 16 bits supported)";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            // Can't be negative, because the 8 header bytes before body have just been read.
            const auto present = static_cast<std::uint64_t>(fileSize - body);
            const std::uint64_t bytes = std::min<std::uint64_t>(size, present);
            // For 16-bit stereo a frame is 2 * 2 = 4 bytes, so 176400 bytes give 44100 frames. An
            // incomplete last frame is dropped.
            format.frames = bytes / (format.channels * (format.bitsPerSample / 8u));
            out = format;
            return true;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1u);
    }
}

}  // namespace engine
