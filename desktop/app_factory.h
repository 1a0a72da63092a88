#pragma once

#include <memory>

#include "engine/platform/application.h"

// The application that the runner launches. The game provides createGameApplication (in
// desktop/game_app.cpp, built in when the game library exists: ZIMBLE_HAVE_GAME=1); until then
// the runner shows its demonstration scene, made with the engine alone.
std::unique_ptr<eng::Application> createGameApplication();
std::unique_ptr<eng::Application> createDemoApplication();
