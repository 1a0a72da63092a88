/*
 * Draws the demo's pictures, sprite sheet, bitmap font and click sound in code and writes them to
 * a folder that must already exist. A picture starts as a transparent surface, is filled pixel by
 * pixel, and goes to savePicture, which writes and frees it. The sheet and the font also get a
 * text description whose coordinates have to match the drawing. The public entry runs the steps
 * one after another, goes on after a failed one, and tells whether all succeeded.
 */
#include "desktop/demo/demo_assets.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/image.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// The caller owns the result until savePicture takes it; null if SDL cannot make it. All bytes
// zero means transparent, so pixels no shade claims stay see-through.
SDL_Surface* newPicture(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) SDL_FillRect(s, nullptr, 0);
    return s;
}

// Clips to the surface and overwrites all four channels without blending. The offset goes by
// pitch, as a row may be longer than 4 * w bytes; RGBA32 keeps red in the first byte.
void put(SDL_Surface* s, int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    row[x * 4 + 0] = c.r;
    row[x * 4 + 1] = c.g;
    row[x * 4 + 2] = c.b;
    row[x * 4 + 3] = c.a;
}

// Fills the pixels of the w x h box at (x0, y0) for which `shade` gives a colour.
void paint(SDL_Surface* s, int x0, int y0, int w, int h,
           const std::function<bool(float u, float v, Rgba& out)>& shade) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres keeps the picture symmetric: in a box 32 wide, u runs from
            // -0.96875 to 0.96875.
            Rgba c{};
            // u, v in -1..1 across the box (v down).
            float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / h * 2 - 1;
            if (shade(u, v, c)) put(s, x0 + x, y0 + y, c);
        }
}

// A round creature with two eyes; `look` shifts the pupils (the animation's frames).
void paintBall(SDL_Surface* s, int x0, int y0, Rgba body, float look) {
    paint(s, x0, y0, 32, 32, [&](float u, float v, Rgba& c) {
        float d = std::sqrt(u * u + v * v);
        if (d > 0.94f) return false;
        // Later tests paint over earlier ones: body, darker rim, eye white, pupil, mouth. A look
        // of 1.5 moves the pupils by 0.15, about 2.4 pixels of 32.
        c = body;
        if (d > 0.82f) c = {uint8_t(body.r / 2), uint8_t(body.g / 2), uint8_t(body.b / 2), 255};
        for (float ex : {-0.35f, 0.35f}) {
            float du = u - ex, dv = v + 0.15f;
            if (du * du + dv * dv < 0.05f) c = {255, 255, 255, 255};
            float pu = u - ex - look * 0.1f, pv = v + 0.15f;
            if (pu * pu + pv * pv < 0.015f) c = {20, 20, 30, 255};
        }
        if (v > 0.3f && v < 0.45f && std::fabs(u) < 0.3f) c = {90, 20, 20, 255};
        return true;
    });
}

// Where a frame lies in the sheet. A rotated one covers h x w pixels from (x, y), so its
// neighbours must leave that much room.
struct FrameBox {
    const char* name;
    int x, y, w, h;  // w, h: the picture's own size (unrotated)
    bool rotated;
};

