// The tutorial flags: a few named on/off flags kept in the persistent settings store, each
// under its own name as the key. The names are scene data (Names); the flags are read once at
// creation, and every change is written and saved at once. A name outside Names is neither read
// nor stored, and reads as unset.
//
// Names that are keys of other settings (the player id, the game address, the sound switch) or
// empty are refused with one error line, so that clearing the flags can never wipe a login or
// the sound choice.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/singleton_behaviour.h"

class GuideData : public SingletonBehaviour<GuideData> {
  public:
    /// The value of a flag that was never stored.
    static constexpr std::int32_t DEFAULT = 0;

    /// The flag names, each also its store key; bound in the scene data.
    std::vector<std::string> Names;

    /// True when the flag is one of Names and set.
    bool GetFlag(std::string_view name) const;
    /// Sets or clears a flag of Names and saves it; any other name is ignored.
    void SetFlag(std::string_view name, bool value);
    /// Every flag of Names back to unset, stored and saved.
    void Clear();

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    /// Names minus the refused ones (each refusal logged), in order.
    std::vector<std::string> UsableNames() const;

    /// The usable names, fixed at creation.
    std::vector<std::string> _names;
    std::map<std::string, std::int32_t, std::less<>> _datas;
};
