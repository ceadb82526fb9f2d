#include "server/session_seal.h"

#include <openssl/evp.h>

#include "wire/cryption.h"

namespace server {

namespace {

// Different prefixes keep the digest that names a session from telling anything about the key
// that seals it.
constexpr std::string_view kNamePrefix = "session-name\n";
constexpr std::string_view kSealPrefix = "session-seal\n";

std::string HexDigest(std::string_view prefix, std::string_view token) {
    const std::string input = std::string(prefix) + std::string(token);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

/// AES-256 under the first 32 hexadecimal characters of the token's sealing digest.
std::shared_ptr<Cryption> SealOf(std::string_view token) {
    const std::string digest = HexDigest(kSealPrefix, token);
    return digest.size() < 32 ? nullptr : Cryption::Create(std::string_view(digest).substr(0, 32));
}

}  // namespace

std::string TokenDigest(std::string_view token) {
    return HexDigest(kNamePrefix, token);
}

std::string SealSessionKey(std::string_view token, std::string_view sessionKey) {
    const auto seal = SealOf(token);
    return seal ? seal->ConductEncryption(sessionKey) : std::string();
}

std::optional<std::string> UnsealSessionKey(std::string_view token, std::string_view sealed) {
    const auto seal = SealOf(token);
    if (!seal) {
        return std::nullopt;
    }
    return seal->ConductDecrypt(sealed);
}

}  // namespace server
