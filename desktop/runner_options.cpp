/*
 * Turns the command line into a RunnerOptions and keeps the options of the current run.
 * parseRunnerOptions works on the struct its caller passes and leaves the stored copy alone;
 * runZimble completes that struct, with a default resource folder and, for autoplay, a drawn seed,
 * then stores it through setRunnerOptions. Code that calls runnerOptions() before that point sees
 * the defaults. Parsing stops at the first bad argument or at a request for help.
 */
#include "desktop/runner_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Built on the first call, so it is ready whichever file asks first. setRunnerOptions assigns into
// this same object, so a reference taken earlier from runnerOptions() shows the new values.
RunnerOptions& current() {
    static RunnerOptions options;
    return options;
}

// Splits at the first x or X, so 640x1024 gives 640 and 1024; a second x lands in the height and
// fails the digit test. The outputs are already written when the range test fails, so they mean
// nothing after false.
bool parseFrame(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
    std::string ws = s.substr(0, x), hs = s.substr(x + 1);
    for (const std::string* part : {&ws, &hs})
        if (part->find_first_not_of("0123456789") != std::string::npos) return false;
    // Five digits at most keep atoi within int: 99999 converts and then fails the range test
    // below.
    if (ws.size() > 5 || hs.size() > 5) return false;
    w = std::atoi(ws.c_str());
    h = std::atoi(hs.c_str());
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

// The digit test comes first because strtoull itself accepts leading spaces and a minus sign, and
// would turn -1 into the largest value. `out` changes only on success.
bool parseSeed(const std::string& s, uint64_t& out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but does not clear it on success, so a stale error would
    // reject a good seed. 18446744073709551615 passes; one more fails.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

}  // namespace

const RunnerOptions& runnerOptions() { return current(); }

void setRunnerOptions(const RunnerOptions& options) { current() = options; }

// Limits and defaults are typed into the text, so it has to follow changes in RunnerOptions and in
// the parser, such as the default of 2 swaps per second.
std::string runnerUsage() {
    return "Usage: zimble [options]\n"
           "Starts the game in a window, or headless for automation.\n"
           "\n"
           "  --headless          no window and no sound: an offscreen picture and a virtual\n"
           "                      clock of 1/60 s frames. With a script it runs the script and\n"
           "                      exits 0 at its end; without one it runs 1 frame and exits 0.\n"
           "  --frame WxH         surface size in pixels (headless default 640x1024; in a\n"
           "                      window, the window's initial size)\n"
           "  --writable DIR      the game's writable directory (profile file)\n"
           "  --seed N            seed for every random draw of the game\n"
           "  --language LOCALE   the language the phone would report, e.g. zh_TW\n"
           "  --log FILE          also append every log line to FILE\n"
           "  --verbose           print every log line on stderr (default: warnings only)\n"
           "  --script FILE       run an automation script (one command a line, # comments):\n"
           "                        tap X Y | down X Y | move X Y | up X Y\n"
           "                        drag X1 Y1 X2 Y2 [STEPS]   (default 10 steps)\n"
           "                        back | key NAME | pad BUTTON | wait SECONDS | frames N\n"
           "                        background | foreground\n"
           "                        screenshot FILE.png | dump FILE.json | quit\n"
           "                      coordinates are design points (320 x 512, origin bottom left).\n"
           "                      A bad line is reported with its number and nothing runs.\n"
           "  --signed-in         the phone reports the player as signed in\n"
           "  --resources DIR     where the built resources are (default: the build's res/)\n"
           "  --demo              show the engine's demonstration scene instead of the game\n"
           "  --autoplay          a bot plays whole games of both modes by touch, then exits\n"
           "                      (a window closes); headless it checks the board whenever it\n"
           "                      is at rest and exits 1 with the seed and frame of the first\n"
           "                      fault\n"
           "  --games N           games the bot plays (default 1)\n"
           "  --swaps-per-second R  how fast the bot moves (default 2)\n"
           "  --ranking-url URL   post every finished game's score to this ranking service\n"
           "                      (http or https; a URL without a path posts to /postranking)\n"
           "  --help              this text\n"
           "\n"
           "Exit status: 0 done, 1 script or start-up error, 2 bad options.\n";
}

// A repeated option overwrites its earlier value. On Error or Help, `out` keeps whatever the
// preceding arguments had set.
OptionsResult parseRunnerOptions(int argc, const char* const* argv, RunnerOptions& out,
                                 std::string& error) {
    // Advances the loop's own index, so the value is not read again as an option. The next
    // argument is taken whatever it looks like: after --log, --verbose becomes the file name.
    auto needValue = [&](int& i, const std::string& opt, std::string& value) {
        if (i + 1 >= argc) {
            error = opt + " needs a value";
            return false;
        }
        value = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i], value;
        // --name=value is accepted too.
        size_t eq = opt.find('=');
        // Only the first = divides, so --script=a=b.txt yields the value a=b.txt. An inline value
        // leaves the loop index alone.
        bool inlineValue = opt.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inlineValue) {
            value = opt.substr(eq + 1);
            opt = opt.substr(0, eq);
        }
        auto takeValue = [&]() { return inlineValue || needValue(i, opt, value); };
        auto noValue = [&]() {
            if (inlineValue) error = opt + " takes no value";
            return !inlineValue;
        };
        if (opt == "--help" || opt == "-h") {
            if (!noValue()) return OptionsResult::Error;
            return OptionsResult::Help;
        } else if (opt == "--headless") {
            if (!noValue()) return OptionsResult::Error;
            out.headless = true;
        } else if (opt == "--demo") {
            if (!noValue()) return OptionsResult::Error;
            out.demo = true;
        } else if (opt == "--autoplay") {
            if (!noValue()) return OptionsResult::Error;
            out.autoplay = true;
        } else if (opt == "--games" || opt == "--swaps-per-second") {
            if (!takeValue()) return OptionsResult::Error;
            errno = 0;
            char* end = nullptr;
            double v = std::strtod(value.c_str(), &end);
            // strtod on an empty string also stops at the terminator, so emptiness needs its own
            // test. Trailing characters fail, as in 5x, and errno catches numbers outside the
            // range of double.
            bool number = !value.empty() && *end == '\0' && errno == 0;
            if (opt == "--games") {
                // 1e3 passes as 1000; 2.5 fails the floor test, and so does NaN, which is unequal
                // to itself. The upper bound keeps the cast to int exact.
                if (!number || v != std::floor(v) || v < 1 || v > 1000000) {
                    error = "--games wants a whole number from 1 to 1000000, not '" + value + "'";
                    return OptionsResult::Error;
                }
                out.games = int(v);
            } else {
                // Written as a negated range so that NaN, for which both comparisons are false, is
                // refused.
                if (!number || !(v >= 0.1 && v <= 30)) {
                    error = "--swaps-per-second wants a number from 0.1 to 30, not '" + value + "'";
                    return OptionsResult::Error;
                }
                out.swapsPerSecond = v;
            }
        } else if (opt == "--verbose") {
            if (!noValue()) return OptionsResult::Error;
            out.verbose = true;
        } else if (opt == "--signed-in") {
            if (!noValue()) return OptionsResult::Error;
            out.signedIn = true;
        } else if (opt == "--frame") {
            if (!takeValue()) return OptionsResult::Error;
            if (!parseFrame(value, out.frameW, out.frameH)) {
                error = "--frame wants WIDTHxHEIGHT in pixels (16..8192), e.g. 640x1024, not '" +
                        value + "'";
                return OptionsResult::Error;
            }
        } else if (opt == "--seed") {
            if (!takeValue()) return OptionsResult::Error;
            if (!parseSeed(value, out.seed)) {
                error = "--seed wants a non-negative whole number, not '" + value + "'";
                return OptionsResult::Error;
            }
            // Zero is a valid seed, so this flag is what tells a given seed from none.
            out.hasSeed = true;
        } else if (opt == "--writable" || opt == "--language" || opt == "--log" ||
                   opt == "--script" || opt == "--resources" || opt == "--ranking-url") {
            if (!takeValue()) return OptionsResult::Error;
            // Empty means "not given" in most of these fields, so --log= is refused instead of
            // being silently ignored.
            if (value.empty()) {
                error = opt + " needs a non-empty value";
                return OptionsResult::Error;
            }
            if (opt == "--writable") out.writable = value;
            if (opt == "--language") out.language = value;
            if (opt == "--log") out.logFile = value;
            if (opt == "--script") out.script = value;
            if (opt == "--resources") out.resources = value;
            if (opt == "--ranking-url") out.rankingUrl = value;
        } else {
            error = "unknown option '" + std::string(argv[i]) + "'";
            return OptionsResult::Error;
        }
    }
    return OptionsResult::Run;
}
