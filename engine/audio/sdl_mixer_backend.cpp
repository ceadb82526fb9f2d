/*
 * Maps voices onto SDL_mixer channels and keeps decoded sounds by file name. Play fetches the
 * chunk, finds an idle channel, starts it and then records the voice in two tables: _voiceChannels
 * leads from voice to channel, _channelVoices back to the channel's latest voice. The tables
 * change together when a channel is reused, which keeps an old handle from reaching a newer sound.
 * Open must succeed before any of this, and the destructor undoes its steps in reverse.
 */
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/regular_file.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
// At 44100 frames a second, 1024 frames last about 23 ms; a larger buffer delays the start of
// sounds, a smaller one risks gaps.
constexpr int kBufferFrames = 1024;
constexpr int kFirstMixerChannels = 16;
// Far above any sound of the game; a bigger file is refused unread.
constexpr std::size_t kMaxSoundBytes = 32 * 1024 * 1024;

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.Info(std::string("no audio (") + SDL_GetError() + "); sound is off");
        return nullptr;
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kBufferFrames) != 0) {
        log.Info(std::string("no audio device (") + Mix_GetError() + "); sound is off");
        // No backend exists yet to do this in its destructor, so the successful init above is
        // balanced here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend(log));
    // Sized by what the mixer reports, so that each channel number is a valid index into the
    // table.
    backend->_channelVoices.assign(
        static_cast<std::size_t>(Mix_AllocateChannels(kFirstMixerChannels)), kNoVoice);
    return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
    // Channels are halted first because they play from the chunks, and the chunks are freed while
    // the mixer is still open.
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : _chunks) {
        if (chunk) {
            Mix_FreeChunk(chunk);
        }
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerBackend::Chunk(const AudioClipData& clip) {
    const std::string file = clip.file.string();
    const auto found = _chunks.find(file);
    if (found != _chunks.end()) {
        return found->second;
    }
    // Read here rather than by the mixer, so that a FIFO in the sound's place is refused
    // instead of waited for; the mixer decodes from memory.
    const FileContents contents = ReadRegularFile(clip.file, kMaxSoundBytes);
    // Stays null on either failure below and is stored that way, so later plays of the file
    // neither read it nor log again.
    Mix_Chunk* chunk = nullptr;
    if (contents.outcome != FileOutcome::Read) {
        _log.Warning(
            "sound " + file + " does not load: " +
            (contents.outcome == FileOutcome::Missing ? "file not found" : contents.reason));
    } else if (SDL_RWops* bytes = SDL_RWFromConstMem(contents.bytes.data(),
                                                     static_cast<int>(contents.bytes.size()));
               !bytes || !(chunk = Mix_LoadWAV_RW(bytes, 1))) {
        _log.Warning("sound " + file + " does not load: " + Mix_GetError());
    }
    _chunks.emplace(file, chunk);
    return chunk;
}

// Returns an idle channel's number, or -1 when all are busy and the mixer grants no more. With 16
// busy channels it asks for 32 and returns 16, the first new one.
int SdlMixerBackend::FreeChannel() {
    const int count = static_cast<int>(_channelVoices.size());
    for (int channel = 0; channel < count; ++channel) {
        if (!Mix_Playing(channel)) {
            return channel;
        }
    }
    const int grown = Mix_AllocateChannels(count * 2);
    if (grown <= count) {
        return -1;
    }
    _channelVoices.resize(static_cast<std::size_t>(grown), kNoVoice);
    return count;
}

AudioVoice SdlMixerBackend::Play(const AudioClipData& clip, float volume, bool loop) {
    Mix_Chunk* chunk = Chunk(clip);
    const int channel = chunk ? FreeChannel() : -1;
    if (channel < 0) {
        return kNoVoice;
    }
    // The volume is set before the start so that the first samples are already at it.
    const float level = std::clamp(volume, 0.0f, 1.0f);
    // A channel keeps its volume between sounds, so it is set on each play. A level of 0.5 becomes
    // 64 of the mixer's 128.
    Mix_Volume(channel, static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        _log.Warning("sound " + clip.file.string() + " does not play: " + Mix_GetError());
        return kNoVoice;
    }
    // If voice 3 ended on this channel and voice 9 now takes it, dropping 3 keeps IsPlaying(3)
    // false and Stop(3) harmless to 9. For a channel not used before this is kNoVoice, which is
    // never a key, so the erase does nothing.
    const AudioVoice previous = _channelVoices[static_cast<std::size_t>(channel)];
    _voiceChannels.erase(previous);
    const AudioVoice voice = _nextVoice++;
    _channelVoices[static_cast<std::size_t>(channel)] = voice;
    _voiceChannels[voice] = channel;
    return voice;
}

void SdlMixerBackend::Stop(AudioVoice voice) {
    const auto found = _voiceChannels.find(voice);
    if (found == _voiceChannels.end()) {
        return;
    }
    Mix_HaltChannel(found->second);
    _voiceChannels.erase(found);
}

bool SdlMixerBackend::IsPlaying(AudioVoice voice) const {
    const auto found = _voiceChannels.find(voice);
    return found != _voiceChannels.end() && Mix_Playing(found->second) != 0;
}

// Opening comes before SetAudio, so a failure leaves the world's present backend untouched.
bool InstallDeviceAudio(World& world, bool headless) {
    if (headless) {
        return false;
    }
    auto backend = SdlMixerBackend::Open(world.GetLog());
    if (!backend) {
        return false;
    }
    world.SetAudio(std::move(backend));
    return true;
}

}  // namespace engine
