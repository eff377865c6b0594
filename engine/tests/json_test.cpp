#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/record.hpp"
#include "json_test_support.hpp"

namespace qj = quorvexia::engine::json;

using quorvexia::engine::test::read_error;

namespace json_test {

// ---- a small record family used to exercise the generic reader -------------

enum class Mode : std::uint8_t { Off, On, Auto };
constexpr std::string_view kModeNames[] = {"Off", "On", "Auto"};
constexpr qj::Alias kModeAliases[] = {{"Enabled", 1}};
const qj::EnumSpec kModeSpec{kModeNames, kModeAliases};

enum class Pair : std::uint8_t { Seconds, Beats };
constexpr std::string_view kPairNames[] = {"Seconds", "Beats"};
const qj::EnumSpec kPairSpec{kPairNames};

struct Inner {
  float gain = 1.0f;
  std::uint8_t steps = 4;
  friend bool operator==(const Inner&, const Inner&) = default;
};

struct Outer {
  Mode mode = Mode::Off;
  std::uint32_t min_run = 8;
  std::optional<std::string> label;
  std::vector<Inner> items;
  Inner inner{2.0f, 9};
  friend bool operator==(const Outer&, const Outer&) = default;
};

}  // namespace json_test

namespace quorvexia::engine::json {
// Found by ordinary lookup from the generic templates (the test types live in
// the test's own namespace, so they are declared here).
Status read_json(Reader& r, Node v, json_test::Mode& out) {
  return read_enum(r, v, json_test::kModeSpec, out);
}
void write_json(Writer& w, json_test::Mode m) { write_enum(w, json_test::kModeSpec, m); }
Status read_json(Reader& r, Node v, json_test::Pair& out) {
  return read_enum(r, v, json_test::kPairSpec, out);
}
void write_json(Writer& w, json_test::Pair m) { write_enum(w, json_test::kPairSpec, m); }

const auto kInner = record<json_test::Inner>("Inner", field("gain", &json_test::Inner::gain),
                                             field("steps", &json_test::Inner::steps).required());
Status read_json(Reader& r, Node v, json_test::Inner& out) { return read_record(r, v, out, kInner); }
void write_json(Writer& w, const json_test::Inner& x) { write_record(w, x, kInner); }

const auto kOuter = record<json_test::Outer>(
    "Outer", field("mode", &json_test::Outer::mode).required(), field("min_run", &json_test::Outer::min_run),
    field("label", &json_test::Outer::label).skip_if(is_none<std::string>),
    field("items", &json_test::Outer::items), field("inner", &json_test::Outer::inner));
Status read_json(Reader& r, Node v, json_test::Outer& out) { return read_record(r, v, out, kOuter); }
void write_json(Writer& w, const json_test::Outer& x) { write_record(w, x, kOuter); }
}  // namespace quorvexia::engine::json

namespace json_test {

template <class T>
std::string buffered_error(std::string_view text) {
  auto parsed = qj::parse(text);
  if (!parsed) return "parse: " + parsed.error().message;
  auto r = qj::from_buffered<T>(*parsed);
  return r ? "ok" : r.error().message;
}

TEST(JsonParse, KeepsDocumentOrderRepeatsAndNumberKinds) {
  auto v = qj::parse(R"({"b":1,"a":-2,"b":3.0,"c":18446744073709551615})");
  ASSERT_TRUE(v);
  const auto& obj = *v->object();
  ASSERT_EQ(obj.size(), 4u);
  EXPECT_EQ(obj[0].key, "b");
  EXPECT_EQ(obj[2].key, "b");
  EXPECT_TRUE(std::holds_alternative<std::uint64_t>(obj[0].value.data));
  EXPECT_TRUE(std::holds_alternative<std::int64_t>(obj[1].value.data));
  EXPECT_TRUE(std::holds_alternative<double>(obj[2].value.data));
  EXPECT_EQ(std::get<std::uint64_t>(obj[3].value.data), std::numeric_limits<std::uint64_t>::max());

  auto tree = qj::to_tree(*v);
  const auto& t = *tree.object();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].key, "a");
  EXPECT_EQ(t[1].key, "b");
  EXPECT_EQ(std::get<double>(t[1].value.data), 3.0);  // last one wins
}

