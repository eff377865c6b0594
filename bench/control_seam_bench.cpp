// The control seam's costs on the host thread: polling the acknowledgements
// of the most requests a transport keeps waiting against a full receipt
// history.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/control/dispatch/acknowledgement.hpp"
#include "runtime/pipeline/state.hpp"

namespace control_seam_bench {

namespace qr = quorvexia::runtime;

// 64 requests of two commands each whose receipts are not there yet: every
// poll walks all 4,096 receipts, the worst case.
void BM_AcknowledgementPoll(benchmark::State& state) {
  qr::PipelineState published = qr::PipelineState::make_default();
  for (std::uint64_t t = 1; t <= qr::CommandReceipts::kLimit; ++t) {
    published.command_receipts.push(qr::CommandReceipt{std::nullopt, nullptr, t});
  }
  std::vector<qr::CommandAcknowledgement> pending;
  for (std::uint64_t r = 0; r < 64; ++r) {
    pending.emplace_back(std::vector<std::uint64_t>{100000 + 2 * r, 100001 + 2 * r});
  }
  for (auto _ : state) {
    for (auto& ack : pending) {
      auto answer = ack.poll(published);
      benchmark::DoNotOptimize(answer);
    }
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_AcknowledgementPoll)->Unit(benchmark::kMicrosecond);

}  // namespace control_seam_bench
