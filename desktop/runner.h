#pragma once

#include <functional>
#include <memory>

#include "desktop/runner_options.h"
#include "engine/platform/application.h"

// Runs the game with `options`: sets the services up, opens the backend, launches the
// application that `makeApplication` makes, then runs the script or the window loop.
// Returns the process's exit status (0 done, 1 script or start-up error, 2 bad options).
using ApplicationFactory = std::function<std::unique_ptr<eng::Application>()>;
int runZimble(const RunnerOptions& options, const ApplicationFactory& makeApplication);
