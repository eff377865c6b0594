#include "dac/protocols/ether_dream/stream.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "engine/util/log.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::dac::ether_dream {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& ed_stream_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::ether_dream::dac::stream");
  return l;
}

constexpr Duration kReadTimeout = 500ms;
constexpr Duration kWriteTimeout = 2s;
constexpr Duration kResponseBudget = 2s;
constexpr Duration kVersionBudget = 500ms;
constexpr std::size_t kReaderSize = 8192;
constexpr int kMaxResponseReads = 6;

net::IoError io(net::IoErrorKind kind, std::string text) { return net::IoError::make(kind, std::move(text)); }

}  // namespace

Stream::Stream(net::TcpStream socket, const BroadcastInfo& record, DeviceStatus status, Instant t0,
               const Clock& clock)
    : socket_(std::move(socket)),
      clock_(&clock),
      reader_(kReaderSize),
      last_sent_(t0),
      last_received_(clock.now()),
      mac_address_(record.mac_address),
      hw_revision_(record.hw_revision),
      sw_revision_(record.sw_revision),
      capacity_(record.buffer_capacity),
      max_rate_(record.max_point_rate),
      status_(status) {}

CommResult<std::unique_ptr<Stream>> Stream::connect_inner(const BroadcastInfo& record,
                                                          const net::SocketAddress& address, Duration budget,
                                                          const Clock& clock) {
  auto status = decode_status(record.status);
  if (!status) return comm_fail(status.error());
  const Instant t0 = clock.now();
  auto socket = net::TcpStream::connect(address, budget);
  if (!socket) return comm_fail(std::move(socket.error()));
  for (auto set : {socket->set_nodelay(true), socket->set_read_timeout(kReadTimeout),
                   socket->set_write_timeout(kWriteTimeout)}) {
    if (!set) return comm_fail(std::move(set.error()));
  }
  std::unique_ptr<Stream> stream(new Stream(std::move(*socket), record, *status, t0, clock));
  if (CommResult<> greeting = stream->recv_response_buffered(command_byte(CommandKind::Ping)); !greeting) {
    // Rebuilt from its alternative: moving the whole error between result
    // types trips a false warning of the compiler.
    return std::visit([](auto& e) { return comm_fail(std::move(e)); }, greeting.error().error);
  }
  stream->last_sent_ = t0;
  stream->last_received_ = clock.now();
  return stream;
}

net::IoResult<> Stream::read_exact_with_budget(std::span<std::uint8_t> out, Duration budget) {
  const Instant start = clock_->now();
  std::size_t filled = 0;
  while (filled < out.size()) {
    if (reader_begin_ < reader_end_) {
      const std::size_t n = std::min(out.size() - filled, reader_end_ - reader_begin_);
      std::memcpy(out.data() + filled, reader_.data() + reader_begin_, n);
      reader_begin_ += n;
      filled += n;
      continue;
    }
    const std::size_t remaining = out.size() - filled;
    const bool direct = remaining >= reader_.size();
    auto got = direct ? socket_.read(out.subspan(filled)) : socket_.read(reader_);
    if (!got) {
      if (got.error().kind == net::IoErrorKind::Interrupted) continue;
      if (got.error().is_timeout()) {
        if (clock_->now() - start >= budget) {
          return std::unexpected(io(net::IoErrorKind::TimedOut, "timed out reading response"));
        }
        continue;
      }
      return std::unexpected(std::move(got.error()));
    }
    if (*got == 0)
      return std::unexpected(io(net::IoErrorKind::UnexpectedEof, "connection closed mid-response"));
    if (direct) {
      filled += *got;
    } else {
      reader_begin_ = 0;
      reader_end_ = *got;
    }
  }
  return {};
}

std::optional<ProtocolError> Stream::store_status(const DacStatus& raw) {
  auto status = decode_status(raw);
  if (!status) return status.error();
  status_ = *status;
  return std::nullopt;
}

