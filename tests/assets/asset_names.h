#pragma once

#include <string>
#include <vector>

// The names of every built asset the game asks for, with the sizes the layout relies on.
namespace asset_names {

// The two art densities: folder and pixels per point.
struct Density {
    const char* folder;
    int scale;
};
inline constexpr Density kDensities[] = {{"image", 1}, {"imagehd", 2}};

// Root of the built resources.
std::string resourceDir();
// resourceDir() + "/" + relative.
std::string resourcePath(const std::string& relative);

// A sheet and the frames it must hold (an empty list: any decoration, at least one frame).
struct Sheet {
    std::string plist;
    std::vector<std::string> frames;
};
std::vector<Sheet> sheets();

// A frame or picture whose size in points is fixed; width or height 0 = not fixed.
struct FixedSize {
    std::string name;
    int width;
    int height;
};
std::vector<FixedSize> fixedFrameSizes();    // frames of game/images.plist
std::vector<FixedSize> fixedPictureSizes();  // single pictures, by path

// Single pictures, relative to an art folder ("game/mode1_board.png").
std::vector<std::string> pictures();

// Sound files, relative to config/ ("sound/pop.mp3"); the looping tunes separately.
std::vector<std::string> effects();
std::vector<std::string> musicLoops();

// Every text key the game looks up.
std::vector<std::string> textKeys();
inline const char* const kLanguageFiles[] = {"lang_en.json", "lang_zh.json", "lang_zh-Hant.json"};

inline const char* const kLabelFont = "FrLt DFGirl.ttf";
inline const char* const kBitmapFont = "font/multiple_20.fnt";

}  // namespace asset_names
