// The envelope around every answer of the game server, and the error record it carries when
// the server refuses a call. Both also travel inside the client: the request pipeline makes a
// NetError of its own (code 1000) when the transport fails. Shared with the reference server,
// so nothing here depends on a client class.
#pragma once

#include <cstdint>
#include <string>

#include "engine/json/json_fields.h"

namespace wire {

namespace Request {

/// Every answer body, once deciphered. `msg` is itself JSON carried as a string: the answer
/// record of the call when `status` is exactly "success", otherwise a NetError.
struct Response {
    std::string status;
    std::string msg;

    static constexpr auto Fields = engine::JsonFields(
        engine::JsonField("status", &Response::status), engine::JsonField("msg", &Response::msg));
};

}  // namespace Request

/// The status text of a successful call; any other text, in any other case, is a refusal.
inline constexpr char kSuccessStatus[] = "success";

struct NetError {
    /// 1000 for failures the client detects itself; any other code is the server's.
    std::int32_t errorCode = 0;
    std::string errorMsg;
    std::int32_t action = 0;

    static constexpr auto Fields =
        engine::JsonFields(engine::JsonField("errorCode", &NetError::errorCode),
                           engine::JsonField("errorMsg", &NetError::errorMsg),
                           engine::JsonField("action", &NetError::action));
};

/// The code of every failure the client detects itself: time limit, HTTP error, no network.
inline constexpr std::int32_t kClientErrorCode = 1000;
/// The server's refusal of a claim that was made already (a repeat of an ad id or a request id).
inline constexpr std::int32_t kAlreadyClaimed = 9;

/// What the screen in front does with a NetError; any other action is silent.
inline constexpr std::int32_t kActionShowMessage = 1;
inline constexpr std::int32_t kActionBackToStart = 2;

}  // namespace wire
