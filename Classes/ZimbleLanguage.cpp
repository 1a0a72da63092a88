/*
 * Picks one language file, parses it into a JSON table and answers text lookups from that table.
 * The first sharedLanguage() call creates the one object and loads it through init() and
 * getJsonFromFile(); later calls return the same object without reading the file again. Callers
 * receive copies of the strings.
 */
#include "Classes/ZimbleLanguage.h"

#include <cstring>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/files/json_reader.h"
#include "engine/platform/language.h"
#include "jni/ZimbleJni.h"

namespace {

// True when `locale` begins with the same four characters as `other` ("zh_T", "zh_H").
bool samePrefix(const std::string& locale, const char* other) {
    return std::strncmp(locale.c_str(), other, 4) == 0;
}

}  // namespace

ZimbleLanguage* ZimbleLanguage::sharedLanguage() {
    static ZimbleLanguage* instance = nullptr;
    if (!instance) {
        instance = new ZimbleLanguage();
        instance->init();
    }
    return instance;
}

void ZimbleLanguage::init() {
    eng::log("Initializing ZimbleLanguage");
    getJsonFromFile();
}

void ZimbleLanguage::getJsonFromFile() {
    eng::log("android lang %s", getLanguage().c_str());
    // The platform is asked afresh for each comparison.
    const char* fileName = nullptr;
    // Four characters are compared, so "zh_TW" is matched on "zh_T"; a bare "zh" is too short to
    // match. This stands before the broader Chinese test, which could otherwise claim these
    // locales for lang_zh.json.
    if (samePrefix(getLanguage(), "zh_TW") || samePrefix(getLanguage(), "zh_HK")) {
        fileName = "lang_zh-Hant.json";
    } else if (eng::currentLanguage() == eng::LanguageType::Chinese) {
        fileName = "lang_zh.json";
    } else {
        fileName = "lang_en.json";
    }

    const std::string path = getFullPath(fileName);
    std::vector<unsigned char> bytes;
    if (!path.empty()) bytes = eng::FileUtils::shared().getFileData(path);
    if (bytes.empty()) ENG_ASSERT(false, "file is open fail!");

    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string error;
    if (!eng::parseJson(text, texts, &error)) {
        ENG_ASSERT(false, "Json::Reader Parse error!");
        eng::logWarning("%s: %s", fileName, error.c_str());
    }
}

std::string ZimbleLanguage::getFullPath(const char* fileName) const {
    return eng::FileUtils::shared().fullPathForFilename(fileName ? fileName : "");
}

std::string ZimbleLanguage::getText(const std::string& key) const {
    // Checked first because jsoncpp's const lookup accepts null or an object, not an array or a
    // plain value.
    if (!texts.isObject()) return {};
    const Json::Value& value = texts[key];
    return value.isString() ? value.asString() : std::string();
}