CommResult<> Stream::recv_response_buffered(std::uint8_t expected) {
  std::array<std::uint8_t, DacResponse::kSize> bytes{};
  for (int read = 1;; ++read) {
    if (auto r = read_exact_with_budget(bytes, kResponseBudget); !r) return comm_fail(std::move(r.error()));
    const DacResponse response = DacResponse::read(bytes);
    if (auto bad = store_status(response.dac_status)) return comm_fail(*bad);
    if (response.command == expected) {
      switch (response.response) {
        case response::NakStopCondition:
          return comm_fail(ResponseError{response, ResponseError::Kind::NakStopCondition});
        case response::NakFull:
          return comm_fail(ResponseError{response, ResponseError::Kind::NakFull});
        case response::NakInvalid:
          return comm_fail(ResponseError{response, ResponseError::Kind::NakInvalid});
        case response::Ack:
          return {};
        default:
          // Neither success nor a known refusal: the device and this driver
          // no longer agree on what was done.
          return comm_fail(ProtocolError::UnknownResponse);
      }
    }
    if (response.response != response::Ack && response.response != response::NakInvalid) {
      return comm_fail(ResponseError{response, ResponseError::Kind::UnexpectedCommand});
    }
    ed_stream_logger().debug(
        "ignoring unsolicited response (got command 0x{:02X}, expected 0x{:02X}, response 0x{:02X})",
        response.command, expected, response.response);
    if (read == kMaxResponseReads) {
      return comm_fail(io(net::IoErrorKind::Other, "too many unsolicited responses"));
    }
  }
}

CommResult<> Stream::submit() {
  for (const QueuedCommand& c : commands_) {
    if (!c.carries_rate()) continue;
    const bool ok = max_rate_ ? (c.rate >= 1 && c.rate <= max_rate_) : c.rate != 0;
    if (!ok) {
      const std::uint32_t rate = c.rate;
      clear();
      return comm_fail(io(net::IoErrorKind::InvalidInput,
                          fmt::format("point rate {} is outside 1..={} pps", rate, max_rate_)));
    }
  }
  std::vector<QueuedCommand> batch;
  batch.swap(commands_);
  struct Sent {
    Instant at;
    std::uint8_t byte;
  };
  std::vector<Sent> sent;
  sent.reserve(batch.size());
  for (const QueuedCommand& c : batch) {
    if (c.kind == CommandKind::Data && c.end - c.start > kMaxDataPoints) {
      return comm_fail(io(net::IoErrorKind::InvalidData, "too many points"));
    }
    sent.push_back(Sent{clock_->now(), command_byte(c.kind)});
    scratch_.clear();
    encode_command(c, points_, scratch_);
    if (auto written = socket_.write_all(scratch_); !written) return comm_fail(std::move(written.error()));
  }
  std::optional<CommunicationError> first_nak;
  for (const Sent& s : sent) {
    CommResult<> got = recv_response_buffered(s.byte);
    if (!got && !got.error().is_any_nak()) return got;
    last_sent_ = s.at;
    last_received_ = clock_->now();
    if (!got && !first_nak) first_nak = std::move(got.error());
  }
  if (first_nak) return std::unexpected(std::move(*first_nak));
  return {};
}

CommResult<std::optional<std::string>> Stream::query_version() {
  const Instant t = clock_->now();
  const std::uint8_t ask = 'v';
  if (auto written = socket_.write_all(std::span(&ask, 1)); !written)
    return comm_fail(std::move(written.error()));
  std::array<std::uint8_t, 32> reply{};
  if (auto r = read_exact_with_budget(std::span(reply).first(22), kVersionBudget); !r) {
    return comm_fail(std::move(r.error()));
  }
  if ((reply[0] == '!' || reply[0] == 'F' || reply[0] == 'I') && reply[1] == 'v') {
    if (auto bad = store_status(DacStatus::read(std::span(reply).subspan<2, DacStatus::kSize>()))) {
      return comm_fail(*bad);
    }
    last_sent_ = t;
    last_received_ = clock_->now();
    return std::optional<std::string>{};
  }
  if (auto r = read_exact_with_budget(std::span(reply).subspan(22), kVersionBudget); !r) {
    return comm_fail(std::move(r.error()));
  }
  const auto end = std::find(reply.begin(), reply.end(), std::uint8_t{0});
  return std::optional<std::string>(engine::to_utf8_lossy(std::string(reply.begin(), end)));
}

}  // namespace quorvexia::dac::ether_dream
