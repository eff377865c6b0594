// The OSC input and output paths on the show thread: decoding a tick's worth
// of datagrams (16, mixed messages and bundles), reading a built-in address,
// handling a packet with 1,024 live addresses in the latest-values table,
// and a float send with 100 suppression entries (sent to a loopback port
// nobody reads).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/osc/packet.hpp"
#include "runtime/osc/address.hpp"
#include "runtime/osc/handler.hpp"
#include "runtime/osc/output.hpp"
#include "engine/util/log.hpp"

namespace osc_bench {

namespace osc = quorvexia::engine::osc;
namespace qr = quorvexia::runtime;

std::vector<std::vector<std::uint8_t>> mixed_datagrams() {
  std::vector<std::vector<std::uint8_t>> out;
  for (int i = 0; i < 16; ++i) {
    osc::Packet p;
    switch (i % 4) {
      case 0:
        p = osc::Packet{osc::Message{"/group/" + std::to_string(i) + "/opacity", {0.5f}}};
        break;
      case 1:
        p = osc::Packet{osc::Message{"/clip/select/0/" + std::to_string(i), {std::int32_t{1}}}};
        break;
      case 2:
        p = osc::Packet{osc::Message{"/name", {std::string("layout"), 0.25, true}}};
        break;
      default:
        p = osc::Packet{osc::Bundle{osc::kImmediately,
                                    {osc::Packet{osc::Message{"/xy/1", {0.1f, 0.9f}}},
                                     osc::Packet{osc::Message{"/xy/2", {0.2f, 0.8f}}},
                                     osc::Packet{osc::Message{"/ping", {}}}}}};
    }
    out.push_back(*osc::encode(p));
  }
  return out;
}

void BM_OscDecode(benchmark::State& state) {
  const auto datagrams = mixed_datagrams();
  for (auto _ : state) {
    for (const auto& d : datagrams) {
      auto p = osc::decode(d);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_OscDecode);

void BM_OscParseDefaultAddress(benchmark::State& state) {
  const std::vector<std::string> addresses{"/bpm/tap", "/clip/lfo/1/pw", "/group/2/fx/Strobe/rate",
                                           "/clip/select/3/4/group/1", "/fader/1"};
  std::size_t i = 0;
  for (auto _ : state) {
    auto t = qr::parse_default_address(addresses[i++ % addresses.size()]);
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OscParseDefaultAddress);

void BM_OscHandlePacket1024Addresses(benchmark::State& state) {
  quorvexia::engine::log::set_filter("warn");
  qr::OscHandler handler;
  std::vector<osc::Packet> packets;
  for (int i = 0; i < 1024; ++i) packets.push_back(osc::Packet{osc::Message{"/live/" + std::to_string(i), {0.5f}}});
  for (const auto& p : packets) handler.handle_packet(p);
  std::size_t i = 0;
  for (auto _ : state) {
    // An address from the older half, so the recency search walks far.
    handler.handle_packet(packets[(i++ * 7) % 1024]);
    if (handler.events().size() >= 255) handler.take_events();
  }
  state.SetItemsProcessed(state.iterations());
  quorvexia::engine::log::set_filter("info");
}
BENCHMARK(BM_OscHandlePacket1024Addresses);

void BM_OscSendFloat100Suppressed(benchmark::State& state) {
  quorvexia::engine::log::set_filter("warn");
  qr::OscOutputHandler out;
  out.enable("127.0.0.1", 9);  // the discard port; nothing listens
  const auto until = std::chrono::steady_clock::now() + std::chrono::hours(1);
  for (int i = 0; i < 100; ++i) out.suppress("/held/" + std::to_string(i), until);
  for (auto _ : state) out.send_float("/fader/1", 0.5f);
  state.SetItemsProcessed(state.iterations());
  quorvexia::engine::log::set_filter("info");
}
BENCHMARK(BM_OscSendFloat100Suppressed);

}  // namespace osc_bench
