// The packet codec over the program's own protocol description:
// the byte examples as tables of cases, the list accumulator, the house rules
// (unknown actions and long counts are not sent) and decoders fed random and
// truncated bytes.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <random>

#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's runtime (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/protocol/protocol.h"
#include "support/protocol_fixtures.h"
#include "support/test_state.h"

namespace yz {
namespace {

using test::HexBytes;
using test::ToHex;

// Each test gets a fresh TestState and the program's own description, so ids such as module 0,
// action 0x16 name Mod_Player_Base.server_time in every test below.
class CodecTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override { test::InstallProtocolSource(); }

  // Reads hex text into a stream and decodes it by a type list given as JSON text, so case tables
  // can state both as literals.
  static Json Decode(const char* typesJson, const char* hex) {
    ByteStream stream(HexBytes(hex));
    return DecodeTypedValues(stream, Json::Parse(typesJson));
  }
  // Folds an EncodedBody into one string: the hex of the bytes when nothing was refused, "misfit"
  // when the values do not match the type list and "refused" for a count or length over 65535, so
  // one EXPECT_EQ covers all three outcomes.
  static std::string Encode(const char* valuesJson, const char* typesJson) {
    const EncodedBody body = EncodeTypedValues(Json::Parse(valuesJson), Json::Parse(typesJson));
    switch (body.refusal) {
      case EncodeRefusal::None:
        return ToHex(body.bytes);
      case EncodeRefusal::DoesNotFit:
        return "misfit";
      case EncodeRefusal::CountTooLarge:
        return "refused";
    }
    // Only reached if refusal holds a value other than the three cases above.
    return "?";
  }
};

// A request is a four-byte length counting what follows it, then the module byte, the action byte
// and the arguments; e.g. move_to [1,2,3,-2] gives length 0x0A = 2 id bytes + four two-byte
// shorts, with -2 as FF FE, and sale_temp_fate [[[5]]] gives length 8 = 2 ids + a two-byte record
// count of 1 + one four-byte int.
TEST_F(CodecTest, RequestPacketsAsTheExamplesGiveThem) {
  struct Case {
    const char* module;
    const char* action;
    const char* arguments;
    const char* packet;
  } cases[] = {
      {"Mod_Player_Base", "server_time", "[]", "00 00 00 02 00 16"},
      {"Mod_Fate_Base", "sale_temp_fate", "[[[5]]]", "00 00 00 08 B4 11 00 01 00 00 00 05"},
      {"Mod_Fate_Base", "sale_temp_fate", "[[]]", "00 00 00 04 B4 11 00 00"},
      {"Mod_Town_Base", "move_to", "[1,2,3,-2]", "00 00 00 0A 9F 01 00 01 00 02 00 03 FF FE"},
      {"Mod_Player_Base", "get_player_war_cd_time", "[13]", "00 00 00 06 00 0B 00 00 00 0D"},
  };
  // value_or("") turns a request that was not built into an empty hex string, so it fails against
  // the expected packet instead of dereferencing an empty optional.
  for (const Case& c : cases) {
    EXPECT_EQ(ToHex(BuildRequestPacket(c.module, c.action, c.arguments).value_or("")), c.packet)
        << c.module << " " << c.action << " " << c.arguments;
  }
  // Requests that fit write nothing to the log.
  EXPECT_EQ(LogText(), "");
}

// The login arguments mix texts and numbers; the reads below show each goes out by its own wire
// type, e.g. the third value as text while 20130101 is a four-byte int and 1 a single byte.
TEST_F(CodecTest, TheLoginRequestCarriesItsTenValues) {
  const std::optional<std::string> packet = BuildRequestPacket(
      "Mod_Player_Base", "login", "['name','hash','1384804096','src',20130101,'',1384000000,1,'s1','c']");
  ASSERT_TRUE(packet);
  ByteStream stream(*packet);
  // The length field leaves out its own four bytes, so it equals the packet length minus 4.
  EXPECT_EQ(stream.ReadInt(), stream.GetLength() - 4);
  // Module 0, action 0 name the login.
  EXPECT_EQ(stream.ReadByte(), 0);
  EXPECT_EQ(stream.ReadByte(), 0);
  EXPECT_EQ(stream.ReadUTF(), "name");
  EXPECT_EQ(stream.ReadUTF(), "hash");
  EXPECT_EQ(stream.ReadUTF(), "1384804096");
  EXPECT_EQ(stream.ReadUTF(), "src");
  EXPECT_EQ(stream.ReadInt(), 20130101);
  EXPECT_EQ(stream.ReadUTF(), "");
  EXPECT_EQ(stream.ReadInt(), 1384000000);
  EXPECT_EQ(stream.ReadByte(), 1);
  EXPECT_EQ(stream.ReadUTF(), "s1");
  EXPECT_EQ(stream.ReadUTF(), "c");
  // Nothing follows the tenth value.
  EXPECT_EQ(stream.BytesAvailable(), 0);
}

TEST_F(CodecTest, AnUnknownActionIsNotSentAndLoggedOnce) {
  EXPECT_EQ(BuildRequestPacket("Mod_Player_Base", "no_such_action", "[]"), std::nullopt);
  EXPECT_EQ(BuildRequestPacket("Mod_Player_Base", "no_such_action", "[1]"), std::nullopt);
  EXPECT_EQ(BuildRequestPacket("Mod_NoSuch_Base", "server_time", "[]"), std::nullopt);
  const std::string log = LogText();
  // find equal to rfind means the name appears at most once although two requests used it; the
  // next lines show it is present.
  EXPECT_EQ(log.find("no_such_action"), log.rfind("no_such_action")) << log;
  EXPECT_NE(log.find("Mod_Player_Base.no_such_action"), std::string::npos) << log;
  EXPECT_NE(log.find("Mod_NoSuch_Base.server_time"), std::string::npos) << log;
}

// Counts and text lengths are written in two bytes, so 65535 is the largest; one more is refused
// instead of being written modulo 65536.
TEST_F(CodecTest, CountsOver65535AreRefusedNeverCut) {
  std::string longList = "[[";
  // 65536 records of one value each, one more than the count field can hold.
  for (int i = 0; i < 65536; ++i) longList += i ? ",[1]" : "[1]";
  longList += "]]";
  EXPECT_EQ(BuildRequestPacket("Mod_Fate_Base", "sale_temp_fate", longList), std::nullopt);
  EXPECT_NE(LogText().find("65535"), std::string::npos);

  const std::string longText(65536, 'a');
  EXPECT_EQ(Encode(("[\"" + longText + "\"]").c_str(), R"(["StringUtil"])"), "refused");
  const EncodedBody fits =
      EncodeTypedValues(Json::Parse("[\"" + std::string(65535, 'a') + "\"]"), Json::Parse(R"(["StringUtil"])"));
  ASSERT_EQ(fits.refusal, EncodeRefusal::None);
  // 65537 = the two-byte length FF FF plus the 65535 text bytes.
  EXPECT_EQ(fits.bytes.size(), 65537u);
  EXPECT_EQ(ToHex(fits.bytes.substr(0, 2)), "FF FF");
}

// Worked encodings: 263 as a byte keeps its low eight bits (263 - 256 = 7); 2.9 and -2.9 as ints
// cut toward zero; 4294967301 = 2^32 + 5 keeps its low 32 bits; a long is two 32-bit halves, so
// 2^32 + 2 gives 1 then 2 and -1 gives a zero high half; a boolean is 01 for true, 3 and 2 and 00
// for 0, null and false; JSONUtil and unknown names write nothing yet use up their value.
TEST_F(CodecTest, ValuesAreWrittenAsTheWireTypeTableSays) {
  struct Case {
    const char* values;
    const char* types;
    const char* bytes;
  } cases[] = {
      {R"(["ab"])", R"(["StringUtil"])", "00 02 61 62"},
      {R"([""])", R"(["StringUtil"])", "00 00"},
      {R"([null])", R"(["StringUtil"])", "00 00"},
      {R"(["名"])", R"(["StringUtil"])", "00 03 E5 90 8D"},
      {R"([-1])", R"(["LongUtil"])", "00 00 00 00 FF FF FF FF"},
      {R"([4294967298])", R"(["LongUtil"])", "00 00 00 01 00 00 00 02"},
      {R"([true, 3, 0, null, false])", R"(["BooleanUtil","BooleanUtil","BooleanUtil","BooleanUtil","BooleanUtil"])",
       "01 01 00 00 00"},
      {R"([263])", R"(["ByteUtil"])", "07"},
      {R"([-2])", R"(["ShortUtil"])", "FF FE"},
      {R"([2.9, -2.9])", R"(["IntUtil","IntUtil"])", "00 00 00 02 FF FF FF FE"},
      {R"([4294967301])", R"(["IntUtil"])", "00 00 00 05"},
      {R"([1.5])", R"(["DoubleUtil"])", "3F F8 00 00 00 00 00 00"},
      {R"([1.5])", R"(["FloatUtil"])", "3F C0 00 00"},
      {R"([1, "x", 2])", R"(["IntUtil","JSONUtil","IntUtil"])", "00 00 00 01 00 00 00 02"},
      {R"([1, "x", 2])", R"(["IntUtil","NoSuchUtil","IntUtil"])", "00 00 00 01 00 00 00 02"},
      {R"([null, 1.9, 2])", R"(["IntUtil","ByteUtil","BooleanUtil"])", "00 00 00 00 01 01"},
      {R"([{"a": 1}])", R"(["NoSuchUtil"])", ""},
      {R"([[[1,2],[3,4]]])", R"([["ByteUtil","ByteUtil"]])", "00 02 01 02 03 04"},
      {R"([[]])", R"([["IntUtil"]])", "00 00"},
      {R"([])", R"([])", ""},
  };
  // A list type writes a two-byte record count and then the records' values back to back, e.g.
  // [[1,2],[3,4]] gives 00 02 01 02 03 04.
  for (const Case& c : cases) EXPECT_EQ(Encode(c.values, c.types), c.bytes) << c.values << " " << c.types;
}

// Each case breaks the type list by count or by kind, and each must come back as "misfit", not as
// bytes or "refused".
TEST_F(CodecTest, ValuesThatDoNotFitTheTypeListInCountOrKindAreRefused) {
  struct Case {
    const char* values;
    const char* types;
  } cases[] = {
      {R"([1, 2])", R"(["IntUtil"])"},           // one value too many
      {R"([])", R"(["IntUtil"])"},               // one too few
      {R"([1])", R"([])"},                       // none expected
      {R"({"a": 1})", R"(["IntUtil"])"},         // no list at all
      {R"(["5"])", R"(["IntUtil"])"},            // a text for a number
      {R"([true])", R"(["ShortUtil"])"},         // a logical for a number
      {R"([[1]])", R"(["LongUtil"])"},           // a list for a number
      {R"([7])", R"(["StringUtil"])"},           // a number for a text
      {R"([false])", R"(["StringUtil"])"},       // a logical for a text
      {R"(["x"])", R"(["BooleanUtil"])"},        // a text for a flag
      {R"([5])", R"([["IntUtil"]])"},            // a number for a list
      {R"([null])", R"([["IntUtil"]])"},         // nothing for a list
      {R"([[5]])", R"([["IntUtil"]])"},          // a record that is no list
      {R"([[[1,2]]])", R"([["IntUtil"]])"},      // a record of two for one
      {R"([[[1],["a"]]])", R"([["IntUtil"]])"},  // a second record of the wrong kind
      {R"([[[[1]]]])", R"([[["IntUtil"]]])"},    // a record's list whose record is no list
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.values, c.types), "misfit") << c.values << " " << c.types;
}