TEST(JsonParse, RefusesMalformedInput) {
  for (const char* bad : {"", "   ", "{", "[1,]", "{\"a\":1} x", "nul", "\"\xff\"", "01", "{\"a\" 1}"}) {
    auto v = qj::parse(bad);
    EXPECT_FALSE(v) << bad;
    if (!v) {
      EXPECT_NE(v.error().message.find(" at line "), std::string::npos) << v.error().message;
    }
  }
  auto empty = qj::parse("");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "EOF while parsing a value at line 1 column 0");
}

TEST(JsonParse, NestingIsLimitedInsteadOfOverflowingTheStack) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(qj::parse(nested(qj::kMaxDepth)));
  auto deep = qj::parse(nested(qj::kMaxDepth + 1));
  ASSERT_FALSE(deep);
  EXPECT_NE(deep.error().message.find("recursion limit exceeded"), std::string::npos);
  EXPECT_FALSE(qj::parse(nested(100000)));
}

TEST(JsonWrite, FloatTexts) {
  struct Case {
    float f;
    const char* text;
  };
  for (const Case& c : {Case{0.1f, "0.1"}, Case{1.0f, "1.0"}, Case{-0.0f, "-0.0"}, Case{300.0f, "300.0"},
                        Case{1e20f, "1e20"}, Case{1.5e-7f, "1.5e-7"}, Case{0.001f, "0.001"},
                        Case{123456.75f, "123456.75"}, Case{3.4028235e38f, "3.4028235e38"}}) {
    EXPECT_EQ(qj::format_f32(c.f), c.text);
  }
  EXPECT_EQ(qj::format_f64(0.1), "0.1");
  EXPECT_EQ(qj::format_f64(static_cast<double>(0.1f)), "0.10000000149011612");
  EXPECT_EQ(qj::format_f64(1e16), "1e16");
  EXPECT_EQ(qj::format_f64(1e15), "1000000000000000.0");
  EXPECT_EQ(qj::format_f64(0.00001), "0.00001");
  EXPECT_EQ(qj::format_f64(0.000001), "1e-6");
  EXPECT_EQ(qj::format_f32(0.000001f), "0.000001");
  EXPECT_EQ(qj::format_f32(1e13f), "1e13");
  EXPECT_EQ(qj::format_f64(0.0001), "0.0001");
}

TEST(JsonWrite, TextAndTreeWriters) {
  Outer o;
  o.mode = Mode::Auto;
  o.items = {{0.1f, 3}};
  EXPECT_EQ(qj::to_json_text(o),
            R"({"mode":"Auto","min_run":8,"items":[{"gain":0.1,"steps":3}],"inner":{"gain":2.0,"steps":9}})");
  EXPECT_EQ(
      qj::to_text(qj::to_json_tree(o)),
      R"({"inner":{"gain":2.0,"steps":9},"items":[{"gain":0.10000000149011612,"steps":3}],"min_run":8,"mode":"Auto"})");
  o.label = "a\"b";
  EXPECT_EQ(qj::to_json_text(o.label), R"("a\"b")");
  EXPECT_EQ(qj::to_json_text(Inner{0.5f, 1}, qj::Style::Pretty), "{\n  \"gain\": 0.5,\n  \"steps\": 1\n}");
  EXPECT_EQ(qj::to_json_text(std::vector<Inner>{}, qj::Style::Pretty), "[]");
  // The same value gives the same bytes.
  EXPECT_EQ(qj::to_json_text(o), qj::to_json_text(Outer(o)));
}

