// Replies of network DACs as the drivers read them: Ether Dream responses,
// statuses and discovery broadcasts, IDN scan replies, service maps and
// acknowledgements, and LaserCube status replies. The first input byte
// picks the reader.

#include <array>

#include "dac/protocols/byte_order.hpp"
#include "dac/protocols/ether_dream/protocol.hpp"
#include "dac/protocols/idn/wire.hpp"
#include "dac/protocols/lasercube_network/status.hpp"
#include "dac/receiver/config.hpp"
#include "dac/receiver/packet_builder.hpp"
#include "dac/tests/support/lasercube_replies.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/quiet_log.hpp"

namespace {

using namespace quorvexia;
namespace ed = dac::ether_dream;
using Bytes = std::vector<std::uint8_t>;

// Fixed-size readers take the input cut or padded with zeros to their size.
template <std::size_t N>
std::array<std::uint8_t, N> sized(std::span<const std::uint8_t> input) {
  std::array<std::uint8_t, N> out{};
  std::copy_n(input.begin(), std::min(N, input.size()), out.begin());
  return out;
}

void run(std::span<const std::uint8_t> input) {
  if (input.empty()) return;
  const auto body = input.subspan(1);
  switch (input[0] % 6) {
    case 0: {
      const auto r = ed::DacResponse::read(sized<ed::DacResponse::kSize>(body));
      (void)ed::decode_status(r.dac_status);
      return;
    }
    case 1: {
      const auto b = ed::BroadcastInfo::read(sized<ed::BroadcastInfo::kSize>(body));
      (void)ed::decode_status(b.status);
      return;
    }
    case 2:
      (void)dac::idn::scan_response_of(body);
      return;
    case 3:
      (void)dac::idn::parse_service_map(body);
      return;
    case 4:
      (void)dac::idn::read_ack_info(body);
      return;
    default:
      (void)dac::lasercube_network::LaserCubeNetworkStatus::parse(body, dac::Ipv4Address{{127, 0, 0, 1}});
      return;
  }
}

std::string seed(char kind, const Bytes& bytes) { return std::string(1, kind) + std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> seeds() {
  std::vector<std::string> out;
  ed::DacStatus status;
  status.protocol = 1;
  status.playback_state = 2;
  status.buffer_fullness = 1200;
  status.point_rate = 30000;
  status.point_count = 123456;
  Bytes response = {'a', 'd'};
  status.write(response);
  out.push_back(seed(0, response));
  ed::BroadcastInfo broadcast;
  broadcast.status = status;
  Bytes broadcast_bytes;
  broadcast.write(broadcast_bytes);
  out.push_back(seed(1, broadcast_bytes));
  const auto config = dac::receiver::ServerConfig::make("Quorvexia Fuzz");
  out.push_back(seed(2, dac::receiver::build_scan_response(0, 7, config.unit_id, config.hostname, 0x10, 1)));
  const std::vector<dac::receiver::Relay> relays = {{"Relay A", 1}};
  out.push_back(seed(3, dac::receiver::build_servicemap_response(0, 8, config.services, relays)));
  out.push_back(seed(4, dac::receiver::build_ack_response(0, 9, -3)));
  out.push_back(seed(5, dac::testing::FullInfo{}.bytes()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::quiet_engine_log();
  return fuzz::run_driver(argc, argv, {"dac_replies", run, seeds(), {std::string(1, '\x77'), "LaserCube", "\x11", "\x13", "\x47"}});
}
