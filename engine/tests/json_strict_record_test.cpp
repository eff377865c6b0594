// Records that refuse undeclared keys, and the reader options that give a
// request body read as a document tree the texts its clients are told.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/record.hpp"

namespace qj = quorvexia::engine::json;

namespace json_strict_record_test {

struct Window {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::optional<std::uint32_t> group;
  friend bool operator==(const Window&, const Window&) = default;
};

struct Lone {
  std::uint64_t id = 0;
};

struct Empty {};

const auto kWindow = qj::record<Window>("Window", qj::field("start", &Window::start).required(),
                                        qj::field("end", &Window::end).required(),
                                        qj::field("group", &Window::group))
                         .refuse_unknown();
const auto kPair = qj::record<Window>("Window", qj::field("start", &Window::start).required(),
                                      qj::field("end", &Window::end).required())
                       .refuse_unknown();
const auto kLone = qj::record<Lone>("Lone", qj::field("id", &Lone::id)).refuse_unknown();
const auto kEmpty = qj::record<Empty>("Empty").refuse_unknown();
// The same fields without the option: unknown keys go to the callback.
const auto kLenient = qj::record<Window>("Window", qj::field("start", &Window::start).required(),
                                         qj::field("end", &Window::end).required(),
                                         qj::field("group", &Window::group));

template <class T, class Rec>
std::string outcome(const Rec& rec, std::string_view text, qj::Source source = qj::Source::Tree) {
  auto parsed = qj::parse(text);
  if (!parsed) return "parse: " + parsed.error().message;
  const qj::Value v = source == qj::Source::Tree ? qj::to_tree(std::move(*parsed)) : std::move(*parsed);
  qj::Reader r(source, [](std::string_view, std::string_view key) {
    ADD_FAILURE() << "a refusing record reported `" << key << "` instead";
  });
  T out{};
  if (auto read = qj::read_record(r, v, out, rec); !read) return read.error().message + " @" + read.error().path;
  return "ok";
}

TEST(StrictRecords, RefuseAnUndeclaredKeyWithTheDeclaredOnes) {
  struct Case {
    std::string_view text;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"start": 1, "end": 2})", "ok"},
      {R"({"start": 1, "end": 2, "group": null})", "ok"},
      {R"({"start": 1, "end": 2, "zz": 0})", "unknown field `zz`, expected one of `start`, `end`, `group` @."},
      // Keys are met in the tree's byte order: the unknown `a` comes before
      // the missing `end`, and before a bad value under a later key.
      {R"({"start": 1, "a": 0})", "unknown field `a`, expected one of `start`, `end`, `group` @."},
      {R"({"start": "x", "end": 2, "a": 0})", "unknown field `a`, expected one of `start`, `end`, `group` @."},
      {R"({"start": 1, "end": "x", "zz": 0})", "invalid type: string \"x\", expected u64 @end"},
      {R"({"start": 1})", "missing field `end` @."},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome<Window>(kWindow, c.text), c.expected) << c.text;

  EXPECT_EQ(outcome<Window>(kPair, R"({"start": 1, "end": 2, "x": 0})"),
            "unknown field `x`, expected `start` or `end` @.");
  EXPECT_EQ(outcome<Lone>(kLone, R"({"id": 1, "x": 0})"), "unknown field `x`, expected `id` @.");
  EXPECT_EQ(outcome<Empty>(kEmpty, R"({"x": 0})"), "unknown field `x`, there are no fields @.");
  // Document order on buffered content: the first key written is met first.
  EXPECT_EQ(outcome<Window>(kWindow, R"({"zz": 0, "start": "x"})", qj::Source::Buffered),
            "unknown field `zz`, expected one of `start`, `end`, `group` @.");
}

TEST(StrictRecords, NestedRecordsRefuseAtTheirOwnPath) {
  // A strict record nested by hand reports the element's path.
  auto parsed = qj::to_tree(*qj::parse(R"([{"start": 1, "end": 2}, {"start": 1, "end": 2, "q": 1}])"));
  qj::Reader r(qj::Source::Tree);
  qj::PathScope key(r, "windows");
  std::size_t i = 0;
  std::optional<qj::Error> failed;
  for (qj::Node e : qj::Node(parsed).items()) {
    qj::PathScope at(r, i++);
    Window w;
    if (auto read = qj::read_record(r, e, w, kWindow); !read) {
      failed = read.error();
      break;
    }
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->path, "windows[1]");
  EXPECT_EQ(failed->message, "unknown field `q`, expected one of `start`, `end`, `group`");
}

