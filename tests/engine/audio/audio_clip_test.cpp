/*
 * Checks that loading an AudioClipAsset reads format and length from a WAV header, or fails with a
 * precise reason. The helpers build WAV files byte by byte, so each good case can vary channels,
 * rate, sample size and chunk layout. Those files go through a scratch folder, while the bad ones
 * are prepared fixtures. A failed load must leave the clip without data.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/assets/asset_folder.h"
#include "engine/log/log.h"
#include "support/scratch_folder.h"

namespace {

// Writes the lowest byte first, as WAV requires, whatever the byte order of the machine. For
// example, 8000 is 0x1f40 and comes out in four bytes as 40 1f 00 00.
void PutLittle(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// The size field counts the body alone. An odd body is followed by one zero byte that the size
// leaves out, so a reader has to round up to find the next chunk.
std::string Chunk(std::string_view tag, std::string_view body) {
    std::string chunk(tag);
    PutLittle(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk += body;
    if (body.size() % 2 == 1) {
        chunk += '\0';
    }
    return chunk;
}

struct WavCase {
    const char* label;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
    std::uint32_t frames;
    double seconds;
    bool chunkBeforeFormat = false;  // an odd-sized chunk the reader must skip, padding and all
    std::uint32_t claimedExtra = 0;  // bytes the data chunk claims beyond those present
};

// A PCM WAV file with silent samples.
std::string Wav(const WavCase& c) {
    // Bytes for one frame, meaning one sample of every channel: stereo 16-bit gives 2 * 16 / 8 =
    // 4.
    const std::uint32_t align = c.channels * c.bits / 8u;
    std::string format;
    // Format code 1 is PCM.
    PutLittle(format, 1, 2);
    PutLittle(format, c.channels, 2);
    PutLittle(format, c.rate, 4);
    PutLittle(format, c.rate * align, 4);
    PutLittle(format, align, 2);
    PutLittle(format, c.bits, 2);
    std::string body = "WAVE";
    if (c.chunkBeforeFormat) {
        // The body has 7 bytes, so Chunk adds padding and the format chunk starts at an even
        // offset.
        body += Chunk("LIST", "INFOabc");
    }
    body += Chunk("fmt ", format);
    const std::uint32_t bytes = c.frames * align;
    // Written without Chunk, because the size here may deliberately differ from the bytes that
    // follow.
    body += "data";
    PutLittle(body, bytes + c.claimedExtra, 4);
    body += std::string(bytes, '\0');
    std::string file = "RIFF";
    // The RIFF size counts what follows it, from "WAVE" on, and uses the bytes really present.
    PutLittle(file, static_cast<std::uint32_t>(body.size()), 4);
    return file + body;
}

}  // namespace

TEST(AudioClip, LengthComesFromTheHeader) {
    // The length is frames / rate, so 22050 frames at 44100 Hz last 0.5 seconds. In the last case
    // 2000 frames of 4 bytes are present but the header claims 4000 bytes more; the length must
    // follow the 8000 real bytes, giving 0.25 and not 0.375.
    const WavCase cases[] = {
        {"mono 16-bit 8000 Hz", 1, 8000, 16, 4000, 0.5},
        {"stereo 16-bit 44100 Hz", 2, 44100, 16, 22050, 0.5},
        {"mono 8-bit after another chunk", 1, 11025, 8, 11025, 1.0, true},
        {"six channels", 6, 48000, 16, 12000, 0.25},
        {"data cut short", 2, 8000, 16, 2000, 0.25, false, 4000},
    };
    test::ScratchFolder folder;
    engine::Log log;
    for (const WavCase& c : cases) {
        // A fresh folder view for each case: assets are read once per run and then shared.
        const engine::AssetFolder assets(folder.Path(), log);
        // Each case overwrites the same file, which is why a folder that had already read it would
        // not do.
        test::WriteFile(folder / "beep.wav", Wav(c));
        engine::AudioClipAsset clip{"beep.wav", nullptr};
        std::string error;
        ASSERT_TRUE(clip.Load(assets, error)) << c.label << ": " << error;
        EXPECT_DOUBLE_EQ(clip.data->length, c.seconds) << c.label;
        EXPECT_EQ(clip.data->format.channels, c.channels) << c.label;
        EXPECT_EQ(clip.data->format.sampleRate, c.rate) << c.label;
        EXPECT_EQ(clip.data->name, "beep");
        EXPECT_EQ(clip.data->file, folder / "beep.wav");
    }
}

TEST(AudioClip, OtherFilesAreRejectedWithTheReason) {
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"audio/not_wav.wav", "not a WAV file (no RIFF/WAVE header)"},
        {"audio/riff_only.wav", "no data chunk"},
        {"audio/no_data.wav", "no data chunk"},
        {"audio/float32.wav", "not PCM (format code 3)"},
        {"audio/pcm24.wav", "24-bit samples (8 or 16 bits supported)"},
        {"audio/data_first.wav", "data chunk before the format chunk"},
        {"audio/short_fmt.wav", "format chunk too short"},
        {"audio/missing.wav", "file not found"},
        {"/etc/passwd", "not a path inside the assets folder"},
    };
    engine::Log log;
    const engine::AssetFolder assets(IDLETOWER_TEST_FIXTURES, log);
    for (const auto& c : cases) {
        engine::AudioClipAsset clip{c.path, nullptr};
        std::string error;
        EXPECT_FALSE(clip.Load(assets, error)) << c.path;
        // The message names the asset path as it was given, then the reason.
        EXPECT_EQ(error, "audio clip '" + std::string(c.path) + "': " + c.error);
        EXPECT_FALSE(clip.data);
    }
}
