// A label that takes its text from the string table once, before its first frame. An object
// without a label is left alone.
#pragma once

#include <string>

#include "engine/core/component.h"

class UILocalize : public engine::Component {
  public:
    /// The string-table key, bound in the scene data.
    std::string LanguageKey;

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Start() override;
};
