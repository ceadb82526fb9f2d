// The payload cipher of the request pipeline. Until the first handshake no cipher is in force
// (NoCryption passes text through); the handshake installs Cryption, AES-ECB with PKCS7 padding
// under a key text, carried as standard Base64. A call keeps the cipher it was sent with.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/aes_ecb.h"

class ICryption {
  public:
    virtual ~ICryption() = default;
    virtual std::string ConductEncryption(std::string_view input) = 0;
    /// The plain text, or nothing when the input cannot be deciphered.
    virtual std::optional<std::string> ConductDecrypt(std::string_view input) = 0;
};

class NoCryption final : public ICryption {
  public:
    std::string ConductEncryption(std::string_view input) override { return std::string(input); }
    std::optional<std::string> ConductDecrypt(std::string_view input) override {
        return std::string(input);
    }
};

class Cryption final : public ICryption {
  public:
    /// The cipher for a key text of 16, 24 or 32 UTF-8 bytes; null for any other length.
    static std::shared_ptr<Cryption> Create(std::string_view key);

    std::string ConductEncryption(std::string_view input) override;
    std::optional<std::string> ConductDecrypt(std::string_view input) override;

    explicit Cryption(engine::AesEcbCipher cipher) : _cipher(std::move(cipher)) {}

  private:
    engine::AesEcbCipher _cipher;
};
