// The request id a call is sent under (the header after "token"), and what a call leaves behind
// for its sender once it has ended. Ids are GUIDs; see server_call.h for when one is reused.
#pragma once

#include <string>

struct RequestId {
    std::string text;

    static RequestId New();
    bool operator==(const RequestId&) const = default;
};

/// Shared by a call and the handles to it, so that the sender can still read how it ended
/// after the pipeline has dropped the call.
struct CallTrace {
    RequestId requestId;
    /// Ended by the time limit or the transport (code 1000): the server may have run it.
    bool outcomeUnknown = false;
    /// The server answered success (the handler ran, or the answer did not read).
    bool answered = false;
    /// The NetError code of a failed call; 0 otherwise.
    int errorCode = 0;
};
