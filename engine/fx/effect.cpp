// Effect controls, instances and chains: constructors, revisions, equality
// and the rule that decides which controls survive a graph edit.
#include "engine/fx/effect.hpp"

#include <atomic>
#include <utility>

#include "engine/graph/schema/port_schema.hpp"

namespace quorvexia::engine::fx {

namespace {

// One counter for every effect of the process: a revision never repeats, so
// an effect that replaces another under the same id (a chain replaced by
// undo or by a loaded project) never looks unchanged to a cache.
std::uint64_t next_revision() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

EffectControl make_control(std::string_view key, std::string_view name, std::uint64_t node_stable_id,
                           std::string_view input_key, ControlKind kind) {
  return EffectControl{std::string(key), std::string(name), node_stable_id, std::string(input_key),
                       std::move(kind)};
}

}  // namespace

EffectControl EffectControl::new_scalar(std::string_view key, std::string_view name,
                                        std::uint64_t node_stable_id, std::string_view input_key, float min,
                                        float max, float default_value) {
  return make_control(key, name, node_stable_id, input_key,
                      ControlKind{ControlKind::Scalar{min, max, default_value}});
}

EffectControl EffectControl::new_switch(std::string_view key, std::string_view name,
                                        std::uint64_t node_stable_id, std::string_view input_key,
                                        bool default_value) {
  return make_control(key, name, node_stable_id, input_key, ControlKind{ControlKind::Switch{default_value}});
}

EffectControl EffectControl::new_color(std::string_view key, std::string_view name,
                                       std::uint64_t node_stable_id, std::string_view input_key,
                                       Rgb default_value) {
  return make_control(key, name, node_stable_id, input_key, ControlKind{ControlKind::Color{default_value}});
}

EffectControl EffectControl::new_sync_rate(std::string_view key, std::string_view name,
                                           std::uint64_t node_stable_id, clip::SyncRate default_value) {
  return make_control(key, name, node_stable_id, "", ControlKind{ControlKind::SyncRate{default_value}});
}

bool control_fits(const EffectControl& control, const graph::NodeGraph& graph) {
  const auto index = graph.index_for_stable_id(control.node_stable_id);
  if (!index) return false;
  const graph::NodeKind& kind = graph.nodes()[*index].kind;
  if (control.kind.get_if<ControlKind::SyncRate>()) return kind.is<graph::kinds::Phasor>();
  const graph::NodeSchema schema = graph::schema_for(kind);
  const auto input = schema.input_index(control.input_key);
  if (!input) return false;
  switch (schema.input_port_type(*input)) {
    case graph::PortType::Scalar:
      return control.kind.get_if<ControlKind::Scalar>() || control.kind.get_if<ControlKind::Switch>();
    case graph::PortType::Color:
      return control.kind.get_if<ControlKind::Color>() != nullptr;
    case graph::PortType::Frame:
      return false;
  }
  return false;
}

std::vector<EffectControl> fitting_controls(const std::vector<EffectControl>& controls,
                                            const graph::NodeGraph& graph) {
  std::vector<EffectControl> kept;
  for (const EffectControl& c : controls)
    if (control_fits(c, graph)) kept.push_back(c);
  return kept;
}

EffectInstance::EffectInstance() : graph_revision_(next_revision()), defaults_revision_(next_revision()) {}
EffectInstance::EffectInstance(const EffectInstance&) = default;
EffectInstance::EffectInstance(EffectInstance&&) noexcept = default;
EffectInstance& EffectInstance::operator=(const EffectInstance&) = default;
EffectInstance& EffectInstance::operator=(EffectInstance&&) noexcept = default;
EffectInstance::~EffectInstance() = default;

graph::NodeGraph& EffectInstance::edit_graph() {
  graph_revision_ = next_revision();
  return graph_;
}

void EffectInstance::set_graph(graph::NodeGraph graph) {
  graph_ = std::move(graph);
  graph_revision_ = next_revision();
}

std::expected<void, graph::GraphError> EffectInstance::set_input_default(std::uint64_t stable_id,
                                                                         std::string_view key, float value) {
  auto done = graph_.set_input_default_keyed(stable_id, key, value);
  if (done) defaults_revision_ = next_revision();
  return done;
}

const EffectControl* EffectInstance::control(std::string_view key) const {
  for (const EffectControl& c : controls)
    if (c.key == key) return &c;
  return nullptr;
}

bool operator==(const EffectInstance& a, const EffectInstance& b) {
  return a.id == b.id && a.source_preset == b.source_preset && a.enabled == b.enabled &&
         a.retrigger_on_enable == b.retrigger_on_enable && a.exclusive_group == b.exclusive_group &&
         a.name_override == b.name_override && a.name == b.name && a.graph_ == b.graph_ &&
         a.controls == b.controls;
}

bool EffectChain::has_enabled_effects() const {
  for (const EffectInstance& e : effects)
    if (e.enabled) return true;
  return false;
}

const EffectInstance* EffectChain::find(std::string_view effect_id) const {
  for (const EffectInstance& e : effects)
    if (e.id == effect_id) return &e;
  return nullptr;
}

EffectInstance* EffectChain::find(std::string_view effect_id) {
  for (EffectInstance& e : effects)
    if (e.id == effect_id) return &e;
  return nullptr;
}

}  // namespace quorvexia::engine::fx
