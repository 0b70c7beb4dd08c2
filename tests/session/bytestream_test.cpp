// The byte stream: its byte examples as tables of cases, reads past
// the end, and random operations that must never leave the bounds.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "session/codec/byte_stream.h"
#include "support/protocol_fixtures.h"

namespace yz {
namespace {

using test::HexBytes;
using test::ToHex;

// Each read is a lambda widened to int64_t, so one table can mix byte, short, int and boolean
// reads.
struct ReadCase {
  const char* name;
  const char* bytes;
  std::function<int64_t(ByteStream&)> read;
  int64_t expected;
  int32_t positionAfter;
};

// A read with too few bytes takes what is there and fills the low end with zeros: "12 34" as an
// int is 0x12340000 = 305397760, and a lone 01 as an int64 is 1 << 56. Any nonzero byte reads as
// true.
TEST(ByteStreamTest, TypedReadsAsTheExamplesGiveThem) {
  const ReadCase cases[] = {
      {"byte of a new stream", "", [](ByteStream& s) { return s.ReadByte(); }, 0, 0},
      {"int of a new stream", "", [](ByteStream& s) { return s.ReadInt(); }, 0, 0},
      {"int over two bytes", "12 34", [](ByteStream& s) { return s.ReadInt(); }, 305397760, 2},
      {"short FF FE", "FF FE", [](ByteStream& s) { return s.ReadShort(); }, -2, 2},
      {"unsigned short FF FE", "FF FE", [](ByteStream& s) { return s.ReadUnsignedShort(); }, 65534, 2},
      {"int FF FF FF FF", "FF FF FF FF", [](ByteStream& s) { return s.ReadInt(); }, -1, 4},
      {"unsigned int FF FF FF FF", "FF FF FF FF", [](ByteStream& s) { return s.ReadUnsignedInt(); }, 4294967295LL, 4},
      {"boolean 02", "02", [](ByteStream& s) { return s.ReadBoolean() ? 1 : 0; }, 1, 1},
      {"boolean 00", "00", [](ByteStream& s) { return s.ReadBoolean() ? 1 : 0; }, 0, 1},
      {"byte FF", "FF", [](ByteStream& s) { return s.ReadByte(); }, 255, 1},
      {"int64", "00 00 00 01 00 00 00 02", [](ByteStream& s) { return s.ReadInt64(); }, 4294967298LL, 8},
      {"int64 of one byte", "01", [](ByteStream& s) { return s.ReadInt64(); }, int64_t{1} << 56, 1},
  };
  for (const ReadCase& c : cases) {
    ByteStream stream(HexBytes(c.bytes));
    EXPECT_EQ(c.read(stream), c.expected) << c.name;
    EXPECT_EQ(stream.GetPosition(), c.positionAfter) << c.name;
    EXPECT_LE(stream.GetPosition(), stream.GetLength()) << c.name;
  }
}

struct WriteCase {
  const char* name;
  std::function<void(ByteStream&)> write;
  const char* expected;
};

// Values are cut to the field's width: 70000 leaves 70000 - 65536 = 4464 = 0x1170, and 0x1FF
// leaves FF. WriteUTF prefixes a two-byte count of UTF-8 bytes, six for the two characters.
// WriteOrdered writes nothing when given fewer bytes than its count and reverses them otherwise.
// WriteMultiByte defaults to gbk, matches charset names without regard to case, and writes nothing
// for a charset it does not know.
TEST(ByteStreamTest, TypedWritesAsTheExamplesGiveThem) {
  const WriteCase cases[] = {
      {"short -2", [](ByteStream& s) { s.WriteShort(-2); }, "FF FE"},
      {"unsigned short 70000", [](ByteStream& s) { s.WriteUnsignedShort(70000); }, "11 70"},
      {"int 5", [](ByteStream& s) { s.WriteInt(5); }, "00 00 00 05"},
      {"float 1.5", [](ByteStream& s) { s.WriteFloat(1.5f); }, "3F C0 00 00"},
      {"double 1.5", [](ByteStream& s) { s.WriteDouble(1.5); }, "3F F8 00 00 00 00 00 00"},
      {"utf of 名字", [](ByteStream& s) { s.WriteUTF("名字"); }, "00 06 E5 90 8D E5 AD 97"},
      {"utf of empty text", [](ByteStream& s) { s.WriteUTF(""); }, "00 00"},
      {"utf bytes", [](ByteStream& s) { s.WriteUTFBytes("ab"); }, "61 62"},
      {"byte 0x1FF", [](ByteStream& s) { s.WriteByte(0x1FF); }, "FF"},
      {"boolean",
       [](ByteStream& s) {
         s.WriteBoolean(true);
         s.WriteBoolean(false);
       },
       "01 00"},
      {"unsigned int", [](ByteStream& s) { s.WriteUnsignedInt(0x1FFFFFFFFLL); }, "FF FF FF FF"},
      {"int64 -2", [](ByteStream& s) { s.WriteInt64(-2); }, "FF FF FF FF FF FF FF FE"},
      {"ordered 2 of 4", [](ByteStream& s) { s.WriteOrdered(HexBytes("01 02"), 4); }, ""},
      {"ordered 4", [](ByteStream& s) { s.WriteOrdered(HexBytes("04 03 02 01"), 4); }, "01 02 03 04"},
      {"multibyte gbk", [](ByteStream& s) { s.WriteMultiByte("名", "gbk", true); }, "C3 FB"},
      {"multibyte default", [](ByteStream& s) { s.WriteMultiByte("名"); }, "C3 FB"},
      {"multibyte utf-8", [](ByteStream& s) { s.WriteMultiByte("名", "Utf-8", true); }, "E5 90 8D"},
      {"multibyte other", [](ByteStream& s) { s.WriteMultiByte("名", "latin1", true); }, ""},
  };
  for (const WriteCase& c : cases) {
    ByteStream stream;
    c.write(stream);
    EXPECT_EQ(ToHex(stream.GetData()), c.expected) << c.name;
    // After each write the position sits at the end.
    EXPECT_EQ(stream.GetPosition(), stream.GetLength()) << c.name;
  }
}

// 16909060 is 0x01020304; written at offset 1 over the existing bytes, it leaves the position at 0
// and the length at 5.
TEST(ByteStreamTest, WriteIntOverwritesInPlaceOnlyWhenItFits) {
  ByteStream stream(HexBytes("00 00 00 00 00"));
  stream.WriteInt(16909060, 1, true);
  EXPECT_EQ(ToHex(stream.GetData()), "00 01 02 03 04");
  EXPECT_EQ(stream.GetPosition(), 0);
  EXPECT_EQ(stream.GetLength(), 5);

  ByteStream other(HexBytes("00 00 00 00 00"));
  // Offset 3 plus four bytes passes the length of 5, so the int is appended instead, making nine
  // bytes.
  other.WriteInt(9, 3, true);
  EXPECT_EQ(ToHex(other.GetData()), "00 00 00 00 00 00 00 00 09");
}

TEST(ByteStreamTest, SetDataAndSetPositionClamp) {
  ByteStream stream;
  // SetData returns the position it sets, 4 here; the next byte still goes at the end while the
  // position moves to 5.
  EXPECT_EQ(stream.SetData(std::string(10, 'x'), 4, true), 4);
  stream.WriteByte(7);
  EXPECT_EQ(stream.GetLength(), 11);
  EXPECT_EQ(stream.GetPosition(), 5);
  EXPECT_EQ(stream.GetData().back(), '\x07');

  // With the third argument false the position is 0; with true, 40 clamps to the length of 10.
  EXPECT_EQ(stream.SetData(std::string(10, 'x'), 4, false), 0);
  EXPECT_EQ(stream.SetData(std::string(10, 'x'), 40, true), 10);
  EXPECT_EQ(stream.SetPosition(-5), 0);
  EXPECT_EQ(stream.SetPosition(stream.GetLength() + 9), stream.GetLength());
}

TEST(ByteStreamTest, ReadsPastTheEndGiveZerosAndStopAtTheEnd) {
  ByteStream stream(HexBytes("01 02 03"));
  // Asking for five of three bytes gives the three there are.
  EXPECT_EQ(ToHex(stream.ReadBytes(5)), "01 02 03");
  EXPECT_EQ(stream.GetPosition(), 3);
  EXPECT_EQ(stream.ReadBytes(0), "");
  // At the end every read gives zero or empty text and leaves the position at 3.
  EXPECT_EQ(stream.ReadByte(), 0);
  EXPECT_EQ(stream.ReadUTF(), "");
  EXPECT_EQ(stream.ReadDouble(), 0.0);
  EXPECT_EQ(stream.GetPosition(), 3);
  EXPECT_EQ(stream.BytesAvailable(), 0);

  ByteStream shortValue(HexBytes("12"));
  // The missing second byte counts as zero, so 12 becomes 0x1200.
  EXPECT_EQ(shortValue.ReadShort(), 0x1200);
}

TEST(ByteStreamTest, TextsAreUtf8InsideAndGbkOnlyWhereAsked) {
  ByteStream gbk(HexBytes("C3 FB"));
  EXPECT_EQ(gbk.ReadMultiByte(2, "gbk", true), "名");

  ByteStream other(HexBytes("C3 FB 00 00"));
  // An unknown charset gives empty text and does not move the position; a count of 0 also reads
  // nothing.
  EXPECT_EQ(other.ReadMultiByte(4, "ISO-8859-1", true), "");
  EXPECT_EQ(other.GetPosition(), 0);
  EXPECT_EQ(other.ReadMultiByte(0), "");
  EXPECT_EQ(other.ReadMultiByte(4), "名");  // ends at the zero byte, consumes all four
  EXPECT_EQ(other.GetPosition(), 4);

  ByteStream utf(HexBytes("00 05 61 00 62 FF 63"));
  EXPECT_EQ(utf.ReadUTF(), "a");  // the text ends at the first zero byte
  // The position moves past the two-byte prefix and the full count of 5, to 7, even though the
  // text stopped earlier.
  EXPECT_EQ(utf.GetPosition(), 7);

  // A byte that is not valid UTF-8 becomes ?.
  EXPECT_EQ(Utf8BytesToLocalText(HexBytes("61 FF 62")), "a?b");
  EXPECT_EQ(Utf8BytesToLocalText("名字"), "名字");
  EXPECT_EQ(TextToUtf8Bytes(""), "");
}

TEST(ByteStreamTest, LittleEndianReversesTheOrder) {
  ByteStream stream;
  stream.SetLittleEndian(1);
  stream.WriteInt(0x01020304);
  stream.WriteShort(-2);
  EXPECT_EQ(ToHex(stream.GetData()), "04 03 02 01 FE FF");
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadInt(), 0x01020304);
  EXPECT_EQ(stream.ReadShort(), -2);
  EXPECT_EQ(ToHex(stream.ReadOrdered(2)), "00 00");  // past the end: zeros
  stream.SetLittleEndian(2);
  // SetLittleEndian(2) does not turn it on, so littleEndian() then reads 0.
  EXPECT_EQ(stream.littleEndian(), 0);

