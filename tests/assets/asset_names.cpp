/*
 * Supplies the expected names and sizes that the asset tests compare with the built resources.
 * Small helpers expand numbered and paired names, and each public function builds its list anew
 * and returns it by value, so callers share no state. The entries are plain relative paths, frame
 * names or text keys; nothing here looks at the disk, so a wrong name only shows when a test tries
 * to use it. An asset that is not listed here is not checked by the tests that walk these lists.
 */
#include "tests/assets/asset_names.h"

#include <string>
#include <vector>

namespace asset_names {
namespace {

// "prefix1suffix" ... "prefixNsuffix" for first..last.
void addNumbered(std::vector<std::string>& out, const std::string& prefix, int first, int last,
                 const std::string& suffix = ".png") {
    // Both ends are included, and nothing is added when first is greater than last. The prefix
    // "combo_" with 0 and 9 gives ten names, "combo_0.png" to "combo_9.png".
    for (int i = first; i <= last; ++i) out.push_back(prefix + std::to_string(i) + suffix);
}

// "<folder>/<stem>1.png" and "<folder>/<stem>2.png": a button's normal and pressed look.
void addPair(std::vector<std::string>& out, const std::string& folder, const std::string& stem,
             const std::string& suffix = "") {
    // The suffix goes after the digit, not after the stem: "option", "option_music" and "m" give
    // "option/option_music1m.png" and "option/option_music2m.png".
    for (const char* n : {"1", "2"}) out.push_back(folder + "/" + stem + n + suffix + ".png");
}

std::vector<std::string> pieceFrames() {
    std::vector<std::string> f;
    // With an empty prefix the names are just "1.png" to "7.png". fixedFrameSizes() builds the
    // same names again, so the two must change together.
    addNumbered(f, "", 1, 7);
    f.push_back("103.png");
    for (const char* part :
         {"1-eye-1",          "1-eye-2",    "1-tongue",   "2-eye-1",    "2-eye-2",    "2-accessory",
          "2-accessory-shin", "3-eye-1",    "3-eye-2",    "3-eyelip-l", "3-eyelip-r", "4-eye-1",
          "4-eye-2",          "4-ribbon",   "5-eye-1",    "5-eye-2",    "6-eye",      "7-eye-1",
          "7-eye-2",          "7-tear-l-1", "7-tear-l-2", "7-tear-r-1", "7-tear-r-2"}) {
        f.push_back(std::string(part) + ".png");
    }
    // Four frames for each of seven kinds, from "1-v1.png" to "7-v4.png".
    for (int kind = 1; kind <= 7; ++kind) addNumbered(f, std::to_string(kind) + "-v", 1, 4);
    addNumbered(f, "103-z", 1, 4);
    addNumbered(f, "103-v", 1, 4);
    for (const char* name : {"101-z1", "101-z2", "102-background", "102-z1", "102-z2"}) {
        f.push_back(std::string(name) + ".png");
    }
    addNumbered(f, "special-v", 1, 6);
    for (const char* name : {"common_sugar", "common_multiple", "fire", "common_focus"}) {
        f.push_back(std::string(name) + ".png");
    }
    return f;
}

}  // namespace

// The macro has to come from the compile command as a string, since no header included here
// defines it.
std::string resourceDir() { return ZIMBLE_RESOURCE_DIR; }

// The path is only joined, not checked; a missing file shows up when the caller opens it.
std::string resourcePath(const std::string& relative) { return resourceDir() + "/" + relative; }

// The paths are relative to a density folder and are the same for both densities. The sheet tests
// load them in the order given here.
std::vector<Sheet> sheets() {
    std::vector<std::string> combo;
    addNumbered(combo, "combo_", 0, 9);
    combo.push_back("game_combo.png");
    std::vector<std::string> special;
    addNumbered(special, "101-e", 1, 6);
    addNumbered(special, "102-e", 1, 4);
    addNumbered(special, "103-e", 1, 3);
    return {{"game/images.plist", pieceFrames()},
            {"game/combo.plist", combo},
            {"game/special.plist", special},
            {"common/background.plist", {}},
            {"game/level.plist", {}}};
}

// The sizes are in points, which the test multiplies by the density's scale. Each name must also
// be a frame of one of the sheets, or the test reports it as not loaded.
std::vector<FixedSize> fixedFrameSizes() {
    std::vector<FixedSize> sizes;
    for (int kind = 1; kind <= 7; ++kind) sizes.push_back({std::to_string(kind) + ".png", 40, 40});
    sizes.push_back({"103.png", 40, 40});
    return sizes;
}

// The backgrounds are 320x512 points, so 640x1024 pixels in imagehd/. The last entry fixes only
// the width.
std::vector<FixedSize> fixedPictureSizes() {
    return {{"game/mode1_background.png", 320, 512}, {"game/mode2_background.png", 320, 512},
            {"menu/menu_background.png", 320, 512},  {"game/game_blazing.png", 320, 512},
            {"option/option_bg.png", 320, 512},      {"game/game_progressbar.png", 1, 0}};
}

// Paths without a density folder: the test puts "image/" and "imagehd/" in front and expects each
// picture in both. Frames packed in sheets belong in sheets(), not here.
std::vector<std::string> pictures() {
    std::vector<std::string> p;
    p.push_back("common/common_board.png");
    for (const char* stem : {"common_option", "common_facebook", "common_weibo", "common_tutorial"})
        addPair(p, "common", stem);

    for (const char* name :
         {"mode1_background", "mode2_background", "mode1_board", "mode2_board", "game_timebar",
          "game_progressbar", "game_clock", "game_blazing", "game_levelup", "game_score_lvl_bg",
          "mode2_score_bg", "mode2_sugar_bg", "mode2_multiple"}) {
        p.push_back(std::string("game/") + name + ".png");
    }
    addPair(p, "game", "game_pause");
    addPair(p, "game", "game_hint");

    for (const char* name : {"item_background", "item_coin"})
        p.push_back(std::string("item/") + name + ".png");
    for (int i = 1; i <= 3; ++i) {
        // These pictures end in a state word and not in 1 or 2, so addPair does not fit:
        // "item/item1_on.png", "item/item1_off.png".
        for (const char* state : {"_on", "_off"})
            p.push_back("item/item" + std::to_string(i) + state + ".png");
    }
    addPair(p, "item", "item_add");

    for (const char* name : {"menu_background", "menu_title", "menu_option_background"})
        p.push_back(std::string("menu/") + name + ".png");
    addNumbered(p, "menu/menu_ballon", 1, 3);
    // The stem ends in an underscore to keep the button's number apart from the look's:
    // "menu/menu_button1_1.png" and "menu/menu_button1_2.png". The numbers skip 3.
    for (const char* button : {"1", "2", "4"})
        addPair(p, "menu", std::string("menu_button") + button + "_");

    for (const char* name : {"option_bg", "option_panel", "option_confirm"})
        p.push_back(std::string("option/") + name + ".png");
    for (const char* stem :
         {"option_yes", "option_no", "option_music", "option_sound", "option_support",
          "option_restart", "option_home", "option_tutorial", "option_resume"}) {
        addPair(p, "option", stem);
    }
    // The "m" pairs come on top of the plain music and sound pairs added by the loop above, so
    // each of these two buttons needs four pictures.
    addPair(p, "option", "option_music", "m");
    addPair(p, "option", "option_sound", "m");

    p.push_back("summary/summary_background.png");
    p.push_back("summary/summary_award.png");
    for (const char* stem :
         {"summary_home", "summary_restart", "summary_ranking", "summary_achievement"}) {
        addPair(p, "summary", stem);
    }

    p.push_back("tutorial/tutorial_background.png");
    addNumbered(p, "tutorial/tutorial_", 1, 4);
    addPair(p, "tutorial", "tutorial_back");
    addPair(p, "tutorial", "tutorial_next");

    addNumbered(p, "story/story1_", 1, 4);
    return p;
}

std::vector<std::string> effects() {
    std::vector<std::string> e;
    for (const char* name :
         {"alert", "angel_effect", "click", "drop_2", "energy_mode", "over_heat_bomb",
          "pickup_item", "pop", "special_formation", "statistics", "zimble_fly"}) {
        e.push_back(std::string("sound/") + name + ".mp3");
    }
    return e;
}

std::vector<std::string> musicLoops() { return {"sound/mode1_sound.mp3", "sound/opening.mp3"}; }

// The language tests require each key in all three files. They also pick the summary and tutorial
// texts to measure by the prefixes "summary." and "tutorial.", so a new key with such a prefix is
// measured for width as well.
std::vector<std::string> textKeys() {
    std::vector<std::string> keys = {
        "common.quit.text",  "common.ready.text",   "common.nomoremove.text", "game.over",
        "menu.classic.text", "menu.oven.text",      "menu.moregame.text",     "menu.like.text",
        "menu.item.text",    "common.confirm.text", "common.notenough.text",  "item.item1.text",
        "item.item2.text",   "item.item3.text",     "menu.rank.text"};
    keys.push_back("game.level.text");
    // The empty suffix replaces the default ".png", giving "summary.text.1" to "summary.text.4".
    addNumbered(keys, "summary.text.", 1, 4, "");
    // Four pages of two lines make eight keys, "tutorial.text.1.1" to "tutorial.text.4.2".
    for (int page = 1; page <= 4; ++page) {
        for (int line = 1; line <= 2; ++line) {
            keys.push_back("tutorial.text." + std::to_string(page) + "." + std::to_string(line));
        }
    }
    return keys;
}

}  // namespace asset_names
