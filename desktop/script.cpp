/*
 * Turns script text into a list of checked commands and a list of errors, without running
 * anything. Each line loses its comment and outer blanks, then splits into a command name and the
 * rest. The name is looked up first in the built-in table, whose signatures drive the argument
 * checks, and then among the registered extensions, which check their own words. A line that is
 * not blank yields either one command or one error, and parsing goes on after a bad line, so a
 * single pass reports them all.
 */
#include "desktop/script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop/script_extensions.h"
#include "engine/input/keys.h"

namespace {

// Number is any finite value, Count a whole number from 0 to 1e7, and Path swallows the rest of
// the line. The two name kinds are checked against the engine's own name tables.
enum class Arg { Number, Count, Path, KeyName, PadName };

// Argument layout of a built-in command: `required` arguments, then up to `optional` more.
struct Signature {
    const char* name;
    std::vector<Arg> required;
    std::vector<Arg> optional;
};

// Built on the first call and constant afterwards, so the pointers findBuiltIn returns into it
// stay valid.
const std::vector<Signature>& builtIns() {
    static const std::vector<Signature> table = {
        {"tap", {Arg::Number, Arg::Number}, {}},
        {"down", {Arg::Number, Arg::Number}, {}},
        {"move", {Arg::Number, Arg::Number}, {}},
        {"up", {Arg::Number, Arg::Number}, {}},
        {"drag", {Arg::Number, Arg::Number, Arg::Number, Arg::Number}, {Arg::Count}},
        {"back", {}, {}},
        {"key", {Arg::KeyName}, {}},
        {"pad", {Arg::PadName}, {}},
        {"wait", {Arg::Number}, {}},
        {"frames", {Arg::Count}, {}},
        {"background", {}, {}},
        {"foreground", {}, {}},
        {"screenshot", {Arg::Path}, {}},
        {"dump", {Arg::Path}, {}},
        {"quit", {}, {}},
    };
    return table;
}

const Signature* findBuiltIn(const std::string& name) {
    for (const Signature& s : builtIns())
        if (name == s.name) return &s;
    return nullptr;
}

// The whole word must be consumed, so "12px" fails. strtod reports overflow only through errno,
// which is therefore cleared first, and it accepts "inf" and "nan", which isfinite turns away.
bool parseNumber(const std::string& word, double& out) {
    errno = 0;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return !word.empty() && end == word.c_str() + word.size() && errno == 0 && std::isfinite(out);
}

// '\r' counts as a blank because loadScript reads in binary mode, where CRLF files keep it at the
// end of each line.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The line without its comment: '#' at the start or after a blank starts one.
std::string stripComment(const std::string& line) {
    // "tap 1 2 # note" is cut to "tap 1 2 ", while "dump a#1.json" stays whole because its '#'
    // follows a letter.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Gives "4 or 5 arguments" for drag, "1 argument" for wait and "0 arguments" for back.
std::string countText(const Signature& sig) {
    size_t lo = sig.required.size(), hi = lo + sig.optional.size();
    std::string n = std::to_string(lo);
    if (hi != lo) n += " or " + std::to_string(hi);
    return n + (hi == 1 ? " argument" : " arguments");
}

// Checks a built-in line; fills `cmd` or returns an error message.
std::string parseBuiltIn(const Signature& sig, const std::string& rest, ScriptCommand& cmd) {
    bool takesPath = !sig.required.empty() && sig.required[0] == Arg::Path;
    if (takesPath) {
        // The rest of the line is the path, so that names with blanks work.
        std::string path = trim(rest);
        if (path.empty()) return std::string(sig.name) + " needs a file name";
        cmd.args = {path};
        return {};
    }
    cmd.args = splitWords(rest);
    size_t lo = sig.required.size(), hi = lo + sig.optional.size();
    if (cmd.args.size() < lo || cmd.args.size() > hi)
        return std::string(sig.name) + " takes " + countText(sig) + ", got " +
               std::to_string(cmd.args.size());
    for (size_t i = 0; i < cmd.args.size(); ++i) {
        // Words past the required ones map onto the optional list: the fifth word of a drag has i
        // = 4 and lo = 4, so it is checked as optional[0], a Count.
        Arg kind = i < lo ? sig.required[i] : sig.optional[i - lo];
        if (kind == Arg::KeyName || kind == Arg::PadName) {
            // Only the yes or no of the lookup matters here; the runner looks the name up again
            // from args.
            eng::Key key;
            eng::PadButton button;
            bool known = kind == Arg::KeyName ? eng::keyFromName(cmd.args[i], key)
                                              : eng::padButtonFromName(cmd.args[i], button);
            if (!known)
                return std::string(sig.name) + ": unknown " +
                       (kind == Arg::KeyName ? "key" : "button") + " '" + cmd.args[i] + "'";
            continue;
        }
        double v = 0;
        if (!parseNumber(cmd.args[i], v))
            return std::string(sig.name) + ": '" + cmd.args[i] + "' is not a number";
        // The runner converts counts to int or long, and the 1e7 ceiling keeps that conversion in
        // range.
        if (kind == Arg::Count && (v != std::floor(v) || v < 0 || v > 1e7))
            return std::string(sig.name) + ": '" + cmd.args[i] + "' is not a whole count";
        cmd.numbers.push_back(v);
    }
    // Five numbers mean that STEPS was given; with four the runner uses its default. A count of 0
    // passes the check above, so it has to be refused here.
    if (cmd.name == "drag" && cmd.numbers.size() == 5 && cmd.numbers[4] < 1)
        return "drag needs at least 1 step";
    if (cmd.name == "drag" && cmd.numbers.size() == 5 && cmd.numbers[4] > kMaxDragSteps)
        return "drag takes at most " + std::to_string(kMaxDragSteps) + " steps, got " + cmd.args[4];
    // Fractions and 0 are accepted. The runner turns seconds into frames at 60 a second, so the
    // longest wait is 6,000,000 frames.
    if (cmd.name == "wait" && (cmd.numbers[0] < 0 || cmd.numbers[0] > 1e5))
        return "wait: seconds must be between 0 and 100000";
    return {};
}

}  // namespace

bool isBuiltInScriptCommand(const std::string& name) { return findBuiltIn(name) != nullptr; }

std::string formatScriptError(const ScriptError& error) {
    if (error.line <= 0) return error.message;
    return "line " + std::to_string(error.line) + ": " + error.message;
}

ParsedScript parseScript(const std::string& text) {
    ParsedScript out;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string raw; std::getline(in, raw);) {
        // Counted before blank and comment lines are skipped, so the numbers match the script
        // file.
        ++lineNo;
        std::string line = trim(stripComment(raw));
        if (line.empty()) continue;
        size_t split = line.find_first_of(" \t");
        ScriptCommand cmd;
        cmd.line = lineNo;
        cmd.name = line.substr(0, split);
        // A lone word such as "back" has no split point. Without this test split + 1 would wrap to
        // 0 and the command name would become its own argument.
        std::string rest = split == std::string::npos ? "" : line.substr(split + 1);
        std::string error;
        if (const Signature* sig = findBuiltIn(cmd.name)) {
            error = parseBuiltIn(*sig, rest, cmd);
        } else if (const ScriptExtension* ext = findScriptCommand(cmd.name)) {
            cmd.args = splitWords(rest);
            // The line is judged below by `error` alone, so a refusal that brings no message must
            // be given one here or it would pass as good. A command without a validate function
            // accepts any words.
            if (ext->validate && !ext->validate(cmd.args, error) && error.empty())
                error = cmd.name + ": bad arguments";
        } else {
            error = "unknown command '" + cmd.name + "'";
        }
        if (error.empty())
            out.commands.push_back(std::move(cmd));
        else
            out.errors.push_back({lineNo, error});
    }
    return out;
}

ParsedScript loadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ParsedScript out;
        out.errors.push_back({0, "cannot read script file '" + path + "'"});
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseScript(text.str());
}
