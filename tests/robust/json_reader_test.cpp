/*
 * Feeds text to eng::parseJson and checks the returned bool, the Json::Value it fills and the
 * optional error string. The cases run from good documents through nesting around
 * eng::kMaxJsonDepth to broken text. The tests share no state, so they can run in any order.
 */
#include "engine/files/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The "1" in the middle gives the innermost object a value: depth 2 makes [[1]] or {"k":{"k":1}},
// and depth 0 makes just 1.
std::string nested(int depth, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(ParseJson, AcceptsOrdinaryDocuments) {
    Json::Value v;
    // A non-empty start value tells "left alone" from "cleared".
    std::string error = "untouched";
    ASSERT_TRUE(eng::parseJson(
        "// saved by the game\n{\"coin\": 5, \"list\": [1, {\"a\": \"]]\"}]}", v, &error));
    EXPECT_EQ(v["coin"].asInt(), 5);
    EXPECT_EQ(v["list"][1]["a"].asString(), "]]");
    EXPECT_EQ(error, "untouched") << "no error on success";
}

// Nesting past the limit stops the parser (which would otherwise throw, or recurse until the
// stack runs out); the limit itself is fine, and brackets inside strings are only text.
TEST(ParseJson, NestingIsLimitedAndNeverThrows) {
    // The cases at the limit follow this constant, but the two with 1000 levels expect failure
    // only while it stays below 1000.
    const int limit = eng::kMaxJsonDepth;
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"arrays at the limit", nested(limit, "[", "]"), true},
        {"objects at the limit", nested(limit, "{\"k\":", "}"), true},
        {"arrays one past the limit", nested(limit + 1, "[", "]"), false},
        {"a thousand arrays", nested(1000, "[", "]"), false},
        {"a thousand objects", nested(1000, "{\"k\":", "}"), false},
        {"a hundred thousand unclosed", std::string(100000, '['), false},
        {"brackets in a string", "{\"s\": \"" + std::string(5000, '[') + "\"}", true},
        {"escaped quote then brackets", "[\"\\\"" + std::string(5000, '{') + "\"]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value v;
        std::string error;
        bool ok = false;
        EXPECT_NO_THROW(ok = eng::parseJson(c.text, v, &error));
        EXPECT_EQ(ok, c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(ParseJson, SyntaxErrorsGiveOneLineReasons) {
    const char* cases[] = {"", "{", "{\"a\": }", "[1, 2", "nul", "\xff\xfe{}", "{\"a\" 1}"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Json::Value v;
        std::string error;
        // Starts as true so that a throw, which skips the assignment, also fails the EXPECT_FALSE
        // below.
        bool ok = true;
        EXPECT_NO_THROW(ok = eng::parseJson(text, v, &error));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    Json::Value v;
    EXPECT_FALSE(eng::parseJson("{\"a\": }", v));  // no error string wanted
}

// What was read before the fault stays, as the loaders rely on.
TEST(ParseJson, KeepsWhatWasReadBeforeAnError) {
    Json::Value v;
    // The text ends where the value of "menu" should begin, after "which" was complete.
    EXPECT_FALSE(eng::parseJson("{\"which\": \"en\", \"menu\": ", v));
    EXPECT_EQ(v["which"].asString(), "en");
}

}  // namespace
