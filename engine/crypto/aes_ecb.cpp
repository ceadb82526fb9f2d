#include "engine/crypto/aes_ecb.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>

#include "engine/core/check.h"

namespace engine {

namespace {

constexpr std::size_t kBlockSize = 16;

// EVP counts lengths in int; longer input goes through in pieces of whole blocks.
constexpr std::size_t kMaxPiece = (INT_MAX / 2) & ~(kBlockSize - 1);

const EVP_CIPHER* CipherForKeySize(std::size_t size) {
    switch (size) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

unsigned char* Bytes(std::string& text) {
    return reinterpret_cast<unsigned char*>(text.data());
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Runs the whole message through a context that Init has just reset. False when OpenSSL
// refuses, which for decryption means the padding was wrong.
bool Transform(EVP_CIPHER_CTX* context, bool encrypt, std::string_view input, std::string& output) {
    output.resize(input.size() + kBlockSize);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < input.size(); offset += kMaxPiece) {
        const int piece = static_cast<int>(std::min(kMaxPiece, input.size() - offset));
        int length = 0;
        const int ok = encrypt ? EVP_EncryptUpdate(context, Bytes(output) + written, &length,
                                                   Bytes(input) + offset, piece)
                               : EVP_DecryptUpdate(context, Bytes(output) + written, &length,
                                                   Bytes(input) + offset, piece);
        if (ok != 1) {
            return false;
        }
        written += static_cast<std::size_t>(length);
    }
    int length = 0;
    const int ok = encrypt ? EVP_EncryptFinal_ex(context, Bytes(output) + written, &length)
                           : EVP_DecryptFinal_ex(context, Bytes(output) + written, &length);
    if (ok != 1) {
        return false;
    }
    output.resize(written + static_cast<std::size_t>(length));
    return true;
}

}  // namespace

void AesEcbCipher::ContextDeleter::operator()(evp_cipher_ctx_st* context) const {
    EVP_CIPHER_CTX_free(context);
}

std::optional<AesEcbCipher> AesEcbCipher::Create(std::string_view key) {
    const EVP_CIPHER* cipher = CipherForKeySize(key.size());
    if (cipher == nullptr) {
        return std::nullopt;
    }
    Context encryptor(EVP_CIPHER_CTX_new());
    Context decryptor(EVP_CIPHER_CTX_new());
    if (!encryptor || !decryptor ||
        EVP_EncryptInit_ex(encryptor.get(), cipher, nullptr, Bytes(key), nullptr) != 1 ||
        EVP_DecryptInit_ex(decryptor.get(), cipher, nullptr, Bytes(key), nullptr) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    return AesEcbCipher(std::move(encryptor), std::move(decryptor), key.size());
}

std::string AesEcbCipher::Encrypt(std::string_view plain) {
    // Null cipher and key keep the ones set at creation and only reset the message state.
    std::string output;
    const bool ok = EVP_EncryptInit_ex(_encryptor.get(), nullptr, nullptr, nullptr, nullptr) == 1 &&
                    Transform(_encryptor.get(), true, plain, output);
    // Encryption with a prepared AES context fails only when memory is gone or the library is
    // broken; there is no sensible cipher text to return then.
    ENGINE_CHECK(ok, "OpenSSL failed to encrypt with a prepared AES context");
    return output;
}

std::optional<std::string> AesEcbCipher::Decrypt(std::string_view cipherBytes) {
    if (cipherBytes.empty() || cipherBytes.size() % kBlockSize != 0) {
        return std::nullopt;
    }
    std::string output;
    if (EVP_DecryptInit_ex(_decryptor.get(), nullptr, nullptr, nullptr, nullptr) != 1 ||
        !Transform(_decryptor.get(), false, cipherBytes, output)) {
        // Leave OpenSSL's per-thread error queue empty for whoever asks it next.
        ERR_clear_error();
        return std::nullopt;
    }
    return output;
}

}  // namespace engine
