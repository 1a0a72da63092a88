#pragma once

#include <SDL_stdinc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mpg123_handle_struct;

namespace eng {

struct Mpg123Library;

// A tune decoded once, in full, into 16-bit samples in memory, and mixed from there: music
// that loops is decoded once instead of on every pass, and each buffer of the mix is a plain
// conversion of stored samples to the device's float frames. Only MP3 files at the device's
// rate take this way (every tune of the game is one); the mixer streams anything else.
// A worker thread decodes the tune, which is heard as soon as its first block is ready.
// mixInto() runs on the audio thread, the rest on the engine's thread.
class DecodedMusic {
  public:
    // Samples a block holds: the decoded tune grows block by block, never copied as it grows.
    static constexpr size_t kBlockSamples = 64 * 1024;
    // The most samples a tune keeps (16 MB: over a minute and a half of stereo); the rest of a
    // longer one is not heard.
    static constexpr size_t kMaxSamples = 8 * 1024 * 1024;

    // Starts decoding `file` (the file's bytes, named `name` in the log) for a device of
    // `frequency` frames a second with `channels` (1 or 2) float samples a frame. Null, with
    // `why` saying why, when the file is not an MP3 at that rate or libmpg123 cannot be loaded.
    static std::unique_ptr<DecodedMusic> start(const std::string& file, int frequency, int channels,
                                               bool loop, const std::string& name,
                                               std::string& why);
    // Stops the decoding (waiting for the worker) and frees the samples. The tune must no
    // longer be hooked into the mix.
    ~DecodedMusic();
    DecodedMusic(const DecodedMusic&) = delete;
    DecodedMusic& operator=(const DecodedMusic&) = delete;

    // Audio thread: adds the next `frames` frames to `stream` (the device's float frames),
    // from the start again at the end of a tune that loops.
    void mixInto(float* stream, int frames);
    // Mix_HookMusic's hook: `self` is a DecodedMusic, `stream` the mix's float frames.
    static void SDLCALL mixHook(void* self, Uint8* stream, int len);

    void setGain(float gain) { gain_ = gain; }  // 1: as decoded
    void setPaused(bool paused) { paused_ = paused; }
    // True once a tune that does not loop has been heard to its end, or decoded to nothing.
    bool finished() const { return finished_; }
    // Channels of the tune (1 or 2), frames decoded so far, and whether decoding has ended.
    int tuneChannels() const { return tuneChannels_; }
    size_t decodedFrames() const;
    bool decodingDone() const;
    // Waits until the worker has decoded everything (tests).
    void waitDecoded();

  private:
    DecodedMusic(const Mpg123Library* lib, mpg123_handle_struct* handle, int frequency,
                 int tuneChannels, int deviceChannels, bool loop, std::string name);
    // The worker: decodes block by block until the tune ends, fails or is cancelled.
    void decode();

    const Mpg123Library* lib_;
    mpg123_handle_struct* handle_;  // the worker's once it runs
    const int frequency_;
    const int tuneChannels_;
    const int deviceChannels_;
    const bool loop_;
    const std::string name_;
    std::atomic<float> gain_{1.0f};
    std::atomic<bool> paused_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancel_{false};

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<int16_t[]>> blocks_;  // under mutex_
    size_t decodedSamples_ = 0;                       // under mutex_
    bool done_ = false;                               // under mutex_
    size_t position_ = 0;  // the next sample to mix (audio thread, under mutex_)
    std::thread worker_;
};

}  // namespace eng
