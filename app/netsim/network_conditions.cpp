/*
 * Turns network conditions into text and into a time estimate, and decides which calls a rule is
 * about. DescribeNetwork builds the flag text from the smaller helpers, leaving out what is
 * switched off; WorstCallSeconds adds up the slowest case from the same records. The functions
 * keep no state.
 */
#include "app/netsim/network_conditions.h"

#include <algorithm>
#include <cstdio>

#include "wire/api_calls.h"

namespace app {

namespace {

// What a call's request and answer may weigh, for the worst case of a capped link.
constexpr double kTypicalCallBytes = 16 * 1024;
// What a call takes on loopback with no conditions at all.
constexpr double kBareCallSeconds = 0.05;

// %g drops trailing zeros, so a share of 1 reads "1" where std::to_string would give "1.000000".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The larger unit goes first because whole megabytes are whole kilobytes too: 2097152 gives "2m",
// 1572864 gives "1536k" and 1000 stays "1000".
std::string Bandwidth(std::int64_t bytes) {
    if (bytes % (1024 * 1024) == 0) {
        return std::to_string(bytes / (1024 * 1024)) + "m";
    }
    if (bytes % 1024 == 0) {
        return std::to_string(bytes / 1024) + "k";
    }
    return std::to_string(bytes);
}

}  // namespace

std::string_view CutPointName(CutPoint point) {
    switch (point) {
        case CutPoint::Before:
            return "before";
        case CutPoint::After:
            return "after";
        case CutPoint::Middle:
            return "mid";
    }
    return "unknown";
}

bool CallMatch::Matches(std::string_view id) const {
    switch (kind) {
        case Kind::Every:
            return true;
        case Kind::ChangesValue:
            return wire::api::ChangesValue(id);
        case Kind::Listed:
            return ids.find(id) != ids.end();
    }
    return false;
}

std::string DescribeCalls(const CallMatch& calls) {
    switch (calls.kind) {
        case CallMatch::Kind::Every:
            return "all";
        case CallMatch::Kind::ChangesValue:
            return "value";
        case CallMatch::Kind::Listed:
            break;
    }
    std::string text;
    // The set is sorted, so the text does not depend on the order in which the ids were added.
    for (const std::string& id : calls.ids) {
        text += (text.empty() ? "" : "+") + id;
    }
    return text;
}

std::string DescribeNetwork(const NetworkPlan& plan) {
    const NetworkConditions& conditions = plan.conditions;
    std::vector<std::string> parts;
    if (conditions.latencyMs > 0) {
        parts.push_back("latency=" + std::to_string(conditions.latencyMs));
    }
    if (conditions.jitterMs > 0) {
        parts.push_back("jitter=" + std::to_string(conditions.jitterMs));
    }
    if (conditions.bandwidth > 0) {
        parts.push_back("bandwidth=" + Bandwidth(conditions.bandwidth));
    }
    for (const CutRule& cut : conditions.cuts) {
        parts.push_back("cut=" + std::string(CutPointName(cut.point)) + ":" +
                        DescribeCalls(cut.calls));
        // The share follows its own cut or stall even when it is 1, as in
        // "cut=after:value,share=1".
        parts.push_back("share=" + Number(cut.share));
    }
    for (const StallRule& stall : conditions.stalls) {
        parts.push_back("stall=" + std::to_string(stall.ms) + ":" + DescribeCalls(stall.calls));
        parts.push_back("share=" + Number(stall.share));
    }
    for (const OutageWindow& outage : plan.outages) {
        parts.push_back("outage=" + Number(outage.seconds) + "s@" + Number(outage.startSeconds) +
                        "s");
    }
    if (parts.empty()) {
        return "none";
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ",") + part;
    }
    return text;
}

// With latency 400, jitter 300, a stall of 1000 and 32768 bytes per second the sum is 0.05 + 1.4 +
// 1 + 1 = 3.45 seconds.
double WorstCallSeconds(const NetworkConditions& conditions) {
    double seconds = kBareCallSeconds + 2 * (conditions.latencyMs + conditions.jitterMs) / 1000.0;
    int longestStall = 0;
    // The proxy gives a call at most one stall, so the longest counts rather than the sum,
    // whatever its share or calls.
    for (const StallRule& stall : conditions.stalls) {
        longestStall = std::max(longestStall, stall.ms);
    }
    seconds += longestStall / 1000.0;
    if (conditions.bandwidth > 0) {
        seconds += 2 * kTypicalCallBytes / static_cast<double>(conditions.bandwidth);
    }
    return seconds;
}

}  // namespace app
