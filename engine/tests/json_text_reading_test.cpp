// Reading records straight from text: the parser's tape gives the same
// values as the document-order tree, failures keep the tree's exact texts
// and positions, unknown keys are reported once, and reads nest.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/record.hpp"
#include "engine/show/automation.hpp"

namespace qj = quorvexia::engine::json;

namespace json_text_reading_test {

struct Leaf {
  std::string name;
  std::optional<double> weight;
  std::vector<std::int32_t> steps;
  std::map<std::string, float> gains;
  qj::Value extra;
  friend bool operator==(const Leaf&, const Leaf&) = default;
};

struct Tree {
  std::uint64_t id = 0;
  std::vector<Leaf> leaves;
  std::array<float, 2> span{};
  std::string inner_text;  // JSON text read again while this record is read
  std::optional<Leaf> inner;
  friend bool operator==(const Tree&, const Tree&) = default;
};

qj::Status read_json(qj::Reader& r, qj::Node v, Leaf& out);
void write_json(qj::Writer& w, const Leaf& v);

const auto kLeaf = qj::record<Leaf>("Leaf", qj::field("name", &Leaf::name).required(),
                                    qj::field("weight", &Leaf::weight), qj::field("steps", &Leaf::steps),
                                    qj::field("gains", &Leaf::gains), qj::field("extra", &Leaf::extra));
qj::Status read_json(qj::Reader& r, qj::Node v, Leaf& out) { return qj::read_record(r, v, out, kLeaf); }
void write_json(qj::Writer& w, const Leaf& v) { qj::write_record(w, v, kLeaf); }

const auto kTree =
    qj::record<Tree>("Tree", qj::field("id", &Tree::id), qj::field("leaves", &Tree::leaves),
                     qj::field("span", &Tree::span), qj::field("inner_text", &Tree::inner_text));

qj::Status read_json(qj::Reader& r, qj::Node v, Tree& out) {
  QV_JSON_TRY(qj::read_record(r, v, out, kTree));
  if (out.inner_text.empty()) return {};
  auto inner = qj::from_text<Leaf>(out.inner_text);
  if (!inner) return r.fail(v, "inner: " + inner.error().message);
  out.inner = std::move(*inner);
  return {};
}
void write_json(qj::Writer& w, const Tree& v) { qj::write_record(w, v, kTree); }

// A read's value (written back) or error, and the unknown keys reported.
template <class T>
std::string outcome(const std::expected<T, qj::Error>& read, const std::string& unknown) {
  if (!read)
    return read.error().message + " @" + read.error().path + " #" + std::to_string(read.error().offset);
  return qj::to_json_text(*read) + " " + unknown;
}

// Read from the text, and from the parsed tree in document order as text
// was read before.
template <class T>
void expect_as_from_the_tree(const std::string& text) {
  std::string fast_unknown;
  auto fast = qj::from_text<T>(text, [&](std::string_view parent, std::string_view key) {
    fast_unknown += std::string(parent) + "|" + std::string(key) + ";";
  });
  auto parsed = qj::parse(text);
  ASSERT_TRUE(parsed) << text;
  std::string tree_unknown;
  qj::Reader r(qj::Source::Text, [&](std::string_view parent, std::string_view key) {
    tree_unknown += std::string(parent) + "|" + std::string(key) + ";";
  });
  std::expected<T, qj::Error> slow = T{};
  if (auto s = read_json(r, *parsed, *slow); !s) slow = std::unexpected(s.error());
  EXPECT_EQ(outcome(fast, fast_unknown), outcome(slow, tree_unknown)) << text;
  if (fast && slow) {
    EXPECT_EQ(*fast, *slow) << text;
  }
}

TEST(JsonTextReading, RecordsReadAsFromTheDocumentOrderTree) {
  const std::string leaf =
      R"({"name":"a\"\u00e9\ud83d\ude00","weight":-0.5,"steps":[-3,0,2147483647],"gains":{"b":1,"a":2.5},)"
      R"("extra":{"z":[null,true,{"k":"v"}],"n":-9223372036854775808,"u":18446744073709551615,"d":1e-7}})";
  const std::vector<std::string> cases = {
      R"({"id":7,"leaves":[],"span":[1,2]})",
      R"({"leaves":[)" + leaf + "," + leaf + R"(],"id":18446744073709551615,"span":[0.25,-1e10]})",
      R"([3,[)" + leaf + R"(],[0,1]])",
      R"({"id":1,"odd":{"x":1},"leaves":[{"name":"n","more":2,"gains":{}}],"span":[0,0],"last":[]})",
      R"({"id":1,"inner_text":"{\"name\":\"in\",\"steps\":[1]}"})",
      R"({"leaves":[{"name":"n","weight":null,"extra":"\u0000x"}]})",
      // failures: the error and its position, and no unknown key reported twice
      R"({"id":1,"odd":2,"leaves":[{"name":"n","steps":[1,2.5]}]})",
      R"({"leaves":[{"name":"n","gains":{"a":1,"a":2}}],"x":1})",
      R"({"id":-1})",
      R"({"id":1,"id":2})",
      R"({"span":[1]})",
      R"({"leaves":[{"weight":1}]})",
      R"({"leaves":[{"name":"n","weight":1e39,"steps":[]}]})",
      R"({"id":18446744073709551616})",
      R"({"leaves":[{"name":"n","extra":18446744073709551616}]})",
      R"({"id":1,"inner_text":"{\"name\":1}"})",
      R"({"id":1,"inner_text":"[1"})",
  };
  for (const std::string& text : cases) expect_as_from_the_tree<Tree>(text);
}

