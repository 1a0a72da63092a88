// The three language files: well-formed, complete, shown in characters the label font has, and
// short enough for the places that show them.

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/assets/asset_names.h"
#include "tests/assets/ttf_font.h"

namespace {

using asset_names::kLanguageFiles;
using asset_names::resourcePath;

// The parsed root of a language file; null (and a test failure) when unreadable or malformed.
Json::Value loadLanguage(const std::string& file) {
    std::ifstream in(resourcePath("config/" + file), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << file << " missing";
        return Json::Value();
    }
    std::stringstream text;
    text << in.rdbuf();
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    Json::Value root;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::string s = text.str();
    if (!reader->parse(s.data(), s.data() + s.size(), &root, &errors)) {
        ADD_FAILURE() << file << " does not parse: " << errors;
        return Json::Value();
    }
    return root;
}

// Code points of a UTF-8 string; 0xFFFD for a malformed sequence.
std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = s[i + k];
            ok = ok && (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += extra + 1;
    }
    return out;
}

int pictureWidth(const std::string& relative) {
    SDL_Surface* s = IMG_Load(resourcePath(relative).c_str());
    if (!s) return -1;
    int w = s->w;
    SDL_FreeSurface(s);
    return w;
}

TEST(LanguageFiles, EachIsOneFlatObjectWithEveryKeyFilledIn) {
    for (const char* file : kLanguageFiles) {
        SCOPED_TRACE(file);
        Json::Value root = loadLanguage(file);
        ASSERT_TRUE(root.isObject()) << file << " is not one JSON object";
        for (const auto& key : asset_names::textKeys()) {
            const Json::Value& v = root[key];
            ASSERT_TRUE(v.isString()) << key << " missing or not a string";
            EXPECT_FALSE(v.asString().empty()) << key << " is empty";
        }
        for (const auto& name : root.getMemberNames()) {
            EXPECT_TRUE(root[name].isString()) << name << " is nested, not a text";
        }
    }
}

TEST(LanguageFiles, AllThreeHoldTheSameKeys) {
    std::vector<std::set<std::string>> keySets;
    for (const char* file : kLanguageFiles) {
        Json::Value root = loadLanguage(file);
        ASSERT_TRUE(root.isObject()) << file;
        auto names = root.getMemberNames();
        keySets.emplace_back(names.begin(), names.end());
    }
    EXPECT_EQ(keySets[0], keySets[1]) << kLanguageFiles[0] << " vs " << kLanguageFiles[1];
    EXPECT_EQ(keySets[0], keySets[2]) << kLanguageFiles[0] << " vs " << kLanguageFiles[2];
}

TEST(LanguageFiles, EveryCharacterIsInTheLabelFont) {
    TtfFont font(20);
    ASSERT_NE(font.get(), nullptr) << TTF_GetError();
    for (const char* file : kLanguageFiles) {
        Json::Value root = loadLanguage(file);
        ASSERT_TRUE(root.isObject()) << file;
        for (const auto& key : asset_names::textKeys()) {
            for (char32_t cp : codePoints(root[key].asString())) {
                EXPECT_NE(cp, 0xFFFDu) << file << " " << key << ": malformed UTF-8";
                EXPECT_TRUE(TTF_GlyphIsProvided32(font.get(), cp))
                    << file << " " << key << ": U+" << std::hex << static_cast<unsigned>(cp)
                    << " not in the label font";
            }
        }
    }
}

// Where each text is shown: its font size and the width it has there, in points. A negative
// width is taken from a board picture (its width less a margin on each side).
struct Place {
    std::vector<std::string> keys;
    int fontSize;
    int maxWidth;
    const char* board = nullptr;
};

std::vector<Place> places() {
    std::vector<std::string> tutorial, summary;
    for (const auto& key : asset_names::textKeys()) {
        if (key.rfind("tutorial.", 0) == 0) tutorial.push_back(key);
        if (key.rfind("summary.", 0) == 0) summary.push_back(key);
    }
    return {
        // mode and link buttons of the main menu
        {{"menu.classic.text", "menu.oven.text", "menu.moregame.text", "menu.like.text"}, 20, 90},
        // caption above the item shop, left of the coin counter
        {{"menu.item.text"}, 18, 130},
        // item descriptions: from x 105 to the add button's left edge at 232, less a margin
        {{"item.item1.text", "item.item2.text", "item.item3.text"}, 16, 125},
        // the online rank under a mode button (with "#" and up to eight digits)
        {{"menu.rank.text"}, 12, 70},
        // the level caption on Classic's score panel, left of the level number, and on the
        // level card, left of the big number
        {{"game.level.text"}, 18, 60},
        {{"game.level.text"}, 35, 150},
        // captions left of the right-aligned values of the summary
        {summary, 20, 150},
        // tutorial lines, centred on the 320-point screen
        {tutorial, 20, 300},
        // the quit and confirmation boards
        {{"common.quit.text", "common.confirm.text"}, 16, -1, "option/option_confirm.png"},
        // the dropping popups
        {{"common.ready.text", "game.over"}, 32, -1, "common/common_board.png"},
        {{"common.nomoremove.text"}, 30, -1, "common/common_board.png"},
        {{"common.notenough.text"}, 18, -1, "common/common_board.png"},
    };
}

// Measures every text of `place` in all three languages against `maxWidth` points.
void expectTextsFit(const Place& place, int maxWidth) {
    TtfFont font(place.fontSize);
    ASSERT_NE(font.get(), nullptr) << TTF_GetError();
    for (const char* file : kLanguageFiles) {
        Json::Value root = loadLanguage(file);
        ASSERT_TRUE(root.isObject()) << file;
        for (const auto& key : place.keys) {
            const std::string text = root[key].asString();
            int width = font.width(text);
            EXPECT_GT(width, 0) << file << " " << key;
            EXPECT_LE(width, maxWidth)
                << file << " " << key << " \"" << text << "\" is " << width
                << " points wide at size " << place.fontSize << ", room for " << maxWidth;
        }
    }
}

TEST(LanguageFiles, TextsFitTheirButtonsAndLines) {
    for (const Place& place : places()) {
        if (!place.board) expectTextsFit(place, place.maxWidth);
    }
}

TEST(LanguageFiles, TextsFitTheBoardsThatShowThem) {
    constexpr int kBoardMargin = 12;
    for (const Place& place : places()) {
        if (!place.board) continue;
        int board = pictureWidth(std::string("image/") + place.board);
        if (board <= 0) {
            ADD_FAILURE() << place.board << " missing: cannot check the texts on it";
            continue;
        }
        expectTextsFit(place, board - 2 * kBoardMargin);
    }
}

}  // namespace
