// The update server's message layers, byte for byte.

#include "shell/updater/envelope.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/fakes.h"
#include "support/test_state.h"

namespace yz {
namespace {

// Every test seals and opens with this key; only a second, different key is needed to show a
// failed opening.
constexpr const char* kKey = "ABCDEFGH@1234567";

// Salts for EncryptEnvelopeContent are drawn in order from random_.next, which lets a test fix the
// sealed output.
class EnvelopeTest : public ::testing::Test {
 protected:
  test::TestState state_;
  test::FakeRandom random_;
};

// With salt 0 the sealed text is fixed, so it can be compared byte for byte and then opened again.
TEST_F(EnvelopeTest, SaltZeroSealsBracesToTheKnownTextAndBack) {
  random_.next = {0};
  const std::string sealed = EncryptEnvelopeContent("{}", kKey);
  EXPECT_EQ(sealed, "W3wEKA==");
  EXPECT_EQ(DecryptServerReply(sealed, kKey), "{}");
}

// The salts 17 and 31999 are used for the two calls, so the sealed texts differ, yet both open
// with the same key. The wrong key must not give back the text.
TEST_F(EnvelopeTest, FreshSaltEachTimeYetBothOpen) {
  random_.next = {17, 31999};
  const std::string text = R"({"RMD5":"0","msg":"aGk="})";
  const std::string first = EncryptEnvelopeContent(text, kKey);
  const std::string second = EncryptEnvelopeContent(text, kKey);
  EXPECT_NE(first, second);
  EXPECT_EQ(DecryptServerReply(first, kKey), text);
  EXPECT_EQ(DecryptServerReply(second, kKey), text);
  EXPECT_NE(DecryptServerReply(first, "ZZZZZZZZ@1234567"), text);
}

// When the last argument is false, the alphabet argument is not used and the standard one applies.
// When it is true, the given alphabet is used, and one shorter than needed ("too short") makes
// encoding return empty.
TEST(Base64Test, StandardAndReversedAlphabetsFollowRfc4648) {
  std::string reversed(kStandardBase64Alphabet);
  std::reverse(reversed.begin(), reversed.end());
  const struct {
    std::string bytes, encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(Base64EncodeWithAlphabet(c.bytes, "ignored", false), c.encoded);
    EXPECT_EQ(Base64DecodeWithAlphabet(c.encoded, "ignored", false), c.bytes);
    // The same bit layout over another alphabet: each character maps by
    // its position.
    std::string mapped = c.encoded;
    for (char& ch : mapped) {
      // '=' padding is not part of either alphabet and stays as it is.
      if (ch != '=') ch = reversed[kStandardBase64Alphabet.find(ch)];
    }
    EXPECT_EQ(Base64EncodeWithAlphabet(c.bytes, reversed, true), mapped);
    EXPECT_EQ(Base64DecodeWithAlphabet(mapped, reversed, true), c.bytes);
  }
  EXPECT_EQ(Base64EncodeWithAlphabet("foo", "too short", true), "");
}

// Here the remainder group of "Zm9vYg" is decoded as a whole 3 bytes ("b\0\0"), while padding
// trims it to what the pads allow.
TEST(Base64Test, LenientDecoderToleratesWrappingAndShortGroups) {
  const struct {
    const char* name;
    std::string text, bytes;
  } cases[] = {
      {"spaces and CR LF pairs are dropped", "Zm9v\r\nYm Fy", "foobar"},
      {"unpadded remainder of 2 decodes whole", "Zm9vYg", std::string("foob\0\0", 6)},
      {"padded remainder of 2 gives one byte", "Zm9vYg==", "foob"},
      {"one pad gives two bytes", "Zm9vYmE=", "fooba"},
      // A lone LF is no pair: the last group stops at its first character
      // and loses its own three bytes, never the bytes before it.
      {"a lone trailing LF", "Zm9vYmFy\n", "foobar"},
      {"nothing at all", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Base64DecodeWithAlphabet(c.text, {}, false), c.bytes);
  }
}

// An incomplete group such as "YWJ" gives an empty result. Zero bytes are dropped: "AGEA" decodes
// to 0, 'a', 0 and yields only "a".
TEST(Base64Test, StrictDecoderWantsWholeGroupsAndDropsZeroBytes) {
  EXPECT_EQ(Base64DecodeStandard("YQ=="), "a");
  EXPECT_EQ(Base64DecodeStandard("YWI="), "ab");
  EXPECT_EQ(Base64DecodeStandard("YWJj"), "abc");
  EXPECT_EQ(Base64DecodeStandard("YWJ"), "");
  EXPECT_EQ(Base64DecodeStandard("5Lit5paH"), "中文");
  EXPECT_EQ(Base64DecodeStandard("AGEA"), "a");
  EXPECT_EQ(Base64DecodeStandard(""), "");
}

// Each s:N counts the bytes of the value as written, after encoding. For example, "%D1%E2%D6%DB"
// is 12, and the whole first array is 62 bytes.
TEST(PhpArrayTest, WritesLengthsOfTheFinalValues) {
  EXPECT_EQ(SerializePhpArray({{"softver", "1.0.4"}, {"dbver", "2013111701"}}),
            R"(a:2:{s:7:"softver";s:5:"1.0.4";s:5:"dbver";s:10:"2013111701";})");
  EXPECT_EQ(SerializePhpArray({{"softver", "1.0.4"}, {"dbver", "2013111701"}}).size(), 62u);
  // A host name in Chinese goes as percent-encoded GBK bytes.
  EXPECT_EQ(SerializePhpArray({{"pcname", "砚舟"}}), R"(a:1:{s:6:"pcname";s:12:"%D1%E2%D6%DB";})");
  // Full-width letters, digits and space fold to ASCII and stay unencoded.
  EXPECT_EQ(SerializePhpArray({{"pcname", "ＰＣ　１"}}), R"(a:1:{s:6:"pcname";s:4:"PC 1";})");
  // A control character makes the whole value encoded.
  EXPECT_EQ(SerializePhpArray({{"k", "a b\t"}}), R"(a:1:{s:1:"k";s:8:"a%20b%09";})");
  EXPECT_EQ(SerializePhpArray({}), "a:0:{}");
}

// "中文" is 6 UTF-8 bytes, then a zero, then 4 more, 11 in all; everything from the zero on is
// dropped. An invalid byte such as 0xFF becomes EF BF BD, the UTF-8 replacement character.
TEST(TextTest, ReplyBytesAreCutAtTheirFirstZeroAndKeptAsUtf8) {
  EXPECT_EQ(Utf8BytesToAnsi(std::string("中文\0tail", 11)), "中文");
  EXPECT_EQ(Utf8BytesToAnsi("a\xff"
                            "b"),
            "a\xEF\xBF\xBD"
            "b");
  // Letters and digits stay as they are; any other byte becomes % and two upper-case hex digits.
  EXPECT_EQ(PercentEncodeNonAlnum("aZ09-\x01"), "aZ09%2D%01");
}

}  // namespace
}  // namespace yz
