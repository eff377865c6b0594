#include "engine/osc/packet.hpp"

#include <bit>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "engine/util/utf8.hpp"

namespace quorvexia::engine::osc {

Argument::Argument() = default;
Argument::Argument(const Argument&) = default;
Argument::Argument(Argument&&) noexcept = default;
Argument& Argument::operator=(const Argument&) = default;
Argument& Argument::operator=(Argument&&) noexcept = default;
Argument::~Argument() = default;
bool operator==(const Argument& a, const Argument& b) { return a.value == b.value; }

bool operator==(const Bundle& a, const Bundle& b) { return a.time == b.time && a.content == b.content; }

Packet::Packet() = default;
Packet::Packet(Message m) : value(std::move(m)) {}
Packet::Packet(Bundle b) : value(std::move(b)) {}
Packet::Packet(const Packet&) = default;
Packet::Packet(Packet&&) noexcept = default;
Packet& Packet::operator=(const Packet&) = default;
Packet& Packet::operator=(Packet&&) noexcept = default;
Packet::~Packet() = default;
bool operator==(const Packet& a, const Packet& b) { return a.value == b.value; }

namespace {

constexpr std::string_view kBundleHead{"#bundle\0", 8};
// Array brackets deeper than this are refused: nothing real nests arrays,
// and a deep nest would cost a deep recursion when the value is destroyed.
constexpr std::size_t kMaxArrayDepth = 32;

std::unexpected<CodecError> fail(std::string text) { return std::unexpected(CodecError{std::move(text)}); }

// ---- decoding -----------------------------------------------------------------

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t left() const { return bytes_.size() - pos_; }
  bool done() const { return pos_ == bytes_.size(); }

