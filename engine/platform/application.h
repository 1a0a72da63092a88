#pragma once

namespace eng {

// The game's application object: the platform calls it once the app has launched and when
// it goes to the background and comes back. The constructor makes it the shared one.
class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // The application object alive right now, or null.
    static Application* shared();
};

}  // namespace eng
