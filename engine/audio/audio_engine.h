#pragma once

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

namespace eng {

// Background music and sound effects. Plays through SDL_mixer once openDevice() has succeeded;
// otherwise (headless runs, tests, no sound card) it is silent and only records what was asked,
// which state() and takePlayedEffects() report. File names go through FileUtils.
// Used from the engine's thread.
class AudioEngine {
  public:
    static AudioEngine& shared();

    // Opens the sound device. On failure logs one line and stays silent; false then.
    bool openDevice();
    // Closes any open device and stays silent from now on (recording only).
    void useSilentBackend();
    bool hasDevice() const { return deviceOpen_; }

    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);  // 0..1, clamped
    float backgroundMusicVolume() const { return musicVolume_; }

    // Plays an effect once; returns its id (0 when nothing could be played on a device).
    unsigned playEffect(const std::string& file);
    void setEffectsVolume(float volume);  // 0..1, clamped
    float effectsVolume() const { return effectsVolume_; }
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    bool effectsPaused() const { return effectsPaused_; }
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);

    // {"music": file, "loop": bool, "playing": bool, "paused": bool, "musicVolume": x,
    //  "effectsVolume": y, "effectsPaused": bool}
    Json::Value state() const;
    // Effects played since the last take, oldest first: [{"file": ..., "volume": ...}, ...].
    Json::Value takePlayedEffects();

    // True if SDL_mixer can decode the whole file (needs no open device).
    static bool canDecode(const std::string& path);

    // Stops everything, frees the loaded sounds and closes the device; back to defaults (tests).
    void reset();

  private:
    AudioEngine() = default;
    ~AudioEngine();
    void freeMusic();
    void* loadChunk(const std::string& file);

    bool deviceOpen_ = false;
    bool openFailedLogged_ = false;
    std::string music_;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool effectsPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextEffectId_ = 1;
    void* musicHandle_ = nullptr;          // Mix_Music*
    std::map<std::string, void*> chunks_;  // full path -> Mix_Chunk*
    Json::Value played_{Json::arrayValue};
};

}  // namespace eng
