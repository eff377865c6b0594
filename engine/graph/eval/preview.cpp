// Previews and live values: read from the caches the last evaluation left,
// after evaluating a focused frame and the scalar outputs nobody read.
#include <algorithm>
#include <cmath>

#include "engine/graph/eval/evaluator.hpp"

namespace quorvexia::engine::graph {

LiveScalar LiveScalar::of(const Scalar& s) {
  const auto* v = std::get_if<Scalar::Varying>(&s.value);
  if (v == nullptr) return LiveScalar{Value{s.first()}};
  const std::span<const float> xs = v->values.span();
  if (xs.empty()) return LiveScalar{Value{0.0f}};
  float lo = xs[0], hi = xs[0];
  for (float x : xs) {
    // NaN elements are skipped: a NaN running value gives way to the next.
    if (std::isnan(lo) || x < lo) lo = std::isnan(x) ? lo : x;
    if (std::isnan(hi) || x > hi) hi = std::isnan(x) ? hi : x;
  }
  if (lo == hi) return LiveScalar{Value{xs[0]}};
  Range r{lo, hi, {}};
  const std::size_t n = xs.size();
  for (std::size_t k = 0; k < 32; ++k) r.samples[k] = xs[k * (n - 1) / 31];
  return LiveScalar{r};
}

void Evaluator::evaluate_frame_node(const CompiledGraph& g, const EvalSources& s, std::uint64_t stable_id) {
  const auto it = g.index_by_stable_id.find(stable_id);
  if (it == g.index_by_stable_id.end()) return;
  const std::size_t node = it->second;
  const NodeSchema schema = schema_for(g.nodes[node].kind);
  bool has_frame = false;
  for (const OutputSpec& o : schema.outputs) has_frame = has_frame || o.port_type == PortType::Frame;
  if (!has_frame) return;
  size_for(g);
  if (cached_frame(node) != nullptr) return;
  clear_in_progress();
  (void)eval_frame(g, s, node);
  too_deep_at_.reset();
}

void Evaluator::evaluate_unreached_scalars(const CompiledGraph& g, const EvalSources& s) {
  size_for(g);
  // Which (node, port) pairs the tick reached, whatever the point count.
  // Kept from call to call: the lists keep their storage.
  std::vector<std::vector<std::size_t>>& reached = reached_ports_;
  if (reached.size() < g.nodes.size()) reached.resize(g.nodes.size());
  for (std::vector<std::size_t>& ports : reached) ports.clear();
  for_each_cached_scalar([&](const ScalarKey& k, const Scalar&) {
    if (k.node < reached.size()) reached[k.node].push_back(k.port);
  });
  for (std::size_t node = 0; node < g.nodes.size(); ++node) {
    if (g.nodes[node].kind.is<kinds::Oscillator>()) set_quadrature_needed(node);
  }
  for (std::size_t node = 0; node < g.nodes.size(); ++node) {
    const NodeSchema schema = schema_for(g.nodes[node].kind);
    for (std::size_t port = 0; port < schema.outputs.size(); ++port) {
      if (schema.outputs[port].port_type != PortType::Scalar) continue;
      const auto& seen = reached[node];
      if (std::find(seen.begin(), seen.end(), port) != seen.end()) continue;
      clear_in_progress();
      (void)eval_scalar(g, s, node, port, 1);
    }
  }
  too_deep_at_.reset();
}

GraphPreview Evaluator::capture_preview(const CompiledGraph& g, const EvalSources& s,
                                        std::optional<std::uint64_t> focused_stable_id) {
  if (focused_stable_id) evaluate_frame_node(g, s, *focused_stable_id);
  evaluate_unreached_scalars(g, s);
  GraphPreview preview;
  for_each_cached_scalar([&](const ScalarKey& k, const Scalar& v) {
    if (k.node < g.nodes.size())
      preview.scalars.insert_or_assign(OutputRef{g.nodes[k.node].stable_id, k.port}, LiveScalar::of(v));
  });
  for_each_cached_frame([&](std::size_t node, const Frame& f) {
    if (node < g.nodes.size()) preview.frames.insert_or_assign(g.nodes[node].stable_id, f);
  });
  for (const CompiledNode& n : g.nodes) {
    const auto* env = n.kind.get_if<kinds::Envelope>();
    if (env == nullptr || !(env->params.duration > 0.0f)) continue;
    const auto st = states_.envelopes.find(n.stable_id);
    if (st == states_.envelopes.end() || st->second.stage != EnvelopeStage::Running) continue;
    const float progress = (static_cast<float>(s.time_seconds) - static_cast<float>(st->second.start_time)) /
                           env->params.duration;
    preview.envelope_progress.insert_or_assign(n.stable_id, std::clamp(progress, 0.0f, 1.0f));
  }
  return preview;
}

FrameSnapshot Evaluator::frame_value_snapshot(const NodeList& nodes) const {
  FrameSnapshot out;
  for_each_cached_frame([&](std::size_t node, const Frame& f) {
    if (node < nodes.size()) out.insert_or_assign(nodes[node].stable_id, f);
  });
  return out;
}

ScalarSnapshot Evaluator::scalar_value_snapshot(const NodeList& nodes) const {
  ScalarSnapshot out;
  for_each_cached_scalar([&](const ScalarKey& k, const Scalar& v) {
    if (k.node < nodes.size())
      out.insert_or_assign(OutputRef{nodes[k.node].stable_id, k.port}, LiveScalar::of(v));
  });
  return out;
}

}  // namespace quorvexia::engine::graph