// Seven requests fail across three actions; each action's name must be logged exactly once, so the
// four failures of sale_temp_fate add a single line.
TEST_F(CodecTest, ARequestWhoseArgumentsDoNotFitIsNotSentAndLoggedOncePerAction) {
  struct Case {
    const char* module;
    const char* action;
    const char* arguments;
  } cases[] = {
      {"Mod_Fate_Base", "sale_temp_fate", "[[5]]"},      // the record is no list
      {"Mod_Fate_Base", "sale_temp_fate", "[]"},         // no values for one type
      {"Mod_Fate_Base", "sale_temp_fate", "not json"},   // counts as no values
      {"Mod_Fate_Base", "sale_temp_fate", "[[['a']]]"},  // a text for a number
      {"Mod_Player_Base", "server_time", "[1]"},         // a value where none goes
      {"Mod_Town_Base", "move_to", "[1,2,3]"},          {"Mod_Town_Base", "move_to", "['1',2,3,4]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildRequestPacket(c.module, c.action, c.arguments), std::nullopt) << c.action << " " << c.arguments;
  }
  const std::string log = LogText();
  for (const char* name : {"Mod_Fate_Base.sale_temp_fate", "Mod_Player_Base.server_time", "Mod_Town_Base.move_to"}) {
    const std::size_t first = log.find(name);
    EXPECT_NE(first, std::string::npos) << name << "\n" << log;
    // Not npos and equal to rfind: the name is present exactly once.
    EXPECT_EQ(first, log.rfind(name)) << name << "\n" << log;
  }
  // The same actions with arguments that fit go out as ever.
  EXPECT_EQ(ToHex(BuildRequestPacket("Mod_Player_Base", "server_time", "[]").value_or("")), "00 00 00 02 00 16");
}

// A received packet has no length prefix, only module byte, action byte and body; the cut one
// shows missing bytes read as zero: 52 8A plus two zero bytes is 0x528A0000 = 1384775680, against
// 0x528A6F00 = 1384804096 for the full one.
TEST_F(CodecTest, ReceivedPacketsAsTheExamplesGiveThem) {
  DecodedPacket full = DecodePacket(HexBytes("00 16 52 8A 6F 00"));
  EXPECT_EQ(full.moduleName, "Mod_Player_Base");
  EXPECT_EQ(full.actionName, "server_time");
  EXPECT_EQ(full.body.ToText(), "[1384804096]");

  DecodedPacket cut = DecodePacket(HexBytes("00 16 52 8A"));
  EXPECT_EQ(cut.actionName, "server_time");
  EXPECT_EQ(cut.body.ToText(), "[1384775680]");

  DecodedPacket heartbeat = DecodePacket(HexBytes("00 16 52 8B 2D 00"));
  // AsInt64 checks the number itself, not only its text.
  EXPECT_EQ(heartbeat.body.At(0).AsInt64(), 0x528B2D00);
}

// Longs decode to doubles, hence "4294967298.0" and "-1.0"; ShortUtil is signed (FF FE is -2),
// ByteUtil unsigned (FF is 255), and the boolean byte 02 reads true. In the list rows 01, 00 01 +
// int 7, 00 02 + shorts 3 and 4 put [[7],[3],[4]] at both list positions, while a later position
// with a zero count stays [].
TEST_F(CodecTest, ResponseBodiesAsTheExamplesGiveThem) {
  struct Case {
    const char* types;
    const char* bytes;
    const char* body;
  } cases[] = {
      {R"(["LongUtil"])", "00 00 00 01 00 00 00 02", "[4294967298.0]"},
      {R"(["LongUtil"])", "FF FF FF FF FF FF FF FF", "[-1.0]"},
      {R"(["ShortUtil"])", "FF FE", "[-2]"},
      {R"(["ByteUtil"])", "FF", "[255]"},
      {R"(["BooleanUtil","BooleanUtil"])", "02 00", "[true,false]"},
      {R"(["StringUtil"])", "00 02 61 62", "[\"ab\"]"},
      {R"(["FloatUtil","DoubleUtil"])", "3F C0 00 00 3F F8 00 00 00 00 00 00", "[1.5,1.5]"},
      {R"(["IntUtil","JSONUtil","IntUtil"])", "00 00 00 01 00 00 00 02", "[1,2]"},
      {R"(["IntUtil","OtherUtil","IntUtil"])", "00 00 00 01 00 00 00 02", "[1,2]"},
      {R"(["ByteUtil",["IntUtil"],["ShortUtil"]])", "01 00 01 00 00 00 07 00 02 00 03 00 04",
       "[1,[[7],[3],[4]],[[7],[3],[4]]]"},
      {R"(["ByteUtil",["IntUtil"],["ShortUtil"]])", "01 00 00 00 01 00 09", "[1,[[9]],[[9]]]"},
      {R"(["ByteUtil",["IntUtil"],["ShortUtil"]])", "01 00 01 00 00 00 07 00 00", "[1,[[7]],[]]"},
      {R"(["ByteUtil",["IntUtil"],["ShortUtil"]])", "01 00 00 00 00", "[1,[],[]]"},
      {R"([])", "01 02", "[]"},
      // Short bodies: one element per position all the same.
      {R"(["IntUtil","StringUtil","BooleanUtil",["IntUtil"]])", "", "[0,\"\",false,[]]"},
      {R"(["StringUtil"])", "00 05 61 62", "[\"ab\"]"},
  };
  // A text length of 5 with two bytes left gives "ab", and an empty stream gives 0, "", false and
  // [] for the four types.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.types, c.bytes).ToText(), c.body) << c.types << " " << c.bytes;
}

// Raw() gives the underlying node, so equal pointers mean both list positions hold the very same
// array, not two equal copies.
TEST_F(CodecTest, ListPositionsShareOneArray) {
  const Json body = Decode(R"(["ByteUtil",["IntUtil"],["ShortUtil"]])", "01 00 01 00 00 00 07 00 02 00 03 00 04");
  ASSERT_EQ(body.Size(), 3u);
  EXPECT_EQ(body.At(1).Raw(), body.At(2).Raw());

  const Json apart = Decode(R"(["ByteUtil",["IntUtil"],["ShortUtil"]])", "01 00 00 00 00");
  // With both counts zero the two positions get distinct arrays.
  EXPECT_NE(apart.At(1).Raw(), apart.At(2).Raw());

  // The formation list reply: 14-value role entries and 2-value grid entries
  // arrive merged at element 0.
  ByteStream stream;
  // Count of role entries, then the 14 values of the one entry: int 7, byte 1, ints 2 and 3, two
  // texts, int 4, two texts, three ints, byte 6 and short 8.
  stream.WriteShort(1);
  stream.WriteInt(7);
  stream.WriteByte(1);
  stream.WriteInt(2);
  stream.WriteInt(3);
  for (int i = 0; i < 2; ++i) stream.WriteUTF("t");
  stream.WriteInt(4);
  for (int i = 0; i < 2; ++i) stream.WriteUTF("u");
  for (int i = 0; i < 3; ++i) stream.WriteInt(5);
  stream.WriteByte(6);
  stream.WriteShort(8);
  // Count of grid entries, then the one entry's byte 4 and int 57.
  stream.WriteShort(1);
  stream.WriteByte(4);
  stream.WriteInt(57);
  std::string packet = HexBytes("25 00") + stream.GetData();  // Mod_SuperDeploy_Base 37, super_deploy_list 0
  const DecodedPacket decoded = DecodePacket(packet);
  EXPECT_EQ(decoded.moduleName, "Mod_SuperDeploy_Base");
  EXPECT_EQ(decoded.actionName, "super_deploy_list");
  ASSERT_EQ(decoded.body.Size(), 2u);
  // The role entry and the grid entry both sit in element 0, in the order they arrived.
  ASSERT_EQ(decoded.body.At(0).Size(), 2u);
  EXPECT_EQ(decoded.body.At(0).At(0).Size(), 14u);
  EXPECT_EQ(decoded.body.At(0).At(1).ToText(), "[4,57]");
}

// Level 6 gives the 78 9C header the assertion checks; once inflated the packet decodes as the
// plain one does.
TEST_F(CodecTest, CompressedPacketsAreInflatedFirst) {
  const std::string packed = test::ZlibCompress(HexBytes("00 16 52 8A 6F 00"), 6);
  ASSERT_EQ(ToHex(packed.substr(0, 2)), "78 9C");
  const DecodedPacket decoded = DecodePacket(packed);
  EXPECT_EQ(decoded.actionName, "server_time");
  EXPECT_EQ(decoded.body.ToText(), "[1384804096]");

  // A stream that does not inflate is dropped, not read as action 0 of
  // module 0.
  const DecodedPacket broken = DecodePacket(HexBytes("78 9C 00 16 52 8A"));
  EXPECT_EQ(broken.moduleName, "");
  EXPECT_EQ(broken.actionName, "");
  EXPECT_TRUE(broken.body.IsEmpty());
}

// An unknown module empties both names; a known module with an unknown action keeps the module
// name; in both the body is left empty instead of decoded.
TEST_F(CodecTest, UnknownIdsGiveEmptyNames) {
  const DecodedPacket module = DecodePacket(HexBytes("01 00 00"));  // no module 1
  EXPECT_EQ(module.moduleName, "");
  EXPECT_EQ(module.actionName, "");
  EXPECT_TRUE(module.body.IsEmpty());

  const DecodedPacket action = DecodePacket(HexBytes("00 FE 00"));
  EXPECT_EQ(action.moduleName, "Mod_Player_Base");
  EXPECT_EQ(action.actionName, "");
  EXPECT_TRUE(action.body.IsEmpty());

  // An empty packet reads both ids as zero, as missing bytes do elsewhere, so it names the login
  // reply and fills its seven response values with defaults.
  const DecodedPacket empty = DecodePacket("");
  EXPECT_EQ(empty.moduleName, "Mod_Player_Base");  // module 0, action 0 is login
  EXPECT_EQ(empty.actionName, "login");
  EXPECT_EQ(empty.body.Size(), 7u);
}

TEST_F(CodecTest, DecodingIsBoundedByTheBytesPresent) {
  // A count of 65,535 records behind two bytes makes no records that would
  // start after the end of the data.
  const Json sparse = Decode(R"([["IntUtil"]])", "FF FF 00 00 00 01");
  // FF FF announces 65535 records, but the four bytes after it hold only one IntUtil, so the
  // position holds just [1].
  ASSERT_EQ(sparse.Size(), 1u);
  EXPECT_EQ(sparse.At(0).ToText(), "[[1]]");

  // Records that take no bytes at all are bounded by the allowance.
  const Json hollow = Decode(R"([[]])", "FF FF");
  ASSERT_EQ(hollow.Size(), 1u);
  // Empty records use no bytes, so the stream never runs out; the allowance keeps 65535 of them
  // below 8192.
  EXPECT_LT(hollow.At(0).Size(), 8192u);

  // Nested type lists deeper than the limit are not followed.
  std::string deep = "\"IntUtil\"";
  // 60 levels of lists around IntUtil; with 400 bytes of 01 every level would read a count of
  // 0x0101 = 257.
  for (int i = 0; i < 60; ++i) deep = "[" + deep + "]";
  ByteStream stream(std::string(400, '\x01'));
  const Json nested = DecodeTypedValues(stream, Json::Parse("[" + deep + "]"));
  // The body still comes back as an array.
  EXPECT_TRUE(nested.IsArray());
}

// The bytes the program holds from the allocator right now.
std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // Under the address sanitizer allocations go through its runtime, so its own counter is read.
  return __sanitizer_get_current_allocated_bytes();
#else
  // mallinfo2 is glibc's; uordblks totals the bytes in chunks currently allocated.
  return mallinfo2().uordblks;
#endif
}

