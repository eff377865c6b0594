// OSC packets: the binary form against hand-written datagrams, round trips of
// every argument type, nested bundles, and refusals of malformed datagrams.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/osc/packet.hpp"

namespace {

using namespace quorvexia::engine::osc;
using Bytes = std::vector<std::uint8_t>;

Bytes osc_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Message osc_msg(std::string address, std::vector<Argument> args = {}) { return Message{std::move(address), std::move(args)}; }

TEST(OscPacket, EncodesFloatAndStringMessagesByteForByte) {
  EXPECT_EQ(*encode(Packet{osc_msg("/a", {0.5f})}), osc_bytes(std::string_view("/a\0\0,f\0\0\x3F\x00\x00\x00", 12)));
  EXPECT_EQ(*encode(Packet{osc_msg("/name", {std::string("Main")})}),
            osc_bytes(std::string_view("/name\0\0\0,s\0\0Main\0\0\0\0", 20)));
  // A bundle to be acted on at once carries the time tag (0, 1).
  const Bytes bundle = *encode(Packet{Bundle{kImmediately, {Packet{osc_msg("/x")}}}});
  EXPECT_EQ(bundle, osc_bytes(std::string_view("#bundle\0\0\0\0\0\0\0\0\x01\0\0\0\x08/x\0\0,\0\0\0", 28)));
}

TEST(OscPacket, EveryArgumentTypeRoundTrips) {
  const Message m = osc_msg("/all", {std::int32_t{-7}, 1.5f, std::int64_t{-1234567890123}, 2.25, true, false,
                                 std::string("héllo"), Blob{1, 2, 3, 4, 5}, TimeTag{3, 4}, Char{'x'},
                                 Color{1, 2, 3, 4}, Midi{0, 0x90, 60, 127}, Nil{}, Infinitum{},
                                 Array{std::int32_t{1}, Array{std::string("in")}, Nil{}}, std::string("")});
  const auto wire = encode(Packet{m});
  ASSERT_TRUE(wire);
  EXPECT_EQ(wire->size() % 4, 0u);
  auto back = decode(*wire);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, Packet{m});
}

TEST(OscPacket, BundlesNestAndKeepTheirOrder) {
  Bundle inner{TimeTag{5, 6}, {Packet{osc_msg("/b", {1.0f})}, Packet{osc_msg("/c")}}};
  Bundle outer{kImmediately, {Packet{osc_msg("/a", {std::int32_t{2}})}, Packet{inner}, Packet{Bundle{}}}};
  // Nested as deep as a datagram holds: 150 levels fit in 4 KiB.
  Packet deep{osc_msg("/deep", {3.0f})};
  for (int i = 0; i < 150; ++i) deep = Packet{Bundle{kImmediately, {deep}}};
  for (const Packet& p : {Packet{outer}, deep}) {
    const auto wire = encode(p);
    ASSERT_TRUE(wire);
    auto back = decode(*wire);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, p);
  }
}

TEST(OscPacket, MessageWithoutTypeTagsHasNoArguments) {
  auto p = decode(osc_bytes(std::string_view("/ping\0\0\0", 8)));
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, Packet{osc_msg("/ping")});
}

TEST(OscPacket, MalformedDatagramsAreRefused) {
  const struct {
    const char* name;
    std::string_view wire;
  } cases[] = {
      {"empty", {"", 0}},
      {"size not a multiple of 4", {"/a\0", 3}},
      {"neither message nor bundle", {"abc\0", 4}},
      {"address without NUL", {"/abc", 4}},
      {"tags without comma", {"/a\0\0f\0\0\0\0\0\0\0", 12}},
      {"tags without NUL", {"/a\0\0,fff", 8}},
      {"float past the end", {"/a\0\0,f\0\0", 8}},
      {"double past the end", {"/a\0\0,d\0\0\0\0\0\0", 12}},
      {"unknown tag", {"/a\0\0,x\0\0\0\0\0\0", 12}},
      {"string without NUL", {"/a\0\0,s\0\0abcd", 12}},
      {"blob longer than the datagram", {"/a\0\0,b\0\0\0\0\0\x09" "abcdefgh", 20}},
      {"blob size near 2^32", {"/a\0\0,b\0\0\xFF\xFF\xFF\xFC", 12}},
      {"unclosed array", {"/a\0\0,[\0\0", 8}},
      {"array closed twice", {"/a\0\0,]\0\0", 8}},
      {"address not UTF-8", {"/\xFF\0\0,\0\0\0", 8}},
      {"bundle without time tag", {"#bundle\0\0\0\0\0", 12}},
      {"element size past the end", {"#bundle\0\0\0\0\0\0\0\0\x01\0\0\0\x10/a\0\0,\0\0\0", 28}},
      {"element size zero", {"#bundle\0\0\0\0\0\0\0\0\x01\0\0\0\0", 20}},
      {"element size not a multiple of 4", {"#bundle\0\0\0\0\0\0\0\0\x01\0\0\0\x07/a\0\0,\0\0\0", 28}},
      {"element neither message nor bundle", {"#bundle\0\0\0\0\0\0\0\0\x01\0\0\0\x04xxxx", 24}},
  };
  for (const auto& c : cases) {
    // An exact-size copy, so a read past the end shows under the sanitizers.
    const Bytes wire = osc_bytes(c.wire);
    EXPECT_FALSE(decode(wire)) << c.name;
  }
  std::string deep_arrays = ",";
  deep_arrays.append(40, '[');
  deep_arrays.append(40, ']');
  Bytes wire = osc_bytes(std::string_view("/a\0\0", 4));
  wire.insert(wire.end(), deep_arrays.begin(), deep_arrays.end());
  do wire.push_back(0);
  while (wire.size() % 4 != 0);
  EXPECT_FALSE(decode(wire));
}

TEST(OscPacket, EveryCutOfAValidDatagramIsRefusedOrAShorterBundle) {
  const Message m = osc_msg("/cut", {std::string("text"), Blob{9, 9, 9}, 1.0, Array{std::int32_t{4}}});
  const Bytes wire = *encode(Packet{Bundle{kImmediately, {Packet{m}, Packet{osc_msg("/z", {1.0f})}}}});
  for (std::size_t n = 0; n < wire.size(); ++n) {
    const Bytes cut(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(n));
    // A cut between elements leaves a shorter bundle; anything else fails.
    if (auto p = decode(cut)) {
      EXPECT_LT(std::get<Bundle>(p->value).content.size(), 2u) << n;
    }
  }
}

TEST(OscPacket, EncodingRefusesWhatCannotBeSent) {
  EXPECT_FALSE(encode(Packet{osc_msg("noslash", {1.0f})}));
  EXPECT_FALSE(encode(Packet{osc_msg("", {})}));
  EXPECT_FALSE(encode(Packet{osc_msg("/a", {std::string("a\0b", 3)})}));
  EXPECT_FALSE(encode(Packet{Bundle{kImmediately, {Packet{osc_msg("bad")}}}}));
}

TEST(OscPacket, DiagnosticTextNamesTypeAndValue) {
  const std::vector<Argument> args{std::int32_t{3},  0.5f,    std::string("Main"), true,     Blob{1, 2},
                                   Nil{},            Infinitum{}, Char{'a'},       TimeTag{0, 1},
                                   Array{std::int64_t{5}, 2.5}};
  EXPECT_EQ(describe_args(args),
            "[Int(3), Float(0.5), String(\"Main\"), Bool(true), Blob(2 bytes), Nil, Inf, Char('a'), Time(0, 1), "
            "Array([Long(5), Double(2.5)])]");
}

}  // namespace
