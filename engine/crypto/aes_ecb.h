// AES in ECB mode with PKCS7 padding, for keys of 16, 24 or 32 bytes (AES-128, -192, -256). No
// initialisation vector takes part, so equal plaintext blocks give equal cipher blocks: this
// is a wire format shared with a server, not a choice of strength.
//
// The key is set once, when the cipher is made; every message then only re-initialises the
// two prepared contexts, which is far cheaper than setting the key again. An object is for one
// thread at a time (Encrypt and Decrypt use its contexts), and may be moved but not copied.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct evp_cipher_ctx_st;

namespace engine {

class AesEcbCipher {
  public:
    /// A cipher for these key bytes, or nothing when they are not 16, 24 or 32 bytes long (or
    /// OpenSSL cannot set up the contexts).
    static std::optional<AesEcbCipher> Create(std::string_view key);

    /// The cipher bytes of `plain`, padded to whole 16-byte blocks: a full extra block when
    /// the length already is a whole number of blocks, so "" gives 16 bytes.
    std::string Encrypt(std::string_view plain);

    /// The plain bytes, or nothing when `cipherBytes` is empty, not a whole number of blocks,
    /// or ends in padding that is not PKCS7.
    std::optional<std::string> Decrypt(std::string_view cipherBytes);

    /// The key length in bytes: 16, 24 or 32.
    std::size_t KeySize() const { return _keySize; }

  private:
    struct ContextDeleter {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    using Context = std::unique_ptr<evp_cipher_ctx_st, ContextDeleter>;

    AesEcbCipher(Context encryptor, Context decryptor, std::size_t keySize)
        : _encryptor(std::move(encryptor)), _decryptor(std::move(decryptor)), _keySize(keySize) {}

    Context _encryptor;
    Context _decryptor;
    std::size_t _keySize = 0;
};

}  // namespace engine
