/*
 * Matches a stored address against two loopback spellings, and swaps in the run's local address
 * only when one fits.
 */
#include "client/app/game_address.h"

#include <array>
#include <cctype>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only `text` is lowered, so `prefix` must already be lower case; the cast keeps tolower
        // defined for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsThisMachinesAddress(std::string_view address) {
    constexpr std::array<std::string_view, 2> kHosts = {"http://127.0.0.1", "http://localhost"};
    for (const std::string_view host : kHosts) {
        if (!StartsWithNoCase(address, host)) {
            continue;
        }
        // The host must end there: "http://127.0.0.1.example.com/" is somebody else's.
        const std::string_view rest = address.substr(host.size());
        // A rest of ":8080" passes, while ".example.com" moves on to the next host and ends in
        // false.
        if (rest.empty() || rest.front() == ':' || rest.front() == '/') {
            return true;
        }
    }
    return false;
}

std::string GameAddressToUse(const std::string& stored,
                             const std::optional<std::string>& localGameUrl) {
    // An empty local address counts as none, so it never replaces a stored one.
    if (!localGameUrl || localGameUrl->empty() || !IsThisMachinesAddress(stored)) {
        return stored;
    }
    return *localGameUrl;
}
