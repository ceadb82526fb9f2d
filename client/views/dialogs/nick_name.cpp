#include "client/views/dialogs/nick_name.h"

std::string CutNickName(std::string_view name, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++at) {
        // Every byte that is not a continuation byte (10xxxxxx) starts a character; a broken
        // sequence counts byte by byte, which is what the label will show for it anyway.
        if ((static_cast<unsigned char>(name[at]) & 0xC0) != 0x80) {
            if (characters == limit) {
                return std::string(name.substr(0, at));
            }
            ++characters;
        }
    }
    return std::string(name);
}
