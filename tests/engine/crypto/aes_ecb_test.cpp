#include "engine/crypto/aes_ecb.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/crypto/base64.h"

namespace {

const char kKey128[] = "5c3d9fa2e6b17d48";

struct Vector {
    std::string key;
    std::string plain;
    std::string base64;
};

// Rows of key, plain text and Base64 cipher text made by the openssl command line.
std::vector<Vector> ReadVectors() {
    std::ifstream file(IDLETOWER_TEST_FIXTURES "/crypto/aes_ecb_vectors.tsv");
    std::vector<Vector> vectors;
    std::string line;
    while (std::getline(file, line)) {
        const auto first = line.find('\t');
        const auto second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            ADD_FAILURE() << "malformed vector row: " << line;
            continue;
        }
        vectors.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                           line.substr(second + 1)});
    }
    return vectors;
}

// Throws, failing the test, should a valid key be refused.
engine::AesEcbCipher MakeCipher(std::string_view key = kKey128) {
    return engine::AesEcbCipher::Create(key).value();
}

TEST(AesEcb, MatchesTheOpensslCommandLine) {
    const auto vectors = ReadVectors();
    ASSERT_GE(vectors.size(), 10u);
    std::set<std::size_t> keySizes;
    for (const auto& v : vectors) {
        SCOPED_TRACE("key " + v.key + ", plain \"" + v.plain + "\"");
        auto cipher = engine::AesEcbCipher::Create(v.key);
        ASSERT_TRUE(cipher.has_value());
        keySizes.insert(cipher->KeySize());
        EXPECT_EQ(engine::Base64Encode(cipher->Encrypt(v.plain)), v.base64);
        const auto bytes = engine::Base64Decode(v.base64);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(cipher->Decrypt(*bytes), v.plain);
    }
    EXPECT_EQ(keySizes, (std::set<std::size_t>{16, 24, 32}));
}

TEST(AesEcb, PadsToWholeBlocksWithAFullBlockWhenAligned) {
    auto cipher = MakeCipher();
    const struct {
        std::size_t plain;
        std::size_t cipher;
        std::size_t base64;
    } cases[] = {{0, 16, 24}, {1, 16, 24}, {15, 16, 24}, {16, 32, 44}, {17, 32, 44}, {32, 48, 64}};
    for (const auto& c : cases) {
        const std::string bytes = cipher.Encrypt(std::string(c.plain, 'x'));
        EXPECT_EQ(bytes.size(), c.cipher) << c.plain << " plain bytes";
        EXPECT_EQ(engine::Base64Encode(bytes).size(), c.base64) << c.plain << " plain bytes";
    }
    const std::string empty = engine::Base64Encode(cipher.Encrypt(""));
    EXPECT_TRUE(empty.ends_with("==")) << empty;
}

TEST(AesEcb, RoundTripsEveryLengthAndAnyBytes) {
    auto cipher = MakeCipher("0123456789abcdefghijklmnopqrstuv");
    std::string plain;
    for (int length = 0; length <= 70; ++length) {
        EXPECT_EQ(cipher.Decrypt(cipher.Encrypt(plain)), plain) << length << " bytes";
        plain += static_cast<char>(length * 37);  // includes NUL and bytes above 0x7f
    }
    const std::string chinese = "红包雨：恭喜发财，大吉大利！🧧";
    EXPECT_EQ(cipher.Decrypt(cipher.Encrypt(chinese)), chinese);
}

TEST(AesEcb, EqualPlainBlocksGiveEqualCipherBlocks) {
    auto cipher = MakeCipher();
    const std::string block = "ABCDEFGHIJKLMNOP";
    const std::string bytes = cipher.Encrypt(block + block + "tail");
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes.substr(0, 16), bytes.substr(16, 16));
    EXPECT_NE(bytes.substr(0, 16), bytes.substr(32, 16));
}

TEST(AesEcb, EachMessageStartsFreshOnTheSameContexts) {
    auto reused = MakeCipher();
    const std::string first = reused.Encrypt("first message, longer than one block");
    const std::string second = reused.Encrypt("second");
    EXPECT_EQ(reused.Encrypt("first message, longer than one block"), first);
    EXPECT_EQ(MakeCipher().Encrypt("second"), second);

    // A refused message must not disturb the next one.
    EXPECT_FALSE(reused.Decrypt(first.substr(0, 16) + "0123456789abcdef").has_value());
    EXPECT_EQ(reused.Decrypt(second), "second");

    engine::AesEcbCipher moved = std::move(reused);
    EXPECT_EQ(moved.Decrypt(first), "first message, longer than one block");
}

TEST(AesEcb, RefusesKeysOfOtherLengths) {
    const std::string keys[] = {"",
                                "k",
                                "0123456789abcde",
                                "0123456789abcdef0",
                                "0123456789abcdefghijklm",
                                "0123456789abcdefghijklmno",
                                "0123456789abcdefghijklmnopqrstu",
                                "0123456789abcdefghijklmnopqrstuvw",
                                std::string(64, 'k')};
    for (const auto& key : keys) {
        EXPECT_FALSE(engine::AesEcbCipher::Create(key).has_value()) << key.size() << " bytes";
    }
    // The length is counted in UTF-8 bytes: 8 characters here, but 16 bytes.
    EXPECT_TRUE(engine::AesEcbCipher::Create("钥匙钥匙abcd").has_value());
    EXPECT_FALSE(engine::AesEcbCipher::Create("钥匙钥匙abcdefgh").has_value());
}

TEST(AesEcb, DecryptRefusesLengthsThatAreNotWholeBlocks) {
    auto cipher = MakeCipher();
    const std::string valid = cipher.Encrypt("some text that spans two blocks");
    const std::string truncated[] = {"",
                                     valid.substr(0, 1),
                                     valid.substr(0, 15),
                                     valid.substr(0, 17),
                                     valid.substr(0, 31),
                                     valid + "x"};
    for (const auto& bytes : truncated) {
        EXPECT_FALSE(cipher.Decrypt(bytes).has_value()) << bytes.size() << " bytes";
    }
}

TEST(AesEcb, DecryptChecksThePadding) {
    auto cipher = MakeCipher();
    // In ECB the first block of the cipher text of a 16-byte message is the raw AES of that
    // block, so any final block, padded or not, can be made on purpose.
    const auto rawBlock = [&](const std::string& block) {
        return cipher.Encrypt(block).substr(0, 16);
    };
    const struct {
        std::string lastBlock;
        std::optional<std::string> plain;
    } cases[] = {
        {std::string(15, 'a') + '\x01', std::string(15, 'a')},
        {std::string(16, '\x10'), std::string()},
        {std::string(12, 'a') + std::string(4, '\x04'), std::string(12, 'a')},
        {std::string(15, 'a') + '\x00', std::nullopt},
        {std::string(16, '\x11'), std::nullopt},
        {std::string(14, 'a') + "\x01\x02", std::nullopt},
        {std::string(12, 'a') + "\x04\x04\x03\x04", std::nullopt},
        {std::string(16, 'a'), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string bytes = rawBlock("sixteen byte msg") + rawBlock(c.lastBlock);
        const auto expected =
            c.plain ? std::optional<std::string>("sixteen byte msg" + *c.plain) : std::nullopt;
        EXPECT_EQ(cipher.Decrypt(bytes), expected)
            << "last byte " << static_cast<int>(c.lastBlock.back());
    }
}

}  // namespace
