// Datagrams from any IDN sender: the frame parser over a sequence of
// channel messages (configurations are cached between them), and the same
// datagrams sent to the receiver server on loopback, which answers scans,
// service maps, pings and parameters and hands samples to its owner. The
// input is a list of datagrams, each behind a two-byte big-endian length.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dac/receiver/behavior.hpp"
#include "dac/receiver/config.hpp"
#include "dac/receiver/parser.hpp"
#include "dac/receiver/server.hpp"
#include "dac/tests/support/idn_messages.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/quiet_log.hpp"

namespace {

using namespace quorvexia;
namespace receiver = dac::receiver;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::span<const std::uint8_t>> datagrams(std::span<const std::uint8_t> input) {
  std::vector<std::span<const std::uint8_t>> out;
  while (input.size() >= 2) {
    const std::size_t n = std::min<std::size_t>((std::size_t{input[0]} << 8) | input[1], input.size() - 2);
    out.push_back(input.subspan(2, n));
    input = input.subspan(2 + n);
  }
  return out;
}

class Sink : public receiver::ServerBehavior {
 public:
  void on_client_connected(const dac::net::SocketAddress&) override {}
  void on_chunk_received(const receiver::ReceivedChunk& chunk) override {
    for (const auto& s : chunk.samples) sum_ += s.x + s.y + s.r + s.g + s.b;
  }

 private:
  float sum_ = 0;
};

// A client socket on loopback; replies are read back and dropped.
struct Client {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  ~Client() { ::close(fd); }
  void send(std::span<const std::uint8_t> d, std::uint16_t port) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  void drain() const {
    std::uint8_t buffer[2048];
    while (::recv(fd, buffer, sizeof buffer, 0) >= 0) {
    }
  }
};

void run(std::span<const std::uint8_t> input) {
  const auto list = datagrams(input);
  receiver::FrameParser parser;
  const auto sender = dac::net::SocketAddress::v4(127, 0, 0, 2, 7255);
  for (const auto d : list) {
    if (const auto meta = receiver::parse_metadata(d)) {
      (void)receiver::parse_frame_data_with_metadata(d, *meta, parser.cached(sender, meta->channel_id));
    }
    (void)parser.parse_frame_data(sender, d);
  }
  // A fresh server for every input, so that an input replays alike.
  auto server = receiver::IdnServer::make(receiver::ServerConfig::make("Quorvexia Fuzz"), std::make_unique<Sink>());
  if (!server) fuzz::fail("the receiver cannot bind on loopback");
  const Client client;
  for (const auto d : list) {
    // Empty datagrams are not sent: the server would wait a read time-out.
    if (d.empty()) continue;
    client.send(d, server->local_address().port);
    if (!server->turn()) fuzz::fail("the receiver's loop ended");
    client.drain();
  }
}

std::string framed(std::initializer_list<Bytes> list) {
  std::string out;
  for (const Bytes& d : list) {
    out += static_cast<char>(d.size() >> 8);
    out += static_cast<char>(d.size() & 0xff);
    out.append(d.begin(), d.end());
  }
  return out;
}

std::vector<std::string> seeds() {
  using dac::testing::channel_message;
  using dac::testing::kXyrgbiTags;
  using dac::testing::MessageConfig;
  using dac::testing::xyrgbi_sample;
  Bytes samples = xyrgbi_sample(100, -100, 255, 0, 0, 255);
  const Bytes more = xyrgbi_sample(-3000, 2000, 0, 128, 255, 255);
  samples.insert(samples.end(), more.begin(), more.end());
  const MessageConfig xy{{0x4200, 0x4010, 0x4210, 0x4010}};
  return {
      framed({{0x10, 0x05, 0x12, 0x34}, {0x12, 0, 0, 9}, {0x08, 1, 0, 2, 0xAA, 0xBB}, {0x20, 0, 0, 3}}),
      framed({channel_message(0xC002, MessageConfig{kXyrgbiTags}, 0x20000000, samples),
              channel_message(0x8002, std::nullopt, 0x20000000, samples, 0x40, 2),
              channel_message(0xC5C0, std::nullopt, std::nullopt, samples, 0x40, 3)}),
      framed({channel_message(0xC001, xy, 0x10000100, {0, 1, 0, 2, 0, 3, 0, 4}),
              channel_message(0xC003, MessageConfig{kXyrgbiTags}, 0x30000000, samples, 0x41, 5),
              channel_message(0xC004, MessageConfig{kXyrgbiTags}, 0x20000000, samples, 0x44, 6)}),
  };
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::quiet_engine_log();
  return fuzz::run_driver(argc, argv,
                          {"idn_receiver", run, seeds(),
                           {std::string("\0\x10", 2), std::string("\x40\0", 2), std::string("\xC0\x02", 2),
                            std::string("\x42\x00\x40\x10", 4), std::string("\x52\x7E", 2)}});
}