TEST(StrictRecords, DeclaredKeysAndTheLenientDefault) {
  const auto keys = qj::struct_fields(kWindow);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], "start");
  EXPECT_EQ(keys[2], "group");
  EXPECT_TRUE(qj::struct_fields(kEmpty).empty());

  std::vector<std::string> reported;
  qj::Reader r(qj::Source::Tree, [&](std::string_view, std::string_view key) { reported.emplace_back(key); });
  Window w;
  const qj::Value v = qj::to_tree(*qj::parse(R"({"start": 1, "end": 2, "zz": 0})"));
  ASSERT_TRUE(qj::read_record(r, v, w, kLenient));
  EXPECT_EQ(reported, std::vector<std::string>{"zz"});
}

// ---- request texts ------------------------------------------------------------

struct Triple {
  std::uint64_t a = 0;
  std::uint32_t b = 0;
  double c = 0.0;
};
const auto kTriple = qj::record<Triple>("Triple", qj::field("a", &Triple::a).required(),
                                        qj::field("b", &Triple::b).required(),
                                        qj::field("c", &Triple::c).required())
                         .refuse_unknown();

std::string request_read(std::string_view text, bool options) {
  const qj::Value v = qj::to_tree(*qj::parse(text));
  qj::Reader r(qj::Source::Tree);
  r.set_sequence_length_message(options);
  r.set_request_value_texts(options);
  Triple out;
  if (auto read = qj::read_record(r, v, out, kTriple); !read) return read.error().message;
  return "ok";
}

std::string request_read_array(std::string_view text) {
  const qj::Value v = qj::to_tree(*qj::parse(text));
  qj::Reader r(qj::Source::Tree);
  r.set_sequence_length_message(true);
  r.set_request_value_texts(true);
  std::array<float, 3> out{};
  if (auto read = qj::read_json(r, v, out); !read) return read.error().message;
  return "ok";
}

TEST(RequestTexts, TreeBodiesTellWhatWasFound) {
  struct Case {
    std::string_view text;
    std::string with_options;
    std::string without;
  };
  const Case cases[] = {
      {"[1, 2, 3.5]", "ok", "ok"},
      {"[1, 2, 3, 4]", "invalid length 4, expected 3 elements in sequence",
       "invalid length 4, expected fewer elements in array"},
      {R"({"a": null, "b": 1, "c": 1})", "invalid type: null, expected u64",
       "invalid type: unit value, expected u64"},
      {R"({"a": 1e300, "b": 1, "c": 1})", "invalid type: floating point `1e300`, expected u64",
       "invalid type: floating point `1" + std::string(300, '0') + ".0`, expected u64"},
      {R"({"a": 2.0, "b": 1, "c": 1})", "invalid type: floating point `2.0`, expected u64",
       "invalid type: floating point `2.0`, expected u64"},
      // An integer beyond 64 bits is a floating point to a client.
      {R"({"a": 18446744073709551616, "b": 1, "c": 1})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64",
       "invalid value: integer `18446744073709551616`, expected u64"},
      {R"({"a": 1, "b": 4294967296, "c": 1})", "invalid value: integer `4294967296`, expected u32",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"a": -1, "b": 1, "c": 1})", "invalid value: integer `-1`, expected u64",
       "invalid value: integer `-1`, expected u64"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(request_read(c.text, true), c.with_options) << c.text;
    EXPECT_EQ(request_read(c.text, false), c.without) << c.text;
  }
  EXPECT_EQ(request_read_array("[1, 0]"), "invalid length 2, expected an array of length 3");
  EXPECT_EQ(request_read_array("[1, 0, 1, 1]"), "invalid length 4, expected 3 elements in sequence");
  EXPECT_EQ(request_read_array("[1, 0, null]"), "invalid type: null, expected f32");
}

TEST(RequestTexts, AnEmptyMapNamesAUnitVariantWhereAsked) {
  constexpr std::string_view kNames[] = {"Off", "On"};
  const qj::EnumSpec spec{kNames};
  const auto read = [&](std::string_view text, bool option) {
    const qj::Value v = qj::to_tree(*qj::parse(text));
    qj::Reader r(qj::Source::Tree);
    r.set_empty_map_as_unit(option);
    std::uint32_t index = 0;
    auto done = qj::read_unit_enum(r, v, spec, index);
    return done ? "ok " + std::to_string(index) : done.error().message;
  };
  EXPECT_EQ(read(R"({"On": {}})", true), "ok 1");
  EXPECT_EQ(read(R"({"On": null})", true), "ok 1");
  EXPECT_EQ(read(R"({"On": {"a": 1}})", true), "invalid type: map, expected unit");
  EXPECT_EQ(read(R"({"On": {}})", false), "invalid type: map, expected unit");
}

}  // namespace json_strict_record_test
