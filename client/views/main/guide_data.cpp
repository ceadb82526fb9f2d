/*
 * Keeps named 0/1 flags in memory and writes each change through to the settings store. Awake
 * filters Names into _names and gives every usable name an entry in _datas. From then on, having
 * an entry there decides whether GetFlag and SetFlag accept a name, and reads are answered from
 * the map without touching the store.
 */
#include "client/views/main/guide_data.h"

#include <algorithm>
#include <array>

#include "client/app/start_page.h"
#include "client/services/audio_manager.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"

namespace {

constexpr std::array<std::string_view, 3> kReservedKeys = {
    StartPage::kPlayerIdKey, StartPage::kServerUrlKey, AudioManager::kSoundKey};

}  // namespace

void GuideData::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Names", Names);
}

std::vector<std::string> GuideData::UsableNames() const {
    std::vector<std::string> usable;
    for (const std::string& name : Names) {
        // A name listed twice passes this test; both copies share one entry in _datas.
        if (name.empty() ||
            std::find(kReservedKeys.begin(), kReservedKeys.end(), name) != kReservedKeys.end()) {
            GetLog().Error("guide flag name \"" + name + "\" refused: it is not a free store key");
            continue;
        }
        usable.push_back(name);
    }
    return usable;
}

void GuideData::Awake() {
    SingletonBehaviour::Awake();
    _names = UsableNames();
    _datas.clear();
    const engine::KeyValueStore& store = GetWorld().Store();
    for (const std::string& name : _names) {
        std::int32_t flag = store.GetInt(name, DEFAULT);
        // Only 0 and 1 are ever written; anything else is a damaged store.
        if (flag != 0 && flag != 1) {
            GetLog().Warning("stored guide flag " + name + " ignored: neither 0 nor 1");
            flag = DEFAULT;
        }
        _datas[name] = flag;
    }
}

bool GuideData::GetFlag(std::string_view name) const {
    const auto found = _datas.find(name);
    return found != _datas.end() && found->second != 0;
}

void GuideData::SetFlag(std::string_view name, bool value) {
    const auto found = _datas.find(name);
    // Unknown and refused names have no entry, so this return keeps them from being written to the
    // store.
    if (found == _datas.end()) {
        return;
    }
    found->second = value ? 1 : 0;
    engine::KeyValueStore& store = GetWorld().Store();
    store.SetInt(name, found->second);
    store.Save();
}

void GuideData::Clear() {
    _datas.clear();
    engine::KeyValueStore& store = GetWorld().Store();
    // Walks the filtered _names instead of Names, so a refused key is not overwritten, and the map
    // gets back the same keys it had.
    for (const std::string& name : _names) {
        _datas[name] = 0;
        store.SetInt(name, DEFAULT);
        store.Save();
    }
}
