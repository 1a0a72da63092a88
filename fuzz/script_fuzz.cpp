// The automation script parser (with the game's own commands registered) on any text: it
// never fails, and every line it accepts carries what running that line needs.
#include <cmath>
#include <cstdint>
#include <string>

#include "desktop/script.h"
#include "fuzz/fuzz_support.h"

namespace {

// Numbers each built-in command is run with: at least `lo`, at most `hi`.
bool numbersFit(const ScriptCommand& c) {
    struct Need {
        const char* name;
        size_t lo, hi;
    };
    static const Need needs[] = {{"tap", 2, 2},  {"down", 2, 2},      {"move", 2, 2},
                                 {"up", 2, 2},   {"drag", 4, 5},      {"back", 0, 0},
                                 {"wait", 1, 1}, {"frames", 1, 1},    {"background", 0, 0},
                                 {"quit", 0, 0}, {"foreground", 0, 0}};
    for (const Need& n : needs)
        if (c.name == n.name) return c.numbers.size() >= n.lo && c.numbers.size() <= n.hi;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParsedScript script = parseScript(text);
    int lastLine = 0;
    for (const ScriptCommand& c : script.commands) {
        if (c.line <= lastLine) fuzz::fail("commands out of line order");
        lastLine = c.line;
        if (!numbersFit(c)) fuzz::fail("'" + c.name + "' accepted with the wrong numbers");
        for (double v : c.numbers)
            if (!std::isfinite(v)) fuzz::fail("'" + c.name + "' accepted a non-finite number");
        if ((c.name == "screenshot" || c.name == "dump") &&
            (c.args.size() != 1 || c.args[0].empty()))
            fuzz::fail("'" + c.name + "' accepted without a file name");
    }
    for (const ScriptError& e : script.errors) {
        if (e.message.empty()) fuzz::fail("an error without a message");
        (void)formatScriptError(e);
    }
    return 0;
}
