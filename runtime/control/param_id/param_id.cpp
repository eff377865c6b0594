// Parameter ids: parsing, the canonical text and the engine write address.

#include "runtime/control/param_id/param_id.hpp"

#include <fmt/format.h>

#include <limits>
#include <vector>

#include "engine/json/error.hpp"

namespace quorvexia::runtime {

namespace {

using engine::clip::LayerScope;
using engine::clip::WriteTarget;

std::optional<std::uint64_t> parse_number(std::string_view s, std::uint64_t max) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (v > (max - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// The rest of `s` after `prefix`, when it starts with it.
std::optional<std::string_view> after(std::string_view s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return std::nullopt;
  return s.substr(prefix.size());
}

std::optional<std::uint64_t> number_after(std::string_view s, std::string_view prefix) {
  auto rest = after(s, prefix);
  return rest ? parse_id(*rest) : std::nullopt;
}

std::optional<ComponentOwner> component_from_name(std::string_view name) {
  for (std::size_t i = 0; i < engine::clip::kComponentOwnerCount; ++i) {
    const auto c = static_cast<ComponentOwner>(i);
    if (component_name(c) == name) return c;
  }
  return std::nullopt;
}

bool is_oscillator(ComponentOwner c) {
  return c == ComponentOwner::XOscillator || c == ComponentOwner::YOscillator ||
         c == ComponentOwner::ZOscillator;
}

std::optional<ParamId> parse_clip(std::uint64_t clip, const std::vector<std::string_view>& seg) {
  using namespace param_id;
  if (seg.size() == 2) {
    auto n = number_after(seg[1], "macro:");
    if (!n || *n > std::numeric_limits<std::uint8_t>::max()) return std::nullopt;
    auto index = MacroIndex::create(static_cast<std::uint8_t>(*n));
    if (!index) return std::nullopt;
    return ParamId(param_id::Macro{clip, *index});
  }
  if (seg.size() == 3) {
    if (auto rest = after(seg[1], "modulator:")) {
      auto modulator = parse_id(*rest);
      auto param = parameter_from_token(seg[2]);
      if (!modulator || !param) return std::nullopt;
      return ParamId(param_id::Modulator{clip, *modulator, *param});
    }
    if (auto rest = after(seg[1], "layer:")) {
      auto layer = parse_id(*rest);
      if (seg[2] != "name" || !layer) return std::nullopt;
      return ParamId(LayerName{clip, *layer});
    }
    auto component = component_from_name(seg[1]);
    if (!component) return std::nullopt;
    return parse_component_leaf(clip, std::nullopt, *component, seg[2]);
  }
  if (seg.size() == 4) {
    auto layer = number_after(seg[1], "layer:");
    if (!layer) return std::nullopt;
    if (auto node_text = after(seg[2], "node:")) {
      auto node = parse_id(*node_text);
      auto key_text = after(seg[3], "input:");
      if (!node || !key_text) return std::nullopt;
      auto key = InputKey::create(*key_text);
      if (!key) return std::nullopt;
      return ParamId(param_id::NodeInput{clip, *layer, *node, std::move(*key)});
    }
    auto component = component_from_name(seg[2]);
    if (!component) return std::nullopt;
    return parse_component_leaf(clip, layer, *component, seg[3]);
  }
  return std::nullopt;
}

std::optional<ParamId> parse_group(std::uint32_t group, const std::vector<std::string_view>& seg) {
  if (seg.size() == 2 && seg[1] == "opacity") return ParamId(param_id::GroupOpacity{group});
  if (seg.size() == 3) {
    if (auto effect = after(seg[1], "fx:")) {
      return ParamId(param_id::GroupFx{group, std::string(*effect), std::string(seg[2])});
    }
  }
  return std::nullopt;
}

std::optional<ParamId> parse_segments(const std::vector<std::string_view>& seg) {
  if (auto clip = number_after(seg[0], "clip:")) return parse_clip(*clip, seg);
  if (auto rest = after(seg[0], "group:")) {
    auto group = parse_number(*rest, std::numeric_limits<std::uint32_t>::max());
    if (group) return parse_group(static_cast<std::uint32_t>(*group), seg);
  }
  if (seg.size() != 2) return std::nullopt;
  if (seg[0] == "output") {
    if (seg[1] == "blackout") return ParamId(param_id::Output{engine::GlobalOutputParam::Blackout});
    if (seg[1] == "speed") return ParamId(param_id::Output{engine::GlobalOutputParam::Speed});
  } else if (seg[0] == "project") {
    if (seg[1] == "bpm") return ParamId(param_id::Bpm{});
    if (seg[1] == "fps") return ParamId(param_id::Fps{});
    if (seg[1] == "tap") return ParamId(param_id::Tap{});
  }
  return std::nullopt;
}

std::string clip_prefix(std::uint64_t clip, const param_id::Layer& layer) {
  return layer ? fmt::format("clip:{}/layer:{}/", clip, *layer) : fmt::format("clip:{}/", clip);
}

}  // namespace

std::expected<MacroIndex, std::string> MacroIndex::create(std::uint8_t n) {
  if (n < 1 || n > 6) return std::unexpected(fmt::format("macro index {} must be in 1..=6", n));
  return MacroIndex(n);
}

std::expected<InputKey, std::string> InputKey::create(std::string_view text) {
  bool valid = !text.empty();
  for (char c : text) valid = valid && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  if (!valid) {
    return std::unexpected(
        fmt::format("input key {} must match [a-z0-9_]+", engine::json::quote_debug(text)));
  }
  return InputKey(std::string(text));
}

std::optional<std::uint64_t> parse_id(std::string_view text) {
  return parse_number(text, std::numeric_limits<std::uint64_t>::max());
}

std::optional<ParamId> parse_component_leaf(std::uint64_t clip, std::optional<std::uint64_t> layer,
                                            ComponentOwner component, std::string_view leaf) {
  using namespace param_id;
  if (auto param = parameter_from_token(leaf)) return ParamId(Component{clip, layer, component, *param});
  if (leaf == "kind" && component == ComponentOwner::Shape) {
    return ParamId(Choice{clip, layer, component, ChoiceParam::Kind});
  }
  if (leaf == "playback_mode" && component == ComponentOwner::File) {
    return ParamId(Choice{clip, layer, component, ChoiceParam::PlaybackMode});
  }
  if (leaf == "waveform" && is_oscillator(component)) {
    return ParamId(Choice{clip, layer, component, ChoiceParam::Waveform});
  }
  if (component == ComponentOwner::File && leaf == "path") return ParamId(FilePath{clip, layer});
  if (component == ComponentOwner::Text && leaf == "font") return ParamId(TextFont{clip, layer});
  if (component == ComponentOwner::Text && leaf == "content") return ParamId(TextContent{clip, layer});
  if (leaf == "rgb" && (component == ComponentOwner::Color || component == ComponentOwner::DotColor)) {
    return ParamId(Rgb{clip, layer, component});
  }
  if (leaf == "reset_phasor") {
    if (auto phasor = phasor_target(component)) return ParamId(ResetPhasor{clip, layer, *phasor});
  }
  return std::nullopt;
}

ParamId::ParamId() = default;
ParamId::ParamId(const ParamId&) = default;
ParamId::ParamId(ParamId&&) noexcept = default;
ParamId& ParamId::operator=(const ParamId&) = default;
ParamId& ParamId::operator=(ParamId&&) noexcept = default;
ParamId::~ParamId() = default;

bool operator==(const ParamId& a, const ParamId& b) { return a.form == b.form; }

std::expected<ParamId, ParamIdParseError> ParamId::parse(std::string_view text) {
  auto fail = [&] { return std::unexpected(ParamIdParseError{std::string(text)}); };
  if (text.size() > kMaxParamIdLength) return fail();
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  for (;;) {
    const auto slash = text.find('/', start);
    if (slash == std::string_view::npos) {
      segments.push_back(text.substr(start));
      break;
    }
    segments.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  auto id = parse_segments(segments);
  if (!id) return fail();
  return std::move(*id);
}

std::string ParamId::to_string() const {
  using namespace param_id;
  return std::visit(
      [](const auto& f) -> std::string {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, Component>) {
          return clip_prefix(f.clip, f.layer) +
                 fmt::format("{}/{}", component_name(f.component), parameter_token(f.param));
        } else if constexpr (std::is_same_v<T, param_id::Modulator>) {
          return fmt::format("clip:{}/modulator:{}/{}", f.clip, f.modulator, parameter_token(f.param));
        } else if constexpr (std::is_same_v<T, param_id::NodeInput>) {
          return fmt::format("clip:{}/layer:{}/node:{}/input:{}", f.clip, f.layer, f.node, f.key.text());
        } else if constexpr (std::is_same_v<T, Choice>) {
          return clip_prefix(f.clip, f.layer) +
                 fmt::format("{}/{}", component_name(f.component), choice_name(f.choice));
        } else if constexpr (std::is_same_v<T, TextContent>) {
          return clip_prefix(f.clip, f.layer) + "text/content";
        } else if constexpr (std::is_same_v<T, TextFont>) {
          return clip_prefix(f.clip, f.layer) + "text/font";
        } else if constexpr (std::is_same_v<T, FilePath>) {
          return clip_prefix(f.clip, f.layer) + "file/path";
        } else if constexpr (std::is_same_v<T, LayerName>) {
          return fmt::format("clip:{}/layer:{}/name", f.clip, f.layer);
        } else if constexpr (std::is_same_v<T, Rgb>) {
          return clip_prefix(f.clip, f.layer) + fmt::format("{}/rgb", component_name(f.component));
        } else if constexpr (std::is_same_v<T, param_id::Macro>) {
          return fmt::format("clip:{}/macro:{}", f.clip, f.index.get());
        } else if constexpr (std::is_same_v<T, GroupOpacity>) {
          return fmt::format("group:{}/opacity", f.group);
        } else if constexpr (std::is_same_v<T, GroupFx>) {
          return fmt::format("group:{}/fx:{}/{}", f.group, f.effect, f.key);
        } else if constexpr (std::is_same_v<T, ResetPhasor>) {
          return clip_prefix(f.clip, f.layer) +
                 fmt::format("{}/reset_phasor", component_name(component_of(f.phasor)));
        } else if constexpr (std::is_same_v<T, Output>) {
          return f.param == engine::GlobalOutputParam::Blackout ? "output/blackout" : "output/speed";
        } else if constexpr (std::is_same_v<T, param_id::Bpm>) {
          return "project/bpm";
        } else if constexpr (std::is_same_v<T, Fps>) {
          return "project/fps";
        } else {
          return "project/tap";
        }
      },
      form);
}

std::optional<ClipWriteAddress> ParamId::write_target() const {
  if (auto* c = std::get_if<param_id::Component>(&form)) {
    return ClipWriteAddress{c->clip, c->layer ? LayerScope::specific(*c->layer) : LayerScope::all(),
                            WriteTarget::component(c->component, c->param)};
  }
  if (auto* m = std::get_if<param_id::Modulator>(&form)) {
    return ClipWriteAddress{
        m->clip, LayerScope::all(),
        WriteTarget::modulator(engine::clip::ModulatorRef::by_id(m->modulator), m->param)};
  }
  if (auto* n = std::get_if<param_id::NodeInput>(&form)) {
    return ClipWriteAddress{n->clip, LayerScope::specific(n->layer),
                            WriteTarget::node_input(n->node, n->key.text())};
  }
  return std::nullopt;
}

}  // namespace quorvexia::runtime
