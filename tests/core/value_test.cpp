/*
 * Tests the Value type, its two binary forms and its JSON form. One nested record from
 * sample_record is the shared input: it is encoded and decoded whole, cut short, altered at random
 * and turned into JSON. The round-trip tests compare type as well as content, since an integer and
 * a real of equal size are different values. Pinned bytes fix the wire form, and hand-made inputs
 * cover what the decoder has to refuse.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/rng.h"
#include "core/value.h"
#include "core/value_json.h"

using vo::Value;
using vo::ValueDict;

namespace {

// The record mixes cases that are easy to lose on the way: a null inside a list, an integer beyond
// 32 bits, an empty dict, the same item twice and a key made of a digit. The vector's parts are
// exact in float, so they can be compared with doubles after JSON.
Value sample_record() {
  Value item = Value::dict({{"kind", "arma"}, {"slot", "weapon"}, {"rarity", 3}, {"ilvl", 12}});
  item["stats"] = Value::dict({{"forca", 7}, {"crit", 2.5}});
  item["runes"] = Value::list({Value(), "fogo", -4});
  item["pos"] = glm::vec3(1.5f, -2.0f, 300.25f);
  item["ok"] = true;
  Value rec = Value::dict({{"gold", int64_t(1) << 40}, {"name", "Ação Ünica"}});
  rec["bag"] = Value::list({item, item, Value::dict()});
  rec[Value(7).to_text()] = 0.1;
  return rec;
}

}  // namespace

TEST(Value, DictKeepsInsertionOrderAndIntRealApart) {
  Value d = Value::dict();
  d["z"] = 1;
  d["a"] = 2.0;
  d["m"] = "x";
  d["z"] = 3;  // overwrite keeps its place
  std::vector<std::string> keys;
  for (auto& [k, v] : d.as_dict()) keys.push_back(k.as_text());
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_TRUE(d.get("z").is_int());
  EXPECT_TRUE(d.get("a").is_real());
  EXPECT_EQ(d.get_int("a"), 2);
  EXPECT_EQ(d.get_int("missing", -1), -1);
  EXPECT_NE(Value(1), Value(1.0));
  // Copies share storage until written.
  Value c = d;
  // Writing through c must detach it first; otherwise d would change as well.
  c["a"] = 5;
  EXPECT_EQ(d.get_real("a"), 2.0);
  EXPECT_EQ(c.get_int("a"), 5);
}

TEST(Value, CodecRoundTripsEveryKind) {
  // -9007199254740993 is -(2^53 + 1), which a double cannot hold, so any detour through a real
  // would alter it.
  std::vector<Value> cases = {Value(),
                              Value(true),
                              Value(false),
                              Value(int64_t(-9007199254740993LL)),
                              Value(INT64_MIN),
                              Value(0.1),
                              Value(-0.0),
                              Value(""),
                              Value("olá, mundo"),
                              Value(glm::vec3(1, 2, 3)),
                              Value::list(),
                              Value::dict(),
                              sample_record()};
  Value int_keys = Value::dict();
  // The integer 3 and the text "3" are two keys and must not merge in decoding.
  int_keys.dict_mut().set(Value(3), "três");
  int_keys.dict_mut().set(Value("3"), "texto");
  cases.push_back(int_keys);
  // Where the wire form changes its choice of bytes: varint lengths, floats and doubles.
  for (int64_t i : {int64_t(63), int64_t(64), int64_t(-64), int64_t(-65), (int64_t(1) << 48) - 1,
                    int64_t(1) << 48, -(int64_t(1) << 48), -(int64_t(1) << 48) - 1, INT64_MAX})
    cases.emplace_back(i);
  // 0.5 and the largest float survive as four-byte floats; 7e38 is beyond float range, and 1e-45
  // would be rounded to the smallest float, so both need eight bytes.
  for (double d : {0.5, -1.25, 1e300, 3.4028234663852886e38, 7e38, 1e-45, HUGE_VAL, -HUGE_VAL})
    cases.emplace_back(d);
  // A length of 300 needs a two-byte varint.
  cases.push_back(Value(std::string(300, 'x')));
  for (vo::CodecForm form : {vo::CodecForm::Stored, vo::CodecForm::Wire}) {
    for (const Value& v : cases) {
      auto bytes = vo::encode(v, form);
      EXPECT_EQ(bytes.size(), vo::encoded_size(v, form));
      // This forces a fallback for large integers: INT64_MAX zig-zags to 2^64 - 2, a ten-byte
      // varint, so eleven bytes with its tag against nine in the stored form.
      EXPECT_LE(bytes.size(), vo::encoded_size(v)) << v.to_text();  // the wire form is never longer
      // The decoder isn't told the form; the tags alone have to tell it.
      auto back = vo::decode(bytes);
      ASSERT_TRUE(back.has_value()) << v.to_text();
      EXPECT_EQ(*back, v) << v.to_text();
      EXPECT_EQ(back->type(), v.type());
    }
  }
}

// The wire form of a relayed state entry, spelt out: the same values in 24 bytes instead of 50.
TEST(Value, WireFormBytesArePinned) {
  const Value entry = Value::list({Value(int64_t(4000)), Value(glm::vec3(1.0f, 2.0f, -3.0f)), Value(0.5),
                                   Value(2), Value("")});
  // 4000 zig-zags to 8000 = 62 * 128 + 64. The low seven bits go first with the continue bit set,
  // 0xC0, followed by 62, 0x3E.
  const std::vector<uint8_t> want = {
      0x45,                                    // list of five
      10, 0xC0, 0x3E,                          // int 4000: zig-zag 8000 as a varint
      5,  0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0xC0,  // vec3 as stored
      11, 0, 0, 0, 0x3F,                       // real 0.5 as a float
      0x82,                                    // int 2
      0x50};                                   // empty text
  std::vector<uint8_t> got = vo::encode(entry, vo::CodecForm::Wire);
  // List head 5, integer 9, vector 13, real 9, integer 9 and empty text 5 add up to 50.
  EXPECT_EQ(vo::encoded_size(entry), 50u);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(got, want);
  EXPECT_EQ(vo::decode(got).value(), entry);
  // Flags are their own tags; counts from 16 and whole numbers outside 0..127 go as varints; a
  // real a float does not hold keeps its eight bytes.
  EXPECT_EQ(vo::encode(Value::list({true, false, -1, 127, 128}), vo::CodecForm::Wire),
            (std::vector<uint8_t>{0x45, 9, 8, 10, 1, 0xFF, 10, 0x80, 0x02}));
  EXPECT_EQ(vo::encode(Value::dict({{"abc", Value::list()}}), vo::CodecForm::Wire),
            (std::vector<uint8_t>{0x61, 0x53, 'a', 'b', 'c', 0x40}));
  // Counts of 0 to 15 fit in the low half of the tag byte; 16 is the first that needs a tag and a
  // separate varint.
  std::vector<uint8_t> sixteen = vo::encode(Value(std::string(16, 'x')), vo::CodecForm::Wire);
  EXPECT_EQ(std::vector<uint8_t>(sixteen.begin(), sixteen.begin() + 2), (std::vector<uint8_t>{12, 16}));
  // 0.1 changes when narrowed to float, so both forms write the same bytes.
  EXPECT_EQ(vo::encode(Value(0.1), vo::CodecForm::Wire), vo::encode(Value(0.1)));
}

TEST(Value, DecoderRefusesTruncatedMutatedAndOversizedInput) {
  for (vo::CodecForm form : {vo::CodecForm::Stored, vo::CodecForm::Wire}) {
    auto bytes = vo::encode(sample_record(), form);
    // Every proper prefix has to fail, the empty one included.
    for (size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(vo::decode(std::span(bytes.data(), n)).has_value()) << "prefix " << n;
    auto trailing = bytes;
    // Bytes left over after a complete value make the whole input invalid.
    trailing.push_back(0);
    EXPECT_FALSE(vo::decode(trailing).has_value());

    vo::Pcg32 rng(99);
    for (int i = 0; i < 20000; ++i) {
      auto m = bytes;
      // One to four bytes are overwritten. The result may still be a valid encoding, so no verdict
      // on it is expected.
      int flips = 1 + int(rng.below(4));
      for (int f = 0; f < flips; ++f) m[rng.below(uint32_t(m.size()))] = uint8_t(rng.next_u32());
      (void)vo::decode(m);  // must not crash or hang
      std::vector<uint8_t> junk(rng.below(64));
      for (auto& b : junk) b = uint8_t(rng.next_u32());
      (void)vo::decode(junk);
    }
  }

  // A list claiming four billion elements with no bytes behind it is refused at once, in either
  // form; so are varints longer than ten bytes or past 64 bits, and unknown tags.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Counts are compared with the bytes that remain: the dict case claims three entries with two
  // bytes behind it. In the varint past 64 bits, nine bytes carry 63 bits, so the tenth may add
  // only bit 63, and 0x02 would be bit 64.
  const std::vector<Case> refused = {
      {"stored count of four billion", {uint8_t(Value::Type::List), 0xff, 0xff, 0xff, 0xff}},
      {"varint count of four billion", {13, 0xff, 0xff, 0xff, 0xff, 0x0f}},
      {"varint dict count beyond the bytes", {14, 3, 10, 0}},
      {"varint text beyond the bytes", {12, 4, 'a', 'b'}},
      {"eleven-byte varint", {10, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
      {"varint past 64 bits", {10, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}},
      {"truncated float", {11, 0, 0, 0x80}},
      {"unknown tag", {15}},
      {"unknown fixed-count tag", {0x70}},
      {"fixed-count list beyond the bytes", {0x43, 0x81}},
      {"fixed-count text beyond the bytes", {0x52, 'a'}},
  };
  for (const Case& c : refused) EXPECT_FALSE(vo::decode(c.bytes).has_value()) << c.what;
  // The bytes hold 2^64 - 1, an odd zig-zag number and so negative: -(2^63 - 1) - 1.
  EXPECT_EQ(vo::decode(std::vector<uint8_t>{10, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}).value(),
            Value(INT64_MIN));  // the longest varint there is

  vo::DecodeLimits lim;
  lim.max_depth = 4;
  Value deep = Value::list();
  // Six wraps around an empty list make seven levels, past the limit of 4.
  for (int i = 0; i < 6; ++i) deep = Value::list({deep});
  EXPECT_FALSE(vo::decode(vo::encode(deep), lim).has_value());
  // Resetting to the defaults leaves one limit in force at a time, so a refusal can be put down to
  // it.
  lim = {};
  lim.max_count = 3;
  EXPECT_FALSE(vo::decode(vo::encode(Value::list({1, 2, 3, 4})), lim).has_value());
  EXPECT_TRUE(vo::decode(vo::encode(Value::list({1, 2, 3})), lim).has_value());
  lim = {};
  lim.max_text = 4;
  EXPECT_FALSE(vo::decode(vo::encode(Value("cinco")), lim).has_value());
  lim = {};
  lim.max_total = 8;
  // The same text decodes under the default limits, which shows that max_total causes the refusal
  // below.
  EXPECT_FALSE(vo::decode(vo::encode(Value("longer than eight"))).value() == Value() );
  EXPECT_FALSE(vo::decode(vo::encode(Value("longer than eight")), lim).has_value());
}

TEST(Value, JsonKeepsIntsRealsOrderAndRefusesBadText) {
  Value v = sample_record();
  auto text = vo::to_json_text(v);
  auto back = vo::parse_json_text(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->get("gold").is_int());
  EXPECT_TRUE(back->get("7").is_real());
  EXPECT_EQ(back->get("name").as_text(), "Ação Ünica");
  // JSON has no vector type, so a vec3 comes back as a list of three reals.
  EXPECT_EQ(back->get("bag").at(0).get("pos"), Value::list({1.5, -2.0, 300.25}));
  EXPECT_EQ(vo::to_json_text(*back), text);
  EXPECT_EQ(vo::to_json_text(Value::dict({{"b", 1}, {"a", 2.5}})), R"({"b":1,"a":2.5})");
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "nul"}) EXPECT_FALSE(vo::parse_json_text(bad)) << bad;
  // The brackets balance, so it is the depth that has to be refused, before recursion can use up
  // the stack.
  EXPECT_FALSE(vo::parse_json_text(std::string(5000, '[') + std::string(5000, ']')));
}
