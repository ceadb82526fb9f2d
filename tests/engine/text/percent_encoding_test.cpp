/*
 * Checks that percent-encoding works byte by byte on UTF-8, so that 红 becomes three escapes, with
 * upper-case hex digits and with % itself escaped too.
 */
#include "engine/text/percent_encoding.h"

#include <gtest/gtest.h>

TEST(PercentEncoding, KeepsOnlyUnreservedCharacters) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"x&trans_id=1#y", "x%26trans_id%3D1%23y"},
        {"红包", "%E7%BA%A2%E5%8C%85"},
        {"/?%+", "%2F%3F%25%2B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::PercentEncode(c.text), c.encoded) << c.text;
    }
}
