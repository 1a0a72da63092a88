/*
 * Tracks the latest constructed Application in one pointer; destroying an older one leaves it
 * alone.
 */
#include "engine/platform/application.h"

namespace eng {

namespace {
Application* current = nullptr;
}

Application::Application() { current = this; }

Application::~Application() {
    if (current == this) current = nullptr;
}

Application* Application::shared() { return current; }

}  // namespace eng