  std::optional<std::uint32_t> u32() {
    if (left() < 4) return std::nullopt;
    const std::uint8_t* p = bytes_.data() + pos_;
    pos_ += 4;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
  }
  std::optional<std::uint64_t> u64() {
    auto hi = u32();
    if (!hi) return std::nullopt;
    auto lo = u32();
    if (!lo) return std::nullopt;
    return (std::uint64_t{*hi} << 32) | *lo;
  }
  // A NUL-terminated text padded to a multiple of four bytes.
  std::optional<std::string_view> text() {
    const std::uint8_t* start = bytes_.data() + pos_;
    const void* nul = std::memchr(start, 0, left());
    if (nul == nullptr) return std::nullopt;
    const std::size_t length = static_cast<const std::uint8_t*>(nul) - start;
    const std::size_t padded = (length + 4) & ~std::size_t{3};
    if (padded > left()) return std::nullopt;
    pos_ += padded;
    return std::string_view(reinterpret_cast<const char*>(start), length);
  }
  std::optional<std::span<const std::uint8_t>> bytes(std::size_t count) {
    if (count > left()) return std::nullopt;
    auto out = bytes_.subspan(pos_, count);
    pos_ += count;
    return out;
  }
  bool skip_padding(std::size_t count) {
    const std::size_t pad = (4 - count % 4) % 4;
    if (pad > left()) return false;
    pos_ += pad;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

std::expected<Argument, CodecError> read_argument(char tag, Reader& in) {
  switch (tag) {
    case 'i': {
      auto v = in.u32();
      if (!v) return fail("int32 argument past the end");
      return Argument{static_cast<std::int32_t>(*v)};
    }
    case 'f': {
      auto v = in.u32();
      if (!v) return fail("float32 argument past the end");
      return Argument{std::bit_cast<float>(*v)};
    }
    case 'h': {
      auto v = in.u64();
      if (!v) return fail("int64 argument past the end");
      return Argument{static_cast<std::int64_t>(*v)};
    }
    case 'd': {
      auto v = in.u64();
      if (!v) return fail("float64 argument past the end");
      return Argument{std::bit_cast<double>(*v)};
    }
    case 't': {
      auto v = in.u64();
      if (!v) return fail("time tag argument past the end");
      return Argument{TimeTag{static_cast<std::uint32_t>(*v >> 32), static_cast<std::uint32_t>(*v)}};
    }
    case 'c': {
      auto v = in.u32();
      if (!v) return fail("char argument past the end");
      return Argument{Char{*v}};
    }
    case 'r': {
      auto v = in.u32();
      if (!v) return fail("colour argument past the end");
      return Argument{Color{static_cast<std::uint8_t>(*v >> 24), static_cast<std::uint8_t>(*v >> 16),
                            static_cast<std::uint8_t>(*v >> 8), static_cast<std::uint8_t>(*v)}};
    }
    case 'm': {
      auto v = in.u32();
      if (!v) return fail("MIDI argument past the end");
      return Argument{Midi{static_cast<std::uint8_t>(*v >> 24), static_cast<std::uint8_t>(*v >> 16),
                           static_cast<std::uint8_t>(*v >> 8), static_cast<std::uint8_t>(*v)}};
    }
    case 's': {
      auto v = in.text();
      if (!v) return fail("string argument past the end");
      if (!is_valid_utf8(*v)) return fail("string argument is not UTF-8");
      return Argument{std::string(*v)};
    }
    case 'b': {
      auto size = in.u32();
      if (!size) return fail("blob size past the end");
      auto data = in.bytes(*size);
      if (!data || !in.skip_padding(*size)) return fail("blob past the end");
      return Argument{Blob(data->begin(), data->end())};
    }
    case 'T':
      return Argument{true};
    case 'F':
      return Argument{false};
    case 'N':
      return Argument{Nil{}};
    case 'I':
      return Argument{Infinitum{}};
    default:
      return fail(fmt::format("unknown type tag '{}'", tag));
  }
}

std::expected<Message, CodecError> read_message(Reader& in) {
  auto address = in.text();
  if (!address) return fail("address not terminated");
  if (!is_valid_utf8(*address)) return fail("address is not UTF-8");
  Message message{std::string(*address), {}};
  // Some old senders leave the type tags out when there are no arguments.
  if (in.done()) return message;
  auto tags = in.text();
  if (!tags) return fail("type tags not terminated");
  if (tags->empty() || tags->front() != ',') return fail("type tags do not begin with ','");
  // Arrays are built on an explicit stack, so a long run of '[' cannot
  // recurse.
  std::vector<std::vector<Argument>> open;
  open.emplace_back();
  for (char tag : tags->substr(1)) {
    if (tag == '[') {
      if (open.size() > kMaxArrayDepth) return fail("arrays nested too deep");
      open.emplace_back();
    } else if (tag == ']') {
      if (open.size() == 1) return fail("']' without '['");
      Array done = std::move(open.back());
      open.pop_back();
      open.back().emplace_back(std::move(done));
    } else {
      auto arg = read_argument(tag, in);
      if (!arg) return std::unexpected(arg.error());
      open.back().push_back(std::move(*arg));
    }
  }
  if (open.size() != 1) return fail("'[' without ']'");
  message.args = std::move(open.front());
  return message;
}

std::expected<Packet, CodecError> read_packet(std::span<const std::uint8_t> bytes);

std::expected<Bundle, CodecError> read_bundle(std::span<const std::uint8_t> bytes) {
  Reader in(bytes.subspan(kBundleHead.size()));
  auto time = in.u64();
  if (!time) return fail("bundle time tag past the end");
  Bundle bundle{TimeTag{static_cast<std::uint32_t>(*time >> 32), static_cast<std::uint32_t>(*time)}, {}};
  while (!in.done()) {
    auto size = in.u32();
    if (!size) return fail("bundle element size past the end");
    if (*size == 0 || *size % 4 != 0) return fail(fmt::format("bundle element size {} is not a positive multiple of 4", *size));
    auto element = in.bytes(*size);
    if (!element) return fail("bundle element past the end");
    // Each level consumes at least 20 bytes of the datagram, which bounds
    // this recursion by the datagram's size.
    auto packet = read_packet(*element);
    if (!packet) return std::unexpected(packet.error());
    bundle.content.push_back(std::move(*packet));
  }
  return bundle;
}

std::expected<Packet, CodecError> read_packet(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return fail("empty packet");
  if (bytes.size() % 4 != 0) return fail(fmt::format("packet size {} is not a multiple of 4", bytes.size()));
  if (bytes.size() >= kBundleHead.size() &&
      std::memcmp(bytes.data(), kBundleHead.data(), kBundleHead.size()) == 0) {
    auto bundle = read_bundle(bytes);
    if (!bundle) return std::unexpected(bundle.error());
    return Packet{std::move(*bundle)};
  }
  if (bytes[0] != '/') return fail("packet is neither a message nor a bundle");
  Reader in(bytes);
  auto message = read_message(in);
  if (!message) return std::unexpected(message.error());
  return Packet{std::move(*message)};
}

// ---- encoding -----------------------------------------------------------------

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  put_u32(out, static_cast<std::uint32_t>(v >> 32));
  put_u32(out, static_cast<std::uint32_t>(v));
}
void pad(std::vector<std::uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}
std::expected<void, CodecError> put_text(std::vector<std::uint8_t>& out, std::string_view s) {
  if (s.find('\0') != std::string_view::npos) return fail("text holds a NUL byte");
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
  pad(out);
  return {};
}

void put_tags(std::string& tags, const Argument& arg) {
  std::visit(
      [&]<class T>(const T& v) {
        if constexpr (std::is_same_v<T, std::int32_t>) tags += 'i';
        else if constexpr (std::is_same_v<T, float>) tags += 'f';
        else if constexpr (std::is_same_v<T, std::int64_t>) tags += 'h';
        else if constexpr (std::is_same_v<T, double>) tags += 'd';
        else if constexpr (std::is_same_v<T, bool>) tags += v ? 'T' : 'F';
        else if constexpr (std::is_same_v<T, std::string>) tags += 's';
        else if constexpr (std::is_same_v<T, Blob>) tags += 'b';
        else if constexpr (std::is_same_v<T, TimeTag>) tags += 't';
        else if constexpr (std::is_same_v<T, Char>) tags += 'c';
        else if constexpr (std::is_same_v<T, Color>) tags += 'r';
        else if constexpr (std::is_same_v<T, Midi>) tags += 'm';
        else if constexpr (std::is_same_v<T, Nil>) tags += 'N';
        else if constexpr (std::is_same_v<T, Infinitum>) tags += 'I';
        else {
          tags += '[';
          for (const auto& a : v) put_tags(tags, a);
          tags += ']';
        }
      },
      arg.value);
}

std::expected<void, CodecError> put_value(std::vector<std::uint8_t>& out, const Argument& arg) {
  return std::visit(
      [&]<class T>(const T& v) -> std::expected<void, CodecError> {
        if constexpr (std::is_same_v<T, std::int32_t>) put_u32(out, static_cast<std::uint32_t>(v));
        else if constexpr (std::is_same_v<T, float>) put_u32(out, std::bit_cast<std::uint32_t>(v));
        else if constexpr (std::is_same_v<T, std::int64_t>) put_u64(out, static_cast<std::uint64_t>(v));
        else if constexpr (std::is_same_v<T, double>) put_u64(out, std::bit_cast<std::uint64_t>(v));
        else if constexpr (std::is_same_v<T, std::string>) return put_text(out, v);
        else if constexpr (std::is_same_v<T, Blob>) {
          if (v.size() > 0xFFFFFFFFu) return fail("blob too large");
          put_u32(out, static_cast<std::uint32_t>(v.size()));
          out.insert(out.end(), v.begin(), v.end());
          pad(out);
        } else if constexpr (std::is_same_v<T, TimeTag>) {
          put_u32(out, v.seconds);
          put_u32(out, v.fraction);
        } else if constexpr (std::is_same_v<T, Char>) put_u32(out, v.code);
        else if constexpr (std::is_same_v<T, Color>)
          put_u32(out, (std::uint32_t{v.r} << 24) | (std::uint32_t{v.g} << 16) | (std::uint32_t{v.b} << 8) | v.a);
        else if constexpr (std::is_same_v<T, Midi>)
          put_u32(out, (std::uint32_t{v.port} << 24) | (std::uint32_t{v.status} << 16) |
                           (std::uint32_t{v.data1} << 8) | v.data2);
        else if constexpr (std::is_same_v<T, Array>) {
          for (const auto& a : v)
            if (auto r = put_value(out, a); !r) return r;
        }
        return {};
      },
      arg.value);
}

std::expected<void, CodecError> put_packet(std::vector<std::uint8_t>& out, const Packet& packet) {
  if (const auto* m = std::get_if<Message>(&packet.value)) {
    if (m->address.empty() || m->address.front() != '/') return fail("address does not begin with '/'");
    if (auto r = put_text(out, m->address); !r) return r;
    std::string tags = ",";
    for (const auto& a : m->args) put_tags(tags, a);
    if (auto r = put_text(out, tags); !r) return r;
    for (const auto& a : m->args)
      if (auto r = put_value(out, a); !r) return r;
    return {};
  }
  const auto& b = std::get<Bundle>(packet.value);
  out.insert(out.end(), kBundleHead.begin(), kBundleHead.end());
  put_u32(out, b.time.seconds);
  put_u32(out, b.time.fraction);
  for (const auto& element : b.content) {
    const std::size_t size_at = out.size();
    put_u32(out, 0);
    if (auto r = put_packet(out, element); !r) return r;
    const std::size_t size = out.size() - size_at - 4;
    if (size > 0xFFFFFFFFu) return fail("bundle element too large");
    for (int k = 0; k < 4; ++k) out[size_at + k] = static_cast<std::uint8_t>(size >> (24 - 8 * k));
  }
  return {};
}

void describe_into(std::string& out, const Argument& arg) {
  std::visit(
      [&]<class T>(const T& v) {
        if constexpr (std::is_same_v<T, std::int32_t>) out += fmt::format("Int({})", v);
        else if constexpr (std::is_same_v<T, float>) out += fmt::format("Float({})", v);
        else if constexpr (std::is_same_v<T, std::int64_t>) out += fmt::format("Long({})", v);
        else if constexpr (std::is_same_v<T, double>) out += fmt::format("Double({})", v);
        else if constexpr (std::is_same_v<T, bool>) out += fmt::format("Bool({})", v);
        else if constexpr (std::is_same_v<T, std::string>) out += fmt::format("String(\"{}\")", v);
        else if constexpr (std::is_same_v<T, Blob>) out += fmt::format("Blob({} bytes)", v.size());
        else if constexpr (std::is_same_v<T, TimeTag>) out += fmt::format("Time({}, {})", v.seconds, v.fraction);
        else if constexpr (std::is_same_v<T, Char>) {
          if (v.code >= 0x20 && v.code < 0x7F) out += fmt::format("Char('{}')", static_cast<char>(v.code));
          else out += fmt::format("Char({})", v.code);
        } else if constexpr (std::is_same_v<T, Color>)
          out += fmt::format("Color({}, {}, {}, {})", v.r, v.g, v.b, v.a);
        else if constexpr (std::is_same_v<T, Midi>)
          out += fmt::format("Midi({}, {}, {}, {})", v.port, v.status, v.data1, v.data2);
        else if constexpr (std::is_same_v<T, Nil>) out += "Nil";
        else if constexpr (std::is_same_v<T, Infinitum>) out += "Inf";
        else {
          out += "Array([";
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ", ";
            describe_into(out, v[i]);
          }
          out += "])";
        }
      },
      arg.value);
}

}  // namespace

std::expected<Packet, CodecError> decode(std::span<const std::uint8_t> datagram) { return read_packet(datagram); }

std::expected<void, CodecError> encode_into(const Packet& packet, std::vector<std::uint8_t>& out) {
  out.clear();
  return put_packet(out, packet);
}

std::expected<std::vector<std::uint8_t>, CodecError> encode(const Packet& packet) {
  std::vector<std::uint8_t> out;
  if (auto r = encode_into(packet, out); !r) return std::unexpected(r.error());
  return out;
}

std::string describe(const Argument& arg) {
  std::string out;
  describe_into(out, arg);
  return out;
}

std::string describe_args(std::span<const Argument> args) {
  std::string out = "[";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    describe_into(out, args[i]);
  }
  out += "]";
  return out;
}

}  // namespace quorvexia::engine::osc