TEST(JsonWrite, NonFiniteNumbersNeverMakeAFileUnreadable) {
  Outer o;
  o.inner.gain = std::numeric_limits<float>::quiet_NaN();
  o.items = {{std::numeric_limits<float>::infinity(), 1}};
  // Plain writers write null, which the reader refuses...
  const std::string plain = qj::to_json_text(o);
  EXPECT_NE(plain.find("\"gain\":null"), std::string::npos);
  EXPECT_EQ(read_error<Outer>(plain), "invalid type: unit value, expected f32");
  // ...so files get the field's default instead, and read back.
  const std::string file = qj::to_file_text(o);
  auto back = qj::from_text_tree<Outer>(file);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->inner.gain, 1.0f);  // Inner's own default
  EXPECT_EQ(back->items[0].gain, 1.0f);
  EXPECT_EQ(qj::to_file_text(std::numeric_limits<double>::quiet_NaN()), "0.0");
}

TEST(JsonWrite, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  const std::string bad = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
      {"/shows/a\xFF.ild", "/shows/a" + bad + ".ild"},  // a Latin-1 file name
      {"\xC0\xAF", bad + bad},                          // overlong '/'
      {"\xED\xA0\x80", bad + bad + bad},                // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},      // above U+10FFFF
      {"ab\xE2\x82", "ab" + bad + bad},                 // cut off at the end
      {"\x80x", bad + "x"},                             // stray continuation byte
  };
  for (const Case& c : cases) {
    const std::string text = qj::to_json_text(c.in);
    EXPECT_EQ(text, "\"" + c.out + "\"") << c.in;
    // Both writers give text that reads back.
    EXPECT_EQ(qj::from_text<std::string>(text).value_or("<error>"), c.out);
    EXPECT_EQ(qj::to_text(qj::to_json_tree(c.in)), text);
  }
  Outer o;
  o.label = "a\xFF";
  auto back = qj::from_text_tree<Outer>(qj::to_file_text(o));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->label.value_or(""), "a" + bad);
}

