#include "engine/graph/eval/evaluator.hpp"

#include <algorithm>
#include <ostream>
#include <utility>

#include "engine/util/assert.hpp"
#include "engine/util/sole_owner.hpp"

namespace quorvexia::engine::graph {

// ---- EvalError, EvalSources, Color ----

std::ostream& operator<<(std::ostream& os, const EvalError& e) {
  if (const auto* g = e.get_if<EvalError::Graph>()) return os << "Graph(" << g->error << ")";
  if (const auto* u = e.get_if<EvalError::UnsupportedNode>())
    return os << "UnsupportedNode(" << u->node << ")";
  return os << "TooDeep(" << std::get<EvalError::TooDeep>(e.error).node << ")";
}

void EvalSources::insert_wired_envelope_polarity(const std::vector<CompiledNode>& nodes) {
  graph::insert_wired_envelope_polarity(nodes, wired_envelope_polarity);
}

void insert_wired_envelope_polarity(const std::vector<CompiledNode>& nodes,
                                    std::unordered_map<std::size_t, bool, FastIdHash>& polarity) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const CompiledNode& n = nodes[i];
    if (!n.kind.is<kinds::Envelope>() || n.inputs.empty() || !n.inputs[0].connected) continue;
    const std::size_t src = n.inputs[0].source;
    if (src >= nodes.size()) continue;
    if (const auto* seq = nodes[src].kind.get_if<kinds::Sequencer>()) {
      polarity.insert_or_assign(i, seq->params.bipolar);
    }
  }
}

std::size_t Color::count() const {
  if (const auto* u = std::get_if<Uniform>(&value)) return u->count;
  const auto& v = std::get<Varying>(value).values;
  return v ? v->size() : 0;
}

RgbF Color::at(std::size_t i) const {
  if (const auto* u = std::get_if<Uniform>(&value)) return u->rgb;
  const auto& v = std::get<Varying>(value).values;
  if (!v || v->empty()) return RgbF{};
  return i < v->size() ? (*v)[i] : v->back();
}

ColorArg Color::arg() const {
  if (const auto* u = std::get_if<Uniform>(&value)) return ColorArg{ColorArg::Uniform{u->rgb, u->count}};
  const auto& v = std::get<Varying>(value).values;
  if (!v) return ColorArg{std::span<const RgbF>{}};
  return ColorArg{std::span<const RgbF>(*v)};
}

// ---- entry points ----

void Evaluator::size_for(const CompiledGraph& graph) {
  const std::size_t n = graph.nodes.size();
  if (scalar_cache_.size() != n) scalar_cache_.resize(n);
  if (color_cache_.size() != n) color_cache_.resize(n);
  if (frame_cache_.size() != n) frame_cache_.resize(n);
  if (frame_lists_.size() != n) frame_lists_.resize(n);
  if (color_lists_.size() != n) color_lists_.resize(n);
  if (in_progress_.size() != n) in_progress_.resize(n, 0);
  if (quadrature_needed_.size() != n) quadrature_needed_.resize(n, 0);
}

void Evaluator::clear_in_progress() {
  std::fill(in_progress_.begin(), in_progress_.end(), std::uint8_t{0});
  depth_ = 0;
}

void Evaluator::begin_evaluation(const CompiledGraph& graph, const EvalSources& sources) {
  reclaim_scalar_buffers();
  for (auto& entries : color_cache_) entries.clear();
  for (auto& frame : frame_cache_) frame.reset();
  size_for(graph);
  clear_in_progress();
  too_deep_at_.reset();
  prune_stale_states(graph);
  precompute_quadrature_needs(graph);
  tick_clock_ = TickClock{&graph, sources.time_seconds, sources.beat_position};
  laser_dependence_marked_ = false;
}

