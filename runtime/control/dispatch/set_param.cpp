// Parameters set and reset by id.

#include "runtime/control/dispatch/set_param.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/assets/fonts.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/clip/text_settings.hpp"
#include "engine/fx/controls.hpp"
#include "runtime/control/dispatch/choices.hpp"
#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/control/dispatch/describe.hpp"
#include "runtime/control/dispatch/global_state.hpp"
#include "runtime/control/dispatch/node_inputs.hpp"
#include "runtime/control/dispatch/output_groups.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace {

namespace clip = engine::clip;
using Number = write_value::Number;

ControlError param_refusal(std::string message) {
  return ControlError{ErrorCode::BadRequest, std::move(message)};
}

std::span<const output_group::OutputGroup> groups_of(const PipelineState& state) {
  return state.output_groups ? std::span<const output_group::OutputGroup>(*state.output_groups)
                             : std::span<const output_group::OutputGroup>();
}

clip::LayerScope scope_of(const std::optional<std::uint64_t>& layer) {
  return layer ? clip::LayerScope::specific(*layer) : clip::LayerScope::all();
}

clip::OwnerKind phasor_owner(PhasorTarget p) {
  switch (p) {
    case PhasorTarget::XOscillator:
      return clip::OwnerKind::XPhasor;
    case PhasorTarget::YOscillator:
      return clip::OwnerKind::YPhasor;
    case PhasorTarget::ZOscillator:
      return clip::OwnerKind::ZPhasor;
    case PhasorTarget::Dotter:
      return clip::OwnerKind::DotterPhasor;
    case PhasorTarget::Shape:
      break;
  }
  return clip::OwnerKind::ShapePhasor;
}

std::optional<clip::OscillatorAxis> axis_of(ComponentOwner c) {
  switch (c) {
    case ComponentOwner::XOscillator:
      return clip::OscillatorAxis::X;
    case ComponentOwner::YOscillator:
      return clip::OscillatorAxis::Y;
    case ComponentOwner::ZOscillator:
      return clip::OscillatorAxis::Z;
    default:
      return std::nullopt;
  }
}

// The source edit a choice's option index makes; none when the index is
// out of the choice's bounds or the component has no such choice.
std::optional<clip::ContentEdit> choice_edit(const param_id::Choice& f, std::uint64_t index) {
  constexpr auto keep = clip::SourceMatchMode::RequireMatching;
  switch (f.choice) {
    case ChoiceParam::Waveform: {
      const auto axis = axis_of(f.component);
      if (index >= 4 || !axis) return std::nullopt;
      return clip::ContentEdit{
          clip::ContentEdit::SetWaveform{*axis, static_cast<clip::WaveformType>(index), keep}};
    }
    case ChoiceParam::Kind: {
      const auto kind = choices::shape_kind_at_option(index);
      if (!kind) return std::nullopt;
      return clip::ContentEdit{clip::ContentEdit::SetShapeKind{*kind, keep}};
    }
    case ChoiceParam::PlaybackMode:
      if (index > 4) return std::nullopt;
      return clip::ContentEdit{
          clip::ContentEdit::SetIldaPlaybackMode{static_cast<clip::IldaPlaybackMode>(index), keep}};
  }
  return std::nullopt;
}

// Resolves the clip an id names, then tries and sends one edit of it.
class Writer {
 public:
  Writer(const ControlContext& context, const ParamId& id) : context_(context), text_(id.to_string()) {}

  const std::string& text() const { return text_; }

  MutationResult edit(std::uint64_t clip_id, ClipEdit edit) const {
    auto clip = context_.require_clip(clip_id);
    if (!clip) return std::unexpected(clip.error());
    return clip_edits::poll_clip_edit_snapshot(**clip, std::move(edit), Snapshot{});
  }