TEST(JsonRead, PrimitiveErrorsAreExact) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {
           Case{"3.0", "invalid type: floating point `3.0`, expected u8"},
           Case{"300", "invalid value: integer `300`, expected u8"},
           Case{"-1", "invalid value: integer `-1`, expected u8"},
           Case{"\"a\"", "invalid type: string \"a\", expected u8"},
           Case{"null", "invalid type: unit value, expected u8"},
           Case{"true", "invalid type: boolean `true`, expected u8"},
           Case{"[]", "invalid type: sequence, expected u8"},
           Case{"{}", "invalid type: map, expected u8"},
           Case{"1e20", "invalid type: floating point `100000000000000000000.0`, expected u8"},
       }) {
    EXPECT_EQ(read_error<std::uint8_t>(c.text), c.error) << c.text;
  }
  EXPECT_EQ(read_error<std::uint64_t>("-1"), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(read_error<std::int8_t>("-129"), "invalid value: integer `-129`, expected i8");
  EXPECT_EQ(read_error<std::uint32_t>("4294967296"), "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(read_error<std::uint32_t>("4294967295"), "ok");
  EXPECT_EQ(read_error<float>("null"), "invalid type: unit value, expected f32");
  EXPECT_EQ(read_error<bool>("1"), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(read_error<std::string>("1.5"), "invalid type: floating point `1.5`, expected a string");
  EXPECT_EQ(read_error<std::vector<int>>("{}"), "invalid type: map, expected a sequence");
  EXPECT_EQ((read_error<std::array<float, 2>>("[0.5]")), "invalid length 1, expected an array of length 2");
  EXPECT_EQ((read_error<std::array<float, 2>>("[1,2,3]")),
            "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(*qj::from_text_tree<float>("300"), 300.0f);
  using Map = std::map<std::string, int>;
  EXPECT_EQ(read_error<Map>("[]"), "invalid type: sequence, expected a map");
  EXPECT_EQ(*qj::from_text_tree<Map>(R"({"b":1,"a":2,"b":3})"), (Map{{"a", 2}, {"b", 3}}));
  EXPECT_EQ(qj::to_json_text(Map{{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})");
  EXPECT_EQ(qj::describe(qj::Value("a\nb")), "string \"a\\nb\"");
}

TEST(JsonRead, RecordObjectForm) {
  auto o = qj::from_text_tree<Outer>(R"({"mode":"On","zz":[1,{"q":2}],"inner":{"steps":1}})");
  ASSERT_TRUE(o) << o.error().message;
  EXPECT_EQ(o->mode, Mode::On);
  EXPECT_EQ(o->min_run, 8u);
  EXPECT_EQ(o->inner, (Inner{1.0f, 1}));  // a present record starts from its own defaults
  EXPECT_FALSE(o->label);

  auto absent_inner = qj::from_text_tree<Outer>(R"({"mode":"Off"})");
  ASSERT_TRUE(absent_inner);
  EXPECT_EQ(absent_inner->inner, (Inner{2.0f, 9}));  // an absent one keeps the enclosing default

  EXPECT_EQ(read_error<Outer>(R"({"min_run":3})"), "missing field `mode`");
  EXPECT_EQ(read_error<Outer>(R"({"mode":"Auto","inner":{}})"), "missing field `steps`");
  EXPECT_EQ(read_error<Outer>("5"), "invalid type: integer `5`, expected struct Outer");
  EXPECT_EQ(read_error<Outer>(R"({"mode":"On","label":null})"), "ok");
}

TEST(JsonRead, RepeatedKeysDependOnTheReadingPath) {
  const char* text = R"({"mode":"On","min_run":1,"min_run":2})";
  EXPECT_EQ(buffered_error<Outer>(text), "duplicate field `min_run`");
  auto t = qj::from_text<Outer>(text);
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().message, "duplicate field `min_run`");
  auto tree = qj::from_text_tree<Outer>(text);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->min_run, 2u);
}

TEST(JsonRead, ArrayFormOfRecords) {
  auto o = qj::from_text_tree<Outer>(R"(["Auto", 5])");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->mode, Mode::Auto);
  EXPECT_EQ(o->min_run, 5u);
  EXPECT_EQ(o->inner, (Inner{2.0f, 9}));
  // The count names the first missing required element.
  EXPECT_EQ(read_error<Inner>("[]"), "invalid length 1, expected struct Inner with 2 elements");
  EXPECT_EQ(read_error<Inner>("[1.0]"), "invalid length 1, expected struct Inner with 2 elements");
  EXPECT_EQ(read_error<Outer>("[]"), "invalid length 0, expected struct Outer with 5 elements");
  EXPECT_EQ(read_error<Inner>("[1.0, 2, 3]"), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(buffered_error<Inner>("[1.0, 2, 3]"), "invalid length 3, expected 2 elements in sequence");
}

TEST(JsonRead, UnitEnumerations) {
  EXPECT_EQ(read_error<Mode>(R"("on")"), "unknown variant `on`, expected one of `Off`, `On`, `Auto`");
  EXPECT_EQ(read_error<Pair>(R"("beats")"), "unknown variant `beats`, expected `Seconds` or `Beats`");
  EXPECT_EQ(*qj::from_text_tree<Mode>(R"("Enabled")"), Mode::On);  // alias
  EXPECT_EQ(qj::to_json_text(Mode::On), R"("On")");
  EXPECT_EQ(qj::to_json_text(Pair::Beats), R"("Beats")");
  EXPECT_EQ(*qj::from_text_tree<Mode>(R"({"Auto":null})"), Mode::Auto);
  EXPECT_EQ(read_error<Mode>(R"({"Auto":{}})"), "invalid type: map, expected unit");
  EXPECT_EQ(buffered_error<Mode>(R"({"Auto":{}})"), "ok");
  EXPECT_EQ(read_error<Mode>(R"({"Auto":1})"), "invalid type: integer `1`, expected unit");
  EXPECT_EQ(read_error<Mode>("{}"), "invalid value: map, expected map with a single key");
  EXPECT_EQ(read_error<Mode>(R"({"On":null,"Off":null})"),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(read_error<Mode>("5"), "invalid type: integer `5`, expected string or map");
  EXPECT_EQ(read_error<Mode>("null"), "invalid type: unit value, expected string or map");
}

TEST(JsonRead, AcceptedNamesGroupAliasesBesideTheirValue) {
  constexpr std::string_view names[] = {"Sine", "Saw", "Noise"};
  constexpr qj::Alias aliases[] = {{"Line", 1}, {"Zigzag", 1}, {"Hiss", 2}};
  EXPECT_EQ(qj::grouped_names(names, aliases),
            (std::vector<std::string_view>{"Sine", "Line", "Saw", "Zigzag", "Hiss", "Noise"}));
  EXPECT_EQ(qj::grouped_names(names, {}), (std::vector<std::string_view>{"Sine", "Saw", "Noise"}));
}

TEST(JsonRead, PathsOfErrorsAndUnknownKeys) {
  std::vector<std::string> unknown;
  auto collect = [&](std::string_view parent, std::string_view key) {
    unknown.push_back(std::string(parent) + "|" + std::string(key));
  };
  auto parsed = qj::parse(
      R"({"zz":1,"mode":"On","items":[{"steps":1},{"steps":2,"q":[1]}],"inner":{"steps":1,"x":0}})");
  ASSERT_TRUE(parsed);
  auto ok = qj::from_tree<Outer>(qj::to_tree(*parsed), collect);
  ASSERT_TRUE(ok);
  EXPECT_EQ(unknown, (std::vector<std::string>{"inner|x", "items[1]|q", "|zz"}));

  auto bad = qj::from_text_tree<Outer>(R"({"mode":"On","items":[{"steps":1},{"steps":1},{"steps":"x"}]})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().path, "items[2].steps");
  auto top = qj::from_text_tree<Outer>("{}");
  ASSERT_FALSE(top);
  EXPECT_EQ(top.error().path, ".");
}

TEST(JsonRead, TextReadingReportsPositions) {
  const std::string text = "{\n  \"mode\": \"On\",\n  \"min_run\": -4\n}";
  auto r = qj::from_text<Outer>(text);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().with_position(text), "invalid value: integer `-4`, expected u32 at line 3 column 14");
}

TEST(JsonRead, TaggedVariants) {
  constexpr std::string_view names[] = {"Unit", "Rec"};
  const qj::EnumSpec spec{names};
  auto read = [&](std::string_view text, qj::Source source) -> std::string {
    auto v = qj::parse(text);
    if (!v) return "parse";
    const qj::Value value = source == qj::Source::Tree ? qj::to_tree(*v) : *v;
    qj::Reader r(source);
    qj::Tagged t;
    if (auto s = qj::read_tag(r, value, spec, t); !s) return s.error().message;
    if (t.index == 0) {
      auto s = qj::read_unit_payload(r, value, t);
      return s ? "unit" : s.error().message;
    }
    Inner in;
    auto s = qj::read_struct_variant(r, value, t, in, qj::kInner, "Kind::Rec");
    return s ? "rec " + std::to_string(in.steps) : s.error().message;
  };
  const auto tree = qj::Source::Tree;
  const auto buf = qj::Source::Buffered;
  EXPECT_EQ(read(R"("Rec")", tree), "invalid type: unit variant, expected struct variant");
  EXPECT_EQ(read(R"({"Rec":null})", tree), "invalid type: unit value, expected struct variant");
  EXPECT_EQ(read(R"({"Rec":[]})", tree), "invalid type: sequence, expected struct variant");
  EXPECT_EQ(read(R"({"Rec":[]})", buf),
            "invalid length 1, expected struct variant Kind::Rec with 2 elements");
  EXPECT_EQ(read(R"({"Rec":[1.0, 3]})", buf), "rec 3");
  EXPECT_EQ(read(R"({"Rec":{"steps":5}})", tree), "rec 5");
  EXPECT_EQ(read(R"({"Unit":{}})", buf), "unit");
  EXPECT_EQ(read(R"("Nope")", tree), "unknown variant `Nope`, expected `Unit` or `Rec`");
}

// ---- absent nodes -------------------------------------------------------------

// Reads nothing: collects what every accessor of a node answers for members
// that are not there, from whichever path the record is read on.
struct AbsentProbe {
  bool read_from_text = false;
  std::vector<std::vector<std::string>> answers;
};

// Each accessor's answer as a text, in one fixed order.
std::vector<std::string> accessor_answers(qj::Node n) {
  const auto opt = [](const auto& o) { return o ? std::to_string(*o) : std::string("none"); };
  std::uint64_t u = 7;
  std::int64_t i = -7;
  double d = 7.5;
  const bool read_u = n.read_unsigned(u);
  const bool read_i = n.read_negative(i);
  const bool read_d = n.read_number(d);
  return {
      std::to_string(static_cast<bool>(n)),
      std::to_string(static_cast<int>(n.kind())),
      std::to_string(n.is_null()),
      std::to_string(n.is_object()),
      std::to_string(n.is_array()),
      std::to_string(n.is_string()),
      std::to_string(n.is_number()),
      std::to_string(n.big_integer()),
      opt(n.boolean()),
      opt(n.unsigned_integer()),
      opt(n.negative_integer()),
      opt(n.floating()),
      opt(n.number()),
      std::to_string(read_u) + " " + std::to_string(u),
      std::to_string(read_i) + " " + std::to_string(i),
      std::to_string(read_d) + " " + std::to_string(d),
      "[" + std::string(n.string()) + "]",
      std::to_string(n.members().size()) + " " + std::to_string(n.members().empty()),
      std::to_string(n.items().size()) + " " + std::to_string(n.items().empty()),
      std::to_string(n.size()),
      std::to_string(static_cast<bool>(n.find("k"))),
      std::to_string(n.offset() == qj::Value::npos),
      qj::to_text(n.to_value()),
      std::to_string(n.tree() == nullptr),
      std::to_string(qj::version_of(n, "version")),
  };
}

qj::Status read_json(qj::Reader&, qj::Node v, AbsentProbe& out) {
  out.read_from_text = v.tree() == nullptr;
  out.answers.push_back(accessor_answers(v.find("version")));            // a missing key
  out.answers.push_back(accessor_answers(v.find("n").find("x")));        // a key of a number
  out.answers.push_back(accessor_answers(v.find("a").find("x")));        // a key of an array
  out.answers.push_back(accessor_answers(v.find("version").find("x")));  // a key of a missing member
  out.answers.push_back(accessor_answers(qj::Node()));
  // The record's own version, read as its readers read it.
  out.answers.push_back({std::to_string(qj::version_of(v, "version"))});
  return {};
}

TEST(JsonNode, AMissingMemberAnswersAbsentToEveryAccessor) {
  const std::vector<std::string> absent = {
      "0",   "0",    "0",          "0",  "0",   "0",   "0", "0", "none", "none", "none", "none", "none",
      "0 7", "0 -7", "0 7.500000", "[]", "0 1", "0 1", "0", "0", "1",    "null", "1",    "0",
  };
  const std::string text = R"({"n":3,"a":[1,{"x":2}],"other":{"version":4}})";
  struct Path {
    std::string_view name;
    std::expected<AbsentProbe, qj::Error> probe;
    bool from_text;
  };
  auto parsed = qj::parse(text);
  ASSERT_TRUE(parsed);
  const Path paths[] = {
      {"text", qj::from_text<AbsentProbe>(text), true},
      {"tree", qj::from_text_tree<AbsentProbe>(text), false},
      {"buffered", qj::from_buffered<AbsentProbe>(*parsed), false},
  };
  for (const Path& p : paths) {
    ASSERT_TRUE(p.probe) << p.name;
    EXPECT_EQ(p.probe->read_from_text, p.from_text) << p.name;
    ASSERT_EQ(p.probe->answers.size(), 6u) << p.name;
    for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(p.probe->answers[c], absent) << p.name << " case " << c;
    // A record without its version key is at version 0.
    EXPECT_EQ(p.probe->answers[5], std::vector<std::string>{"0"}) << p.name;
  }
}

}  // namespace json_test
