#pragma once

#include <functional>
#include <string>
#include <vector>

// Script commands added by the game (or any other part of the runner) to the automation
// script's built-in ones. `validate` runs when the script is parsed, before anything runs: a
// false answer makes the line a parse error (with `error` as its message). `run` runs between
// frames when the script reaches the line; one frame runs after it, as after every input
// command. A false answer from `run` is a script error at that line and stops the run.
// `args` are the line's words after the command name.
using ScriptCommandFn =
    std::function<bool(const std::vector<std::string>& args, std::string& error)>;

// Registers (or replaces) the command `name`. Built-in names cannot be replaced.
void registerScriptCommand(const std::string& name, ScriptCommandFn validate, ScriptCommandFn run);

struct ScriptExtension {
    ScriptCommandFn validate;
    ScriptCommandFn run;
};
// The registered command `name`, or null.
const ScriptExtension* findScriptCommand(const std::string& name);
// Removes every registered command (tests).
void clearScriptCommands();
