// The Flex messaging classes: public messages read whole, flag-byte rules,
// command operation names and the writers' flag bytes.
#include <gtest/gtest.h>

#include "amf_test_support.h"
#include "serialization/amf3/amf3_codec.h"

namespace yz {
namespace {

using test::Decode;
using test::Dict;
using test::HexBytes;
using test::kAmf3;
using test::ToHex;

// Object marker and inline externalizable traits naming the class.
std::string ExternalHeader(const std::string& className) {
  // Writing the class name with the codec's own string writer gives it the length prefix the
  // reader expects, so cases can name any class without counting bytes by hand.
  Amf3Codec codec;
  ByteWriter out(false);
  out.WriteByte(0x0A);
  out.WriteByte(0x07);
  codec.WriteString(out, className);
  return ToHex(out.bytes());
}

// Decodes AMF3 hex and attaches the value to a Dictionary; when asked, it also reports how many
// bytes the read took.
Dictionary ReadMessage(const std::string& hex, std::size_t* consumed = nullptr) {
  test::Decoded d = Decode(kAmf3, hex);
  if (consumed) *consumed = d.consumed;
  Dictionary message;
  message.FromVariant(d.value);
  return message;
}

// hydralabs/pyamf, pyamf/tests/test_flex_messaging.py, SmallMessageTestCase (MIT).
constexpr const char* kPyamfAcknowledge =
    "0a 07 07 44 53 4b a8 03 0a 0b 01 25 44 53 4d 65 73 73 61 67 69 6e 67 56 65 72 73 69 6f 6e 05 3f f0 00 00 00 00 "
    "00 00 09 44 53 49 64 06 49 45 45 30 44 31 36 31 44 2d 43 31 31 44 2d 32 35 43 42 2d 38 44 42 45 2d 33 42 37 37 "
    "42 35 34 42 35 35 44 39 01 05 42 72 33 26 6d 85 10 00 0c 21 ee 0d 16 1d c1 28 26 5b c9 80 52 4b 9b 45 c6 c4 0c "
    "21 ee 0d 16 1d c1 3d 8e a3 e0 10 ef ad 3b e5 c5 6a 02 0c 21 53 84 83 db a9 c8 ca 4d 60 95 32 66 db 51 c9 3c 00";
constexpr const char* kPyamfCommand =
    "0a 07 07 44 53 43 88 02 0a 0b 01 09 44 53 49 64 06 49 45 45 30 44 31 36 31 44 2d 43 31 31 44 2d 32 35 43 42 2d "
    "38 44 42 45 2d 33 42 37 37 42 35 34 42 35 35 44 39 01 0c 21 c0 df b7 7c d6 ee 24 31 73 15 32 66 e1 31 a8 66 01 "
    "06 01 01 04 02";

TEST(FlexMessagesTest, PyamfAcknowledgeMessage) {
  std::size_t consumed = 0;
  Dictionary ack = ReadMessage(kPyamfAcknowledge, &consumed);
  // The consumed count is checked so that a read stopping early fails even when the members look
  // right.
  EXPECT_EQ(consumed, 148u);
  EXPECT_EQ(ack.ToJson(),
            "{\"body\":null,\"clientId\":\"EE0D161D-C128-265B-C980-524B9B45C6C4\",\"destination\":null,"
            "\"headers\":{\"DSMessagingVersion\":1,\"DSId\":\"EE0D161D-C11D-25CB-8DBE-3B77B54B55D9\"},"
            "\"messageId\":\"EE0D161D-C13D-8EA3-E010-EFAD3BE5C56A\",\"timestamp\":1250681083985,"
            "\"timeToLive\":null,\"correlationId\":\"538483DB-A9C8-CA4D-6095-3266DB51C93C\"}");
}

TEST(FlexMessagesTest, PyamfCommandMessage) {
  std::size_t consumed = 0;
  Dictionary command = ReadMessage(kPyamfCommand, &consumed);
  EXPECT_EQ(consumed, 79u);
  EXPECT_EQ(command.GetText("messageId"), "C0DFB77C-D6EE-2431-7315-3266E131A866");
  // Unlike body, which is Empty, correlationId exists as an empty Text.
  EXPECT_EQ(command.TypeOf("correlationId"), Variant::Kind::Text);
  EXPECT_EQ(command.GetText("correlationId"), "");
  EXPECT_EQ(command.GetNumber("operation"), 2);
  EXPECT_EQ(command.GetText("operationName"), "poll");
  EXPECT_EQ(command.GetDictionary("headers").GetText("DSId"), "EE0D161D-C11D-25CB-8DBE-3B77B54B55D9");
  EXPECT_TRUE(command.GetItem("body").IsEmpty());
}

TEST(FlexMessagesTest, CommandOperationNames) {
  // Each case adds bytes ending in an operation value, some short and some as eight-byte doubles,
  // with the number it reads as and the name it maps to. Fractions still get names, while 14, -1
  // and NaN get the 无效operation. prefix followed by the number as text; with no operation the
  // number is 1000 and the name "unknown".
  const std::string command = ExternalHeader("DSC") + " 00 00";
  const struct {
    const char* operation;
    double number;
    const char* name;
  } cases[] = {
      {"01 04 05", 5, "client_ping"},
      {"01 04 03", 3, "unused3"},
      {"01 04 0D", 13, "trigger_connect"},
      {"01 04 0E", 14, "无效operation.14"},
      {"01 05 BF F0 00 00 00 00 00 00", -1, "无效operation.-1"},
      {"01 05 40 29 00 00 00 00 00 00", 12.5, "disconnect"},
      {"01 05 BE 6A D7 F2 9A BC AF 48", -5e-8, "subscribe"},
      {"01 05 7F F8 00 00 00 00 00 00", 0, "无效operation.nan"},
      {"00", 1000, "unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary message = ReadMessage(command + " " + c.operation);
    // NaN never equals itself, so that row checks only the name.
    if (std::string(c.name) != "无效operation.nan") {
      EXPECT_DOUBLE_EQ(message.GetNumber("operation"), c.number);
    }
    EXPECT_EQ(message.GetText("operationName"), c.name);
  }
  // With bit 0x02 set as well, one more value follows the operation and is
  // dropped.
  std::size_t consumed = 0;
  const std::string extra = command + " 03 04 02 06 03 61";
  Dictionary message = ReadMessage(extra, &consumed);
  // Consumed equals the whole input, so the extra value is read rather than left for the next
  // read.
  EXPECT_EQ(consumed, HexBytes(extra).size());
  EXPECT_EQ(message.GetText("operationName"), "poll");
}

TEST(FlexMessagesTest, FlagBytesAndIdentifiers) {
  const std::string uuid = "0C 21 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
  const std::string abstract = ExternalHeader("flex.messaging.messages.AbstractMessage");
  // The identifier prints as upper-case hex in groups of 8, 4, 4, 4 and 12; the next input, one
  // byte shorter, gives empty text rather than a partial identifier.
  EXPECT_EQ(ReadMessage(abstract + " 80 01 " + uuid).GetText("clientId"), "00010203-0405-0607-0809-0A0B0C0D0E0F");
  EXPECT_EQ(ReadMessage(abstract + " 80 01 0C 1F 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E").GetText("clientId"),
            "");
  // A value placed ahead of the identifier is read past, and clientId still comes out whole.
  EXPECT_EQ(ReadMessage(abstract + " 82 01 06 03 61 " + uuid).GetText("clientId"),
            "00010203-0405-0607-0809-0A0B0C0D0E0F");
  // Bits the class does not know are read and dropped; bit 6 past the first
  // byte announces nothing.
  std::size_t consumed = 0;
  const std::string unknownBits = abstract + " 81 44 06 03 62 04 07 04 08";
  Dictionary read = ReadMessage(unknownBits, &consumed);
  EXPECT_EQ(read.GetText("body"), "b");
  EXPECT_EQ(consumed, HexBytes(unknownBits).size() - 2);

  // An async message with no values: the eight members, all empty, in order.
  Dictionary async = ReadMessage(ExternalHeader("flex.messaging.messages.AsyncMessage") + " 00 00");
  std::vector<std::string> keys;
  async.Keys(keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"body", "clientId", "destination", "headers", "messageId", "timestamp",
                                            "timeToLive", "correlationId"}));
  // A truncated message reads with the rest empty.
  EXPECT_EQ(ReadMessage(ExternalHeader("flex.messaging.messages.AsyncMessage") + " 01").Count(), 8);
}

// Calls one writer through a member pointer on a fresh codec and buffer, so the hex holds only
// that writer's flag bytes and values.
std::string WriteWith(void (Amf3Codec::*write)(ByteWriter&, const Variant&), const Variant& data) {
  Amf3Codec codec;
  ByteWriter out(false);
  (codec.*write)(out, data);
  return ToHex(out.bytes());
}

TEST(FlexMessagesTest, WritersFlagWhatTheyHold) {
  // A flag is set only for a member that holds something, so a Null body gives a lone zero byte.
  EXPECT_EQ(WriteWith(&Amf3Codec::WriteAbstractMessage, Dict().Text("body", "a")), "01 06 03 61");
  EXPECT_EQ(WriteWith(&Amf3Codec::WriteAbstractMessage, Dict().Value("body", Variant::Null())), "00");
  EXPECT_EQ(WriteWith(&Amf3Codec::WriteAsyncMessage, Dict()), "00 01 01");
  EXPECT_EQ(WriteWith(&Amf3Codec::WriteCommandMessage, Dict().Num("operation", 5)), "00 01 01 01 04 05");

  Dict ack;
  ack.Text("messageId", "m");
  // Members the class does not name are written after the known ones: five extras fit in one flag
  // byte, while seven need a second.
  EXPECT_EQ(WriteWith(&Amf3Codec::WriteAcknowledgeMessage, ack), "10 06 03 6D 01 01 00");
  for (int i = 0; i < 5; ++i) ack.Num("extra" + std::to_string(i), i);
  EXPECT_EQ(WriteWith(&Amf3Codec::WriteAcknowledgeMessage, ack), "10 06 03 6D 01 01 1F 04 00 04 01 04 02 04 03 04 04");
  ack.Num("extra5", 5).Num("extra6", 6);
  EXPECT_EQ(WriteWith(&Amf3Codec::WriteAcknowledgeMessage, ack),
            "10 06 03 6D 01 01 9F 03 04 00 04 01 04 02 04 03 04 04 04 05 04 06");
}

TEST(FlexMessagesTest, WrittenMessagesReadBack) {
  // A message given by class name, external flag and class data is written as that class itself.
  Variant message = Dict()
                        .Text("__className__", "flex.messaging.messages.CommandMessageExt")
                        .Bool("__isExternal__", true)
                        .Value("__classData__", Dict().Text("destination", "d").Num("operation", 2));
  const std::string bytes = WriteObjectBytes(message, false, kAmf3);
  // Only the header bytes are compared here; the rest is checked by reading the message back.
  EXPECT_EQ(bytes.substr(0, 6), HexBytes("0A 07 07 44 53 43"));
  const ObjectRead back = ReadObjectAt(bytes, 0, false, kAmf3);
  EXPECT_EQ(back.position, bytes.size());
  Dictionary read;
  read.FromVariant(back.value);
  EXPECT_EQ(read.GetText("destination"), "d");
  // The reader fills operationName from operation 2, as in the command case.
  EXPECT_EQ(read.GetText("operationName"), "poll");

  // A proxy is written as the value it holds and read back without wrapper.
  Variant proxy = Dict()
                      .Text("__className__", "flex.messaging.io.ObjectProxy")
                      .Bool("__isExternal__", true)
                      .Value("__classData__", Dict().Num("k", 1));
  EXPECT_EQ(test::DecodeToJson(kAmf3, test::EncodeToHex(kAmf3, proxy)), "{\"k\":1}");
}

}  // namespace
}  // namespace yz
