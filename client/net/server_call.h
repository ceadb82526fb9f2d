// The parts of a typed server call (CallServer in network.h): the handle it returns, the slot a
// screen keeps it in, and what it does with an answer. A call belongs to a component, its
// owner: it is cancelled as soon as the owner is destroyed, and its handlers run only while the
// owner lives. The answer text is read as the answer record of the call's descriptor
// (wire/api_calls.h) and handed to the success handler; an answer that cannot be read is
// logged with the API id and the reader's error text (a key path and a type, never a value,
// since answers carry tokens) and goes to the failure handler instead, as
// CallEnd::AnswerUnreadable. An answer that reads but breaks the field rules of its record
// (wire/field_check.h: a count below zero, a non-finite or huge amount, a text over its cap) takes
// the same path, its log line naming the API id and the field. Nothing is queued for either: the
// player was not told of a failure.
//
// Handlers are member functions of the owner or lambdas: the success handler takes the answer
// record (`void OnRank(const wire::RankResp&)`), the failure handler nothing or a CallEnd.
//
// Every call goes under a request id naming the player action it belongs to. A call of its own
// gets a new one; a slot's calls (CallSlot::Send) keep the id of the slot's last call while that
// one ended without the client knowing whether the server ran it (time limit, transport: code
// 1000), so that the retry of the same action is answered with the first answer; after an answer
// (success or refusal) or a cancel, the next call is a new action.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "client/net/request.h"
#include "client/net/request_id.h"
#include "engine/core/component.h"
#include "engine/json/json_reader.h"
#include "wire/field_check.h"

/// Why a failure handler runs.
enum class CallEnd {
    /// The call failed: time limit, transport, or the server's refusal (its NetError is queued).
    Failed,
    /// The server answered success with a text that is not the answer record, or with values
    /// its field rules refuse.
    AnswerUnreadable,
};

/// A call as its sender sees it: whether it is still out, and a way to cancel it. Holds no
/// part of the call but its trace; the handle of an ended call reads as not in flight.
class CallHandle {
  public:
    CallHandle() = default;
    explicit CallHandle(const std::shared_ptr<Request>& request)
        : _request(request), _trace(request ? request->Trace() : nullptr) {}

    /// Sent, and neither answered, failed nor cancelled yet.
    bool InFlight() const {
        const auto request = _request.lock();
        return request && request->GetOutcome() == Request::Outcome::Pending;
    }
    /// Ends the call without calling a handler; nothing when it has ended already.
    void Cancel() const {
        if (const auto request = _request.lock()) {
            request->Cancel();
        }
    }
    /// The call ended and the server may have run it without the client hearing of it.
    bool OutcomeUnknown() const { return _trace && _trace->outcomeUnknown; }
    /// The server answered the call with success.
    bool Answered() const { return _trace && _trace->answered; }
    /// The call failed with this NetError code.
    bool FailedWith(int code) const { return _trace && _trace->errorCode == code && code != 0; }
    /// The id the call went under; empty for no call.
    const RequestId& Id() const {
        static const RequestId none;
        return _trace ? _trace->requestId : none;
    }

  private:
    std::weak_ptr<Request> _request;
    std::shared_ptr<const CallTrace> _trace;
};

/// The call a screen keeps because it must know whether it is still out (one claim at a time)
/// or must replace it (a newer opening asks again). A new call cancels the one it replaces;
/// the slot cancels its call when it goes. Send (network.h) makes the slot's calls under the
/// id NextRequestId gives.
class CallSlot {
  public:
    CallSlot() = default;
    CallSlot(const CallSlot&) = delete;
    CallSlot& operator=(const CallSlot&) = delete;
    ~CallSlot() { Cancel(); }

