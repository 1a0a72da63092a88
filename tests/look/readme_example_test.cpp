// The README's scripting example, run as it stands: its command names the binary that
// tools/play.sh builds, and its swap clears a line.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/look/runner_world.h"

namespace {

struct Example {
    std::string script;   // the indented block after "For example"
    std::string command;  // the quoted command line that runs it
};

Example readmeExample() {
    std::istringstream in(ScratchRun::read(ZIMBLE_SOURCE_DIR "/README.md"));
    Example e;
    std::string line;
    bool inBlock = false, seenBlock = false;
    while (std::getline(in, line)) {
        if (!seenBlock && line.find("For example") != std::string::npos) {
            inBlock = true;
            continue;
        }
        if (inBlock) {
            if (line.rfind("    ", 0) == 0) {
                e.script += line.substr(4) + "\n";
                seenBlock = true;
            } else if (seenBlock) {
                inBlock = false;
            }
            continue;
        }
        std::smatch m;
        if (seenBlock && e.command.empty() &&
            std::regex_search(line, m, std::regex("`([^`]*--script [^`]*)`")))
            e.command = m[1];
    }
    return e;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The binary tools/play.sh starts.
std::string playBinary() {
    std::smatch m;
    std::string play = ScratchRun::read(ZIMBLE_SOURCE_DIR "/tools/play.sh");
    return std::regex_search(play, m, std::regex(R"(exec\s+(\S+))")) ? std::string(m[1]) : "";
}

// The game layer of a dump: the node that holds the board.
const Json::Value* gameLayer(const Json::Value& node) {
    if (node.isMember("board") && node.isMember("score")) return &node;
    for (const Json::Value& child : node["children"]) {
        if (const Json::Value* found = gameLayer(child)) return found;
    }
    return nullptr;
}

TEST(ReadmeExample, RunsAsWrittenAndItsSwapClearsALine) {
    const Example example = readmeExample();
    ASSERT_FALSE(example.script.empty()) << "no example script in the README";
    std::vector<std::string> args = words(example.command);
    ASSERT_GE(args.size(), 3u) << example.command;
    EXPECT_EQ(args[0], playBinary()) << "the README names another binary than tools/play.sh builds";

    // Run it with this build's binary, in a scratch folder holding the script under the name
    // the command gives it.
    ScratchRun run;
    std::string rest;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string a = args[i];
        if (args[i - 1] == "--writable") a = run.path("writable");
        if (args[i - 1] == "--script") run.write(a, example.script);
        rest += "'" + a + "' ";
    }
    ASSERT_EQ(run.run(ZIMBLE_BINARY, rest), 0) << run.err();

    std::ifstream in(run.path("after.json"));
    Json::Value dump;
    Json::CharReaderBuilder builder;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, in, &dump, &errors)) << errors;
    const Json::Value* game = gameLayer(dump["scene"]);
    ASSERT_NE(game, nullptr) << "the example's dump shows no game";
    EXPECT_GT((*game)["score"].asInt(), 0) << "the example's swap made no line";
    EXPECT_GE((*game)["clearedCount"].asInt(), 3);
    EXPECT_TRUE(std::filesystem::exists(run.path("after.png")));
}

}  // namespace
