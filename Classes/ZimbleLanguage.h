#pragma once

#include <json/value.h>

#include <string>

// The visible texts in the player's language: one of "lang_en.json", "lang_zh.json" and
// "lang_zh-Hant.json", chosen once on the first sharedLanguage() call.
class ZimbleLanguage {
  public:
    // The text table, chosen and loaded on the first call (engine's thread).
    static ZimbleLanguage* sharedLanguage();

    // The string stored under `key`; empty when the key is absent or its value is no string.
    std::string getText(const std::string& key) const;

    // Logs and loads the language file.
    void init();
    // Chooses the language file from the platform's and the engine's language, reads it and
    // parses it into `texts`.
    void getJsonFromFile();
    // Full path of an asset file through the engine's search paths (empty when absent).
    std::string getFullPath(const char* fileName) const;

    Json::Value texts;  // the chosen file's root object (null until parsed)
};
