// Frames and JSON bodies of the local admin socket.

#include "app/admin/admin_message.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::app::admin {

namespace json = engine::json;

namespace {

const auto kMessage = json::record<Message>("Message", json::field("name", &Message::name).required(),
                                            json::field("deadline_ms", &Message::deadline_ms).required());

constexpr std::string_view kReplyNames[] = {"Ok", "Err"};
const json::EnumSpec kReplySpec{kReplyNames};

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, Message& out) {
  return json::read_record(r, v, out, kMessage);
}
void write_json(json::Writer& w, const Message& x) { json::write_record(w, x, kMessage); }

std::array<std::uint8_t, 4> encode_length(std::uint32_t length) {
  return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

std::uint32_t decode_length(const std::array<std::uint8_t, 4>& b) {
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::string encode_message(const Message& message) { return json::to_json_text(message); }

std::expected<Message, std::string> decode_message(std::string_view body) {
  auto message = json::from_text<Message>(body);
  if (!message) return std::unexpected(message.error().with_position(body));
  return *message;
}

std::string encode_reply(const Answer& answer) {
  json::TextWriter w(json::Style::Compact);
  w.begin_object();
  w.key(answer ? "Ok" : "Err");
  json::write_json(w, std::string_view(answer ? *answer : answer.error()));
  w.end_object();
  return w.take();
}

std::expected<Answer, std::string> decode_reply(std::string_view body) {
  auto parsed = json::parse(body);
  if (!parsed) return std::unexpected(parsed.error().message);
  json::Reader r(json::Source::Text);
  json::Tagged tag;
  std::string text;
  auto status = json::read_tag(r, *parsed, kReplySpec, tag);
  if (status) status = json::expect_newtype_payload(r, *parsed, tag);
  if (status) status = json::read_json(r, tag.payload, text);
  if (!status) return std::unexpected(status.error().with_position(body));
  if (tag.index == 0) return Answer(std::move(text));
  return Answer(std::unexpected(std::move(text)));
}

}  // namespace quorvexia::app::admin
