#include "client/model/config.h"

#include "client/net/network.h"
#include "client/services/time_utils.h"
#include "engine/core/reflect.h"
#include "engine/json/json_reader.h"
#include "wire/api_ids.h"

void Config::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Build", Build);
}

void Config::Awake() {
    SingletonBehaviour::Awake();
    _buildings.clear();
    _ready = false;
}

void Config::Init() {
    const auto& network = Network::Instance();
    if (!network) {
        GetLog().Error("config: no Network to send the request with");
    } else {
        network->Send(wire::api::kConfig, "",
                      [self = engine::Ref<Config>(this)](const std::string& json) {
                          if (self) {
                              self->OnConfig(json);
                          }
                      });
    }
    _ready = false;
}

void Config::OnConfig(const std::string& json) {
    auto answer = engine::FromJson<ConfigResp>(json);
    if (!answer) {
        GetLog().Error("config answer ignored: " + answer.error);
        return;
    }
    _buildings.clear();
    for (BuildingInfo& info : answer.value.level) {
        info.interval = TimeUtils::Translate(info.interval);
        _buildings.push_back(info);
    }
    _ready = true;
    const auto misc = engine::FromJson<Misc>(answer.value.misc);
    if (misc) {
        _cdtime = misc.value.getGoldCD;
    } else {
        _cdtime = 0;
        GetLog().Error("config misc unreadable, the gold cool-down is 0: " + misc.error);
    }
    _withDrawItems = std::move(answer.value.withdraw);
}

const Config::BuildingInfo* Config::GetBuildingInfo(std::int32_t level) const {
    for (const BuildingInfo& info : _buildings) {
        if (info.level == level) {
            return &info;
        }
    }
    return nullptr;
}

const Config::WithDrawItem* Config::GetDrawItemById(std::int32_t id) const {
    for (const WithDrawItem& item : _withDrawItems) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

const Config::WithDrawItem* Config::GetDrawItemByAmount(float amount) const {
    for (const WithDrawItem& item : _withDrawItems) {
        if (item.amount == amount) {
            return &item;
        }
    }
    return nullptr;
}
