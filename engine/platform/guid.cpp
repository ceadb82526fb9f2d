/*
 * Draws 16 random bytes and writes them out as GUID text. NewRandomBytes16 asks OpenSSL first,
 * then FillFromRandomDevice, which has a seeded generator of its own for when the random device
 * throws. GuidFromBytes only formats, so equal bytes give equal text.
 */
#include "engine/platform/guid.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <chrono>
#include <random>

namespace engine {

namespace {

void FillFromRandomDevice(RandomBytes16& bytes) {
    try {
        std::random_device device;
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const auto word = device();
            for (std::size_t j = 0; j < 4; ++j) {
                // Low byte first: 0x11223344 is stored as 44 33 22 11. The array's 16 bytes are a
                // multiple of 4, so i + j stays in range.
                bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
            }
        }
    } catch (const std::exception&) {
        // No entropy source at all: identifiers must still differ between runs and calls, so
        // mix the clocks, the process and a per-call stack address.
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        const auto local = reinterpret_cast<std::uintptr_t>(&bytes);
        std::seed_seq seed{static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(ticks),
                           static_cast<std::uint64_t>(::getpid()),
                           static_cast<std::uint64_t>(local)};
        std::mt19937_64 generator(seed);
        // Overwrites every byte, including those filled before the device threw.
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(generator());
        }
    }
}

}  // namespace

RandomBytes16 NewRandomBytes16() {
    RandomBytes16 bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        FillFromRandomDevice(bytes);
    }
    return bytes;
}

std::string GuidFromBytes(RandomBytes16 bytes) {
    // For example 0xab becomes 0x4b here, and 0xff in byte 8 becomes 0xbf; the other 122 bits stay
    // random.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give 8-4-4-4-12: 32 digits and 4 dashes, the 36 reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}

std::string NewGuid() {
    return GuidFromBytes(NewRandomBytes16());
}

}  // namespace engine