// Names go in unescaped, so they must hold no XML special characters. Frames are untrimmed: the
// offset is zero and the source size equals w x h.
std::string plistFor(const std::vector<FrameBox>& frames, const std::string& texture, int tw,
                     int th) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const FrameBox& f : frames) {
        o << "    <key>" << f.name << "</key>\n    <dict>\n"
          << "      <key>frame</key><string>{{" << f.x << "," << f.y << "},{" << f.w << "," << f.h
          << "}}</string>\n"
          << "      <key>offset</key><string>{0,0}</string>\n"
          << "      <key>rotated</key>" << (f.rotated ? "<true/>" : "<false/>") << "\n"
          << "      <key>sourceColorRect</key><string>{{0,0},{" << f.w << "," << f.h
          << "}}</string>\n"
          << "      <key>sourceSize</key><string>{" << f.w << "," << f.h << "}</string>\n"
          << "    </dict>\n";
    }
    o << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
      << "    <key>format</key><integer>2</integer>\n"
      << "    <key>realTextureFileName</key><string>" << texture << "</string>\n"
      << "    <key>size</key><string>{" << tw << "," << th << "}</string>\n"
      << "    <key>textureFileName</key><string>" << texture << "</string>\n"
      << "  </dict>\n</dict>\n</plist>\n";
    return o.str();
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open or write leaves the stream in error, so this one test after flushing covers
    // both.
    if (!out.flush()) {
        eng::logWarning("Demo: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// Frees the surface whether or not it was saved, so the caller must not touch it again; null
// counts as a failure.
bool savePicture(SDL_Surface* s, const std::string& path) {
    bool ok = s && eng::savePNG(s, path);
    if (s) SDL_FreeSurface(s);
    return ok;
}

bool writeSheet(const std::string& dir) {
    const int tw = 128, th = 64;
    SDL_Surface* sheet = newPicture(tw, th);
    if (!sheet) return false;
    const Rgba colours[4] = {
        {240, 90, 90, 255}, {90, 200, 110, 255}, {90, 140, 240, 255}, {240, 200, 70, 255}};
    std::vector<FrameBox> frames;
    static const char* balls[4] = {"ball_0.png", "ball_1.png", "ball_2.png", "ball_3.png"};
    for (int i = 0; i < 4; ++i) {
        // Each frame its own colour, the eyes looking further right in each.
        paintBall(sheet, i * 32, 0, colours[i % 4], float(i) - 1.5f);
        frames.push_back({balls[i], i * 32, 0, 32, 32, false});
    }
    paint(sheet, 0, 32, 32, 32, [](float u, float v, Rgba& c) {
        float a = std::atan2(v, u), r = std::sqrt(u * u + v * v);
        // Five points: the edge reaches 0.95 where cos(5a) is 1 and falls to 0.15 between them.
        float edge = 0.55f + 0.4f * std::cos(5 * a);
        if (r > edge) return false;
        c = {255, 230, 90, 255};
        return true;
    });
    frames.push_back({"star.png", 0, 32, 32, 32, false});
    paint(sheet, 32, 32, 32, 32, [](float u, float v, Rgba& c) {
        float r = std::sqrt(u * u + v * v);
        if (r > 0.95f || r < 0.6f) return false;
        c = {200, 120, 255, 255};
        return true;
    });
    frames.push_back({"ring.png", 32, 32, 32, 32, false});
    // bar.png is 12 x 40, red at its top and blue at its bottom, stored turned 90 degrees
    // clockwise: it takes 40 x 12 pixels at (64, 32).
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 12; ++x) {
            Rgba c{uint8_t(255 - y * 6), 60, uint8_t(y * 6), 255};
            // Pixel (x, y) lands at (103 - y, 32 + x): the top left (0, 0) goes to (103, 32), the
            // bottom left (0, 39) to (64, 32).
            put(sheet, 64 + (40 - 1 - y), 32 + x, c);
        }
    frames.push_back({"bar.png", 64, 32, 12, 40, true});
    bool ok = savePicture(sheet, dir + "/demo_sheet.png");
    return ok && writeText(dir + "/demo_sheet.plist", plistFor(frames, "demo_sheet.png", tw, th));
}

bool writePictures(const std::string& dir) {
    SDL_Surface* back = newPicture(320, 512);
    if (!back) return false;
    paint(back, 0, 0, 320, 512, [](float u, float v, Rgba& c) {
        c = {uint8_t(30 + 20 * (v + 1)), uint8_t(40 + 30 * (v + 1)), 90, 255};
        if (std::fmod(std::fabs(u * 8 + v * 8), 2.0f) < 0.08f) c.b = 120;
        return true;
    });
    bool ok = savePicture(back, dir + "/backdrop.png");
    for (int pressed = 0; pressed < 2; ++pressed) {
        SDL_Surface* b = newPicture(96, 32);
        if (!b) return false;
        paint(b, 0, 0, 96, 32, [pressed](float u, float v, Rgba& c) {
            // du is 0 up to |u| = 0.8 and grows to 1 at the end, which rounds only the ends: at
            // |u| = 0.9 it is 0.5, so the button reaches |v| = 0.87 there.
            float du = std::max(0.0f, std::fabs(u) - 0.8f) / 0.2f, dv = std::fabs(v);
            if (du * du + dv * dv > 1) return false;
            c = pressed ? Rgba{250, 150, 60, 255} : Rgba{60, 170, 250, 255};
            if (du * du + dv * dv > 0.7f || std::fabs(u) > 0.97f) c = {20, 30, 60, 255};
            return true;
        });
        // The save stands before && so that it runs, and frees b, even after an earlier failure.
        ok = savePicture(b, dir + (pressed ? "/button_pressed.png" : "/button_normal.png")) && ok;
    }
    SDL_Surface* finger = newPicture(24, 24);
    if (!finger) return false;
    paint(finger, 0, 0, 24, 24, [](float u, float v, Rgba& c) {
        float r = std::sqrt(u * u + v * v);
        if (r > 0.95f) return false;
        c = {255, 255, 255, uint8_t(r < 0.7f ? 90 : 220)};
        return true;
    });
    return savePicture(finger, dir + "/finger.png") && ok;
}

// A bitmap font drawn from a TrueType face: one row of glyphs, white, in the .fnt text form.
bool writeBitmapFont(const std::string& dir, const std::string& ttfFont) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        eng::logWarning("Demo: SDL_ttf does not start: %s", TTF_GetError());
        return false;
    }
    TTF_Font* font = TTF_OpenFont(ttfFont.c_str(), 20);
    if (!font) {
        eng::logWarning("Demo: cannot open font %s: %s", ttfFont.c_str(), TTF_GetError());
        return false;
    }
    const std::string chars =
        " !#%+-.:0123456789?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::vector<SDL_Surface*> glyphs;
    int width = 0, height = TTF_FontHeight(font);
    for (char ch : chars) {
        char text[2] = {ch, 0};
        SDL_Surface* g = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba = g ? SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (g) SDL_FreeSurface(g);
        // A glyph that could not be drawn stays as null so that glyphs[i] still belongs to
        // chars[i].
        glyphs.push_back(rgba);
        // The width must add up as x does in the second loop, glyph plus 2, or the last glyphs
        // fall off the page.
        width += (rgba ? rgba->w : 0) + 2;
    }
    SDL_Surface* page = newPicture(width, height);
    std::ostringstream fnt;
    fnt << "info face=\"demo\" size=20 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 "
           "smooth=1 aa=1 padding=0,0,0,0 spacing=2,0\n"
        << "common lineHeight=" << height << " base=" << TTF_FontAscent(font) << " scaleW=" << width
        << " scaleH=" << height << " pages=1 packed=0\n"
        << "page id=0 file=\"demo_font.png\"\n"
        << "chars count=" << chars.size() << "\n";
    int x = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        SDL_Surface* g = glyphs[i];
        int w = g ? g->w : 0, h = g ? g->h : 0;
        if (g && page) {
            // Copies colour and alpha as they are; blending onto the transparent page would darken
            // the soft edges.
            SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_NONE);
            SDL_Rect at{x, 0, w, h};
            SDL_BlitSurface(g, nullptr, page, &at);
        }
        fnt << "char id=" << int(static_cast<unsigned char>(chars[i])) << " x=" << x
            << " y=0 width=" << w << " height=" << h << " xoffset=0 yoffset=0 xadvance=" << w
            << " page=0 chnl=15\n";
        x += w + 2;
        if (g) SDL_FreeSurface(g);
    }
    TTF_CloseFont(font);
    bool ok = page && savePicture(page, dir + "/demo_font.png");
    return ok && writeText(dir + "/demo_font.fnt", fnt.str());
}

