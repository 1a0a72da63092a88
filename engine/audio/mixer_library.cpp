/*
 * Loads SDL_mixer at run time and fills a table of function pointers from it. open() works for a
 * given file and hands back either a complete table or null, never one with gaps. shared() runs
 * open() once for the default file and keeps the outcome, success or failure, for the rest of the
 * process.
 */
#include "engine/audio/mixer_library.h"

#include <dlfcn.h>

#include "engine/base/shared_library.h"

namespace eng {
using shared_library::resolve;

std::unique_ptr<MixerLibrary> MixerLibrary::open(const std::string& file, std::string& error) {
    void* handle = shared_library::open(file, error);
    if (!handle) return nullptr;
    auto mix = std::make_unique<MixerLibrary>();
    bool ok = resolve(handle, "Mix_OpenAudio", mix->openAudio, error);
    // Each call stands to the left of && ok, so it still runs after an earlier failure, while ok
    // stays false once it has been false.
    ok = resolve(handle, "Mix_CloseAudio", mix->closeAudio, error) && ok;
    ok = resolve(handle, "Mix_QuerySpec", mix->querySpec, error) && ok;
    ok = resolve(handle, "Mix_SetPostMix", mix->setPostMix, error) && ok;
    ok = resolve(handle, "Mix_AllocateChannels", mix->allocateChannels, error) && ok;
    ok = resolve(handle, "Mix_Volume", mix->volume, error) && ok;
    ok = resolve(handle, "Mix_VolumeMusic", mix->volumeMusic, error) && ok;
    ok = resolve(handle, "Mix_HaltChannel", mix->haltChannel, error) && ok;
    ok = resolve(handle, "Mix_HaltMusic", mix->haltMusic, error) && ok;
    ok = resolve(handle, "Mix_LoadMUS", mix->loadMusic, error) && ok;
    ok = resolve(handle, "Mix_FreeMusic", mix->freeMusic, error) && ok;
    ok = resolve(handle, "Mix_PlayMusic", mix->playMusic, error) && ok;
    ok = resolve(handle, "Mix_PauseMusic", mix->pauseMusic, error) && ok;
    ok = resolve(handle, "Mix_ResumeMusic", mix->resumeMusic, error) && ok;
    ok = resolve(handle, "Mix_PlayingMusic", mix->playingMusic, error) && ok;
    ok = resolve(handle, "Mix_HookMusic", mix->hookMusic, error) && ok;
    ok = resolve(handle, "Mix_LoadWAV_RW", mix->loadWavRW, error) && ok;
    ok = resolve(handle, "Mix_FreeChunk", mix->freeChunk, error) && ok;
    ok = resolve(handle, "Mix_PlayChannelTimed", mix->playChannelTimed, error) && ok;
    ok = resolve(handle, "Mix_Pause", mix->pause, error) && ok;
    ok = resolve(handle, "Mix_Resume", mix->resume, error) && ok;
    // With one symbol missing the library is let go; the half-filled table goes with its
    // unique_ptr, so no pointer into the closed library gets out.
    if (!ok) {
        dlclose(handle);
        return nullptr;
    }
    return mix;  // never closed: the mixer's audio thread and decoders live in it
}

const MixerLibrary* MixerLibrary::shared(std::string* error) {
    // Declared before mix, whose initialiser writes to it. It keeps the reason, so later calls
    // after a failure report it again without a second attempt.
    static std::string why;
    // Never destroyed: the audio engine still closes the device at exit, after this
    // function's statics would have gone.
    static const MixerLibrary* const mix = open(kDefaultFile, why).release();
    if (!mix && error) *error = why;
    return mix;
}

}  // namespace eng
