// The application object a game derives from: the platform calls its three life-cycle callbacks.
#pragma once

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();

    static Application* sharedApplication() { return s_instance; }

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Starts the application: calls the launch callback.
    int run() { return applicationDidFinishLaunching() ? 0 : 1; }

private:
    static Application* s_instance;
};

} // namespace engine
