#include "engine/graph/eval/laser_sharing.hpp"

#include <algorithm>

#include "engine/graph/laser_reads.hpp"

namespace quorvexia::engine::graph {
namespace {

enum Visit : std::uint8_t { kUnvisited, kOnPath, kFinished };

bool phasor_spread_set(const CompiledNode& node) {
  if (!node.kind.is<kinds::Phasor>()) return false;
  const auto spread = schema_for(node.kind).input_index("spread");
  if (!spread || *spread >= node.inputs.size()) return false;
  const InputSlot& slot = node.inputs[*spread];
  return slot.connected || slot.default_value != 0.0f;
}

bool own_laser_use(const CompiledNode& node) {
  return kind_reads_laser(node.kind, phasor_spread_set(node)) || kind_keeps_state_per_laser(node.kind);
}

}  // namespace

void LaserDependence::mark(const CompiledGraph& graph) {
  const std::vector<CompiledNode>& nodes = graph.nodes;
  const std::size_t n = nodes.size();
  marks_.assign(n, 0);
  visit_.assign(n, kUnvisited);
  chain_.assign(n, 0);
  stack_.clear();
  const auto share_nothing = [&] { std::fill(marks_.begin(), marks_.end(), std::uint8_t{1}); };

  // Depth-first over the inputs with an explicit stack: a node is marked
  // once all its sources are.
  for (std::size_t root = 0; root < n; ++root) {
    if (visit_[root] != kUnvisited) continue;
    visit_[root] = kOnPath;
    stack_.push_back(Step{root, 0});
    while (!stack_.empty()) {
      Step& top = stack_.back();
      const CompiledNode& node = nodes[top.node];
      if (top.next_input < node.inputs.size()) {
        const InputSlot& slot = node.inputs[top.next_input++];
        if (!slot.connected || slot.source >= n) continue;
        if (visit_[slot.source] == kOnPath) return share_nothing();
        if (visit_[slot.source] == kUnvisited) {
          visit_[slot.source] = kOnPath;
          stack_.push_back(Step{slot.source, 0});
        }
        continue;
      }
      bool depends = own_laser_use(node);
      std::uint32_t chain = 1;
      for (const InputSlot& slot : node.inputs) {
        if (!slot.connected || slot.source >= n) continue;
        depends = depends || marks_[slot.source] != 0;
        chain = std::max(chain, chain_[slot.source] + 1);
      }
      if (chain > kMaxSharedChain) return share_nothing();
      marks_[top.node] = depends ? 1 : 0;
      chain_[top.node] = chain;
      visit_[top.node] = kFinished;
      stack_.pop_back();
    }
  }
}

}  // namespace quorvexia::engine::graph
