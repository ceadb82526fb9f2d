// Stands for the rules view in the dialogs' scene: it records the parameters of each entry, so
// that a test can see which page of the rules a dialog asked for.
#pragma once

#include <vector>

#include "client/ui/views/ui_base.h"
#include "engine/core/reflect.h"

namespace dialogs_test {

class RuleProbeView : public UIBase {
  public:
    std::vector<engine::ValueList> entries;

    void OnEnter(const engine::ValueList& parms) override { entries.push_back(parms); }
    void Reflect(engine::FieldVisitor&) override {}
};

}  // namespace dialogs_test