    CallSlot& operator=(CallHandle call) {
        _call.Cancel();
        _call = std::move(call);
        return *this;
    }
    bool InFlight() const { return _call.InFlight(); }
    /// The slot's action was answered with success: a claim made, not to be sent again.
    bool Answered() const { return _call.Answered(); }
    /// The slot's last call failed with this NetError code (its failure handler may ask).
    bool FailedWith(int code) const { return _call.FailedWith(code); }
    /// Ends the slot's call, and with it its action: the next call is a new one.
    void Cancel() {
        _call.Cancel();
        _call = {};
    }
    /// A new opening of the screen: its next call is a new action whatever the last one's
    /// outcome. A call still out goes on and is no longer the slot's.
    void NewAction() { _call = {}; }
    /// The id of the slot's next call: the last call's again while its outcome is unknown (the
    /// same action tried again), otherwise a new one.
    RequestId NextRequestId() const {
        return _call.OutcomeUnknown() ? _call.Id() : RequestId::New();
    }

    /// A call of `call` for `owner` under NextRequestId, kept in the slot; the arguments after
    /// the descriptor are Network::Call's.
    template <class Caller, class ApiCall, class... Rest>
    CallHandle Send(Caller& owner, ApiCall call, Rest&&... rest);

  private:
    CallHandle _call;
};

namespace net_detail {

template <class F>
struct MemberHandler : std::false_type {};
template <class R, class C, class A>
struct MemberHandler<R (C::*)(const A&)> : std::true_type {
    using Answer = A;
};

template <class F>
struct LambdaHandler;
template <class R, class L, class A>
struct LambdaHandler<R (L::*)(const A&) const> {
    using Answer = A;
};

/// The record a success handler takes.
template <class F>
auto AnswerRecordOf() {
    if constexpr (MemberHandler<F>::value) {
        return std::type_identity<typename MemberHandler<F>::Answer>{};
    } else {
        return std::type_identity<typename LambdaHandler<decltype(&F::operator())>::Answer>{};
    }
}
template <class F>
using AnswerOf = typename decltype(AnswerRecordOf<F>())::type;

template <class F>
inline constexpr bool kIsFunction = false;
template <class Signature>
inline constexpr bool kIsFunction<std::function<Signature>> = true;

template <class Owner, class OnFailure>
void RunFailure(Owner& owner, const OnFailure& onFailure, CallEnd end) {
    if constexpr (std::is_null_pointer_v<OnFailure>) {
        return;
    } else {
        if constexpr (kIsFunction<OnFailure>) {
            if (!onFailure) {
                return;
            }
        }
        if constexpr (std::is_member_function_pointer_v<OnFailure>) {
            if constexpr (std::is_invocable_v<OnFailure, Owner&, CallEnd>) {
                (owner.*onFailure)(end);
            } else {
                (owner.*onFailure)();
            }
        } else if constexpr (std::is_invocable_v<const OnFailure&, CallEnd>) {
            onFailure(end);
        } else {
            onFailure();
        }
    }
}

}  // namespace net_detail

/// What a typed call of `call` does with the answer text `json` for `owner`: the answer record
/// to `onAnswer`, or the logged read error to `onFailure`. The pipeline runs it; tests hand a
/// screen an answer text of their own through it.
template <class ApiCall, class Owner, class OnAnswer, class OnFailure = std::nullptr_t>
void HandleAnswer(ApiCall call, Owner& owner, const OnAnswer& onAnswer, const std::string& json,
                  const OnFailure& onFailure = nullptr) {
    using Answer = net_detail::AnswerOf<OnAnswer>;
    const auto answer = engine::FromJson<Answer>(json);
    if (!answer) {
        owner.GetLog().Error(std::string(call.id) + " answer ignored: " + answer.error);
        net_detail::RunFailure(owner, onFailure, CallEnd::AnswerUnreadable);
        return;
    }
    if (const std::string fault = wire::AnswerFault(answer.value); !fault.empty()) {
        owner.GetLog().Error(std::string(call.id) + " answer refused: " + fault);
        net_detail::RunFailure(owner, onFailure, CallEnd::AnswerUnreadable);
        return;
    }
    if constexpr (std::is_member_function_pointer_v<OnAnswer>) {
        (owner.*onAnswer)(answer.value);
    } else {
        onAnswer(answer.value);
    }
}
