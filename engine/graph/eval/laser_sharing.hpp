// Which nodes of a compiled graph may give different values on the lasers
// of one clip. The evaluator runs only those once per laser and computes the
// others once per tick for all of the clip's lasers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graph/compiled/compiled_graph.hpp"

namespace quorvexia::engine::graph {

// Longest chain of wired nodes for which lasers share values. A pass that
// reuses a value skips the nesting below it; with chains this short no pass
// comes near the evaluator's nesting limit either way, so sharing never
// changes whether an evaluation ends as too deep.
inline constexpr std::size_t kMaxSharedChain = 256;

// The marks of one compiled graph, with the scratch the marking needs kept
// for the next graph, so marking again allocates nothing once sized.
class LaserDependence {
 public:
  // Marks the nodes whose values may differ per laser: those that read the
  // laser or keep state per laser (laser_reads.hpp) and every node fed from
  // one of them. A graph with a wiring cycle or a chain longer than
  // kMaxSharedChain has every node marked: inside a cycle a value depends on
  // where the evaluation entered it.
  void mark(const CompiledGraph& graph);

  bool depends(std::size_t node) const { return node >= marks_.size() || marks_[node] != 0; }
  std::size_t size() const { return marks_.size(); }

 private:
  struct Step {
    std::size_t node = 0;
    std::size_t next_input = 0;
  };
  std::vector<std::uint8_t> marks_;   // by node position
  std::vector<std::uint8_t> visit_;   // by node position
  std::vector<std::uint32_t> chain_;  // nodes in the longest chain ending at the node
  std::vector<Step> stack_;
};

}  // namespace quorvexia::engine::graph
