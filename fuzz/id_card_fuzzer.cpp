// The checks of the real-name form on any text: the ID-card number, its date parts and the
// name. The client's number check must agree with the reference server's, or a form the
// client lets through would be refused (or the other way round); a number that passes has the
// length and check character its contract names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/views/account/id_card_check.h"
#include "engine/text/utf8.h"
#include "fuzz/fuzz_support.h"
#include "server/rules.h"

namespace {

bool AllDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);

    const bool card = IdCardCheck::isIdCardNo(text);
    fuzz::Require(card == server::IsValidIdCard(text),
                  "the client and the server agree on an ID-card number");
    if (card) {
        fuzz::Require(text.size() == 15 || text.size() == 18, "a number has 15 or 18 characters");
        if (text.size() == 18) {
            const char last = text[17] == 'x' ? 'X' : text[17];
            fuzz::Require(IdCardCheck::CheckCharacter(text.substr(0, 17)) == last,
                          "an 18-character number ends in its check character");
        }
    }
    if (IdCardCheck::isDate8(text)) {
        fuzz::Require(text.size() == 8 && AllDigits(text), "a date of 8 is 8 digits");
    }
    if (IdCardCheck::isDate6(text)) {
        fuzz::Require(text.size() == 6 && AllDigits(text), "a date of 6 is 6 digits");
    }
    // The check character is defined on digits; feed it the digits of the input.
    if (text.size() >= 17 && AllDigits(text.substr(0, 17))) {
        const char check = IdCardCheck::CheckCharacter(text.substr(0, 17));
        fuzz::Require((check >= '0' && check <= '9') || check == 'X',
                      "a check character is a digit or X");
    }
    if (IdCardCheck::IsRealName(text)) {
        fuzz::Require(!text.empty() && engine::IsValidUtf8(text),
                      "a name is valid, non-empty text");
    }
    return 0;
}
