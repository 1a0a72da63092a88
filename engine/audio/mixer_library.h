#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <string>

namespace eng {

// The SDL_mixer calls the audio engine makes, resolved from the shared library when a sound
// device first opens (or a file is first checked) rather than linked: SDL_mixer brings some
// twenty decoder and synthesiser libraries with it, which then cost nothing before the first
// frame, nor ever in a silent run. The headers still give the types and constants.
struct MixerLibrary {
    int (*openAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
    void (*closeAudio)() = nullptr;
    int (*querySpec)(int* frequency, Uint16* format, int* channels) = nullptr;
    void (*setPostMix)(void(SDLCALL* mix)(void*, Uint8*, int), void* arg) = nullptr;
    int (*allocateChannels)(int count) = nullptr;
    int (*volume)(int channel, int volume) = nullptr;
    int (*volumeMusic)(int volume) = nullptr;
    int (*haltChannel)(int channel) = nullptr;
    int (*haltMusic)() = nullptr;
    Mix_Music* (*loadMusic)(const char* file) = nullptr;
    void (*freeMusic)(Mix_Music* music) = nullptr;
    int (*playMusic)(Mix_Music* music, int loops) = nullptr;
    void (*pauseMusic)() = nullptr;
    void (*resumeMusic)() = nullptr;
    int (*playingMusic)() = nullptr;
    void (*hookMusic)(void(SDLCALL* mix)(void*, Uint8*, int), void* arg) = nullptr;
    Mix_Chunk* (*loadWavRW)(SDL_RWops* source, int freeSource) = nullptr;
    void (*freeChunk)(Mix_Chunk* chunk) = nullptr;
    int (*playChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
    void (*pause)(int channel) = nullptr;
    void (*resume)(int channel) = nullptr;

    static constexpr const char* kDefaultFile = "libSDL2_mixer-2.0.so.0";

    // Loads `file` and resolves every call above; null, with `error` saying what failed, if
    // the file cannot be loaded or lacks one of them. The library stays loaded.
    static std::unique_ptr<MixerLibrary> open(const std::string& file, std::string& error);
    // The process's SDL_mixer, loaded by the first call (on the engine's thread). Null when
    // that failed; `error` (if given) then says why.
    static const MixerLibrary* shared(std::string* error = nullptr);
};

}  // namespace eng
