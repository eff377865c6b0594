// The declared forms of the record layer: field options (older key names,
// checks), tagged unions, accessor records, migrations and the one-line
// declarations; and the number, text and key rules every record shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/json/record.hpp"

namespace qj = quorvexia::engine::json;

namespace json_forms_test {

struct Renamed {
  float gain = 1.0f;
  std::uint32_t steps = 4;
  friend bool operator==(const Renamed&, const Renamed&) = default;
};
QV_JSON_DECLARE(Renamed);

struct Checked {
  std::uint32_t count = 1;
  float level = 0.5f;
  std::string label;
  std::vector<int> items;
  std::optional<double> scale;
  double ratio = 0.0;
};
QV_JSON_DECLARE(Checked);

// A std::variant-held union with one variant of each payload form.
struct Shape {
  struct Dot {
    friend bool operator==(const Dot&, const Dot&) = default;
  };
  struct Ring {
    std::uint64_t count = 16;
    friend bool operator==(const Ring&, const Ring&) = default;
  };
  struct Pair {
    std::string name;
    std::uint64_t index = 0;
    friend bool operator==(const Pair&, const Pair&) = default;
  };
  struct Box {
    float width = 1.0f;
    std::uint32_t depth = 2;
    friend bool operator==(const Box&, const Box&) = default;
  };
  std::variant<Dot, Ring, Pair, Box> value;
  friend bool operator==(const Shape&, const Shape&) = default;
};
QV_JSON_DECLARE(Shape);

// The same alternatives, internally tagged by "mode".
struct Mode {
  std::variant<Shape::Dot, Shape::Box> value;
  friend bool operator==(const Mode&, const Mode&) = default;
};
QV_JSON_DECLARE(Mode);

// A record whose kind member says which variant it holds.
enum class Kind : std::uint8_t { Plain, Other, Linked };
struct Owner {
  Kind kind = Kind::Plain;
  std::string link;
  std::uint64_t slot = 0;
  friend bool operator==(const Owner& a, const Owner& b) {
    return a.kind == b.kind && (a.kind != Kind::Linked || (a.link == b.link && a.slot == b.slot));
  }
};
QV_JSON_DECLARE(Owner);

// A class read and written through accessors.
class Counter {
 public:
  std::uint64_t total() const { return total_; }
  void set_total(std::uint64_t t) { total_ = t; }
  const std::string& label() const { return label_; }
  void set_label(std::string l) { label_ = std::move(l); }

