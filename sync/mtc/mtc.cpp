// Recognising, assembling and choosing MIDI Time Code positions.
#include "sync/mtc/mtc.hpp"

#include <algorithm>

namespace quorvexia::sync {

std::optional<MtcMessage> MtcMessage::from_bytes(std::span<const std::uint8_t> b) {
  if (b.size() == 10 && b[0] == 0xF0 && b[1] == 0x7F && b[3] == 0x01 && b[4] == 0x01 && b[9] == 0xF7) {
    MtcFullFrame f;
    std::copy(b.begin(), b.end(), f.bytes.begin());
    return MtcMessage{f};
  }
  if (b.size() == 2 && b[0] == 0xF1) return MtcMessage{MtcQuarterFrame{b[1]}};
  return std::nullopt;
}

namespace {
std::optional<TimecodePosition> labels_position(unsigned h, unsigned m, unsigned s, unsigned f, unsigned code) {
  const auto rate = mtc_frame_rate(code);
  const auto frames = frames_from_labels(h, m, s, f, rate);
  if (!frames) return std::nullopt;
  return TimecodePosition{*frames, rate};
}
}  // namespace

std::optional<MtcPosition> MtcDecoder::process_message(const MtcMessage& message) {
  if (const auto* full = std::get_if<MtcFullFrame>(&message.kind)) {
    const auto& b = full->bytes;
    const auto p = labels_position(b[5] & 0x1Fu, b[6], b[7], b[8], (b[5] >> 5) & 3u);
    if (!p) return std::nullopt;
    return MtcPosition{*p, true};
  }
  const std::uint8_t d = std::get<MtcQuarterFrame>(message.kind).data;
  if (d >= 0x80) return std::nullopt;
  const std::uint8_t piece = d >> 4;
  // Anything but the next piece means a lost message or code running
  // backwards: start the assembly over.
  if (last_piece && piece != (*last_piece + 1) % 8) pieces.fill(std::nullopt);
  last_piece = piece;
  pieces[piece] = static_cast<std::uint8_t>(d & 0x0F);
  if (piece != 7 || !std::ranges::all_of(pieces, [](const auto& p) { return p.has_value(); })) return std::nullopt;
  const auto p = [&](int i) { return static_cast<unsigned>(*pieces[static_cast<std::size_t>(i)]); };
  const unsigned f = ((p(1) & 1u) << 4) | p(0);
  const unsigned s = ((p(3) & 3u) << 4) | p(2);
  const unsigned m = ((p(5) & 3u) << 4) | p(4);
  const unsigned h = ((p(7) & 1u) << 4) | p(6);
  auto pos = labels_position(h, m, s, f, (p(7) >> 1) & 3u);
  if (!pos) return std::nullopt;
  // The time was sent at the start of the cycle, which took two frames.
  pos->frames = std::min(pos->frames + 2, max_position(pos->frame_rate));
  return MtcPosition{*pos, false};
}

std::optional<MtcPosition> MtcManager::process_events(std::span<const MtcEvent> events,
                                                      ::quorvexia::dac::Instant now) {
  if (status == LtcSignalStatus::Locked && last_position_at && now > *last_position_at &&
      now - *last_position_at > kLockTimeout) {
    status = LtcSignalStatus::Searching;
    detected_rate.reset();
    locked_port.reset();
  }
  std::optional<MtcPosition> result;
  for (const auto& e : events) {
    auto it = decoders.find(std::string_view(e.port));
    if (it == decoders.end()) it = decoders.emplace(e.port, MtcDecoder{}).first;
    const auto r = it->second.process_message(e.message);
    if (!r) continue;
    if (locked_port && *locked_port != e.port) continue;
    detected_rate = r->position.frame_rate;
    result = r;
    if (r->full_frame) continue;
    if (!locked_port) locked_port = e.port;
    last_position_at = e.received_at;
    status = LtcSignalStatus::Locked;
  }
  return result;
}

}  // namespace quorvexia::sync