TEST(JsonTextReading, ValuesKeepEveryTokenKind) {
  for (const std::string text : {
           "0",
           "-0",
           "-0.0",
           "1.0",
           "1e2",
           "-1",
           "9223372036854775807",
           "9223372036854775808",
           "18446744073709551615",
           "18446744073709551616",
           "-9223372036854775808",
           "-9223372036854775809",
           "1.7976931348623157e308",
           "5e-324",
           R"("\u00e9\t")",
           R"([[],{},[{}]])",
           R"({"a":1,"a":2,"b":[true,false,null]})",
       }) {
    auto fast = qj::from_text<qj::Value>(text);
    auto parsed = qj::parse(text);
    ASSERT_TRUE(fast) << text;
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(*fast, *parsed) << text;
    EXPECT_EQ(qj::to_json_text(*fast), qj::to_json_text(*parsed)) << text;
  }
}

TEST(JsonTextReading, TextThatDoesNotParseFailsAsParseDoes) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(qj::from_text<qj::Value>(nested(qj::kMaxDepth)));
  for (const std::string& text :
       {nested(qj::kMaxDepth + 1), std::string("{\"a\":1,}"), std::string("[1] x"), std::string("\"\xff\""),
        std::string("1e400"), std::string(""), std::string("[1,")}) {
    auto fast = qj::from_text<qj::Value>(text);
    auto parsed = qj::parse(text);
    ASSERT_FALSE(fast) << text;
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(fast.error().message, parsed.error().message) << text;
  }
  // A view of nothing at all, with no storage behind it, reads as empty text.
  auto none = qj::from_text<qj::Value>(std::string_view{});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, qj::parse("").error().message);
}

TEST(JsonTextReading, AutomationLanesReadAsFromTheTree) {
  quorvexia::engine::AutomationLane lane;
  lane.id = 4;
  quorvexia::engine::AutomationTarget::OutputGroupFxControl fx;
  fx.output_group_id = 2;
  fx.effect_id = "fx";
  fx.control_key = "amount";
  lane.target.target = fx;
  for (std::uint64_t k = 0; k < 5; ++k) {
    quorvexia::engine::AutomationKeyframe key;
    key.id = k + 1;
    key.frame = k * 10;
    key.value = 0.125f * static_cast<float>(k);
    if (k % 2 == 0) key.color = {0.5f, 0.25f, 1.0f};
    lane.keyframes.push_back(key);
  }
  const std::string text = qj::to_json_text(std::vector{lane, lane});
  expect_as_from_the_tree<std::vector<quorvexia::engine::AutomationLane>>(text);
  auto read = qj::from_text<std::vector<quorvexia::engine::AutomationLane>>(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, std::vector({lane, lane}));
}

// Keys are compared with loads sized by the key's length: every length up
// to past the widest load must see every byte.
TEST(JsonTextReading, KeysMatchOnlyWhenEveryByteMatches) {
  for (std::size_t n = 0; n <= 24; ++n) {
    std::string key;
    for (std::size_t i = 0; i < n; ++i) key += static_cast<char>('a' + i % 26);
    const std::string same = key;
    EXPECT_TRUE(qj::detail::same_key(key, same)) << key;
    for (std::size_t i = 0; i < n; ++i) {
      std::string other = key;
      other[i] = static_cast<char>(other[i] ^ 0x20);
      EXPECT_FALSE(qj::detail::same_key(key, other)) << key << " / " << other;
    }
    if (n > 0) {
      EXPECT_FALSE(qj::detail::same_key(key, std::string_view(same).substr(1))) << key;
    }
  }
}

}  // namespace json_text_reading_test
