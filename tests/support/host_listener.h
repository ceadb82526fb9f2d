// Stands where the game's receivers of host callbacks stand, and writes down what reaches it,
// as "Method:text" (or the bare method for the callback without text).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace test {

class HostListener : public engine::Component {
  public:
    std::vector<std::string> heard;

    void Reflect(engine::FieldVisitor& fields) override {
        for (const char* method :
             {"PlayVideoCallBack", "PlayFullScreenCallBack", "WLoginCallBack"}) {
            fields.Method(method, [this, method](const std::string& text) {
                heard.push_back(std::string(method) + ":" + text);
            });
        }
        fields.Method("PlayInteractionCallBack",
                      [this] { heard.push_back("PlayInteractionCallBack"); });
    }
};

}  // namespace test
