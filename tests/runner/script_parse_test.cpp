/*
 * Gives script text to parseScript and checks the commands or errors that come back, without
 * running any command. Parsing goes on after a bad line, so one result can hold both good commands
 * and several errors, each with its line number counted from 1. Commands registered by extensions
 * sit in a list shared by the whole process, which the extension test clears before and after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/script.h"
#include "desktop/script_extensions.h"

namespace {

// What one line must parse to: args holds the arguments as text, numbers their values, and is
// empty for commands that take a file name or nothing.
struct GoodLine {
    std::string text;
    std::string name;
    std::vector<double> numbers;
    std::vector<std::string> args;
};

TEST(ScriptParse, EveryBuiltInCommand) {
    // A file name is the rest of the line, so "out/shot 1.png" stays one argument despite its
    // space. Tabs and repeated spaces separate like one space, and a trailing carriage return is
    // dropped, so scripts with Windows line endings work.
    const std::vector<GoodLine> cases = {
        {"tap 10 20", "tap", {10, 20}, {"10", "20"}},
        {"down 1.5 -2", "down", {1.5, -2}, {"1.5", "-2"}},
        {"move 3 4", "move", {3, 4}, {"3", "4"}},
        {"up 5 6", "up", {5, 6}, {"5", "6"}},
        {"drag 1 2 3 4", "drag", {1, 2, 3, 4}, {"1", "2", "3", "4"}},
        {"drag 1 2 3 4 7", "drag", {1, 2, 3, 4, 7}, {"1", "2", "3", "4", "7"}},
        {"drag 1 2 3 4 10000", "drag", {1, 2, 3, 4, 10000}, {"1", "2", "3", "4", "10000"}},
        {"back", "back", {}, {}},
        {"wait 0.25", "wait", {0.25}, {"0.25"}},
        {"frames 12", "frames", {12}, {"12"}},
        {"background", "background", {}, {}},
        {"foreground", "foreground", {}, {}},
        {"screenshot out/shot 1.png", "screenshot", {}, {"out/shot 1.png"}},
        {"dump state.json", "dump", {}, {"state.json"}},
        {"quit", "quit", {}, {}},
        {"  \ttap   7\t8  # trailing comment", "tap", {7, 8}, {"7", "8"}},
        {"frames 3\r", "frames", {3}, {"3"}},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedScript s = parseScript(c.text);
        // errors.at(0) is evaluated only when the check fails, so an empty error list does no harm
        // here.
        ASSERT_TRUE(s.ok()) << formatScriptError(s.errors.at(0));
        ASSERT_EQ(s.commands.size(), 1u);
        EXPECT_EQ(s.commands[0].name, c.name);
        EXPECT_EQ(s.commands[0].numbers, c.numbers);
        EXPECT_EQ(s.commands[0].args, c.args);
        EXPECT_EQ(s.commands[0].line, 1);
    }
}

TEST(ScriptParse, CommentsAndBlankLinesKeepLineNumbers) {
    // The lines are 1 comment, 2 empty, 3 spaces, 4 tap, 5 indented comment, 6 quit. Skipped lines
    // still count.
    ParsedScript s = parseScript("# a script\n\n   \ntap 1 2\n  # indented comment\nquit\n");
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].line, 4);
    EXPECT_EQ(s.commands[1].line, 6);
}

struct BadLine {
    std::string text;
    std::string messagePart;
};

TEST(ScriptParse, BadLinesAreReportedWithTheirLineNumber) {
    // The step limit is tried on both sides: 10000 passes in the good table, 10001 fails here.
    // "nan" and "1e999" are refused although strtod would turn them into NaN and infinity. Command
    // names are case-sensitive, so "Tap" is unknown.
    const std::vector<BadLine> cases = {
        {"tap 1", "takes 2 arguments, got 1"},
        {"tap 1 2 3", "takes 2 arguments, got 3"},
        {"down", "takes 2 arguments"},
        {"drag 1 2 3", "takes 4 or 5 arguments, got 3"},
        {"drag 1 2 3 4 5 6", "takes 4 or 5 arguments, got 6"},
        {"drag 1 2 3 4 0", "at least 1 step"},
        {"drag 1 2 3 4 10001", "at most 10000 steps, got 10001"},
        {"drag 1 2 3 4 10000000", "at most 10000 steps"},
        {"drag 1 2 3 4 2.5", "not a whole count"},
        {"back now", "takes 0 arguments"},
        {"quit 1", "takes 0 arguments"},
        {"wait", "takes 1 argument, got 0"},
        {"wait soon", "'soon' is not a number"},
        {"wait -1", "between 0 and"},
        {"frames -2", "not a whole count"},
        {"frames 1.5", "not a whole count"},
        {"tap 1x 2", "'1x' is not a number"},
        {"tap nan 2", "'nan' is not a number"},
        {"tap 1e999 2", "'1e999' is not a number"},
        {"screenshot", "needs a file name"},
        {"dump   ", "needs a file name"},
        {"jump 1 2", "unknown command 'jump'"},
        {"Tap 1 2", "unknown command 'Tap'"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.text);
        // Two good lines first, so the number must be the bad line's own.
        ParsedScript s = parseScript("frames 1\n# note\n" + c.text + "\nquit\n");
        // Exactly one error also shows that the bad line does not spoil the quit after it.
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_EQ(s.errors[0].line, 3);
        EXPECT_NE(s.errors[0].message.find(c.messagePart), std::string::npos)
            << s.errors[0].message;
        // rfind with position 0 can match only at the start, so this checks that the text begins
        // with the line number.
        EXPECT_EQ(formatScriptError(s.errors[0]).rfind("line 3: ", 0), 0u);
    }
}

TEST(ScriptParse, EveryBadLineIsReported) {
    ParsedScript s = parseScript("tap 1\nframes 2\nfly\n");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].line, 1);
    EXPECT_EQ(s.errors[1].line, 3);
    EXPECT_FALSE(s.ok());
}

TEST(ScriptParse, MissingFileIsAnError) {
    // A file that cannot be read is reported through the same errors list as a bad line, so
    // callers have one place to look.
    ParsedScript s = loadScript("/nonexistent/zimble/script.txt");
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_NE(s.errors[0].message.find("cannot read"), std::string::npos);
}

TEST(ScriptParse, ExtensionCommandsAreValidatedAtParseTime) {
    clearScriptCommands();
    // The first function checks the arguments while the script is parsed; the second runs the
    // command and is not called in this test. Passing nullptr for the first, as below, registers a
    // command without a check.
    registerScriptCommand(
        "swap",
        [](const std::vector<std::string>& args, std::string& error) {
            if (args.size() == 2) return true;
            error = "swap wants two cells";
            return false;
        },
        [](const std::vector<std::string>&, std::string&) { return true; });
    // A built-in name cannot be taken over.
    registerScriptCommand("tap", nullptr,
                          [](const std::vector<std::string>&, std::string&) { return false; });

    ParsedScript s = parseScript("swap a b\nswap a\ntap 1 2\n");
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].line, 2);
    EXPECT_EQ(s.errors[0].message, "swap wants two cells");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].name, "swap");
    EXPECT_EQ(s.commands[0].args, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.commands[1].name, "tap");
    // Registering "tap" left no entry behind, so the built-in one is still in charge.
    EXPECT_EQ(findScriptCommand("tap"), nullptr);

    clearScriptCommands();
    // With the list cleared, "swap" is no longer a command, and later tests start without it.
    EXPECT_FALSE(parseScript("swap a b\n").ok());
}

}  // namespace