  ByteStream ordered(HexBytes("01 02"));
  // In the default order ReadOrdered returns the bytes reversed, just as WriteOrdered wrote them
  // reversed above.
  EXPECT_EQ(ToHex(ordered.ReadOrdered(2)), "02 01");
}

TEST(ByteStreamTest, DatesTravelAsMillisecondsSince1970) {
  // One day and one hour past kUnixEpochDateTime gives 86400000 + 3600000 = 90000000 milliseconds.
  const DateTimeValue dayAndAnHour = kUnixEpochDateTime + 1.0 + 1.0 / 24.0;
  EXPECT_DOUBLE_EQ(DateToMilliseconds(dayAndAnHour), 86400000.0 + 3600000.0);
  // The fraction of a second travels too.
  const struct {
    double seconds;
    double milliseconds;
  } fractions[] = {{1.5, 1500.0}, {0.7, 700.0}, {0.0, 0.0}, {86399.999, 86399999.0}, {-1.25, -1250.0}};
  for (const auto& f : fractions) {
    EXPECT_DOUBLE_EQ(DateToMilliseconds(kUnixEpochDateTime + f.seconds / 86400.0), f.milliseconds) << f.seconds;
  }
  ByteStream stream;
  stream.WriteDate(dayAndAnHour);
  stream.SetPosition(0);
  // A written date read back splits into the epoch year, the second day and hour 1.
  const DateTimeFields f = SplitDateTime(stream.ReadDate());
  EXPECT_EQ(f.year, 1970);
  EXPECT_EQ(f.day, 2);
  EXPECT_EQ(f.hour, 1);
}

TEST(ByteStreamTest, ObjectEncodingAndObjectOperations) {
  ByteStream stream(HexBytes("0A 0B"));
  // A new stream's encoding is 3; asking for 1 returns 3, while 0 is taken.
  EXPECT_EQ(stream.objectEncoding(), 3);
  EXPECT_EQ(stream.SetObjectEncoding(1), 3);
  EXPECT_EQ(stream.SetObjectEncoding(0), 0);
  // Reading and writing whole objects is tested with the codecs
  // (tests/serialization).
}

TEST(ByteStreamTest, CopiesAreIndependentAndReleaseEmpties) {
  ByteStream stream(HexBytes("01 02"));
  stream.ReadByte();
  // The copy takes the bytes and the position of 1 left by the ReadByte; its write appends, giving
  // length 3 and position 2, while the source keeps its two bytes.
  ByteStream copy = ByteStream::CopyFrom(stream);
  copy.WriteByte(3);
  EXPECT_EQ(stream.GetLength(), 2);
  EXPECT_EQ(copy.GetLength(), 3);
  EXPECT_EQ(copy.GetPosition(), 2);
  // Release empties the stream and resets the position.
  stream.Release();
  EXPECT_EQ(stream.GetLength(), 0);
  EXPECT_EQ(stream.GetPosition(), 0);
  // InitByteStream also empties the stream and leaves the encoding at 3.
  InitByteStream(copy);
  EXPECT_EQ(copy.GetLength(), 0);
  EXPECT_EQ(copy.objectEncoding(), 3);
}

TEST(ByteStreamTest, RandomOperationsStayInBounds) {
  // A fixed seed repeats the same 200 rounds on every run.
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(rng() % 40, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    ByteStream stream(bytes);
    for (int op = 0; op < 60; ++op) {
      switch (rng() % 14) {
        case 0:
          stream.ReadByte();
          break;
        case 1:
          stream.ReadShort();
          break;
        case 2:
          stream.ReadInt();
          break;
        case 3:
          stream.ReadDouble();
          break;
        case 4:
          stream.ReadUTF();
          break;
        case 5:
          // Counts from -10 to 89 include both negative and oversized requests.
          stream.ReadBytes(static_cast<int32_t>(rng() % 100) - 10);
          break;
        case 6:
          stream.ReadMultiByte(static_cast<int32_t>(rng() % 20) - 2);
          break;
        case 7:
          // Counts of up to two million are far past the end of any stream built here.
          stream.ReadOrdered(static_cast<int32_t>(rng() % 2000000));
          break;
        case 8:
          stream.SetPosition(static_cast<int32_t>(rng() % 80) - 20);
          break;
        case 9:
          // Offsets of up to 49 fall both inside and past the stream, so WriteInt takes both its
          // in-place path and its append path.
          stream.WriteInt(static_cast<int32_t>(rng()), static_cast<int32_t>(rng() % 50), rng() % 2);
          break;
        case 10:
          stream.ReadInt64();
          break;
        case 11:
          stream.SetLittleEndian(static_cast<int32_t>(rng() % 2));
          break;
        case 12:
          stream.ReadUTFBytes(static_cast<int32_t>(rng() % 50));
          break;
        case 13:
          stream.ReadDate();
          break;
      }
      // The bounds are checked after every operation, not only at the end of a round, so the first
      // operation to leave them stops the test.
      ASSERT_GE(stream.GetPosition(), 0);
      ASSERT_LE(stream.GetPosition(), stream.GetLength());
    }
  }
}

}  // namespace
}  // namespace yz
