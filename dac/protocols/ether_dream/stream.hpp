// Stream: one TCP connection to an Ether Dream. Commands are queued, sent
// back to back as one batch, and their responses read in order, each
// matched to the command it answers; stray acknowledgements are skipped,
// the device's latest status kept, and every read bounded by a time budget.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dac/net/socket_address.hpp"
#include "dac/net/tcp.hpp"
#include "dac/protocols/ether_dream/protocol.hpp"
#include "dac/time/clock.hpp"

namespace quorvexia::dac::ether_dream {

class Stream {
 public:
  // Decodes the record's status (an invalid one fails before connecting),
  // connects within `budget` and reads the device's greeting.
  static CommResult<std::unique_ptr<Stream>> connect_inner(const BroadcastInfo& record,
                                                           const net::SocketAddress& address, Duration budget,
                                                           const Clock& clock = system_clock());

  // The command queue: the driver clears it, appends points, then commands
  // in sending order.
  void clear() {
    commands_.clear();
    points_.clear();
  }
  std::vector<WirePoint>& points() { return points_; }
  void queue(QueuedCommand command) { commands_.push_back(command); }
  void begin(std::uint16_t low_water_mark, std::uint32_t rate) {
    commands_.push_back(QueuedCommand{CommandKind::Begin, rate, low_water_mark});
  }
  // Sends every queued command, then reads one response per command. The
  // first NAK is returned after all responses were read; any other failure
  // at once. The command list is empty afterwards, the points stay.
  CommResult<> submit();

  // The firmware's build string; none when it refuses the question.
  CommResult<std::optional<std::string>> query_version();

  const DeviceStatus& status() const { return status_; }
  std::uint16_t capacity() const { return capacity_; }        // 0 when unknown
  std::uint32_t max_point_rate() const { return max_rate_; }  // 0: no upper bound
  Instant last_sent() const { return last_sent_; }
  Instant last_received() const { return last_received_; }

 private:
  Stream(net::TcpStream socket, const BroadcastInfo& record, DeviceStatus status, Instant t0,
         const Clock& clock);

  net::IoResult<> read_exact_with_budget(std::span<std::uint8_t> out, Duration budget);
  // Reads responses until the one answering `expected` (up to six).
  CommResult<> recv_response_buffered(std::uint8_t expected);
  // The decoding error of a status that does not decode.
  std::optional<ProtocolError> store_status(const DacStatus& raw);

  net::TcpStream socket_;
  const Clock* clock_;
  std::vector<QueuedCommand> commands_;
  std::vector<WirePoint> points_;
  Bytes scratch_;
  std::vector<std::uint8_t> reader_;  // 8 KiB read-ahead
  std::size_t reader_begin_ = 0;
  std::size_t reader_end_ = 0;
  Instant last_sent_;
  Instant last_received_;
  std::array<std::uint8_t, 6> mac_address_{};
  std::uint16_t hw_revision_ = 0;
  std::uint16_t sw_revision_ = 0;
  std::uint16_t capacity_ = 0;
  std::uint32_t max_rate_ = 0;
  DeviceStatus status_;
};

}  // namespace quorvexia::dac::ether_dream
