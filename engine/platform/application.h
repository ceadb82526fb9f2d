// What kind of run this is, and the request to end it. A development run (a command-line flag,
// or a build made for development) skips checks meant for built applications.
#pragma once

namespace engine {

class Application {
  public:
    explicit Application(bool developmentRun) : _developmentRun(developmentRun) {}

    bool IsDevelopmentRun() const { return _developmentRun; }
    /// Ends the run after the current frame.
    void Quit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

  private:
    bool _developmentRun;
    bool _quitRequested = false;
};

}  // namespace engine