// The description gets module 7 with one action, nested (id 1), whose reply is a list of records
// each holding a list of single bytes.
TEST_F(CodecTest, ADecodedPacketCostsAtMostThirtyTwoTimesItsInflatedBytes) {
  // Lists of lists of single bytes: every input byte would become a record
  // of its own, some hundred bytes of memory each.
  InstallProtocolDescription(test::ProtocolBuilder()
                                 .Module(7, "Mod_Test_Base")
                                 .Action("Mod_Test_Base", "nested", 1, "[]", R"([[["ByteUtil"]]])")
                                 .Build(),
                             true);
  std::mt19937 rng(5);
  ByteStream body;
  // 16 outer records of 65535 bytes each, so plain is 2 + 2 + 16 × (2 + 65535) = 1,048,596 bytes
  // and the limit below is 32 times that, 33,555,072 bytes.
  body.WriteShort(16);
  for (int outer = 0; outer < 16; ++outer) {
    body.WriteShort(65535);
    // Values 0 to 3 keep the data compressible, which the size assertion below relies on.
    for (int b = 0; b < 65535; ++b) body.WriteByte(static_cast<int32_t>(rng() % 4));
  }
  const std::string plain = HexBytes("07 01") + body.GetData();
  const std::string packed = test::ZlibCompress(plain, 6);
  // The smaller form a server would send.
  ASSERT_LT(packed.size() * 3, plain.size());
  // Both forms are held to 32 times the plain size; the compressed one gets no larger limit for
  // being small.
  for (const std::string* packet : {&plain, &packed}) {
    SCOPED_TRACE(packet == &plain ? "plain" : "compressed");
    const std::size_t before = AllocatedBytes();
    const DecodedPacket decoded = DecodePacket(*packet);
    // Measured while decoded is still alive, so the cost covers the memory its body holds.
    const std::size_t cost = AllocatedBytes() - before;
    ASSERT_EQ(decoded.actionName, "nested");
    const Json records = decoded.body.At(0);
    // Not every outer record need come out, but at least one must.
    EXPECT_GT(records.Size(), 0u);
    EXPECT_EQ(records.At(0).At(0).Size(), 65535u);  // the first list is made whole
    EXPECT_LE(cost, 32 * plain.size()) << cost / plain.size() << " times";
  }
}

