/*
 * Holds one map from command name to its validate and run functions, which the parser consults to
 * check a line and the runner to play it.
 */
#include "desktop/script_extensions.h"

#include <map>

#include "desktop/script.h"
#include "engine/base/log.h"

namespace {

std::map<std::string, ScriptExtension>& registry() {
    static std::map<std::string, ScriptExtension> commands;
    return commands;
}

}  // namespace

void registerScriptCommand(const std::string& name, ScriptCommandFn validate, ScriptCommandFn run) {
    if (isBuiltInScriptCommand(name)) {
        eng::logWarning("registerScriptCommand: '%s' is a built-in command and stays one",
                        name.c_str());
        return;
    }
    if (name.empty() || !run) {
        eng::logWarning("registerScriptCommand: a command needs a name and a run function");
        return;
    }
    registry()[name] = ScriptExtension{std::move(validate), std::move(run)};
}

// The pointer leads into the map: adding other commands leaves it valid, registering the name
// again changes what it points to, and clearScriptCommands ends it.
const ScriptExtension* findScriptCommand(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

void clearScriptCommands() { registry().clear(); }
