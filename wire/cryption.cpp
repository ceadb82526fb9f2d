/*
 * Encrypts and then encodes as Base64; decrypting undoes the two steps in reverse and stops at the
 * first that fails.
 */
#include "wire/cryption.h"

#include "engine/crypto/base64.h"
#include "engine/text/utf8.h"

std::shared_ptr<Cryption> Cryption::Create(std::string_view key) {
    auto cipher = engine::AesEcbCipher::Create(key);
    return cipher ? std::make_shared<Cryption>(std::move(*cipher)) : nullptr;
}

std::string Cryption::ConductEncryption(std::string_view input) {
    return engine::Base64Encode(_cipher.Encrypt(input));
}

std::optional<std::string> Cryption::ConductDecrypt(std::string_view input) {
    const auto bytes = engine::Base64Decode(input);
    if (!bytes) {
        return std::nullopt;
    }
    auto plain = _cipher.Decrypt(*bytes);
    if (!plain) {
        return std::nullopt;
    }
    // Bytes that decrypt but are not UTF-8 are no failure: they come back sanitised.
    if (engine::IsValidUtf8(*plain)) {
        return plain;
    }
    return engine::SanitizeUtf8(*plain);
}
