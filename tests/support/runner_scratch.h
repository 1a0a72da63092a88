#pragma once

// Runs of the built `zimble` runner, headless, in a scratch folder of their own, and what they
// leave there: the dumps, the terminal's output and the profile (under data/). The suites that
// play whole scripts through the binary share this fixture.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace runner_scratch {

class RunnerScratch : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zimble-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs `binary` headless in the scratch folder with the profile in data/ and `args` (the
    // seed, the script, ...); the terminal's output goes to output.txt. The exit status, or -1
    // when it did not exit.
    int runZimble(const std::string& binary, const std::string& args) {
        const std::string cmd = "cd '" + dir_ + "' && '" + binary + "' --headless --writable '" +
                                dir_ + "/data' " + args + " > output.txt 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A dump (or any JSON file) the run wrote into the scratch folder.
    Json::Value dump(const std::string& name) const {
        Json::Value v;
        std::ifstream in(dir_ + "/" + name);
        Json::CharReaderBuilder builder;
        std::string errors;
        EXPECT_TRUE(Json::parseFromStream(builder, in, &v, &errors)) << name << ": " << errors;
        return v;
    }

    std::string output() const {
        std::ifstream in(dir_ + "/output.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
};

// Depth-first search of a dump's node tree for the first node matching `match`.
inline const Json::Value* findNode(const Json::Value& node,
                                   const std::function<bool(const Json::Value&)>& match) {
    if (match(node)) return &node;
    for (const Json::Value& child : node["children"])
        if (const Json::Value* found = findNode(child, match)) return found;
    return nullptr;
}

// The first node of class `name` in a node tree, or null.
inline const Json::Value* nodeOfClass(const Json::Value& node, const std::string& name) {
    return findNode(node, [&](const Json::Value& n) { return n["class"].asString() == name; });
}

// Whether a dump's log holds `line` exactly.
inline bool logged(const Json::Value& state, const std::string& line) {
    for (const Json::Value& l : state["log"])
        if (l.asString() == line) return true;
    return false;
}

}  // namespace runner_scratch
