// A label whose text is the pattern Key with its numbered placeholders ({0}, {1:0.00}, ...)
// filled from the values given to Fill. The label on the same object is looked up on first use
// and kept; an object without one is a fault of the scene data, logged once.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/text/value.h"
#include "engine/ui/text.h"

class TextFiller : public engine::Component {
  public:
    /// The format pattern, bound in the scene data.
    std::string Key;

    void Fill(std::span<const engine::Value> args);
    void Fill(std::initializer_list<engine::Value> args) {
        Fill(std::span<const engine::Value>(args.begin(), args.size()));
    }

    void Reflect(engine::FieldVisitor& fields) override;

  private:
    engine::Ref<engine::Text> _text;
    bool _reportedNoLabel = false;
};
