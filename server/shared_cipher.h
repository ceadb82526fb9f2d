// A session's payload cipher shared by the server's threads: the calls of one session may
// arrive on several connections at once, and a cipher's contexts serve one message at a time,
// so each use takes the cipher's own lock. Calls of different sessions never wait for each
// other here.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "wire/cryption.h"

namespace server {

class SharedCipher {
  public:
    /// Null for a key AES cannot use (see Cryption::Create).
    static std::shared_ptr<SharedCipher> Create(std::string_view key);

    explicit SharedCipher(std::shared_ptr<Cryption> cipher) : _cipher(std::move(cipher)) {}

    std::string Encrypt(std::string_view plain) {
        std::lock_guard lock(_mutex);
        return _cipher->ConductEncryption(plain);
    }
    /// Nothing when `body` does not decipher.
    std::optional<std::string> Decrypt(std::string_view body) {
        std::lock_guard lock(_mutex);
        return _cipher->ConductDecrypt(body);
    }

  private:
    std::mutex _mutex;
    std::shared_ptr<Cryption> _cipher;
};

inline std::shared_ptr<SharedCipher> SharedCipher::Create(std::string_view key) {
    auto cipher = Cryption::Create(key);
    return cipher ? std::make_shared<SharedCipher>(std::move(cipher)) : nullptr;
}

}  // namespace server