 private:
  std::uint64_t total_ = 0;
  std::string label_ = "none";
};
QV_JSON_DECLARE(Counter);

// A record with a versioned migration: version 1 called "gain" "volume".
struct Versioned {
  std::uint64_t version = 0;
  float gain = 1.0f;
};
QV_JSON_DECLARE(Versioned);

enum class Colour : std::uint8_t { Red, Green };
QV_JSON_DECLARE(Colour);

namespace {
namespace json = qj;

const auto kRenamed = json::record<Renamed>(
    "Renamed", json::field("gain", &Renamed::gain).older_name("volume").older_name("level"),
    json::field("steps", &Renamed::steps));

const auto kChecked = json::record<Checked>(
    "Checked", json::field("count", &Checked::count).range(1, 16),
    json::field("level", &Checked::level).range(0.0f, 1.0f),
    json::field("label", &Checked::label).length(0, 4), json::field("items", &Checked::items).length(1, 3),
    json::field("scale", &Checked::scale).range(0.5, 2.0, "a scale from 0.5 to 2"),
    json::field("ratio", &Checked::ratio).finite());

const auto kBox = json::record<Shape::Box>("Box", json::field("width", &Shape::Box::width),
                                           json::field("depth", &Shape::Box::depth).required());
const auto kShape =
    json::tagged<Shape>("Shape", &Shape::value, json::unit<Shape::Dot>("Dot").alias("Point"),
                        json::newtype<Shape::Ring>("Ring", &Shape::Ring::count),
                        json::tuple_variant<Shape::Pair>("Pair", &Shape::Pair::name, &Shape::Pair::index),
                        json::struct_variant<Shape::Box>("Box", kBox));

const auto kMode = json::tagged<Mode>("Mode", &Mode::value, json::unit<Shape::Dot>("Dot"),
                                      json::struct_variant<Shape::Box>("Box", kBox))
                       .internally_tagged("mode");

constexpr std::string_view kKindNames[] = {"Plain", "Other", "Linked"};
const json::EnumSpec kKindSpec{kKindNames};
const auto kOwner = json::tagged_by<Owner>("Owner", &Owner::kind, kKindSpec,
                                           json::with_tuple(Kind::Linked, &Owner::link, &Owner::slot));

const auto kCounter =
    json::record<Counter>("Counter",
                          json::property<Counter, std::uint64_t>(
                              "total", [](const Counter& c) { return c.total(); },
                              [](Counter& c, std::uint64_t t) { c.set_total(t); })
                              .required(),
                          json::property<Counter, std::string>(
                              "label", [](const Counter& c) -> const std::string& { return c.label(); },
                              [](Counter& c, std::string l) { c.set_label(std::move(l)); }));

json::Status upgrade(json::Reader&, json::Value& v, std::uint64_t from) {
  json::Object& obj = *v.object();
  if (from < 1) {
    for (json::Member& m : obj)
      if (m.key == "volume") m.key = "gain";
  }
  return {};
}

const auto kVersioned = json::record<Versioned>("Versioned", json::field("version", &Versioned::version),
                                                json::field("gain", &Versioned::gain))
                            .migrate("version", 1, upgrade);

constexpr std::string_view kColourNames[] = {"Red", "Green"};
const json::EnumSpec kColourSpec{kColourNames};

}  // namespace

QV_JSON_DEFINE(Renamed, kRenamed);
QV_JSON_DEFINE(Checked, kChecked);
QV_JSON_DEFINE(Shape, kShape);
QV_JSON_DEFINE(Mode, kMode);
QV_JSON_DEFINE(Owner, kOwner);
QV_JSON_DEFINE(Counter, kCounter);
QV_JSON_DEFINE(Versioned, kVersioned);
QV_JSON_DEFINE(Colour, kColourSpec);

}  // namespace json_forms_test

