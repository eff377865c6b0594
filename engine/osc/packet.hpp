#pragma once

// OSC 1.0 packets: messages and bundles as they travel in one UDP datagram,
// their binary form both ways and a diagnostic rendering of arguments.
//
// Decoding reads only inside the datagram it is given and refuses rather
// than guesses: a packet either decodes whole or not at all. Bundles nest as
// deep as the datagram allows (each level costs at least 20 bytes, which
// bounds the recursion by the datagram's size); arrays nest by type-tag
// brackets and are read without recursion.
//
// Thread ownership: plain values and pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvexia::engine::osc {

// NTP time: seconds since 1900 and a binary fraction. (0, 1) means
// "immediately".
struct TimeTag {
  std::uint32_t seconds = 0;
  std::uint32_t fraction = 1;
  friend bool operator==(const TimeTag&, const TimeTag&) = default;
};
inline constexpr TimeTag kImmediately{0, 1};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
};
// A MIDI message as four bytes: port id, status, two data bytes.
struct Midi {
  std::uint8_t port = 0, status = 0, data1 = 0, data2 = 0;
  friend bool operator==(const Midi&, const Midi&) = default;
};
struct Char {
  std::uint32_t code = 0;  // sent as 32 bits, an ASCII character by convention
  friend bool operator==(const Char&, const Char&) = default;
};
struct Nil {
  friend bool operator==(const Nil&, const Nil&) = default;
};
struct Infinitum {
  friend bool operator==(const Infinitum&, const Infinitum&) = default;
};
using Blob = std::vector<std::uint8_t>;

struct Argument;
using Array = std::vector<Argument>;

// Tags: i f h d T/F s b t c r m N I, and [ ] around an array.
using ArgumentValue = std::variant<std::int32_t, float, std::int64_t, double, bool, std::string, Blob,
                                   TimeTag, Char, Color, Midi, Nil, Infinitum, Array>;

struct Argument {
  ArgumentValue value;

  Argument();
  template <class A>
  requires std::is_constructible_v<ArgumentValue, A&&> Argument(A&& v) : value(std::forward<A>(v)) {}
  Argument(const Argument&);
  Argument(Argument&&) noexcept;
  Argument& operator=(const Argument&);
  Argument& operator=(Argument&&) noexcept;
  ~Argument();

  friend bool operator==(const Argument& a, const Argument& b);
};

struct Message {
  std::string address;
  std::vector<Argument> args;
  friend bool operator==(const Message&, const Message&) = default;
};

struct Packet;
struct Bundle {
  TimeTag time = kImmediately;
  std::vector<Packet> content;
  friend bool operator==(const Bundle&, const Bundle&);
};

struct Packet {
  std::variant<Message, Bundle> value;

  Packet();
  Packet(Message m);
  Packet(Bundle b);
  Packet(const Packet&);
  Packet(Packet&&) noexcept;
  Packet& operator=(const Packet&);
  Packet& operator=(Packet&&) noexcept;
  ~Packet();

  friend bool operator==(const Packet& a, const Packet& b);
};

struct CodecError {
  std::string message;
  friend bool operator==(const CodecError&, const CodecError&) = default;
};

// The whole datagram as one packet.
std::expected<Packet, CodecError> decode(std::span<const std::uint8_t> datagram);

// The binary form. Fails for an address that does not begin with "/" or a
// text (address or string argument) holding a NUL byte.
std::expected<std::vector<std::uint8_t>, CodecError> encode(const Packet& packet);
// Same, appended to `out` (cleared first), so a sender can reuse its buffer.
std::expected<void, CodecError> encode_into(const Packet& packet, std::vector<std::uint8_t>& out);

// Diagnostic texts naming each argument's type and value: Int(3),
// Float(0.5), String("Main"), Blob(2 bytes), Array([Int(1), Nil]).
std::string describe(const Argument& arg);
// "[Int(3), Float(0.5)]".
std::string describe_args(std::span<const Argument> args);

}  // namespace quorvexia::engine::osc