  MutationResult number(const ParamId& id, float v) const {
    if (!std::isfinite(v)) return std::unexpected(param_refusal("value is not a finite number"));
    return std::visit(
        [&](const auto& f) -> MutationResult {
          using T = std::decay_t<decltype(f)>;
          if constexpr (std::is_same_v<T, param_id::Choice>) {
            auto clip = context_.require_clip(f.clip);
            if (!clip) return std::unexpected(clip.error());
            auto index = choice_index_from_value(v);
            if (!index) return std::unexpected(index.error());
            auto content = choice_edit(f, *index);
            if (!content) {
              return std::unexpected(
                  param_refusal(fmt::format("cannot apply parameter {} to this clip", text_)));
            }
            return clip_edits::poll_clip_edit_snapshot(
                **clip, ClipEdit::Content{scope_of(f.layer), std::move(*content)}, Snapshot{});
          } else if constexpr (std::is_same_v<T, param_id::Macro>) {
            const float clamped = std::clamp(v, 0.0f, 1.0f);
            return edit(f.clip, ClipEdit::Macro{static_cast<std::size_t>(f.index.get() - 1),
                                                clip::MacroEdit{clip::MacroEdit::SetValue{clamped}}});
          } else if constexpr (std::is_same_v<T, param_id::GroupOpacity>) {
            return SetGroupOpacityMutation(f.group, v).apply(context_);
          } else if constexpr (std::is_same_v<T, param_id::GroupFx>) {
            return effect_control(f, Number{v});
          } else if constexpr (std::is_same_v<T, param_id::Output>) {
            const bool blackout = f.param == engine::GlobalOutputParam::Blackout;
            // Blackout spans 0..1, the speed multiplier 0..8.
            const auto meta = blackout ? group_opacity_metadata() : output_speed_metadata();
            return SetGlobalParamMutation(f.param, meta.normalize(v)).apply(context_);
          } else if constexpr (std::is_same_v<T, param_id::Bpm>) {
            return SetBpmMutation(v).apply(context_);
          } else if constexpr (std::is_same_v<T, param_id::Fps>) {
            const double rounded = std::clamp(std::round(static_cast<double>(v)), 0.0, 4294967295.0);
            return SetFpsMutation(static_cast<std::uint32_t>(rounded)).apply(context_);
          } else if constexpr (std::is_same_v<T, param_id::Component> ||
                               std::is_same_v<T, param_id::Modulator> ||
                               std::is_same_v<T, param_id::NodeInput>) {
            auto address = *id.write_target();
            auto clip = context_.require_clip(address.clip);
            if (!clip) return std::unexpected(clip.error());
            float stored = v;
            if constexpr (std::is_same_v<T, param_id::NodeInput>) {
              auto input = node_inputs::resolve(context_.clips(), id);
              if (!input) return std::unexpected(input.error());
              stored = input->write_value(v);
            } else {
              stored = clip::metadata(f.param).apply_bounds(v);
            }
            auto target = clip_edits::pin_write_target((*clip)->modulation, address.target);
            if (!target) return std::unexpected(target.error());
            return clip_edits::poll_clip_edit_snapshot(
                **clip, ClipEdit::WriteParam{address.scope, std::move(*target), stored}, Snapshot{});
          } else {
            return std::unexpected(param_refusal(fmt::format("parameter {} is not writable", text_)));
          }
        },
        id.form);
  }

  MutationResult text(const ParamId& id, const std::string& t) const {
    constexpr auto keep = clip::SourceMatchMode::RequireMatching;
    return std::visit(
        [&](const auto& f) -> MutationResult {
          using T = std::decay_t<decltype(f)>;
          if constexpr (std::is_same_v<T, param_id::TextContent>) {
            clip::TextSettings settings;
            settings.text = t;
            return edit(f.clip,
                        ClipEdit::Content{scope_of(f.layer), clip::ContentEdit{clip::ContentEdit::SetText{
                                                                 settings.sanitized_text(), keep}}});
          } else if constexpr (std::is_same_v<T, param_id::TextFont>) {
            std::optional<std::string> path;
            if (!t.empty()) {
              path = engine::assets::resolve_font_path(t);
              if (!path) return std::unexpected(param_refusal(fmt::format("font not found: {}", t)));
            }
            return edit(f.clip,
                        ClipEdit::Content{scope_of(f.layer),
                                          clip::ContentEdit{clip::ContentEdit::SetFontPath{path, keep}}});
          } else if constexpr (std::is_same_v<T, param_id::FilePath>) {
            std::error_code ec;
            if (!t.empty() && !std::filesystem::exists(std::filesystem::path(t), ec)) {
              return std::unexpected(
                  ControlError{ErrorCode::FileNotFound, fmt::format("file not found: {}", t)});
            }
            return edit(f.clip,
                        ClipEdit::Content{scope_of(f.layer),
                                          clip::ContentEdit{clip::ContentEdit::SetFilePath{t, keep}}});
          } else if constexpr (std::is_same_v<T, param_id::LayerName>) {
            return edit(f.clip, ClipEdit::Layer{f.layer, clip::LayerEdit{clip::LayerEdit::SetName{t}}});
          } else {
            return std::unexpected(param_refusal(fmt::format("parameter {} is not a string", text_)));
          }
        },
        id.form);
  }

  MutationResult color(const ParamId& id, const write_value::Color& c) const {
    if (const auto* f = std::get_if<param_id::Rgb>(&id.form)) {
      return edit(f->clip, ClipEdit::WriteColorRgb{scope_of(f->layer), f->component, c.rgb});
    }
    if (const auto* f = std::get_if<param_id::GroupFx>(&id.form)) {
      return effect_control(*f, c);
    }
    return std::unexpected(param_refusal(fmt::format("parameter {} is not a color", text_)));
  }

