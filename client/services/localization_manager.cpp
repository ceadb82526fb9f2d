/*
 * Loads the key-to-text table when the component wakes and answers lookups from it. The static
 * Lookup forms go through the running instance to GetString or GetStringFormat. GetStringFormat
 * takes its pattern from GetString, so a missing key is handled in one place.
 */
#include "client/services/localization_manager.h"

#include "engine/core/reflect.h"
#include "engine/text/format.h"

void LocalizationManager::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Text", Text);
}

void LocalizationManager::Awake() {
    SingletonBehaviour::Awake();
    _dic.clear();
    _dic = ByteReader(Text.Bytes()).ReadDictionary();
}

void LocalizationManager::LogMissing(std::string_view key) const {
    GetLog().Error("can not find key in zhhans.txt, key : " + std::string(key));
}

std::string LocalizationManager::GetString(std::string_view key) const {
    if (const auto found = _dic.find(key); found != _dic.end()) {
        return found->second;
    }
    LogMissing(key);
    return std::string(key);
}

std::string LocalizationManager::GetStringFormat(std::string_view key,
                                                 std::span<const engine::Value> pars) const {
    // Without values the key itself comes back and the table is not consulted; a text without
    // placeholders is read through GetString.
    if (key.empty() || pars.empty()) {
        return std::string(key);
    }
    const std::string value = GetString(key);
    // Only an entry whose text is empty gets here, since a missing key has already come back as
    // the key, which is not empty.
    if (value.empty()) {
        LogMissing(key);
        return std::string(key);
    }
    return engine::Format(value, pars);
}

std::string LocalizationManager::Lookup(std::string_view key) {
    const auto& table = Instance();
    return table ? table->GetString(key) : std::string(key);
}

std::string LocalizationManager::Lookup(std::string_view key,
                                        std::initializer_list<engine::Value> pars) {
    const auto& table = Instance();
    return table ? table->GetStringFormat(key, pars) : std::string(key);
}
