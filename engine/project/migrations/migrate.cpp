// The migration driver and the steps that work on the document outside the
// node graphs.
#include "engine/project/migrations/migrate.hpp"

#include "engine/project/migrations/graph_steps.hpp"
#include "engine/project/migrations/json_edit.hpp"

namespace quorvexia::engine::project {

namespace dotter_path_mix {
void halve_json_number(json::Value& v) {
  if (auto n = migrations::number(v)) v = json::Value(*n * 0.5);
}
}  // namespace dotter_path_mix

namespace migrations {
namespace {

using dotter_path_mix::halve_json_number;

void halve_at(json::Value& v, std::string_view path) {
  if (json::Value* at = pointer(v, path)) halve_json_number(*at);
}

bool targets_path_mix_param(json::Value& item) {
  json::Value* target = member(item, "target");
  return target && is_string(member(*target, "param"), "DotterPathMix");
}

void halve_dotter_nodes(json::Value* graph) {
  json::Array* nodes = graph ? array_member(*graph, "nodes") : nullptr;
  if (!nodes) return;
  for (json::Value& node : *nodes) {
    json::Value* kind = member(node, "kind");
    if (kind && member(*kind, "Dotter")) halve_at(node, "/inputs/path_mix/default");
  }
}

template <class Fn>
void for_each_group_effect(json::Value& doc, Fn&& fn) {
  json::Value* groups = member(doc, "group_effects");
  json::Object* chains = groups ? groups->object() : nullptr;
  if (!chains) return;
  for (json::Member& chain : *chains)
    if (json::Array* effects = array_member(chain.value, "effects"))
      for (json::Value& effect : *effects) fn(effect);
}

void step_3_to_4(json::Value& doc) {
  if (!doc.is_object()) return;
  take_member(doc, "colorize");
  take_member(doc, "strobe");
  if (!member(doc, "group_effects")) set_member(doc, "group_effects", json::Value(json::Object{}));
}

void step_16_to_17(json::Value& doc) {
  json::Array* clips = array_member(doc, "clips");
  if (clips)
    for (json::Value& c : *clips)
      if (json::Array* layers = array_member(c, "layers"))
        for (json::Value& layer : *layers) halve_dotter_nodes(pointer(layer, "/content/graph"));
  for_each_group_effect(doc, [](json::Value& effect) { halve_dotter_nodes(member(effect, "graph")); });
  if (clips) {
    for (json::Value& c : *clips) {
      if (json::Array* layers = array_member(c, "layers"))
        for (json::Value& layer : *layers) halve_at(layer, "/content/dotter/path_mix");
      json::Value* routings = pointer(c, "/modulation/routings");
      if (json::Array* list = routings ? routings->array() : nullptr)
        for (json::Value& routing : *list)
          if (targets_path_mix_param(routing))
            if (json::Value* amount = member(routing, "amount")) halve_json_number(*amount);
      json::Value* macros = member(c, "macros");
      if (json::Object* links = macros ? macros->object() : nullptr) {
        for (json::Member& link : *links) {
          json::Array* params = array_member(link.value, "params");
          if (!params) continue;
          for (json::Value& param : *params) {
            json::Value* target = member(param, "target");
            const bool hit = targets_path_mix_param(param) ||
                             (target && is_string(member(*target, "input_key"), "path_mix"));
            if (!hit) continue;
            if (json::Array* range = array_member(param, "range"))
              for (json::Value& bound : *range) halve_json_number(bound);
          }
        }
      }
    }
  }
  for_each_group_effect(doc, [](json::Value& effect) {
    json::Array* controls = array_member(effect, "controls");
    if (!controls) return;
    for (json::Value& control : *controls) {
      if (!is_string(member(control, "input_key"), "path_mix")) continue;
      json::Value* scalar = pointer(control, "/kind/scalar");
      if (!scalar || !scalar->is_object()) continue;
      for (std::string_view key : {"min", "max", "default"})
        if (json::Value* v = member(*scalar, key)) halve_json_number(*v);
    }
  });
  json::Value* lanes = pointer(doc, "/timeline/automation_lanes");
  if (json::Array* list = lanes ? lanes->array() : nullptr) {
    for (json::Value& lane : *list) {
      json::Value* target = pointer(lane, "/target/OutputGroupClipParam/target");
      if (!target || !is_string(member(*target, "param"), "DotterPathMix")) continue;
      if (json::Array* keyframes = array_member(lane, "keyframes"))
        for (json::Value& keyframe : *keyframes)
          if (json::Value* value = member(keyframe, "value")) halve_json_number(*value);
    }
  }
}

void step_24_to_25(json::Value& doc) {
  json::Array* clips = array_member(doc, "clips");
  if (!clips) return;
  for (json::Value& c : *clips) {
    json::Value* modulators = pointer(c, "/modulation/modulators");
    json::Array* list = modulators ? modulators->array() : nullptr;
    if (!list) continue;
    for (json::Value& modulator : *list) {
      if (!is_string(member(modulator, "mode"), "Audio")) continue;
      json::Value* gain = pointer(modulator, "/audio_params/gain");
      if (auto g = gain ? number(*gain) : std::nullopt) *gain = json::Value(*g * *g);
    }
  }
}

void step_31_to_32(json::Value& doc) {
  const json::Value* bpm = member(doc, "bpm");
  const double start = bpm && number(*bpm) ? *number(*bpm) : 120.0;
  json::Value* timeline = member(doc, "timeline");
  if (timeline && timeline->is_object()) set_member(*timeline, "start_bpm", json::Value(start));
}

void apply_step(json::Value& doc, std::uint32_t v) {
  switch (v) {
    case 2:
      return migrate_2_to_3(doc);
    case 3:
      return step_3_to_4(doc);
    case 4:
      return migrate_4_to_5(doc);
    case 5:
    case 19:
      return for_each_project_graph_mut(doc);
    case 10:
      return migrate_10_to_11(doc);
    case 16:
      return step_16_to_17(doc);
    case 24:
      return step_24_to_25(doc);
    case 31:
      return step_31_to_32(doc);
    default:
      return;
  }
}

}  // namespace
}  // namespace migrations

std::expected<json::Value, ProjectError> migrate(json::Value doc, std::uint32_t from) {
  constexpr std::uint32_t kFirstMigratable = 2;
  for (std::uint32_t v = from; v < kCurrentProjectVersion; ++v) {
    if (v < kFirstMigratable) return std::unexpected(ProjectError{ProjectError::NoMigration{v}});
    migrations::apply_step(doc, v);
  }
  return doc;
}

}  // namespace quorvexia::engine::project
