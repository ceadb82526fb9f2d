/*
 * Turns bytes from RAND_bytes into lower-case hexadecimal text, the high half of a byte first.
 */
#include "server/random_text.h"

#include <openssl/rand.h>

#include <vector>

namespace server {

std::string RandomHex(std::size_t length) {
    std::vector<unsigned char> bytes((length + 1) / 2);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        return {};
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    // Length 5 takes 3 bytes, which make 6 digits; the extra one is cut off here.
    text.resize(length);
    return text;
}

}  // namespace server
