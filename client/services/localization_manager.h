// The string table: every text the player sees, looked up by key. Read once at creation from the
// text resource bound to Text and never changed afterwards. A missing key shows the key itself
// and logs one error line per lookup.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "client/app/singleton_behaviour.h"
#include "client/services/byte_reader.h"
#include "engine/assets/asset_folder.h"
#include "engine/text/value.h"

class LocalizationManager : public SingletonBehaviour<LocalizationManager> {
  public:
    /// The table file, bound in the scene data.
    engine::TextAsset Text;

    void Reflect(engine::FieldVisitor& fields) override;

    std::string GetString(std::string_view key) const;
    /// The running table's text of `key`; the key itself while no table service exists.
    static std::string Lookup(std::string_view key);
    static std::string Lookup(std::string_view key, std::initializer_list<engine::Value> pars);
    /// The value for key with its numbered placeholders filled from pars.
    std::string GetStringFormat(std::string_view key, std::span<const engine::Value> pars) const;
    std::string GetStringFormat(std::string_view key,
                                std::initializer_list<engine::Value> pars) const {
        return GetStringFormat(key, std::span<const engine::Value>(pars.begin(), pars.size()));
    }

  protected:
    void Awake() override;

  private:
    void LogMissing(std::string_view key) const;

    StringTable _dic;
};
