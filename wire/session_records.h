// The handshake that opens a session with the login server: the device identifier goes out
// under the built-in bootstrap key, the session token and session key come back. The answer
// holds secrets; never log or store either field in the clear.
#pragma once

#include <string>

#include "engine/json/json_fields.h"
#include "wire/field_check.h"

namespace wire::Network {

struct ConnectReq {
    std::string deviceId;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("deviceId", &ConnectReq::deviceId));
};

struct ConnectResp {
    /// Opaque to the client; sent back in the "token" header of every later call.
    std::string token;
    /// The session key text, used exactly like the bootstrap key.
    std::string signKey;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("token", &ConnectResp::token),
                           engine::JsonField("signKey", &ConnectResp::signKey));
};

/// Both are opaque texts; only their size is checked.
inline void CheckFields(FieldCheck& check, const ConnectResp& answer) {
    check.Text("token", answer.token, kMaxAnswerText);
    check.Text("signKey", answer.signKey, kMaxAnswerText);
}

}  // namespace wire::Network
