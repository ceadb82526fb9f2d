/*
 * Keeps the server's configuration for the rest of the client. Init sends the request and lowers
 * both flags; OnConfig then replaces the tables and raises _ready, an unreadable answer raises
 * _unreadable, and a failed call leaves both down. The lookups return pointers into the tables, so
 * a refill invalidates earlier results.
 */
#include "client/model/config.h"

#include "client/net/network.h"
#include "client/services/time_utils.h"
#include "engine/core/reflect.h"
#include "engine/json/json_reader.h"
#include "wire/field_check.h"

void Config::Reflect(engine::FieldVisitor& fields) {
    fields.Field("Build", Build);
}

void Config::Awake() {
    SingletonBehaviour::Awake();
    _buildings.clear();
    _ready = false;
    _unreadable = false;
}

void Config::Init() {
    CallServer(*this, wire::api::Config{}, &Config::OnConfig, &Config::OnConfigUnreadable);
    _ready = false;
    _unreadable = false;
}

void Config::OnConfigUnreadable(CallEnd end) {
    // A failed call has queued its error for the screen; an unreadable answer queues nothing.
    if (end == CallEnd::AnswerUnreadable) {
        _unreadable = true;
    }
}

void Config::OnConfig(const ConfigResp& answer) {
    _buildings.clear();
    // Taken by value because the answer is const and the interval must be converted before the
    // record is stored.
    for (BuildingInfo info : answer.level) {
        info.interval = TimeUtils::Translate(info.interval);
        _buildings.push_back(std::move(info));
    }
    _ready = true;
    const auto misc = engine::FromJson<Misc>(answer.misc);
    // Either the parse error or what the field check finds in a parsed value; only an empty fault
    // lets getGoldCD through.
    const std::string fault = misc ? wire::AnswerFault(misc.value) : misc.error;
    if (fault.empty()) {
        _cdtime = misc.value.getGoldCD;
    } else {
        _cdtime = 0;
        GetLog().Error("config misc unreadable, the gold cool-down is 0: " + fault);
    }
    _withDrawItems = answer.withdraw;
}

const Config::BuildingInfo* Config::GetBuildingInfo(std::int32_t level) const {
    // Matches the level field, not the position, so row order is free and the first duplicate
    // wins.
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
