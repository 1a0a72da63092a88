#pragma once

#include <json/value.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class DecodedMusic;
class MixOutput;
struct MixerLibrary;

// Background music and sound effects. Plays through SDL_mixer (loaded by the first
// openDevice(), see MixerLibrary) once openDevice() has succeeded, MP3 music decoded once in
// memory (DecodedMusic) and the rest streamed by the mixer;
// otherwise (headless runs, tests, no sound card) it is silent and only records what was asked,
// which state() and takePlayedEffects() report. File names go through FileUtils.
// One effect starts at most kMaxStartsPerFrame times a frame (a blast pops many pieces at
// once); the mix is limited below full scale and paced to the wall clock (MixOutput).
// Used from the engine's thread.
class AudioEngine {
  public:
    static AudioEngine& shared();
    // Copies of one effect that may start in one frame; more are dropped (and not recorded).
    static constexpr int kMaxStartsPerFrame = 2;

    // Opens the sound device. On failure logs one line and stays silent; false then. Music
    // asked for before starts playing (paused if paused).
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

    // The director's frame, from its start to the end of its updates: effects started in
    // between share the cap of kMaxStartsPerFrame copies each. Those started by input between
    // frames are not held back (taps come at their own moments, not all at once).
    void beginFrame() {
        startsThisFrame_.clear();
        inFrame_ = true;
    }
    void endFrame() { inFrame_ = false; }
    // Plays an effect once; returns its id (0 when nothing was played: a file that cannot be
    // played, or the effect already started kMaxStartsPerFrame times this frame).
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

    // The largest sample level (0..1 of full scale) sent to the device since the last take;
    // 0 without a device.
    float takeOutputPeak();
    // Buffers the device has been given since it opened; 0 without a device.
    long buffersMixed() const;

    // True if SDL_mixer can decode the whole file (needs no open device).
    static bool canDecode(const std::string& path);

    // Stops everything, frees the loaded sounds and closes the device; back to defaults (tests).
    void reset();

  private:
    AudioEngine() = default;
    ~AudioEngine();
    void freeMusic();
    // Loads the music at `path` (asked for as `file`) and plays it on the open device; false,
    // logged, if it cannot.
    bool startMusic(const std::string& path, const std::string& file, bool loop);
    // Plays an MP3 at the device's rate decoded in memory; false (nothing logged for a file
    // that is no MP3) when the mixer is to stream it instead.
    bool startDecodedMusic(const std::string& path, const std::string& file, bool loop);
    void* loadChunk(const std::string& file);
    // Starts an effect queued by playEffect (audio thread, inside the mix; see MixOutput).
    static void startQueued(void* self, void* chunk, int volume);

    const MixerLibrary* mix_ = nullptr;  // loaded by the first openDevice()
    bool deviceOpen_ = false;
    bool openFailedLogged_ = false;
    std::string music_;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool effectsPaused_ = false;
    std::atomic<bool> effectsPausedNow_{false};  // what the audio thread starts effects as
    std::atomic<int> droppedStarts_{0};          // queued effects that found no free channel
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextEffectId_ = 1;
    void* musicHandle_ = nullptr;            // Mix_Music*, when the mixer streams the music
    std::unique_ptr<DecodedMusic> decoded_;  // or the music decoded in memory, hooked into the mix
    int frequency_ = 0;                      // the open device's frames a second
    int channels_ = 0;                       // and its channels
    std::map<std::string, void*> chunks_;    // full path -> Mix_Chunk*
    Json::Value played_{Json::arrayValue};
    std::map<std::string, int> startsThisFrame_;
    bool inFrame_ = false;
    std::unique_ptr<MixOutput> output_;  // used by the audio thread while the device is open
};

}  // namespace eng
