// The client's answer path, from the HTTP body to the answer record: Base64, AES under the
// session key, the envelope, then the envelope's msg read as every answer record there is (and
// as the NetError of a refusal). The first byte of the input picks where the rest enters:
//   0  the body as it comes off the wire (Base64 text)
//   1  the deciphered envelope text, enciphered here first
//   2  the msg text, wrapped in a success envelope and enciphered here first
// so that mutations reach the JSON readers rather than dying in the cipher. Besides not
// crashing, every record read must write back as JSON that reads again to the same text, and
// the one-pass reader must read what the full reader reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/crypto/base64.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "fuzz/fuzz_support.h"
#include "wire/account_records.h"
#include "wire/building_records.h"
#include "wire/config_records.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/reward_records.h"
#include "wire/session_records.h"

namespace {

// The one-pass reader must agree with the full reader on every text it accepts.
template <class Record>
void RequireSameAsFullReader(const std::string& text, const engine::JsonResult<Record>& read) {
    Record direct;
    if (!engine::detail::ReadDirectRecord(text, direct)) {
        return;
    }
    nlohmann::ordered_json json;
    std::string error;
    fuzz::Require(engine::detail::ParseJson(text, "text", json, error),
                  "text the one-pass reader accepts is JSON");
    const auto full = engine::FromJsonValue<Record>(json);
    fuzz::Require(static_cast<bool>(full) && static_cast<bool>(read),
                  "a record the one-pass reader accepts, the full reader accepts too");
    fuzz::Require(engine::ToJson(full.value) == engine::ToJson(direct) &&
                      engine::ToJson(read.value) == engine::ToJson(direct),
                  "the one-pass reader reads what the full reader reads");
}

template <class Record>
void ReadAs(const std::string& text) {
    const auto first = engine::FromJson<Record>(text);
    RequireSameAsFullReader(text, first);
    if (!first) {
        return;
    }
    const std::string written = engine::ToJson(first.value);
    const auto second = engine::FromJson<Record>(written);
    fuzz::Require(static_cast<bool>(second), "a record read from JSON reads back from its JSON");
    fuzz::Require(engine::ToJson(second.value) == written, "a record's JSON is a fixed point");
}

void ReadAsEveryAnswer(const std::string& msg) {
    ReadAs<wire::NetError>(msg);
    ReadAs<wire::Network::ConnectResp>(msg);
    ReadAs<wire::StartPage::WResponse>(msg);
    ReadAs<wire::StartPage::LoginResp>(msg);
    ReadAs<wire::Config::ConfigResp>(msg);
    ReadAs<wire::Config::Misc>(msg);
    ReadAs<wire::Model::CollectResp>(msg);
    ReadAs<wire::Model::LevelUpResp>(msg);
    ReadAs<wire::MainPage::GoldResp>(msg);
    ReadAs<wire::GetLvUpRedPocketResp>(msg);
    ReadAs<wire::ShakeResp>(msg);
    ReadAs<wire::OnlieRewardResp>(msg);
    ReadAs<wire::RedPocketRainResp>(msg);
    ReadAs<wire::GetFlyMoneyBoxRewardResp>(msg);
    ReadAs<wire::GetFlyRedPocketRewardResp>(msg);
    ReadAs<wire::LevelUpRewardView::LevelUpRewardResp>(msg);
    ReadAs<wire::FailRewardView::LevelUpRewardResp>(msg);
    ReadAs<wire::NoMoneyView::NoMoneyLvUpADRewardResp>(msg);
    ReadAs<wire::ShakeRewardResp>(msg);
    ReadAs<wire::RedPocketDetailView::BonusData>(msg);
    ReadAs<wire::RecordResp>(msg);
    ReadAs<wire::WithDrawView::WithDrawResp>(msg);
    ReadAs<wire::RefreshResp>(msg);
    ReadAs<wire::SignInResp>(msg);
    ReadAs<wire::GetOnlineTaskRewardResp>(msg);
    ReadAs<wire::SubmitRealNameResp>(msg);
    ReadAs<wire::BonusBuildingScheduleResp>(msg);
    ReadAs<wire::RankResp>(msg);
    // A handshake answer installs its key text as the session cipher: any text either makes
    // a cipher that round-trips or none at all.
    if (const auto session = engine::FromJson<wire::Network::ConnectResp>(msg)) {
        if (const auto cipher = Cryption::Create(session.value.signKey)) {
            fuzz::Require(cipher->ConductDecrypt(cipher->ConductEncryption(msg)) == msg,
                          "a session cipher deciphers what it enciphered");
        }
    }
    // The config answer carries its settings as JSON inside a string, read a second time.
    if (const auto config = engine::FromJson<wire::Config::ConfigResp>(msg)) {
        ReadAs<wire::Config::Misc>(config.value.misc);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::shared_ptr<Cryption> cipher = Cryption::Create(fuzz::kAnswerKey);
    if (size == 0) {
        return 0;
    }
    const std::string rest(fuzz::AsText(data + 1, size - 1));
    std::string body;
    switch (data[0] % 3) {
        case 0:
            body = rest;
            // The decoder refuses as a whole or decodes what encodes back to the same text,
            // apart from the unused low bits of the last character.
            if (const auto bytes = engine::Base64Decode(rest)) {
                fuzz::Require(engine::Base64Encode(*bytes).size() == rest.size(),
                              "Base64 decodes only whole texts");
            }
            break;
        case 1:
            body = cipher->ConductEncryption(rest);
            break;
        default:
            body = cipher->ConductEncryption(
                engine::ToJson(wire::Request::Response{wire::kSuccessStatus, rest}));
            break;
    }
    fuzz::Require(engine::Base64Decode(engine::Base64Encode(rest)) == rest,
                  "Base64 round-trips any bytes");

    const auto plain = cipher->ConductDecrypt(body);
    if (!plain) {
        fuzz::Require(data[0] % 3 == 0, "what was enciphered here deciphers");
        return 0;
    }
    const auto envelope = engine::FromJson<wire::Request::Response>(*plain);
    if (!envelope) {
        return 0;
    }
    ReadAsEveryAnswer(envelope.value.msg);
    return 0;
}