// A short click: 40 ms of a decaying 1.2 kHz tone, 16-bit mono PCM WAV.
bool writeClick(const std::string& path) {
    const int rate = 22050, count = rate / 25;
    std::string data;
    for (int i = 0; i < count; ++i) {
        double t = double(i) / rate;
        // The decay leaves exp(-3.6), under 3 percent of the peak, after 40 ms, so the sound ends
        // without a loud cut.
        auto v = int16_t(9000 * std::exp(-t * 90) * std::sin(2 * M_PI * 1200 * t));
        data.push_back(char(v & 0xff));
        data.push_back(char((v >> 8) & 0xff));
    }
    // WAV numbers are little-endian, so the low byte goes first whatever the machine.
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The first size counts what follows it: 36 header bytes plus 882 samples of 2 bytes, 36 +
    // 1764 = 1800. Bytes per second are rate * 2 for one 16-bit channel.
    std::string wav = "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) +
                      u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" +
                      u32(uint32_t(data.size())) + data;
    return writeText(path, wav);
}

}  // namespace

bool writeDemoAssets(const std::string& dir, const std::string& ttfFont) {
    bool ok = writeSheet(dir);
    ok = writePictures(dir) && ok;
    ok = writeClick(dir + "/click.wav") && ok;
    // No font path is no failure: the bitmap font is left out and the result depends on the other
    // steps.
    if (!ttfFont.empty()) ok = writeBitmapFont(dir, ttfFont) && ok;
    return ok;
}
