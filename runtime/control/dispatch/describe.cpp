// Parameter descriptions: the object shapes and what each id form reads.

#include "runtime/control/dispatch/describe.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/fonts.hpp"
#include "engine/clip/write.hpp"
#include "engine/fx/controls.hpp"
#include "runtime/control/dispatch/choices.hpp"
#include "runtime/control/dispatch/node_inputs.hpp"
#include "runtime/control/fx_values.hpp"

namespace quorvexia::runtime {

namespace {

namespace json = engine::json;
using engine::clip::Clip;
using engine::clip::ParameterMetadata;

engine::clip::ParameterMetadata fixed(float def, float min, float max, float step) {
  ParameterMetadata m;
  m.default_value = def;
  m.min = min;
  m.max = max;
  m.step = step;
  return m;
}

json::Value object(json::Object members) {
  json::normalize_members(members);
  return json::Value(std::move(members));
}

// A 32-bit value written as its shortest decimal form (0.005, not the
// widened 0.004999999888241291).
json::Value number(float v) {
  if (!std::isfinite(v)) return json::Value(static_cast<double>(v));
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return json::Value(std::strtod(std::string(buf, end).c_str(), nullptr));
}

ControlError not_readable(const ParamId& id) {
  return ControlError{ErrorCode::BadRequest, fmt::format("{} is not readable", id.to_string())};
}
ControlError clip_not_found(std::uint64_t clip) {
  return ControlError{ErrorCode::ClipNotFound, fmt::format("clip {} not found", clip)};
}

const Clip* find_clip(const ParameterState& state, std::uint64_t id) {
  for (const auto& c : state.clips) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const engine::clip::SourceConfig* source_of(const engine::clip::Layer& layer) {
  const auto* common = std::get_if<engine::clip::SimpleLayerCommon>(&layer.content.variant());
  return common ? &common->source : nullptr;
}

// The named layer, or the first layer whose source has settings of kind S.
template <class S>
const S* layer_source(const Clip& clip, const std::optional<std::uint64_t>& layer) {
  if (layer) {
    const auto* l = clip.layers.find(*layer);
    const auto* source = l ? source_of(*l) : nullptr;
    return source ? source->template get_if<S>() : nullptr;
  }
  for (const auto& l : clip.layers) {
    const auto* source = source_of(l);
    if (const auto* s = source ? source->template get_if<S>() : nullptr) return s;
  }
  return nullptr;
}

// The choice's layer: the named one, else the clip's first.
const engine::clip::SourceConfig* choice_source(const Clip& clip, const std::optional<std::uint64_t>& layer) {
  if (layer) {
    const auto* l = clip.layers.find(*layer);
    return l ? source_of(*l) : nullptr;
  }
  return clip.layers.empty() ? nullptr : source_of(clip.layers.front());
}

// The font as a text setting shows it: its file name alone when that name
// finds exactly the stored file among the program's fonts.
std::string read_font(const std::optional<std::string>& font) {
  if (!font || font->empty()) return {};
  const auto file_name = std::filesystem::path(*font).filename().string();
  if (!file_name.empty() && file_name != *font) {
    if (auto found = engine::assets::resolve_font_path(file_name); found && *found == *font) return file_name;
  }
  return *font;
}

}  // namespace

ParameterMetadata macro_metadata() { return fixed(0.0f, 0.0f, 1.0f, 0.005f); }
ParameterMetadata group_opacity_metadata() { return fixed(1.0f, 0.0f, 1.0f, 0.01f); }
ParameterMetadata output_speed_metadata() { return fixed(1.0f, 0.0f, 8.0f, 0.01f); }
ParameterMetadata bpm_metadata() { return fixed(120.0f, 20.0f, 300.0f, 0.1f); }
ParameterMetadata fps_metadata() { return fixed(60.0f, 5.0f, 144.0f, 1.0f); }

bool is_integer_parameter(engine::clip::ParameterType t) {
  using engine::clip::ParameterType;
  switch (t) {
    case ParameterType::DuplicatorAmount:
    case ParameterType::ShapeSides:
    case ParameterType::ShapePoints:
    case ParameterType::ShapeSegments:
    case ParameterType::ShapeRoseN:
    case ParameterType::ShapeRoseD:
    case ParameterType::ShapeBarCount:
      return true;
    default:
      return false;
  }
}

json::Value range_object(std::string_view id, const ParameterMetadata& meta, bool integer, float value) {
  json::Object view = {{"suffix", json::Value(meta.suffix.value_or(""))},
                       {"step", number(meta.step)},
                       {"multiplier", number(meta.multiplier)}};
  return object({{"id", json::Value(id)},
                 {"type", json::Value(integer ? "integer" : "range")},
                 {"value", number(value)},
                 {"min", number(meta.min)},
                 {"max", number(meta.max)},
                 {"default", number(meta.default_value)},
                 {"view", object(std::move(view))}});
}

json::Value bool_object(std::string_view id, bool value) {
  return object({{"id", json::Value(id)}, {"type", json::Value("bool")}, {"value", json::Value(value)}});
}

json::Value choice_object(std::string_view id, ChoiceParam choice, std::uint64_t index) {
  const auto names = choices::options(choice);
  json::Array options;
  for (auto n : names) options.emplace_back(n);
  return object({{"id", json::Value(id)},
                 {"type", json::Value("choice")},
                 {"value", json::Value(index < names.size() ? names[index] : std::string_view{})},
                 {"index", json::Value(index)},
                 {"options", json::Value(std::move(options))}});
}

json::Value color_object(std::string_view id, std::array<std::uint8_t, 3> rgb) {
  return object({{"id", json::Value(id)},
                 {"type", json::Value("color")},
                 {"value", json::Value(fmt::format("#{:02x}{:02x}{:02x}", rgb[0], rgb[1], rgb[2]))}});
}

json::Value string_object(std::string_view id, std::string_view value) {
  return object({{"id", json::Value(id)}, {"type", json::Value("string")}, {"value", json::Value(value)}});
}

json::Value event_object(std::string_view id) {
  return object({{"id", json::Value(id)}, {"type", json::Value("event")}, {"trigger", json::Value(true)}});
}

std::expected<const engine::fx::EffectInstance*, ControlError> resolve_effect(
    std::span<const output_group::OutputGroup> groups, std::uint32_t group, std::string_view effect) {
  for (const auto& g : groups) {
    if (g.id != group) continue;
    for (const auto& e : g.effect_chain.effects) {
      if (e.name == effect) return &e;
    }
    return std::unexpected(
        ControlError{ErrorCode::EffectNotFound, fmt::format("effect {} not found", effect)});
  }
  return std::unexpected(
      ControlError{ErrorCode::OutputGroupNotFound, fmt::format("output group {} not found", group)});
}

std::expected<json::Value, ControlError> group_fx_object(std::string_view id,
                                                         const engine::fx::EffectInstance& effect,
                                                         std::string_view key) {
  if (key == engine::fx::kEnabledKey) return bool_object(id, effect.enabled);
  const auto* control = effect.control(key);
  if (!control)
    return std::unexpected(ControlError{ErrorCode::BadRequest, fmt::format("{} is not readable", id)});
  return std::visit(
      [&](const auto& kind) -> json::Value {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, engine::fx::ScalarControl>) {
          auto [lo, hi] = scalar_bounds(kind);
          auto meta = fixed(kind.default_value, lo, hi, std::max((hi - lo) / 100.0f, 0.001f));
          return range_object(id, meta, false,
                              engine::fx::control_value(effect, key).value_or(kind.default_value));
        } else if constexpr (std::is_same_v<K, engine::fx::ColorControl>) {
          auto color = engine::fx::control_color(effect, key).value_or(kind.default_value);
          return color_object(id, engine::fx::color_to_rgb8(color));
        } else if constexpr (std::is_same_v<K, engine::fx::SwitchControl>) {
          auto v = engine::fx::control_value(effect, key);
          return bool_object(id, v ? *v >= 0.5f : kind.default_value);
        } else {
          const auto rate = engine::fx::control_sync_rate(effect, key).value_or(kind.default_value);
          json::Array options;
          for (std::size_t i = 0; i < engine::clip::kSyncRateCount; ++i) {
            options.emplace_back(engine::clip::label(static_cast<engine::clip::SyncRate>(i)));
          }
          return object({{"id", json::Value(id)},
                         {"type", json::Value("choice")},
                         {"value", json::Value(engine::clip::label(rate))},
                         {"index", json::Value(static_cast<std::uint64_t>(engine::clip::index(rate)))},
                         {"options", json::Value(std::move(options))}});
        }
      },
      control->kind.value);
}

std::expected<json::Value, ControlError> parameter_object(const ParameterState& state, const ParamId& id) {
  using namespace param_id;
  const std::string text = id.to_string();
  return std::visit(
      [&](const auto& f) -> std::expected<json::Value, ControlError> {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, Component> || std::is_same_v<T, param_id::Modulator>) {
          const auto address = *id.write_target();
          const auto* clip = find_clip(state, address.clip);
          if (!clip) return std::unexpected(clip_not_found(address.clip));
          auto value = engine::clip::read_param(*clip, address.scope, address.target);
          if (!value) return std::unexpected(not_readable(id));
          return range_object(text, engine::clip::metadata(f.param), is_integer_parameter(f.param), *value);
        } else if constexpr (std::is_same_v<T, param_id::NodeInput>) {
          auto input = node_inputs::resolve(state.clips, id);
          if (!input) return std::unexpected(input.error());
          const auto& spec = input->spec;
          const float current = input->current_value();
          json::Value out;
          if (spec.is_switch) {
            out = bool_object(text, current >= 0.5f);
          } else {
            ParameterMetadata meta = fixed(spec.scalar_default(), spec.min, spec.max, spec.step);
            meta.suffix = spec.suffix;
            meta.multiplier = spec.scale;
            const bool integer = spec.decimals == 0 && spec.scale == 1.0f && !spec.suffix;
            out = range_object(text, meta, integer, current);
          }
          out.object()->push_back({"connected", json::Value(input->connected())});
          json::normalize_members(*out.object());
          return out;
        } else if constexpr (std::is_same_v<T, LayerName>) {
          const auto* clip = find_clip(state, f.clip);
          if (!clip) return std::unexpected(clip_not_found(f.clip));
          const auto* layer = clip->layers.find(f.layer);
          if (!layer) {
            return std::unexpected(
                ControlError{ErrorCode::LayerNotFound, fmt::format("layer {} not found", f.layer)});
          }
          return string_object(text, layer->name);
        } else if constexpr (std::is_same_v<T, param_id::Macro>) {
          const auto* clip = find_clip(state, f.clip);
          if (!clip) return std::unexpected(clip_not_found(f.clip));
          return range_object(text, macro_metadata(), false, clip->macros.links[f.index.get() - 1].value);
        } else if constexpr (std::is_same_v<T, GroupOpacity>) {
          for (const auto& g : state.output_groups) {
            if (g.id == f.group) return range_object(text, group_opacity_metadata(), false, g.opacity);
          }
          return std::unexpected(ControlError{ErrorCode::OutputGroupNotFound,
                                              fmt::format("output group {} not found", f.group)});
        } else if constexpr (std::is_same_v<T, GroupFx>) {
          auto effect = resolve_effect(state.output_groups, f.group, f.effect);
          if (!effect) return std::unexpected(effect.error());
          return group_fx_object(text, **effect, f.key);
        } else if constexpr (std::is_same_v<T, ResetPhasor> || std::is_same_v<T, Tap>) {
          return event_object(text);
        } else if constexpr (std::is_same_v<T, Output>) {
          if (f.param == engine::GlobalOutputParam::Blackout) return bool_object(text, state.blackout);
          return range_object(text, output_speed_metadata(), false, state.speed);
        } else if constexpr (std::is_same_v<T, param_id::Bpm>) {
          return range_object(text, bpm_metadata(), false, state.bpm);
        } else if constexpr (std::is_same_v<T, Fps>) {
          return range_object(text, fps_metadata(), true, static_cast<float>(state.fps));
        } else {
          // the clip's layer-source settings: choices, texts, fonts, paths, colours
          std::uint64_t clip_id = f.clip;
          const auto* clip = find_clip(state, clip_id);
          if (!clip) return std::unexpected(clip_not_found(clip_id));
          if constexpr (std::is_same_v<T, Rgb>) {
            const auto scope =
                f.layer ? engine::clip::LayerScope::specific(*f.layer) : engine::clip::LayerScope::all();
            auto rgb = engine::clip::read_color_rgb(*clip, scope, f.component);
            if (!rgb) return std::unexpected(not_readable(id));
            return color_object(text, *rgb);
          } else if constexpr (std::is_same_v<T, TextContent>) {
            const auto* s = layer_source<engine::clip::TextSettings>(*clip, f.layer);
            if (!s) return std::unexpected(not_readable(id));
            return string_object(text, s->text);
          } else if constexpr (std::is_same_v<T, TextFont>) {
            const auto* s = layer_source<engine::clip::TextSettings>(*clip, f.layer);
            if (!s) return std::unexpected(not_readable(id));
            return string_object(text, read_font(s->font_path));
          } else if constexpr (std::is_same_v<T, FilePath>) {
            const auto* s = layer_source<engine::clip::FileSettings>(*clip, f.layer);
            if (!s) return std::unexpected(not_readable(id));
            return string_object(text, s->image_path.value_or(""));
          } else {
            const auto* source = choice_source(*clip, f.layer);
            if (!source) return std::unexpected(not_readable(id));
            std::optional<std::uint64_t> index;
            if (f.choice == ChoiceParam::Waveform) {
              if (const auto* l = source->template get_if<engine::clip::LissajousSettings>()) {
                const auto& osc = f.component == ComponentOwner::XOscillator   ? l->x
                                  : f.component == ComponentOwner::YOscillator ? l->y
                                                                               : l->z;
                index = static_cast<std::uint64_t>(osc.waveform);
              }
            } else if (f.choice == ChoiceParam::Kind) {
              if (const auto* s = source->template get_if<engine::clip::ShapeSettings>())
                index = choices::shape_kind_option(s->kind);
            } else if (const auto* s = source->template get_if<engine::clip::FileSettings>()) {
              index = static_cast<std::uint64_t>(s->ilda_playback_mode);
            }
            if (!index) return std::unexpected(not_readable(id));
            return choice_object(text, f.choice, *index);
          }
        }
      },
      id.form);
}

}  // namespace quorvexia::runtime
