#include "engine/audio/audio_engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/decoded_music.h"
#include "engine/audio/mix_output.h"
#include "engine/audio/mixer_library.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"

namespace eng {
namespace {
// Frames per mixing buffer.
constexpr int kMixFrames = 2048;

constexpr int kChannels = 16;

// Music files larger than this are left to the mixer to stream.
constexpr size_t kMaxMusicFileBytes = 16 << 20;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
int mixVolume(float v) { return static_cast<int>(clamp01(v) * MIX_MAX_VOLUME + 0.5f); }
Mix_Chunk* asChunk(void* p) { return static_cast<Mix_Chunk*>(p); }
Mix_Music* asMusic(void* p) { return static_cast<Mix_Music*>(p); }

}  // namespace

AudioEngine& AudioEngine::shared() {
    static AudioEngine instance;
    return instance;
}

AudioEngine::~AudioEngine() {
    if (deviceOpen_) useSilentBackend();
}

bool AudioEngine::openDevice() {
    if (deviceOpen_) return true;
    std::string why;
    if (!mix_) mix_ = MixerLibrary::shared(&why);
    if (!mix_) {
        if (!openFailedLogged_)
            log("AudioEngine: no sound device (cannot load SDL_mixer: %s); sound is off",
                why.c_str());
        openFailedLogged_ = true;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (!openFailedLogged_)
            log("AudioEngine: no sound device (%s); sound is off", SDL_GetError());
        openFailedLogged_ = true;
        return false;
    }
    // Mixed in floating point, so that a sum past full scale reaches the limiter unclipped;
    // SDL converts to what the device takes. Buffers of kMixFrames: the mixing thread wakes
    // about 21 times a second (a wake costs about as much as mixing 1024 frames), and an
    // effect still starts within about 46 ms of its call.
    if (mix_->openAudio(MIX_DEFAULT_FREQUENCY, AUDIO_F32SYS, 2, kMixFrames) != 0) {
        if (!openFailedLogged_)
            log("AudioEngine: no sound device (%s); sound is off", Mix_GetError());
        openFailedLogged_ = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    mix_->querySpec(&frequency, &format, &channels);
    frequency_ = frequency;
    channels_ = channels;
    if (format == AUDIO_F32SYS) {
        if (!output_) output_ = std::make_unique<MixOutput>();
        output_->start(frequency, channels);
        output_->setStarter(&AudioEngine::startQueued, this);
        mix_->setPostMix(&MixOutput::postMix, output_.get());
    } else {
        log("AudioEngine: the mixer runs in format 0x%x, not float; no limiter", format);
    }
    MixerCall call(output_.get());
    mix_->allocateChannels(kChannels);
    mix_->volume(-1, mixVolume(effectsVolume_));
    mix_->volumeMusic(mixVolume(musicVolume_));
    deviceOpen_ = true;
    // Music asked for before the device opened (the window opens it after its first frame)
    // is heard from now on, paused if it was paused.
    if (playing_ && !startMusic(FileUtils::shared().fullPathForFilename(music_), music_, loop_)) {
        playing_ = false;
        paused_ = false;
    } else if (playing_ && paused_) {
        mix_->pauseMusic();
        if (decoded_) decoded_->setPaused(true);
    }
    return true;
}

void AudioEngine::useSilentBackend() {
    MixerCall call(output_.get());
    if (!deviceOpen_) return;
    if (output_) {
        output_->setStarter(nullptr, nullptr);
        output_->dropStarts(nullptr);
    }
    mix_->haltChannel(-1);
    mix_->setPostMix(nullptr, nullptr);
    freeMusic();
    for (auto& [path, chunk] : chunks_) mix_->freeChunk(asChunk(chunk));
    chunks_.clear();
    mix_->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen_ = false;
}

void AudioEngine::freeMusic() {
    MixerCall call(output_.get());
    if (decoded_) {
        // Out of the mix (under the device's lock) before its samples go.
        mix_->hookMusic(nullptr, nullptr);
        decoded_.reset();
    }
    if (!musicHandle_) return;
    mix_->haltMusic();
    mix_->freeMusic(asMusic(musicHandle_));
    musicHandle_ = nullptr;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    MixerCall call(output_.get());
    stopBackgroundMusic();
    std::string path = FileUtils::shared().fullPathForFilename(file);
    if (path.empty()) {
        log("AudioEngine: cannot play music %s", file.c_str());
        return;
    }
    if (deviceOpen_ && !startMusic(path, file, loop)) return;
    music_ = file;
    loop_ = loop;
    playing_ = true;
    paused_ = false;
}

bool AudioEngine::startMusic(const std::string& path, const std::string& file, bool loop) {
    MixerCall call(output_.get());
    if (startDecodedMusic(path, file, loop)) return true;
    Mix_Music* music = mix_->loadMusic(path.c_str());
    if (!music) {
        log("AudioEngine: cannot decode music %s: %s", file.c_str(), Mix_GetError());
        return false;
    }
    musicHandle_ = music;
    mix_->volumeMusic(mixVolume(musicVolume_));
    if (mix_->playMusic(music, loop ? -1 : 1) != 0) {
        log("AudioEngine: cannot play music %s: %s", file.c_str(), Mix_GetError());
        freeMusic();
        return false;
    }
    return true;
}

bool AudioEngine::startDecodedMusic(const std::string& path, const std::string& file, bool loop) {
    // The mix must be in floating point (the limiter's), as the hook writes it.
    if (!output_) return false;
    std::string bytes, why;
    if (FileUtils::readRegularFile(path, bytes, &why, kMaxMusicFileBytes) != ReadStatus::Ok)
        return false;  // the mixer says what is wrong with it
    decoded_ = DecodedMusic::start(bytes, frequency_, channels_, loop, file, why);
    if (!decoded_) {
        if (why != "not an MP3")
            log("AudioEngine: music %s streams: %s", file.c_str(), why.c_str());
        return false;
    }
    decoded_->setGain(float(mixVolume(musicVolume_)) / MIX_MAX_VOLUME);
    mix_->hookMusic(&DecodedMusic::mixHook, decoded_.get());
    return true;
}

void AudioEngine::stopBackgroundMusic() {
    freeMusic();
    playing_ = false;
    paused_ = false;
}

void AudioEngine::pauseBackgroundMusic() {
    MixerCall call(output_.get());
    if (!playing_) return;
    if (decoded_) decoded_->setPaused(true);
    if (deviceOpen_) mix_->pauseMusic();
    paused_ = true;
}

void AudioEngine::resumeBackgroundMusic() {
    MixerCall call(output_.get());
    if (!playing_ || !paused_) return;
    if (decoded_) decoded_->setPaused(false);
    if (deviceOpen_) mix_->resumeMusic();
    paused_ = false;
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    MixerCall call(output_.get());
    // A tune that was not looping stops by itself on a real device.
    if (decoded_) return playing_ && !decoded_->finished();
    if (deviceOpen_ && playing_ && !mix_->playingMusic()) return false;
    return playing_;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    MixerCall call(output_.get());
    musicVolume_ = clamp01(volume);
    if (decoded_) decoded_->setGain(float(mixVolume(musicVolume_)) / MIX_MAX_VOLUME);
    if (deviceOpen_) mix_->volumeMusic(mixVolume(musicVolume_));
}

void* AudioEngine::loadChunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    MixerCall call(output_.get());
    Mix_Chunk* chunk = mix_->loadWavRW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!chunk) {
        log("AudioEngine: cannot decode effect %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[path] = chunk;
    return chunk;
}

unsigned AudioEngine::playEffect(const std::string& file) {
    // Copies that start together only add loudness (and would overflow the mix): two do.
    if (inFrame_ && ++startsThisFrame_[file] > kMaxStartsPerFrame) return 0;
    std::string path = FileUtils::shared().fullPathForFilename(file);
    if (path.empty()) {
        log("AudioEngine: cannot play effect %s", file.c_str());
        return 0;
    }
    if (const int dropped = droppedStarts_.exchange(0))
        log("AudioEngine: no free channel for %d effect(s); dropped", dropped);
    if (deviceOpen_ && output_) {
        Mix_Chunk* chunk = asChunk(loadChunk(path));
        if (!chunk) return 0;
        output_->queueStart(chunk, mixVolume(effectsVolume_));
    } else if (deviceOpen_) {
        MixerCall call(output_.get());
        Mix_Chunk* chunk = asChunk(loadChunk(path));
        if (!chunk) return 0;
        int channel = mix_->playChannelTimed(-1, chunk, 0, -1);
        if (channel < 0) {
            // Every channel is busy: the effect is dropped, as a phone's mixer would.
            log("AudioEngine: no free channel for %s", file.c_str());
            return 0;
        }
        mix_->volume(channel, mixVolume(effectsVolume_));
        if (effectsPaused_) mix_->pause(channel);
    }
    Json::Value entry(Json::objectValue);
    entry["file"] = file;
    entry["volume"] = effectsVolume_;
    if (played_.size() >= 10000) played_.clear();  // an unattended run must not grow forever
    played_.append(entry);
    return nextEffectId_++;
}

void AudioEngine::setEffectsVolume(float volume) {
    MixerCall call(output_.get());
    effectsVolume_ = clamp01(volume);
    if (deviceOpen_) mix_->volume(-1, mixVolume(effectsVolume_));
}

void AudioEngine::pauseAllEffects() {
    MixerCall call(output_.get());
    // Before the mixer's pause: an effect still queued then starts paused.
    effectsPausedNow_ = true;
    if (deviceOpen_) mix_->pause(-1);
    effectsPaused_ = true;
}

void AudioEngine::resumeAllEffects() {
    MixerCall call(output_.get());
    effectsPausedNow_ = false;
    if (deviceOpen_) mix_->resume(-1);
    effectsPaused_ = false;
}

void AudioEngine::stopAllEffects() {
    MixerCall call(output_.get());
    if (output_) output_->dropStarts(nullptr);
    if (deviceOpen_) mix_->haltChannel(-1);
}

void AudioEngine::startQueued(void* self, void* chunk, int volume) {
    auto* engine = static_cast<AudioEngine*>(self);
    const MixerLibrary* mix = engine->mix_;
    const int channel = mix->playChannelTimed(-1, asChunk(chunk), 0, -1);
    if (channel < 0) {
        // Every channel is busy: dropped, as a phone's mixer would (logged on the engine's
        // thread at its next effect).
        engine->droppedStarts_.fetch_add(1);
        return;
    }
    mix->volume(channel, volume);
    if (engine->effectsPausedNow_.load()) mix->pause(channel);
}

void AudioEngine::preloadEffect(const std::string& file) {
    std::string path = FileUtils::shared().fullPathForFilename(file);
    if (path.empty()) {
        log("AudioEngine: cannot preload effect %s", file.c_str());
        return;
    }
    if (deviceOpen_) loadChunk(path);
}

void AudioEngine::unloadEffect(const std::string& file) {
    MixerCall call(output_.get());
    if (!deviceOpen_) return;
    std::string path = FileUtils::shared().fullPathForFilename(file);
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return;
    // Mix_FreeChunk halts the channels still playing it first; none starts it afterwards.
    if (output_) output_->dropStarts(it->second);
    mix_->freeChunk(asChunk(it->second));
    chunks_.erase(it);
}

Json::Value AudioEngine::state() const {
    Json::Value s(Json::objectValue);
    s["music"] = music_;
    s["loop"] = loop_;
    s["playing"] = isBackgroundMusicPlaying();
    s["paused"] = paused_;
    s["musicVolume"] = musicVolume_;
    s["effectsVolume"] = effectsVolume_;
    s["effectsPaused"] = effectsPaused_;
    return s;
}

float AudioEngine::takeOutputPeak() {
    if (!deviceOpen_ || !output_) return 0;
    return output_->takePeak();
}

long AudioEngine::buffersMixed() const {
    return deviceOpen_ && output_ ? output_->buffersMixed() : 0;
}

Json::Value AudioEngine::takePlayedEffects() {
    Json::Value out(Json::arrayValue);
    out.swap(played_);
    return out;
}

bool AudioEngine::canDecode(const std::string& name) {
    // A path as given, or an asset name through the search paths.
    std::string path = name;
    if (SDL_RWops* probe = SDL_RWFromFile(name.c_str(), "rb")) {
        SDL_RWclose(probe);
    } else if (FileUtils::shared().isFileExist(name)) {
        path = FileUtils::shared().fullPathForFilename(name);
    }
    std::string why;
    const MixerLibrary* mix = MixerLibrary::shared(&why);
    if (!mix) {
        log("AudioEngine: cannot start a decoder for %s: cannot load SDL_mixer: %s", path.c_str(),
            why.c_str());
        return false;
    }
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
    // Decoding converts to the mixer's format, so the mixer must be open; when nothing is,
    // open it on SDL's dummy driver just for this.
    bool openedHere = false;
    if (!mix->querySpec(&freq, &format, &channels)) {
        bool sdlAudioWasUp = SDL_WasInit(SDL_INIT_AUDIO) != 0;
        if (!sdlAudioWasUp)
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!sdlAudioWasUp) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!up) {
            log("AudioEngine: cannot start a decoder for %s: %s", path.c_str(), SDL_GetError());
            return false;
        }
        if (mix->openAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log("AudioEngine: cannot start a decoder for %s: %s", path.c_str(), Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        openedHere = true;
    }
    Mix_Chunk* chunk = mix->loadWavRW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    bool ok = chunk != nullptr && chunk->alen > 0;
    if (chunk) mix->freeChunk(chunk);
    if (openedHere) {
        mix->closeAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return ok;
}

void AudioEngine::reset() {
    useSilentBackend();
    music_.clear();
    loop_ = false;
    playing_ = false;
    paused_ = false;
    effectsPaused_ = false;
    effectsPausedNow_ = false;
    droppedStarts_ = 0;
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
    nextEffectId_ = 1;
    played_ = Json::Value(Json::arrayValue);
    startsThisFrame_.clear();
    inFrame_ = false;
    openFailedLogged_ = false;
}

}  // namespace eng
