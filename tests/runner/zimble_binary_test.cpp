// Runs the built `zimble` binary headless with the engine's demonstration scene and checks what
// its scripts write.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder for its script, dumps, pictures and output. A test usually calls
// runScript, which writes the script and passes it to run, then checks the exit status, output_
// and the files left behind.
class ZimbleBinary : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zimble-runner-test-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern must be a writable array. A fatal
        // failure here keeps the test body from running.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    void writeFile(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the binary starts.
        std::ofstream(path(name)) << text;
    }
    static std::string readFile(const std::string& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs zimble with `args`; returns its exit status, its output in output_.
    int run(const std::string& args) {
        // Quotes keep the built-in paths whole in the shell, but `args` goes in as it is, so
        // callers quote their own paths. 2>&1 comes after the file redirection so that error
        // messages land in output.txt too.
        std::string cmd = std::string("'") + ZIMBLE_BINARY + "' --writable '" + path("data") +
                          "' " + args + " > '" + path("output.txt") + "' 2>&1";
        int status = std::system(cmd.c_str());
        output_ = readFile(path("output.txt"));
        // std::system returns a wait status, not an exit code: an exit with 2 arrives as 512 on
        // Linux and is unpacked here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int runScript(const std::string& script, const std::string& extra = "") {
        writeFile("script.txt", script);
        return run("--headless --demo --script '" + path("script.txt") + "' " + extra);
    }

    static Json::Value readJson(const std::string& p) {
        Json::Value v;
        std::ifstream in(p);
        Json::CharReaderBuilder builder;
        std::string errors;
        // ASSERT macros need a void function, so a parse failure is only recorded and the caller
        // carries on with whatever `v` holds.
        EXPECT_TRUE(Json::parseFromStream(builder, in, &v, &errors)) << p << ": " << errors;
        return v;
    }

    std::string dir_, output_;
};

// Depth-first search for the first node matching `match`.
template <class Match>
const Json::Value* findNode(const Json::Value& node, const Match& match) {
    if (match(node)) return &node;
    // A const lookup of a missing "children" gives a null value, which iterates zero times, so
    // leaves need no special case. The pointer returned points into the caller's tree and lasts
    // only as long as that tree.
    for (const Json::Value& child : node["children"])
        if (const Json::Value* found = findNode(child, match)) return found;
    return nullptr;
}

// Matches part of a line, so any prefix or suffix around the text doesn't matter.
bool hasLine(const Json::Value& log, const std::string& part) {
    for (const Json::Value& line : log)
        if (line.asString().find(part) != std::string::npos) return true;
    return false;
}

TEST_F(ZimbleBinary, ScriptTapsDragsWaitsAndDumps) {
    ASSERT_EQ(runScript("# the demo's Tap button, then the finger across the screen\n"
                        "tap 220 80\n"
                        "drag 40 150 150 200 5\n"
                        "wait 0.5\n"
                        "dump " +
                        path("first.json") +
                        "\n"
                        "frames 10\n"
                        "dump " +
                        path("second.json") + "\n"),
              0)
        << output_;

    Json::Value first = readJson(path("first.json"));
    // 1 launch frame, 2 for the tap, 7 for the drag, 30 for the wait.
    EXPECT_EQ(first["frame"].asInt(), 40);
    // Time advances 1/60 s a frame, not by the wall clock: 40 frames give about 0.6667 s, and 0.5
    // s of waiting is 30 frames. The tolerance allows for rounding.
    EXPECT_NEAR(first["time"].asDouble(), 40.0 / 60, 1e-4);
    EXPECT_EQ(first["stack"].asInt(), 1);

    const Json::Value& scene = first["scene"];
    EXPECT_EQ(scene["class"].asString(), "Scene");
    // Fatal, because the next line indexes the first child.
    ASSERT_GE(scene["children"].size(), 1u);
    const Json::Value& layer = scene["children"][0];
    EXPECT_EQ(layer["class"].asString(), "DemoLayer");
    EXPECT_EQ(layer["tag"].asInt(), 0);
    EXPECT_EQ(layer["taps"].asInt(), 1);  // the menu item took the tap

    for (const char* key : {"tag", "z", "x", "y", "anchor", "scaleX", "scaleY", "rotation",
                            "visible", "opacity", "children"})
        EXPECT_TRUE(layer.isMember(key)) << key;
    // The node tagged 7 must end where the drag ended, at (150, 200). A node without a tag reads
    // as 0 and cannot match.
    const Json::Value* finger =
        findNode(scene, [](const Json::Value& n) { return n["tag"].asInt() == 7; });
    ASSERT_NE(finger, nullptr);
    EXPECT_NEAR((*finger)["x"].asDouble(), 150, 1e-3);
    EXPECT_NEAR((*finger)["y"].asDouble(), 200, 1e-3);

    const Json::Value* batch = findNode(
        scene, [](const Json::Value& n) { return n["class"].asString() == "SpriteBatchNode"; });
    ASSERT_NE(batch, nullptr);
    ASSERT_GE((*batch)["children"].size(), 5u);
    EXPECT_EQ((*batch)["children"][0]["class"].asString(), "Sprite");
    EXPECT_TRUE((*batch)["children"][0].isMember("frame") ||
                (*batch)["children"][0].isMember("texture"));
    // The label's text must agree with the layer's own count of one tap.
    EXPECT_NE(findNode(scene,
                       [](const Json::Value& n) {
                           return n["class"].asString() == "LabelTTF" &&
                                  n["text"].asString() == "taps: 1";
                       }),
              nullptr);
    EXPECT_NE(findNode(scene,
                       [](const Json::Value& n) {
                           return n["class"].asString() == "LabelBMFont" && n.isMember("text");
                       }),
              nullptr);
    EXPECT_NE(findNode(scene, [](const Json::Value& n) { return n["class"].asString() == "Menu"; }),
              nullptr);

    EXPECT_TRUE(hasLine(first["log"], "Demo: running")) << first["log"].toStyledString();
    // One tap makes one click sound; the size check is fatal because element 0 is read next.
    ASSERT_EQ(first["audio"]["effects"].size(), 1u);
    EXPECT_EQ(first["audio"]["effects"][0]["file"].asString(), "click.wav");
    EXPECT_TRUE(first["platform"].isArray());

    // The second dump shows only what happened since the first.
    Json::Value second = readJson(path("second.json"));
    // 40 frames plus the 10 asked for: the dump itself takes no frame, and the frame counter runs
    // on while the log and the effects start afresh.
    EXPECT_EQ(second["frame"].asInt(), 50);
    EXPECT_FALSE(hasLine(second["log"], "Demo: running"));
    EXPECT_EQ(second["audio"]["effects"].size(), 0u);
}

