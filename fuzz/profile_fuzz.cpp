// The profile loader on any user.json: loading never fails, and what it saves loads back to
// the same profile (load, save, load again, save again: the two saves are equal but for the
// save time).
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "Classes/ZimbleUser.h"
#include "engine/files/file_utils.h"
#include "fuzz/fuzz_support.h"

namespace {

// The saved text without its "lastUpdate" line (the time of the save).
std::string withoutSaveTime(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("\"lastUpdate\"") == std::string::npos) out += line + "\n";
    return out;
}

std::string loadAndSave(const std::string& path) {
    ZimbleUser user;
    user.init();
    user.writeFile();
    return fuzz::readFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const std::string dir = fuzz::scratch() + "profile/";
    static const bool ready = [] {
        std::filesystem::create_directories(dir);
        eng::FileUtils::shared().setWritablePath(dir);
        return true;
    }();
    (void)ready;
    const std::string path = ZimbleUser::filePath();
    fuzz::writeFile(path, data, size);

    const std::string first = loadAndSave(path);
    if (first.empty()) fuzz::fail("the first save left no user.json");
    const std::string second = loadAndSave(path);
    if (withoutSaveTime(first) != withoutSaveTime(second))
        fuzz::fail("the profile changed on its way through a save:\n" + first + "----\n" + second);
    return 0;
}