void Evaluator::drop_laser_values() {
  for (std::size_t node = 0; node < scalar_cache_.size(); ++node) {
    if (!laser_dependence_.depends(node)) continue;
    for (ScalarEntry& e : scalar_cache_[node]) recycle(e.value);
    scalar_cache_[node].clear();
    color_cache_[node].clear();
    frame_cache_[node].reset();
  }
}

std::optional<EvalError> Evaluator::take_depth_error() {
  if (!too_deep_at_) return std::nullopt;
  const std::size_t node = *too_deep_at_;
  too_deep_at_.reset();
  return EvalError{EvalError::TooDeep{node}};
}

std::expected<Frame, EvalError> Evaluator::evaluate_output(const CompiledGraph& graph,
                                                           const EvalSources& sources) {
  if (graph.output_index >= graph.nodes.size()) {
    return std::unexpected(EvalError{EvalError::Graph{GraphError::MissingNode{graph.output_index}}});
  }
  auto result = eval_frame(graph, sources, graph.output_index);
  if (auto deep = take_depth_error()) return std::unexpected(std::move(*deep));
  return result;
}

std::expected<Frame, EvalError> Evaluator::evaluate_frame_with_sources(const CompiledGraph& graph,
                                                                       const EvalSources& sources) {
  ++tick_count_;
  begin_evaluation(graph, sources);
  return evaluate_output(graph, sources);
}

void Evaluator::begin_tick(const CompiledGraph& graph, const EvalSources& sources) {
  ++tick_count_;
  begin_evaluation(graph, sources);
}

std::expected<Frame, EvalError> Evaluator::evaluate_frame_for_laser(const CompiledGraph& graph,
                                                                    const EvalSources& sources) {
  const TickClock clock{&graph, sources.time_seconds, sources.beat_position};
  if (!(clock == tick_clock_) || in_progress_.size() != graph.nodes.size()) {
    begin_evaluation(graph, sources);
  } else {
    if (!laser_dependence_marked_) {
      laser_dependence_.mark(graph);
      laser_dependence_marked_ = true;
    }
    drop_laser_values();
    clear_in_progress();
    too_deep_at_.reset();
  }
  return evaluate_output(graph, sources);
}

std::expected<FrameGraph, EvalError> Evaluator::evaluate_with_sources(const CompiledGraph& graph,
                                                                      const EvalSources& sources) {
  auto result = evaluate_frame_with_sources(graph, sources);
  if (!result) return std::unexpected(std::move(result.error()));
  // The cache keeps the frame for previews, so the caller gets a copy.
  return FrameGraph(**result);
}

std::expected<std::vector<float>, EvalError> Evaluator::evaluate_scalar_unchecked(const CompiledGraph& graph,
                                                                                  const EvalSources& sources,
                                                                                  std::size_t node,
                                                                                  std::size_t port,
                                                                                  std::size_t count) {
  auto value = evaluate_scalar_value(graph, sources, node, port, count);
  if (!value) return std::unexpected(std::move(value.error()));
  if (const auto* v = std::get_if<Scalar::Varying>(&value->value)) return v->values.vector();
  return std::vector<float>(value->count(), value->first());
}

bool Evaluator::evaluate_scalar_into(const CompiledGraph& graph, const EvalSources& sources, std::size_t node,
                                     std::size_t port, std::span<float> out) {
  const auto value = evaluate_scalar_value(graph, sources, node, port, out.size());
  if (!value || value->count() != out.size()) return false;
  if (const auto* v = std::get_if<Scalar::Varying>(&value->value))
    std::copy(v->values.data(), v->values.data() + out.size(), out.begin());
  else
    std::fill(out.begin(), out.end(), value->first());
  return true;
}

std::expected<Scalar, EvalError> Evaluator::evaluate_scalar_value(const CompiledGraph& graph,
                                                                  const EvalSources& sources,
                                                                  std::size_t node, std::size_t port,
                                                                  std::size_t count) {
  begin_evaluation(graph, sources);
  if (node >= graph.nodes.size()) {
    return std::unexpected(EvalError{EvalError::Graph{GraphError::MissingNode{node}}});
  }
  Scalar value = eval_scalar(graph, sources, node, port, count);
  if (auto deep = take_depth_error()) return std::unexpected(std::move(*deep));
  return value;
}