// Three passes: random bodies under every real action id, every prefix of one real reply, and
// random bytes under random type lists; each call must return, and the first two also keep the
// checked shape.
TEST_F(CodecTest, RandomAndTruncatedBytesNeverBreakTheDecoder) {
  std::mt19937 rng(20131117);
  // Every action of the program's description, fed random bodies.
  std::vector<std::pair<int, int>> ids;
  // Collects the module and action ids that each action in the description declares.
  G().protocol.moduleTable.ForEachMember([&](std::string_view, const Json& module) {
    module.Get("Object").ForEachMember([&](std::string_view, const Json& action) {
      ids.emplace_back(action.Get("module").AsInt32(), action.Get("action").AsInt32());
    });
  });
  ASSERT_GT(ids.size(), 150u);
  // 3000 random picks; each packet is the two id bytes plus up to 299 body bytes.
  for (int round = 0; round < 3000; ++round) {
    const auto& [m, a] = ids[rng() % ids.size()];
    std::string bytes;
    bytes += static_cast<char>(m);
    bytes += static_cast<char>(a);
    const std::size_t n = rng() % 300;
    // A quarter of the bytes are FF, which makes long counts and text lengths common.
    for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(rng() % 4 == 0 ? 0xFF : rng());
    const DecodedPacket decoded = DecodePacket(bytes);
    // Every picked pair comes from the description, so the action name is never empty whatever the
    // body holds.
    EXPECT_FALSE(decoded.actionName.empty());
    EXPECT_TRUE(decoded.body.IsArray());
    EXPECT_FALSE(decoded.body.ToText().empty());
  }
  // Every prefix of a valid, compressed and uncompressed, bag reply.
  ByteStream body;
  // Bag reply: ints 100 and 5, then a count of 20 records of nine ints and one byte each, 37 bytes
  // per record.
  body.WriteInt(100);
  body.WriteInt(5);
  body.WriteShort(20);
  for (int r = 0; r < 20; ++r) {
    for (int k = 0; k < 9; ++k) body.WriteInt(r * 10 + k);
    body.WriteByte(r);
  }
  const std::string whole = HexBytes("A6 04") + body.GetData();  // Mod_Item_Base 166, get_player_pack_item_list 4
  ASSERT_EQ(DecodePacket(whole).actionName, "get_player_pack_item_list");
  EXPECT_EQ(DecodePacket(whole).body.At(2).Size(), 20u);
  const std::string packed = test::ZlibCompress(whole);
  // Every cut from empty to whole; cuts of 0 or 1 bytes leave the ids themselves incomplete.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    const DecodedPacket decoded = DecodePacket(whole.substr(0, cut));
    EXPECT_TRUE(decoded.body.IsEmpty() || decoded.body.IsArray());
  }
  // Cut compressed streams only have to return; their result is not checked.
  for (std::size_t cut = 0; cut <= packed.size(); ++cut) DecodePacket(packed.substr(0, cut));
  // Random bytes under a random type list of the wire names.
  const char* names[] = {"\"BooleanUtil\"", "\"ByteUtil\"",  "\"DoubleUtil\"", "\"FloatUtil\"", "\"IntUtil\"",
                         "\"LongUtil\"",    "\"ShortUtil\"", "\"StringUtil\"", "\"JSONUtil\"",  "\"X\""};
  // Builds a list of 0 to 4 entries, each a nested list with chance 1/4 while depth is under 4,
  // else one of the ten names; JSONUtil and "X" stand for names with nothing on the wire.
  std::function<std::string(int)> randomTypes = [&](int depth) {
    std::string out = "[";
    const int n = static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) {
      if (i) out += ",";
      out += (depth < 4 && rng() % 4 == 0) ? randomTypes(depth + 1) : names[rng() % 10];
    }
    return out + "]";
  };
  for (int round = 0; round < 2000; ++round) {
    // Up to 63 random bytes per round.
    std::string bytes(rng() % 64, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    ByteStream stream(bytes);
    const Json decoded = DecodeTypedValues(stream, Json::Parse(randomTypes(0)));
    EXPECT_TRUE(decoded.IsArray());
  }
}

}  // namespace
}  // namespace yz
