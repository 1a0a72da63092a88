#pragma once

// SDL's disk audio driver with no delay: a device that takes every buffer at once and never
// makes the mixer wait (as a null sink does), writing what it gets to a file.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace audio_test {

class DiskAudioDevice {
  public:
    explicit DiskAudioDevice(const std::string& file) {
        set("SDL_AUDIODRIVER", "disk");
        set("SDL_DISKAUDIOFILE", file.c_str());
        set("SDL_DISKAUDIODELAY", "0");
    }
    ~DiskAudioDevice() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    DiskAudioDevice(const DiskAudioDevice&) = delete;
    DiskAudioDevice& operator=(const DiskAudioDevice&) = delete;

  private:
    void set(const char* name, const char* value) {
        const char* old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value, 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// CPU ticks (user + system) used so far by this process's SDL audio threads.
inline long audioThreadTicks() {
    long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        const std::string dir = std::string("/proc/self/task/") + e->d_name;
        std::string comm;
        std::getline(std::ifstream(dir + "/comm"), comm);
        if (comm.rfind("SDLAudio", 0) != 0) continue;
        std::string stat;
        std::getline(std::ifstream(dir + "/stat"), stat);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string f;
        long utime = 0, stime = 0;
        // After the name: state is field 3; utime and stime are fields 14 and 15.
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14) utime = std::stol(f);
            if (i == 15) stime = std::stol(f);
        }
        total += utime + stime;
    }
    closedir(tasks);
    return total;
}

inline double ticksPerSecond() { return double(sysconf(_SC_CLK_TCK)); }

}  // namespace audio_test
