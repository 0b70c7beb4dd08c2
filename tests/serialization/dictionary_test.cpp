// The Dictionary's store semantics, its coercions and its JSON text.
#include <gtest/gtest.h>

#include <cmath>

#include "amf_test_support.h"
#include "serialization/coercion.h"
#include "serialization/date_time.h"

namespace yz {
namespace {

using Kind = Variant::Kind;
using test::Dict;

// Keys fills a vector passed in; wrapping it lets a check compare the whole key order in one
// EXPECT_EQ.
std::vector<std::string> KeysOf(Dictionary& d) {
  std::vector<std::string> keys;
  d.Keys(keys);
  return keys;
}

// Turns calendar fields into a DateTimeValue, with the time parts defaulting to midnight; if
// MakeDate refuses the fields the check fails and 0 comes back.
DateTimeValue DateOf(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  DateTimeValue out = 0;
  EXPECT_TRUE(MakeDate({y, mo, d, h, mi, s}, out));
  return out;
}

// Setting an existing key replaces the value in its first place, so "b" stays ahead of "a"; keys
// are case-sensitive and the empty key is refused, which leaves three keys.
TEST(DictionaryTest, KeepsInsertionOrderAndExactKeys) {
  Dictionary d;
  d.SetNumber("b", 1);
  d.SetNumber("a", 2);
  d.SetNumber("b", 3);
  d.SetText("A", "upper");
  d.SetText("", "ignored");
  EXPECT_EQ(KeysOf(d), (std::vector<std::string>{"b", "a", "A"}));
  EXPECT_EQ(d.GetNumber("b"), 3);
  EXPECT_EQ(d.GetText("A"), "upper");
  EXPECT_FALSE(d.Exists("B"));

  // A missing key reads as empty and is not added.
  EXPECT_TRUE(d.GetItem("missing").IsEmpty());
  EXPECT_EQ(d.TypeOf("missing"), Kind::Empty);
  EXPECT_EQ(d.GetText("missing"), "");
  EXPECT_FALSE(d.GetBoolean("missing"));
  // Still three: none of the four reads of "missing" above added it.
  EXPECT_EQ(d.Count(), 3);

  // Removing and renaming keep the order; the open cases change nothing.
  d.RenameKey("a", "c");
  d.RenameKey("missing", "d");
  // Renaming onto a name already taken ("A") changes nothing: both "b" and "A" stay, as the next
  // check shows.
  d.RenameKey("b", "A");
  d.Remove("missing");
  EXPECT_EQ(KeysOf(d), (std::vector<std::string>{"b", "c", "A"}));
  d.Remove("b");
  EXPECT_EQ(KeysOf(d), (std::vector<std::string>{"c", "A"}));
  d.RemoveAll();
  EXPECT_EQ(d.Count(), 0);
}

// After 500 inserts and 250 removes of the even keys, lookups must still find each odd key, and a
// rename keeps the old key's first place.
TEST(DictionaryTest, LargeStoresFindEveryKeyAfterRemovesAndRenames) {
  Dictionary d;
  for (int i = 0; i < 500; ++i) d.SetNumber("k" + std::to_string(i), i);
  for (int i = 0; i < 500; i += 2) d.Remove("k" + std::to_string(i));
  d.RenameKey("k1", "first");
  // Setting an existing key changes its value only, so "k3" stays second behind "first".
  d.SetNumber("k3", -3);  // replaced in place
  EXPECT_EQ(d.Count(), 250);
  EXPECT_EQ(KeysOf(d).front(), "first");
  EXPECT_EQ(KeysOf(d)[1], "k3");
  EXPECT_EQ(d.GetNumber("k3"), -3);
  EXPECT_EQ(d.GetNumber("k499"), 499);
  EXPECT_FALSE(d.Exists("k498"));
  EXPECT_FALSE(d.Exists("k1"));
}

TEST(DictionaryTest, HandlesAndVariantsShareOneStore) {
  Dictionary a;
  Dictionary b = a;  // no store yet: each makes its own on first use
  a.SetNumber("x", 1);
  // Copied after a's store exists, c shares it: the "y" set through c lands in a.
  Dictionary c = a;
  c.SetNumber("y", 2);
  Variant v = a.ToVariant();
  Dictionary d;
  // FromVariant on a's variant attaches d to the same store, so "z" shows in a as well.
  d.FromVariant(v);
  d.SetNumber("z", 3);
  EXPECT_EQ(KeysOf(a), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(b.Count(), 0);

  // SetComObject drops the handle's store without touching it.
  c.SetComObject(nullptr);
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(a.Count(), 3);

  // A nested dictionary is shared with its parent's member ...
  Dictionary parent;
  // SetDictionary keeps a's store itself rather than a snapshot, so the write through
  // GetDictionary reaches a.
  parent.SetDictionary("child", a);
  parent.GetDictionary("child").SetNumber("w", 4);
  EXPECT_EQ(a.GetNumber("w"), 4);
  // ... and a member that holds none gives a new store that is not stored.
  parent.SetNumber("n", 1);
  // "n" holds a number, so GetDictionary hands back a detached store; the write to "q" is lost and
  // "n" stays a Number.
  parent.GetDictionary("n").SetNumber("q", 1);
  EXPECT_EQ(parent.TypeOf("n"), Kind::Number);
  EXPECT_EQ(parent.GetDictionary("missing").Count(), 0);
  EXPECT_FALSE(parent.Exists("missing"));
}

// Copying the array out copies its elements, so setting copy[0] to 9 leaves the stored 1; the
// dictionary element still names inner's store, so v = 2 written through it shows in the stored
// list.
TEST(DictionaryTest, CopiesOfVariantsCopyArraysButShareStores) {
  Dictionary inner;
  inner.SetNumber("v", 1);
  Dictionary d;
  d.SetVariantArray("list", {Variant::Number(1), inner.ToVariant()});
  std::vector<Variant> copy;
  ASSERT_EQ(d.GetVariantArray("list", copy), 2);
  copy[0] = Variant::Number(9);
  Dictionary viaCopy;
  viaCopy.FromVariant(copy[1]);
  viaCopy.SetNumber("v", 2);
  EXPECT_EQ(JsonValueText(d.GetItem("list")), "[1,{\"v\":2}]");
}

TEST(DictionaryTest, ArraySettersAndGetters) {
  Dictionary d;
  d.SetNumberArray("n", {1, 2.5});
  d.SetTextArray("t", {"x", "12"});
  d.SetBooleanArray("b", {true, false});
  d.SetBytes("bytes", std::string("\x01\xFF", 2));
  // A count of 0 still stores an empty VariantArray, a negative count stores nothing, and a count
  // of 2 makes two elements that each read as an empty Dictionary.
  d.SetEmptyArray("e0", 0);
  d.SetEmptyArray("neg", -1);
  d.SetEmptyArray("e2", 2);
  EXPECT_EQ(d.TypeOf("n"), Kind::NumberArray);
  EXPECT_EQ(d.TypeOf("t"), Kind::TextArray);
  EXPECT_EQ(d.TypeOf("b"), Kind::LogicalArray);
  EXPECT_EQ(d.TypeOf("bytes"), Kind::NumberArray);
  EXPECT_EQ(d.TypeOf("e0"), Kind::VariantArray);
  EXPECT_FALSE(d.Exists("neg"));

  std::vector<double> numbers;
  // Text elements convert by the ToNumber rules: "x" gives 0 and "12" gives 12.
  EXPECT_EQ(d.GetNumberArray("t", numbers), 2);
  EXPECT_EQ(numbers, (std::vector<double>{0, 12}));
  // Stored bytes read as unsigned, so 0xFF gives 255 rather than -1.
  EXPECT_EQ(d.GetNumberArray("bytes", numbers), 2);
  EXPECT_EQ(numbers, (std::vector<double>{1, 255}));
  std::vector<std::string> texts;
  EXPECT_EQ(d.GetTextArray("n", texts), 2);
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2.5"}));
  // A missing key returns 0 and empties the vector, which held two texts before.
  EXPECT_EQ(d.GetTextArray("missing", texts), 0);
  EXPECT_TRUE(texts.empty());
  std::vector<Dictionary> dictionaries;
  EXPECT_EQ(d.GetDictionaryArray("e2", dictionaries), 2);
  EXPECT_EQ(dictionaries[0].Count(), 0);
  EXPECT_EQ(d.GetBytes("bytes"), std::string("\x01\xFF", 2));
  // "n" is also a NumberArray, yet GetBytes gives empty text for it, so TypeOf alone does not tell
  // whether GetBytes returns data.
  EXPECT_EQ(d.GetBytes("n"), "");
}

TEST(CoercionTest, TheConversionTable) {
  // ToNumber of a Date returns its DateTimeValue unchanged, so the same value serves as the row's
  // expected number.
  const DateTimeValue newYear = DateOf(2013, 1, 2, 3, 4, 5);
  struct Case {
    const char* name;
    Variant value;
    double number;
    const char* text;
    bool logical;
  };
  // Rows worth noting: logical true is -1 as a number; text "TRUE" is true but its number is 0;
  // numeric text may carry spaces and an exponent but not trailing letters or "inf"; a third
  // prints 15 significant digits; arrays and objects give 0, empty text and false.
  const Case cases[] = {
      {"empty", Variant(), 0, "", false},
      {"null", Variant::Null(), 0, "", false},
      {"error", Variant::Error(5), 0, "", false},
      {"whole number", Variant::Number(42), 42, "42", true},
      {"fraction", Variant::Number(1.0 / 3), 1.0 / 3, "0.333333333333333", true},
      {"large", Variant::Number(1e20), 1e20, "1e+20", true},
      {"zero", Variant::Number(0), 0, "0", false},
      {"true", Variant::Logical(true), -1, "True", true},
      {"false", Variant::Logical(false), 0, "False", false},
      {"decimal text", Variant::Text(" -12.5 "), -12.5, " -12.5 ", true},
      {"exponent text", Variant::Text("1e3"), 1000, "1e3", true},
      {"text true", Variant::Text("TRUE"), 0, "TRUE", true},
      {"text false", Variant::Text("False"), 0, "False", false},
      {"zero text", Variant::Text("0"), 0, "0", false},
      {"partial number", Variant::Text("12abc"), 0, "12abc", false},
      {"inf text", Variant::Text("inf"), 0, "inf", false},
      {"date", Variant::Date(newYear), newYear, "2013-01-02 03:04:05", true},
      {"array", test::Numbers({1}), 0, "", false},
      {"object", Dict().Num("a", 1), 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(ToNumber(c.value), c.number);
    EXPECT_EQ(ToText(c.value), c.text);
    EXPECT_EQ(ToBoolean(c.value), c.logical);
  }
}

TEST(CoercionTest, DatesFromOtherKindsAndFailedDates) {
  // Empty gives 0, but Null falls into the failure list below: the two kinds do not convert alike.
  EXPECT_EQ(ToDate(Variant()), 0);
  // A number passes through as the date value, and logical true becomes -1 as in ToNumber.
  EXPECT_EQ(ToDate(Variant::Number(41597.5)), 41597.5);
  EXPECT_EQ(ToDate(Variant::Logical(true)), -1);
  EXPECT_EQ(ToDate(Variant::Text("2013-11-19 08:05")), DateOf(2013, 11, 19, 8, 5));
  EXPECT_EQ(ToDate(Variant::Text("2013-11-19")), DateOf(2013, 11, 19));
  // Failures give 0100-01-01 00:00:00.
  for (const Variant& bad : {Variant::Text("2013-02-30"), Variant::Text("soon"), Variant::Number(1e12), Variant::Null(),
                             test::Numbers({1})}) {
    EXPECT_EQ(ToDate(bad), kEarliestDate);
  }
  const CalendarTime earliest = SplitDate(kEarliestDate);
  EXPECT_EQ(earliest.year, 100);
  EXPECT_EQ(earliest.month, 1);
  EXPECT_EQ(earliest.day, 1);
  Dictionary d;
  d.SetText("t", "no date");
  EXPECT_EQ(d.GetDate("t"), kEarliestDate);
}

// The writer's number format differs from ToText's: a third prints 13 significant digits here
// against 15 there. Empty, Error and Null elements all print null, and bytes print as numbers.
TEST(JsonTextTest, ValuesAsTheWriterPrintsThem) {
  Dictionary nested;
  nested.SetNumber("c", 2);
  struct Case {
    const char* name;
    Variant value;
    const char* json;
  };
  // Dates print in the quoted form shown, adding hour, minute and second parts up to the last one
  // that is not zero; a zero part before it still prints, as 8时0分7秒 shows.
  const Case cases[] = {
      {"empty dictionary", Dict(), "{}"},
      {"members", Dict().Num("a", 1).Bool("b", true), "{\"a\":1,\"b\":true}"},
      {"half", Variant::Number(0.5), "0.5"},
      {"hundred", Variant::Number(100), "100"},
      {"third", Variant::Number(1.0 / 3), "0.3333333333333"},
      {"large", Variant::Number(1e21), "1e+21"},
      {"small", Variant::Number(1e-7), "1e-07"},
      {"infinity", Variant::Number(INFINITY), "inf"},
      {"array", Variant::Array(Kind::VariantArray, {Variant::Number(1), Variant(), nested.ToVariant()}),
       "[1,null,{\"c\":2}]"},
      {"empty array", Variant::EmptyArray(0), "[]"},
      {"nested arrays", Variant::Array(Kind::VariantArray, {test::Numbers({1, 2}), Variant::EmptyArray(0)}),
       "[[1,2],[]]"},
      {"bytes", Variant::Bytes(std::string("\x00\xFF", 2)), "[0,255]"},
      {"null error other", Variant::Array(Kind::VariantArray, {Variant::Error(1), Variant::Null()}), "[null,null]"},
      {"midnight", Variant::Date(DateOf(2013, 11, 19)), "\"2013年11月19日\""},
      {"hour only", Variant::Date(DateOf(2013, 11, 19, 8)), "\"2013年11月19日8时\""},
      {"minutes", Variant::Date(DateOf(2013, 11, 19, 8, 5)), "\"2013年11月19日8时5分\""},
      {"seconds", Variant::Date(DateOf(2013, 11, 19, 8, 0, 7)), "\"2013年11月19日8时0分7秒\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JsonValueText(c.value), c.json);
  }
}

TEST(JsonTextTest, ModesEscapeNamesAndTexts) {
  Dictionary d;
  d.SetText("ab", "a/\"b");
  EXPECT_EQ(d.ToJson(0, true), "{\"ab\":\"a/\"b\"}");
  EXPECT_EQ(d.ToJson(1, true), "{\"ab\":\"a\\/\\\"b\"}");
  EXPECT_EQ(d.ToJson(2, true), "{\"ab\":\"\\u0061\\u002f\\u0022\\u0062\"}");
  EXPECT_EQ(d.ToJson(3, true), "{\"\\u0061\\u0062\":\"\\u0061\\u002f\\u0022\\u0062\"}");
  EXPECT_EQ(d.ToJson(7, true), d.ToJson(0, true));
  // With the second argument false, mode 3 prints like the no-argument ToJson().
  EXPECT_EQ(d.ToJson(3, false), d.ToJson());

  // Backslash, quote, slash and the five control characters shown get escapes, while \x01 and
  // non-ASCII text pass through unchanged.
  EXPECT_EQ(EscapeJsonText("\\\"/\r\n\t\b\f\x01中"), "\\\\\\\"\\/\\r\\n\\t\\b\\f\x01中");
  EXPECT_EQ(UnicodeEscapeText("中😀"), "\\u4e2d\\ud83d\\ude00");
  EXPECT_EQ(UnicodeEscapeText(""), "");
  EXPECT_EQ(UnicodeEscapeText("\xFF"), "\\ufffd");
}

TEST(JsonTextTest, ADictionaryHoldingItselfPrintsNullWhereItRecurs) {
  Dictionary d;
  d.SetNumber("a", 1);
  d.SetDictionary("self", d);
  d.SetVariantArray("list", {d.ToVariant()});
  EXPECT_EQ(d.ToJson(), "{\"a\":1,\"self\":null,\"list\":[null]}");

  // Past the nesting limit the rest prints as null.
  Variant deep = Variant::Number(1);
  // 300 levels go past the nesting limit, so the innermost 1 is never reached and null prints in
  // its place.
  for (int i = 0; i < 300; ++i) deep = Variant::Array(Kind::VariantArray, {deep});
  const std::string text = JsonValueText(deep);
  EXPECT_EQ(text.find('1'), std::string::npos);
  EXPECT_NE(text.find("null"), std::string::npos);
  d.RemoveAll();  // break the cycle so the store can go
}

}  // namespace
}  // namespace yz