TEST_F(ZimbleBinary, MalformedScriptRunsNothing) {
    EXPECT_NE(runScript("dump " + path("never.json") + "\nframes 2\ntap 10\nfly away\n"), 0);
    EXPECT_FALSE(fs::exists(path("never.json")));
    EXPECT_NE(output_.find("line 3: tap takes 2 arguments"), std::string::npos) << output_;
    EXPECT_NE(output_.find("line 4: unknown command 'fly'"), std::string::npos) << output_;
}

TEST_F(ZimbleBinary, MissingScriptFails) {
    // This path is never written, so the run must fail with a message instead of playing an empty
    // script.
    EXPECT_NE(run("--headless --demo --script '" + path("absent.txt") + "'"), 0);
    EXPECT_NE(output_.find("cannot read script file"), std::string::npos) << output_;
}

TEST_F(ZimbleBinary, ScreenshotsShowTheLetterboxedDesignArea) {
    // The first run gives no --frame, so it shows the default size, 640 x 1024, twice the 320 x
    // 512 design area each way.
    ASSERT_EQ(runScript("frames 3\nscreenshot " + path("default.png") + "\n"), 0) << output_;
    ASSERT_EQ(runScript("screenshot " + path("square.png") + "\n", "--frame 400x400"), 0)
        << output_;

    SDL_Surface* shot = IMG_Load(path("default.png").c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 640);
    EXPECT_EQ(shot->h, 1024);
    SDL_FreeSurface(shot);

    // 320 x 512 shown all in 400 x 400: 250 pixels wide, black bars of 75 on either side.
    SDL_Surface* raw = IMG_Load(path("square.png").c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // Conversion fixes the byte order at R, G, B, A whatever format the PNG loaded as, which the
    // lambda below relies on. It makes a new surface, so `raw` can be freed at once.
    SDL_Surface* sq = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(sq, nullptr);
    EXPECT_EQ(sq->w, 400);
    EXPECT_EQ(sq->h, 400);
    // Adds up the colour channels and ignores alpha, so 0 means pure black. Rows are stepped by
    // pitch because they may be padded.
    auto pixel = [sq](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(sq->pixels) + y * sq->pitch + x * 4;
        return int(p[0]) + p[1] + p[2];
    };
    // The scale is the smaller of 400/320 = 1.25 and 400/512 = 0.78125, so the picture covers x
    // from 75 to 324. Columns 10 and 390 fall in the bars and column 200 in the picture.
    EXPECT_EQ(pixel(10, 200), 0);
    EXPECT_EQ(pixel(390, 200), 0);
    EXPECT_GT(pixel(200, 300), 0);  // the backdrop
    SDL_FreeSurface(sq);
}

TEST_F(ZimbleBinary, HeadlessWithoutScriptRunsOneFrameAndExits) {
    // With no script to end the run, the process must still stop by itself, or std::system would
    // never return.
    EXPECT_EQ(run("--headless --demo --log '" + path("run.log") + "'"), 0) << output_;
    EXPECT_NE(readFile(path("run.log")).find("Demo: running"), std::string::npos);
}

TEST_F(ZimbleBinary, BadOptionsExitTwo) {
    // Status 2 is compared exactly, to tell a rejected command line from other failures, while
    // --help counts as success.
    EXPECT_EQ(run("--headless --frame wide"), 2);
    EXPECT_NE(output_.find("--frame wants WIDTHxHEIGHT"), std::string::npos) << output_;
    EXPECT_EQ(run("--turbo"), 2);
    EXPECT_NE(output_.find("unknown option '--turbo'"), std::string::npos) << output_;
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(output_.find("--script FILE"), std::string::npos);
}

}  // namespace