void Evaluator::trigger_envelope(std::uint64_t stable_id, float time) {
  states_.envelope_triggers.insert_or_assign(stable_id, static_cast<double>(time));
}

// ---- buffers ----

std::vector<float> Evaluator::pooled_buf(std::size_t n) {
  for (std::size_t i = 0; i < buffer_pool_.size(); ++i) {
    if (buffer_pool_[i].capacity() >= n) {
      std::vector<float> buf = std::move(buffer_pool_[i]);
      if (i + 1 != buffer_pool_.size()) buffer_pool_[i] = std::move(buffer_pool_.back());
      buffer_pool_.pop_back();
      buf.assign(n, 0.0f);
      return buf;
    }
  }
  if (std::optional<std::vector<float>> dropped = take_dropped_values(n)) {
    dropped->assign(n, 0.0f);
    return std::move(*dropped);
  }
  return std::vector<float>(n, 0.0f);
}

void Evaluator::give_back(std::vector<float>&& buf) {
  buf.clear();
  if (buffer_pool_.size() < kBufferPoolLimit) buffer_pool_.push_back(std::move(buf));
}

Scalar Evaluator::scaled(const Scalar& value, float k) {
  const auto* v = std::get_if<Scalar::Varying>(&value.value);
  if (v == nullptr || k == 1.0f) return value * k;
  const std::size_t n = v->values.size();
  std::vector<float> buf = pooled_buf(n);
  const float* src = v->values.data();
  for (std::size_t i = 0; i < n; ++i) buf[i] = src[i] * k;
  return Scalar::varying(std::move(buf));
}

void Evaluator::recycle(Scalar& value) {
  if (auto* v = std::get_if<Scalar::Varying>(&value.value)) recycle(v->values);
  value = Scalar{};
}

void Evaluator::recycle(RcVec& values) {
  auto buf = values.take_if_unique();
  if (buf && buffer_pool_.size() < kBufferPoolLimit) buffer_pool_.push_back(std::move(*buf));
}

void Evaluator::reclaim_scalar_buffers() {
  for (auto& entries : scalar_cache_) {
    for (ScalarEntry& e : entries) recycle(e.value);
    entries.clear();
  }
}

std::shared_ptr<FrameGraph> Evaluator::frame_target(std::size_t node) {
  QUORVEXIA_ASSERT(node < frame_lists_.size(), "storage is sized for the compiled graph");
  return frame_lists_[node].next();
}

std::shared_ptr<std::vector<RgbF>> Evaluator::color_target(std::size_t node, std::size_t n) {
  QUORVEXIA_ASSERT(node < color_lists_.size(), "storage is sized for the compiled graph");
  auto& lists = color_lists_[node];
  for (auto& list : lists) {
    if (sole_owner(list)) {
      list->assign(n, RgbF{});
      return list;
    }
  }
  auto list = std::make_shared<std::vector<RgbF>>(n);
  if (lists.size() < kColorListsPerNode) lists.push_back(list);
  return list;
}

// ---- bookkeeping ----

void Evaluator::set_quadrature_needed(std::size_t node) {
  if (node < quadrature_needed_.size()) quadrature_needed_[node] = 1;
}

void Evaluator::precompute_quadrature_needs(const CompiledGraph& graph) {
  std::fill(quadrature_needed_.begin(), quadrature_needed_.end(), std::uint8_t{0});
  for (const CompiledNode& node : graph.nodes) {
    for (const InputSlot& slot : node.inputs) {
      if (slot.connected && slot.port == 1) set_quadrature_needed(slot.source);
    }
  }
}

