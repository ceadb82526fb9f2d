// A component that writes each of its lifecycle steps into a shared list, "label.Step".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace test {

using Events = std::vector<std::string>;

class Recorder : public engine::Component {
  public:
    // The list is held by reference and must outlive the recorder, since OnDestroy still writes to
    // it. Recorders given the same list show their order relative to each other.
    Recorder(Events& events, std::string label) : _events(events), _label(std::move(label)) {}

    // The hooks are optional, and each runs after its step is noted, so lines caused by a hook
    // come after the line of the step itself.
    std::function<void(Recorder&)> onAwake;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onDestroy;

  protected:
    void Awake() override {
        Note("Awake");
        if (onAwake) {
            onAwake(*this);
        }
    }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) {
            onDestroy(*this);
        }
    }

  private:
    // Label "a" and step "Awake" give "a.Awake".
    void Note(const char* step) { _events.push_back(_label + "." + step); }

    Events& _events;
    std::string _label;
};

}  // namespace test