  MutationResult trigger(const ParamId& id) const {
    if (const auto* f = std::get_if<param_id::ResetPhasor>(&id.form)) {
      auto clip = context_.require_clip(f->clip);
      if (!clip) return std::unexpected(clip.error());
      const auto owner = clip::ParameterOwner::of(phasor_owner(f->phasor));
      std::vector<PipelineCommand> commands;
      const auto reset = [&](std::uint64_t layer) {
        commands.push_back(
            PipelineCommand::from(ClipCommand(ClipCommand::ResetPresetPhasor{f->clip, layer, owner})));
      };
      if (f->layer) {
        if (!(*clip)->layers.find(*f->layer)) {
          return std::unexpected(
              ControlError{ErrorCode::LayerNotFound, fmt::format("layer {} not found", *f->layer)});
        }
        reset(*f->layer);
      } else {
        for (const auto& layer : (*clip)->layers) reset(layer.id);
      }
      return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{}});
    }
    if (std::holds_alternative<param_id::Tap>(id.form)) return TapTempoMutation().apply(context_);
    return std::unexpected(param_refusal(fmt::format("parameter {} is not an event", text_)));
  }

 private:
  // Ids name an effect of a group by its name, as descriptions and resets
  // read it; the effect-control request takes the effect that name finds.
  MutationResult effect_control(const param_id::GroupFx& f, ParamWriteValue v) const {
    auto effect = resolve_effect(groups_of(context_.state), f.group, f.effect);
    if (!effect) return std::unexpected(effect.error());
    return SetEffectControlMutation(f.group, (*effect)->id, f.key, std::move(v)).apply(context_);
  }

  const ControlContext& context_;
  std::string text_;
};

}  // namespace

std::expected<ParamWriteValue, ControlError> reset_write(const PipelineState& state, const ParamId& id) {
  using Result = std::expected<ParamWriteValue, ControlError>;
  const auto refuse = [&](std::string_view pattern) -> Result {
    return std::unexpected(param_refusal(fmt::format(fmt::runtime(pattern), id.to_string())));
  };
  return std::visit(
      [&](const auto& f) -> Result {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, param_id::Component> || std::is_same_v<T, param_id::Modulator>) {
          return Number{clip::metadata(f.param).default_value};
        } else if constexpr (std::is_same_v<T, param_id::NodeInput>) {
          std::span<const clip::Clip> clips;
          if (state.project.clips) clips = *state.project.clips;
          auto input = node_inputs::resolve(clips, id);
          if (!input) return std::unexpected(input.error());
          return Number{input->spec.scalar_default()};
        } else if constexpr (std::is_same_v<T, param_id::Choice> || std::is_same_v<T, param_id::Macro>) {
          return Number{0.0f};
        } else if constexpr (std::is_same_v<T, param_id::TextContent>) {
          return write_value::Text{};
        } else if constexpr (std::is_same_v<T, param_id::TextFont> || std::is_same_v<T, param_id::FilePath> ||
                             std::is_same_v<T, param_id::LayerName> || std::is_same_v<T, param_id::Rgb>) {
          return refuse("{} has no reset default");
        } else if constexpr (std::is_same_v<T, param_id::GroupOpacity>) {
          return Number{1.0f};
        } else if constexpr (std::is_same_v<T, param_id::GroupFx>) {
          if (f.key == engine::fx::kEnabledKey) return refuse("{} is an enable toggle and cannot be reset");
          auto effect = resolve_effect(groups_of(state), f.group, f.effect);
          if (!effect) return std::unexpected(effect.error());
          const auto* control = (*effect)->control(f.key);
          if (!control) return refuse("{} is not readable");
          return std::visit(
              [](const auto& k) -> ParamWriteValue {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, engine::fx::ScalarControl>) {
                  return Number{k.default_value};
                } else if constexpr (std::is_same_v<K, engine::fx::ColorControl>) {
                  return write_value::Color{engine::fx::color_to_rgb8(k.default_value)};
                } else if constexpr (std::is_same_v<K, engine::fx::SwitchControl>) {
                  return Number{k.default_value ? 1.0f : 0.0f};
                } else {
                  return Number{static_cast<float>(clip::index(k.default_value))};
                }
              },
              control->kind.value);
        } else if constexpr (std::is_same_v<T, param_id::ResetPhasor> || std::is_same_v<T, param_id::Tap>) {
          return refuse("{} is an event and cannot be reset");
        } else if constexpr (std::is_same_v<T, param_id::Output>) {
          return Number{f.param == engine::GlobalOutputParam::Blackout ? 0.0f : 1.0f};
        } else if constexpr (std::is_same_v<T, param_id::Bpm>) {
          return Number{120.0f};
        } else {
          static_assert(std::is_same_v<T, param_id::Fps>);
          return Number{60.0f};
        }
      },
      id.form);
}

MutationResult SetParamByIdMutation::apply(const ControlContext& context) && {
  const Writer writer(context, id);
  return std::visit(
      [&](const auto& v) -> MutationResult {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, write_value::Number>) {
          return writer.number(id, v.value);
        } else if constexpr (std::is_same_v<V, write_value::Text>) {
          return writer.text(id, v.text);
        } else if constexpr (std::is_same_v<V, write_value::Color>) {
          return writer.color(id, v);
        } else {
          return writer.trigger(id);
        }
      },
      value);
}

}  // namespace quorvexia::runtime
