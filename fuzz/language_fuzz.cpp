// The language loader on any text file: it never fails, and every lookup answers a string.
#include <cstdint>
#include <filesystem>
#include <string>

#include "Classes/ZimbleLanguage.h"
#include "engine/files/file_utils.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const std::string root = fuzz::scratch() + "lang";
    static const bool ready = [] {
        std::filesystem::create_directories(root);
        eng::FileUtils::shared().setResourceRoot(root);
        eng::FileUtils::shared().setSearchPaths({});
        return true;
    }();
    (void)ready;
    fuzz::writeFile(root + "/lang_en.json", data, size);

    ZimbleLanguage language;
    language.init();
    // The keys the file holds, and some it does not.
    if (language.texts.isObject()) {
        for (const std::string& key : language.texts.getMemberNames()) {
            const std::string text = language.getText(key);
            const Json::Value& v = language.texts[key];
            if (v.isString() && text != v.asString()) fuzz::fail("getText changed '" + key + "'");
        }
    }
    for (const char* key : {"", "menu_classic", "\xff", "0"}) (void)language.getText(key);
    return 0;
}
