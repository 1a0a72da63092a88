#pragma once

#include <string>
#include <vector>

// One line of an automation script, checked and ready to run.
struct ScriptCommand {
    int line = 0;                   // 1-based line in the script file
    std::string name;               // "tap", "drag", ... or a registered extension command
    std::vector<std::string> args;  // the words after the name (file commands: the one path)
    std::vector<double> numbers;    // numeric arguments of the built-in commands, in order
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::vector<ScriptError> errors;  // every bad line, in order; the script runs only if empty
    bool ok() const { return errors.empty(); }
};

// Most steps a drag may take: each step is one queued touch move.
constexpr int kMaxDragSteps = 10000;

// Parses a whole script: one command a line, blank lines and '#' comments (a whole line, or
// from a word starting with '#') ignored. Built-in commands:
//   tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 [STEPS] | back | key NAME |
//   pad BUTTON | wait SECONDS |
//   frames N | background | foreground | screenshot FILE.png | dump FILE.json | quit
// plus the commands registered with registerScriptCommand (validated here).
ParsedScript parseScript(const std::string& text);
// Reads and parses `path`; an unreadable file is one error at line 0.
ParsedScript loadScript(const std::string& path);

bool isBuiltInScriptCommand(const std::string& name);
// "line 3: unknown command 'jump'"
std::string formatScriptError(const ScriptError& error);