namespace json_forms_test {
namespace {

// The result of reading `text` as T on one path: "ok", or the message and
// the path of the error.
template <class T>
std::string read_on(std::string_view text, qj::Source source, T* out = nullptr) {
  auto parsed = qj::parse(text);
  if (!parsed) return "parse: " + parsed.error().message;
  std::expected<T, qj::Error> r = source == qj::Source::Tree       ? qj::from_tree<T>(qj::to_tree(*parsed))
                                  : source == qj::Source::Buffered ? qj::from_buffered<T>(*parsed)
                                                                   : qj::from_text<T>(text);
  if (!r) return r.error().message + " @" + r.error().path;
  if (out) *out = *r;
  return "ok";
}

constexpr qj::Source kPaths[] = {qj::Source::Tree, qj::Source::Buffered, qj::Source::Text};

TEST(JsonForms, OlderKeyNamesReadAndWriteUnderTheCurrentKey) {
  std::vector<std::string> unknown;
  auto collect = [&](std::string_view, std::string_view key) { unknown.emplace_back(key); };
  auto r = qj::from_text<Renamed>(R"({"volume":0.25,"steps":2,"odd":1})", collect);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(*r, (Renamed{0.25f, 2}));
  EXPECT_EQ(unknown, std::vector<std::string>{"odd"});
  EXPECT_EQ(qj::to_json_text(*r), R"({"gain":0.25,"steps":2})");
  for (qj::Source s : kPaths) {
    EXPECT_EQ(read_on<Renamed>(R"({"level":0.5})", s), "ok");
    // The current key and a former name together are one key given twice.
    EXPECT_EQ(read_on<Renamed>(R"({"gain":0.5,"volume":0.25})", s), "duplicate field `gain` @.");
    EXPECT_EQ(read_on<Renamed>(R"({"volume":"x"})", s), "invalid type: string \"x\", expected f32 @volume");
  }
}

TEST(JsonForms, FieldChecksRefuseWithTheInvalidValueText) {
  struct Case {
    const char* text;
    const char* result;
  };
  for (const Case& c : {
           Case{R"({"count":16,"level":1,"label":"abcd","items":[1,2,3],"scale":null})", "ok"},
           Case{R"({"count":0})", "invalid value: integer `0`, expected a value from 1 to 16 @count"},
           Case{R"({"count":17})", "invalid value: integer `17`, expected a value from 1 to 16 @count"},
           Case{R"({"level":1.5})",
                "invalid value: floating point `1.5`, expected a value from 0.0 to 1.0 @level"},
           Case{R"({"level":-1e39})", "invalid value: floating point `-1e39`, expected a finite f32 @level"},
           Case{R"({"label":"abcde"})",
                "invalid value: string \"abcde\", expected a string of at most 4 bytes @label"},
           Case{R"({"items":[]})", "invalid value: sequence, expected a sequence of 1 to 3 elements @items"},
           Case{R"({"scale":3})", "invalid value: integer `3`, expected a scale from 0.5 to 2 @scale"},
           Case{R"({"scale":2})", "ok"},
           Case{R"({"ratio":1e300})", "ok"},
       }) {
    for (qj::Source s : kPaths) EXPECT_EQ(read_on<Checked>(c.text, s), c.result) << c.text;
  }
}

TEST(JsonForms, NumbersBeyondTheirTypeAreRefusedNotBent) {
  EXPECT_EQ(read_on<float>("1e39", qj::Source::Text),
            "invalid value: floating point `1e39`, expected a finite f32 @.");
  float f = 0;
  EXPECT_EQ(read_on<float>("3.4e38", qj::Source::Text, &f), "ok");
  EXPECT_EQ(f, 3.4e38f);
  double d = 0;
  EXPECT_EQ(read_on<double>("18446744073709551616", qj::Source::Text, &d), "ok");
  EXPECT_EQ(d, 1.8446744073709552e19);
  for (qj::Source s : kPaths) {
    EXPECT_EQ(read_on<std::uint64_t>("18446744073709551616", s),
              "invalid value: integer `18446744073709551616`, expected u64 @.");
    EXPECT_EQ(read_on<std::int64_t>("-9223372036854775809", s),
              "invalid value: integer `-9223372036854775808`, expected i64 @.");
  }
  std::uint64_t u = 0;
  EXPECT_EQ(read_on<std::uint64_t>("18446744073709551615", qj::Source::Text, &u), "ok");
  EXPECT_EQ(u, std::numeric_limits<std::uint64_t>::max());
}

TEST(JsonForms, RepeatedMapKeysFailInDocumentOrderAndKeepTheLastInATree) {
  using Map = std::map<std::string, int>;
  const char* text = R"({"b":1,"a":2,"b":3})";
  EXPECT_EQ(read_on<Map>(text, qj::Source::Text), "duplicate field `b` @.");
  EXPECT_EQ(read_on<Map>(text, qj::Source::Buffered), "duplicate field `b` @.");
  Map m;
  EXPECT_EQ(read_on<Map>(text, qj::Source::Tree, &m), "ok");
  EXPECT_EQ(m, (Map{{"a", 2}, {"b", 3}}));
}

TEST(JsonForms, TaggedUnionReadsEveryPayloadForm) {
  struct Case {
    const char* text;
    Shape value;
  };
  for (const Case& c : {
           Case{R"("Dot")", {Shape::Dot{}}},
           Case{R"("Point")", {Shape::Dot{}}},
           Case{R"({"Dot":null})", {Shape::Dot{}}},
           Case{R"({"Ring":5})", {Shape::Ring{5}}},
           Case{R"({"Pair":["a",2]})", {Shape::Pair{"a", 2}}},
           Case{R"({"Box":{"depth":3}})", {Shape::Box{1.0f, 3}}},
       }) {
    for (qj::Source s : kPaths) {
      Shape out;
      EXPECT_EQ(read_on<Shape>(c.text, s, &out), "ok") << c.text;
      EXPECT_EQ(out, c.value) << c.text;
    }
  }
  EXPECT_EQ(qj::to_json_text(Shape{Shape::Dot{}}), R"("Dot")");
  EXPECT_EQ(qj::to_json_text(Shape{Shape::Ring{5}}), R"({"Ring":5})");
  EXPECT_EQ(qj::to_json_text(Shape{Shape::Pair{"a", 2}}), R"({"Pair":["a",2]})");
  EXPECT_EQ(qj::to_json_text(Shape{Shape::Box{0.5f, 3}}), R"({"Box":{"width":0.5,"depth":3}})");
  EXPECT_EQ(qj::to_text(qj::to_json_tree(Shape{Shape::Box{0.1f, 3}})),
            R"({"Box":{"depth":3,"width":0.10000000149011612}})");
}

TEST(JsonForms, TaggedUnionErrorsOnEachPath) {
  struct Case {
    const char* text;
    const char* tree;
    const char* buffered;  // also the text path's, unless `text_error` is set
  };
  const char* unknown = "unknown variant `Cube`, expected one of `Dot`, `Point`, `Ring`, `Pair`, `Box` @.";
  for (const Case& c : {
           Case{R"("Cube")", unknown, unknown},
           Case{"5", "invalid type: integer `5`, expected string or map @.",
                "invalid type: integer `5`, expected string or map @."},
           Case{R"({"Dot":null,"Ring":1})", "invalid value: map, expected map with a single key @.",
                "invalid value: map, expected map with a single key @."},
           Case{R"({"Dot":{}})", "invalid type: map, expected unit @.", "ok"},
           Case{R"("Ring")", "invalid type: unit variant, expected newtype variant @.",
                "invalid type: unit variant, expected newtype variant @."},
           Case{R"({"Ring":-1})", "invalid value: integer `-1`, expected u64 @Ring",
                "invalid value: integer `-1`, expected u64 @Ring"},
           Case{R"("Pair")", "invalid type: unit variant, expected tuple variant @.",
                "invalid type: unit variant, expected tuple variant @."},
           Case{R"({"Pair":{}})", "invalid type: map, expected tuple variant @Pair",
                "invalid type: map, expected tuple variant @Pair"},
           Case{R"({"Pair":["a"]})",
                "invalid length 1, expected tuple variant Shape::Pair with 2 elements @Pair",
                "invalid length 1, expected tuple variant Shape::Pair with 2 elements @Pair"},
           Case{R"({"Pair":["a",1,2]})", "invalid length 3, expected fewer elements in array @Pair",
                "invalid length 3, expected 2 elements in sequence @Pair"},
           Case{R"({"Pair":["a",true]})", "invalid type: boolean `true`, expected u64 @Pair[1]",
                "invalid type: boolean `true`, expected u64 @Pair[1]"},
           Case{R"("Box")", "invalid type: unit variant, expected struct variant @.",
                "invalid type: unit variant, expected struct variant @."},
           Case{R"({"Box":[]})", "invalid type: sequence, expected struct variant @.",
                "invalid length 1, expected struct variant Shape::Box with 2 elements @Box"},
           Case{R"({"Box":{}})", "missing field `depth` @Box", "missing field `depth` @Box"},
       }) {
    EXPECT_EQ(read_on<Shape>(c.text, qj::Source::Tree), c.tree) << c.text;
    EXPECT_EQ(read_on<Shape>(c.text, qj::Source::Buffered), c.buffered) << c.text;
    EXPECT_EQ(read_on<Shape>(c.text, qj::Source::Text), c.buffered) << c.text;
  }
}

TEST(JsonForms, InternallyTaggedUnion) {
  Mode m;
  for (qj::Source s : kPaths) {
    EXPECT_EQ(read_on<Mode>(R"({"depth":1,"mode":"Box"})", s, &m), "ok");
    EXPECT_EQ(m, (Mode{Shape::Box{1.0f, 1}}));
    EXPECT_EQ(read_on<Mode>(R"({"mode":"Dot","depth":1})", s, &m), "ok");
    EXPECT_EQ(m, (Mode{Shape::Dot{}}));
    EXPECT_EQ(read_on<Mode>(R"({"depth":1})", s), "missing field `mode` @.");
    EXPECT_EQ(read_on<Mode>(R"({"mode":"Box"})", s), "missing field `depth` @.");
    EXPECT_EQ(read_on<Mode>(R"({"mode":3})", s),
              "invalid type: integer `3`, expected variant identifier @mode");
    EXPECT_EQ(read_on<Mode>(R"({"mode":"Cube"})", s),
              "unknown variant `Cube`, expected `Dot` or `Box` @mode");
    EXPECT_EQ(read_on<Mode>("[]", s), "invalid type: sequence, expected internally tagged enum Mode @.");
  }
  EXPECT_EQ(read_on<Mode>(R"({"mode":"Dot","mode":"Box"})", qj::Source::Text), "duplicate field `mode` @.");
  EXPECT_EQ(qj::to_json_text(Mode{Shape::Box{0.5f, 3}}), R"({"mode":"Box","width":0.5,"depth":3})");
  EXPECT_EQ(qj::to_json_text(Mode{Shape::Dot{}}), R"({"mode":"Dot"})");
}

TEST(JsonForms, UnionKeyedByAKindMember) {
  Owner o;
  EXPECT_EQ(read_on<Owner>(R"({"Linked":["x",3]})", qj::Source::Text, &o), "ok");
  EXPECT_EQ(o, (Owner{Kind::Linked, "x", 3}));
  EXPECT_EQ(read_on<Owner>(R"("Other")", qj::Source::Text, &o), "ok");
  EXPECT_EQ(o.kind, Kind::Other);
  EXPECT_EQ(read_on<Owner>(R"("Linked")", qj::Source::Text),
            "invalid type: unit variant, expected tuple variant @.");
  EXPECT_EQ(read_on<Owner>(R"({"Other":1})", qj::Source::Text),
            "invalid type: integer `1`, expected unit @.");
  EXPECT_EQ(qj::to_json_text(Owner{Kind::Linked, "x", 3}), R"({"Linked":["x",3]})");
  EXPECT_EQ(qj::to_json_text(Owner{Kind::Other, "x", 3}), R"("Other")");
}

TEST(JsonForms, AccessorRecords) {
  Counter c;
  c.set_total(7);
  c.set_label("seven");
  const std::string text = qj::to_json_text(c);
  EXPECT_EQ(text, R"({"total":7,"label":"seven"})");
  EXPECT_EQ(qj::to_text(qj::to_json_tree(c)), R"({"label":"seven","total":7})");
  auto back = qj::from_text<Counter>(R"({"total":9})");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->total(), 9u);
  EXPECT_EQ(back->label(), "none");
  EXPECT_EQ(read_on<Counter>(R"({"label":"x"})", qj::Source::Text), "missing field `total` @.");
  EXPECT_EQ(read_on<Counter>(R"({"total":1,"total":2})", qj::Source::Text), "duplicate field `total` @.");
}

TEST(JsonForms, VersionedMigrationRewritesOlderObjects) {
  Versioned v;
  for (qj::Source s : kPaths) {
    EXPECT_EQ(read_on<Versioned>(R"({"volume":0.25})", s, &v), "ok");
    EXPECT_EQ(v.gain, 0.25f);
    EXPECT_EQ(v.version, 1u);
    // A current document is read as it stands.
    EXPECT_EQ(read_on<Versioned>(R"({"version":1,"gain":0.5})", s, &v), "ok");
    EXPECT_EQ(v.gain, 0.5f);
  }
  std::vector<std::string> unknown;
  auto collect = [&](std::string_view, std::string_view key) { unknown.emplace_back(key); };
  ASSERT_TRUE(qj::from_text<Versioned>(R"({"version":1,"volume":0.5})", collect));
  EXPECT_EQ(unknown, std::vector<std::string>{"volume"});
}

TEST(JsonForms, EnumValueOutsideItsTableIsWrittenAsAnInvalidName) {
  const std::string text = qj::to_json_text(static_cast<Colour>(7));
  EXPECT_EQ(text, R"("<invalid enumeration value 7>")");
  EXPECT_EQ(read_on<Colour>(text, qj::Source::Text),
            "unknown variant `<invalid enumeration value 7>`, expected `Red` or `Green` @.");
}

TEST(JsonForms, FileWriterReplacesInvalidUtf8AndNamesTheKey) {
  Counter c;
  c.set_label(
      "a\xff\xfe"
      "b\xe2\x82");  // two stray bytes, then a cut-off sequence of two
  qj::TextWriter w(qj::Style::Pretty);
  w.set_persistent(true);
  write_json(w, c);
  EXPECT_EQ(w.replaced_keys(), std::vector<std::string>{"label"});
  auto back = qj::from_text<Counter>(w.text());
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->label(),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(qj::is_valid_utf8("\xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_FALSE(qj::is_valid_utf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(qj::is_valid_utf8("\xC0\xAF"));      // an overlong form
  // A plain writer replaces them too, but names no key.
  qj::TextWriter plain;
  write_json(plain, c);
  EXPECT_EQ(plain.text().find("\xff\xfe"), std::string::npos);
  EXPECT_TRUE(plain.replaced_keys().empty());
}

}  // namespace
}  // namespace json_forms_test