namespace {

// Whether a compiled node of kind K carries this stable id. The index holds
// the last node of each id, which is the node wires resolve to.
template <class K>
bool has_node_of_kind(const CompiledGraph& graph, std::uint64_t stable_id) {
  const auto it = graph.index_by_stable_id.find(stable_id);
  return it != graph.index_by_stable_id.end() && graph.nodes[it->second].kind.is<K>();
}

template <class K, class Map, class IdOf>
void keep_kind(Map& map, const CompiledGraph& graph, IdOf id_of) {
  std::erase_if(map, [&](const auto& entry) { return !has_node_of_kind<K>(graph, id_of(entry.first)); });
}

}  // namespace

void Evaluator::prune_stale_states(const CompiledGraph& graph) {
  const auto id = [](std::uint64_t k) { return k; };
  keep_kind<kinds::Envelope>(states_.envelopes, graph, id);
  keep_kind<kinds::Envelope>(states_.envelope_triggers, graph, id);
  keep_kind<kinds::Phasor>(states_.phasors, graph, id);
  keep_kind<kinds::Noise>(states_.noises, graph, id);
  keep_kind<kinds::Random>(states_.randoms, graph, [](const RandomStateKey& k) { return k.stable_id; });
  keep_kind<kinds::LaserChase>(states_.chases, graph, id);
  keep_kind<kinds::Counter>(states_.counters, graph, [](const CounterStateKey& k) { return k.stable_id; });
  keep_kind<kinds::FrameSwitch>(states_.morph_tracks, graph,
                                [](const MorphTrackKey& k) { return k.stable_id; });
}

bool Evaluator::enter(std::size_t node) {
  if (depth_ >= kMaxEvalDepth) {
    if (!too_deep_at_) too_deep_at_ = node;
    return false;
  }
  ++depth_;
  return true;
}

// ---- caches ----

const Scalar* Evaluator::cached_scalar(std::size_t node, std::size_t port, std::size_t count) const {
  if (node >= scalar_cache_.size()) return nullptr;
  for (const ScalarEntry& e : scalar_cache_[node])
    if (e.port == port && e.count == count) return &e.value;
  return nullptr;
}

const Color* Evaluator::cached_color(std::size_t node, std::size_t port, std::size_t count) const {
  if (node >= color_cache_.size()) return nullptr;
  for (const ColorEntry& e : color_cache_[node])
    if (e.port == port && e.count == count) return &e.value;
  return nullptr;
}

const Frame* Evaluator::cached_frame(std::size_t node) const {
  if (node >= frame_cache_.size() || !frame_cache_[node]) return nullptr;
  return &frame_cache_[node];
}

void Evaluator::store_scalar(std::size_t node, std::size_t port, std::size_t count, Scalar value) {
  QUORVEXIA_ASSERT(node < scalar_cache_.size(), "caches are sized for the compiled graph");
  auto& entries = scalar_cache_[node];
  for (ScalarEntry& e : entries) {
    if (e.port == port && e.count == count) {
      e.value = std::move(value);
      return;
    }
  }
  entries.push_back(ScalarEntry{port, count, std::move(value)});
}

void Evaluator::store_color(std::size_t node, std::size_t port, std::size_t count, Color value) {
  QUORVEXIA_ASSERT(node < color_cache_.size(), "caches are sized for the compiled graph");
  auto& entries = color_cache_[node];
  for (ColorEntry& e : entries) {
    if (e.port == port && e.count == count) {
      e.value = std::move(value);
      return;
    }
  }
  entries.push_back(ColorEntry{port, count, std::move(value)});
}

Scalar Evaluator::eval_scalar_input(const CompiledGraph& g, const EvalSources& s, const CompiledNode& node,
                                    std::size_t input, std::size_t count) {
  if (input >= node.inputs.size()) return Scalar::uniform(node.kind.default_input_value(input), count);
  const InputSlot& slot = node.inputs[input];
  if (slot.connected) return eval_scalar(g, s, slot.source, slot.port, count);
  return Scalar::uniform(slot.default_value, count);
}

}  // namespace quorvexia::engine::graph
