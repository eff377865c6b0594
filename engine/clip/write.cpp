// Parameter reads and writes: the field each parameter type stands for in
// each component and modulator, with the conversions on the way.
#include "engine/clip/write.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/clip/macros/macro_target.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/param_metadata.hpp"

namespace quorvexia::engine::clip {

namespace {

using P = ParameterType;

constexpr std::array<std::string_view, kComponentOwnerCount> kComponentOwnerNames = {
    "XOscillator", "YOscillator", "ZOscillator", "Color", "DotColor", "Transform", "Dotter",
    "Duplicator",  "Camera",      "Shape",       "Text",  "File",     "Mask",      "Draw"};

float range_width(ParameterType p) {
  const ParameterMetadata m = metadata(p);
  return m.max - m.min;
}

float flag(bool on) { return on ? 1.0f : 0.0f; }
bool flag_of(float v) { return v >= 0.5f; }

// Nearest integer (halves away from zero) limited to 0..255; NaN gives 0.
std::uint8_t to_u8(float v) {
  const float r = std::round(v);
  if (!(r > 0.0f)) return 0;
  return r >= 255.0f ? 255 : static_cast<std::uint8_t>(r);
}

// Nearest integer converted with saturation: negatives and NaN give 0,
// anything from 2^32 up the largest count.
std::uint32_t to_u32(float v) {
  const float r = std::round(v);
  if (!(r > 0.0f)) return 0;
  if (r >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(r);
}

// ---- oscillators ----

std::optional<float> read_oscillator(const Oscillator& o, ParameterType p) {
  switch (p) {
    case P::OscCycles:
      return o.cycles;
    case P::OscLevel:
      return o.level;
    case P::OscPhase:
      return o.phase_offset;
    case P::OscExponent:
      return o.exponent;
    case P::OscPulseWidth:
      return o.pulse_width;
    case P::PhasorOffset:
      return o.phase_offset / range_width(P::OscPhase);
    case P::PhasorSpeedHz:
      return o.phase_speed_hz;
    case P::PhasorSpread:
      return o.spread;
    case P::PhasorBpmSync:
      return flag(o.phase_bpm_sync);
    default:
      return std::nullopt;
  }
}

// ---- colours ----

float& third_component(LayerColor& c) {
  if (auto* hsl = std::get_if<HslColor>(&c.model)) return hsl->lightness;
  return std::get<HsvColor>(c.model).value;
}
float& hue_of(LayerColor& c) {
  if (auto* hsl = std::get_if<HslColor>(&c.model)) return hsl->hue;
  return std::get<HsvColor>(c.model).hue;
}
float& saturation_of(LayerColor& c) {
  if (auto* hsl = std::get_if<HslColor>(&c.model)) return hsl->saturation;
  return std::get<HsvColor>(c.model).saturation;
}

float* color_field(LayerColor& c, ParameterType p) {
  switch (p) {
    case P::ColorHue:
      return &hue_of(c);
    case P::ColorSaturation:
      return &saturation_of(c);
    case P::ColorLightness:
    case P::ColorLevel:
      return &third_component(c);
    default:
      return nullptr;
  }
}

// ---- plain float fields of the effect records ----

float* transform_field(OutputTransform& t, ParameterType p) {
  switch (p) {
    case P::ScaleX:
      return &t.scale_x;
    case P::ScaleY:
      return &t.scale_y;
    case P::ShiftX:
      return &t.shift_x;
    case P::ShiftY:
      return &t.shift_y;
    case P::Rotation:
      return &t.rotation;
    default:
      return nullptr;
  }
}

float* camera_field(Camera& c, ParameterType p) {
  switch (p) {
    case P::CameraTranslateX:
      return &c.translate_x;
    case P::CameraTranslateY:
      return &c.translate_y;
    case P::CameraTranslateZ:
      return &c.translate_z;
    case P::CameraPan:
      return &c.pan;
    case P::CameraTilt:
      return &c.tilt;
    case P::CameraRoll:
      return &c.roll;
    default:
      return nullptr;
  }
}

float* duplicator_float(Duplicator& d, ParameterType p) {
  switch (p) {
    case P::DuplicatorRotation:
      return &d.rotation;
    case P::DuplicatorScale:
      return &d.scale;
    case P::DuplicatorShiftX:
      return &d.shift_x;
    case P::DuplicatorShiftY:
      return &d.shift_y;
    default:
      return nullptr;
  }
}

float* text_field(TextSettings& t, ParameterType p) {
  switch (p) {
    case P::TextScaleX:
      return &t.scale_x;
    case P::TextScaleY:
      return &t.scale_y;
    case P::TextLetterSpacing:
      return &t.letter_spacing;
    case P::TextTrim:
      return &t.trim;
    default:
      return nullptr;
  }
}

float* draw_field(DrawSettings& d, ParameterType p) {
  switch (p) {
    case P::DrawProgress:
      return &d.reveal_progress;
    case P::DrawTrail:
      return &d.trail;
    case P::DrawTailFade:
      return &d.tail_fade;
    case P::DrawExplode:
      return &d.explode;
    default:
      return nullptr;
  }
}

// Reads through the writable field finders, on a const record.
template <class T, class F>
std::optional<float> read_field(const T& record, ParameterType p, F field) {
  const float* f = field(const_cast<T&>(record), p);
  if (!f) return std::nullopt;
  return *f;
}

// ---- dotter ----

std::optional<float> read_dotter(const Dotter& d, ParameterType p) {
  switch (p) {
    case P::PhasorOffset:
      return d.phase / range_width(P::DotterPhase);
    case P::PhasorSpeedHz:
    case P::DotterOffsetSpeed:
      return d.phase_speed_hz;
    case P::PhasorSpread:
      return d.phase_spread;
    case P::PhasorBpmSync:
      return flag(d.phase_bpm_sync);
    case P::DotterCount:
      return d.count;
    case P::DotterPhase:
      return d.phase;
    case P::DotterPathMix:
      return d.path_mix;
    case P::DotterCornerThreshold:
      return d.corner_threshold;
    case P::DotterEnabled:
      return flag(d.enabled);
    case P::DotterCornerMode:
      return flag(d.corner_mode);
    case P::DotterDotColorInherit:
      return flag(d.dot_color_inherit);
    default:
      return std::nullopt;
  }
}

bool write_dotter(Dotter& d, ParameterType p, float v) {
  switch (p) {
    case P::PhasorOffset:
      d.phase = v * range_width(P::DotterPhase);
      return true;
    case P::PhasorSpeedHz:
    case P::DotterOffsetSpeed:
      d.phase_speed_hz = v;
      return true;
    case P::PhasorSpread:
      d.phase_spread = v;
      return true;
    case P::PhasorBpmSync:
      d.phase_bpm_sync = flag_of(v);
      return true;
    case P::DotterCount:
      d.count = v;
      return true;
    case P::DotterPhase:
      d.phase = v;
      return true;
    case P::DotterPathMix:
      d.path_mix = v;
      return true;
    case P::DotterCornerThreshold:
      d.corner_threshold = v;
      return true;
    case P::DotterEnabled:
      d.enabled = flag_of(v);
      return true;
    case P::DotterCornerMode:
      d.corner_mode = flag_of(v);
      return true;
    case P::DotterDotColorInherit:
      d.dot_color_inherit = flag_of(v);
      return true;
    default:
      return false;
  }
}

// ---- shape ----

float* shape_float(ShapeSettings& s, ParameterType p) {
  switch (p) {
    case P::PhasorSpeedHz:
    case P::ShapeSpeed:
      return &s.phase_speed_hz;
    case P::PhasorSpread:
      return &s.phase_spread;
    case P::ShapeSize:
      return &s.size;
    case P::ShapeScaleX:
      return &s.scale_x;
    case P::ShapeScaleY:
      return &s.scale_y;
    case P::ShapeCycles:
      return &s.wave_cycles;
    case P::ShapeWaveShape:
      return &s.wave_shape;
    case P::ShapePhase:
      return &s.phase_offset;
    case P::ShapeDepth:
      return &s.star_depth;
    case P::Shape3DDepth:
      return &s.depth;
    case P::ShapeSpiralTurns:
      return &s.spiral_turns;
    case P::ShapeSpiralExponent:
      return &s.spiral_exponent;
    case P::ShapeSquareCornerRadius:
      return &s.square_corner_radius;
    case P::ShapeAngle:
      return &s.angle;
    case P::ShapeBarLevel:
      return &s.bar_level;
    case P::ShapeNotchDepth:
      return &s.notch_depth;
    case P::ShapeInnerRadius:
      return &s.inner_radius;
    default:
      return nullptr;
  }
}

std::uint8_t* shape_count(ShapeSettings& s, ParameterType p) {
  switch (p) {
    case P::ShapeSides:
      return &s.polygon_sides;
    case P::ShapePoints:
      return &s.star_points;
    case P::ShapeSegments:
      return &s.segments;
    case P::ShapeRoseN:
      return &s.rose_n;
    case P::ShapeRoseD:
      return &s.rose_d;
    case P::ShapeBarCount:
      return &s.bar_count;
    default:
      return nullptr;
  }
}

bool* shape_switch(ShapeSettings& s, ParameterType p) {
  switch (p) {
    case P::PhasorBpmSync:
      return &s.phase_bpm_sync;
    case P::ShapeMirror:
      return &s.bar_mirror;
    case P::ShapeCircular:
      return &s.bar_circular;
    default:
      return nullptr;
  }
}

std::optional<float> read_shape(const ShapeSettings& cs, ParameterType p) {
  auto& s = const_cast<ShapeSettings&>(cs);
  if (p == P::PhasorOffset) return s.phase_offset / range_width(P::ShapePhase);
  if (const float* f = shape_float(s, p)) return *f;
  if (const std::uint8_t* n = shape_count(s, p)) return static_cast<float>(*n);
  if (const bool* b = shape_switch(s, p)) return flag(*b);
  return std::nullopt;
}

// ---- mask ----

float* mask_field(MaskLayer& m, ParameterType p) {
  if (p == P::MaskFeather) return &m.feather;
  return std::visit(
      [p](auto& shape) -> float* {
        using S = std::decay_t<decltype(shape)>;
        if (p == P::MaskCenterX) return &shape.cx;
        if (p == P::MaskCenterY) return &shape.cy;
        if constexpr (std::is_same_v<S, MaskCircle>) {
          if (p == P::MaskRadius) return &shape.r;
        } else if constexpr (std::is_same_v<S, MaskEllipse>) {
          if (p == P::MaskRadiusX) return &shape.rx;
          if (p == P::MaskRadiusY) return &shape.ry;
          if (p == P::MaskRotation) return &shape.rotation;
        } else {
          if (p == P::MaskHalfWidth) return &shape.hw;
          if (p == P::MaskHalfHeight) return &shape.hh;
          if (p == P::MaskRotation) return &shape.rotation;
          if (p == P::MaskCornerRadius) return &shape.corner_radius;
        }
        return nullptr;
      },
      m.mask_shape.shape);
}

bool write_mask(MaskLayer& m, ParameterType p, float v) {
  float* f = mask_field(m, p);
  if (!f) return false;
  *f = v;
  // A rectangle's corners never reach past its smaller half extent.
  if (auto* rect = std::get_if<MaskRect>(&m.mask_shape.shape);
      rect && (p == P::MaskHalfWidth || p == P::MaskHalfHeight || p == P::MaskCornerRadius))
    rect->corner_radius = MaskShape::clamped_corner_radius(rect->hw, rect->hh, rect->corner_radius);
  return true;
}

// ---- modulator lookup ----

const Modulator* find_by_ref(const ClipModulationState& state, const ModulatorRef& ref) {
  if (const auto* by_id = std::get_if<ModulatorRef::ById>(&ref.ref)) {
    const auto it = std::ranges::find(state.modulators, by_id->id, &Modulator::id);
    return it == state.modulators.end() ? nullptr : &*it;
  }
  const auto& pos = std::get<ModulatorRef::ByPosition>(ref.ref);
  return state.find_modulator(pos.kind, pos.position);
}

// The first layer with the id, for changing; the list is taken for
// changing only when the layer exists.
Layer* layer_mut(Clip& clip, std::uint64_t id) {
  if (!clip.layers.find(id)) return nullptr;
  auto& list = clip.layers.make_mut();
  const auto it = std::ranges::find(list, id, &Layer::id);
  return &*it;
}

LayerColor* color_of(SimpleLayerCommon& common, ComponentOwner owner) {
  if (owner == ComponentOwner::Color) return &common.color;
  if (owner == ComponentOwner::DotColor) return &common.dotter.dot_color;
  return nullptr;
}

}  // namespace

std::string_view name(ComponentOwner o) {
  const auto i = static_cast<std::size_t>(o);
  return i < kComponentOwnerNames.size() ? kComponentOwnerNames[i] : std::string_view("?");
}

std::string to_string(ComponentOwner o) { return std::string(name(o)); }

std::string to_string(const ModulatorRef& r) {
  if (const auto* id = std::get_if<ModulatorRef::ById>(&r.ref)) return fmt::format("ById({})", id->id);
  const auto& pos = std::get<ModulatorRef::ByPosition>(r.ref);
  return fmt::format("ByPosition({}, {})", name(pos.kind), pos.position);
}

std::string to_string(const WriteTarget& t) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, WriteTarget::Modulator>)
          return fmt::format("Modulator {{ modulator: {}, param: {} }}", to_string(v.modulator),
                             name(v.param));
        else if constexpr (std::is_same_v<V, WriteTarget::Component>)
          return fmt::format("Component {{ owner: {}, param: {} }}", name(v.owner), name(v.param));
        else
          return fmt::format("NodeInput {{ node_stable_id: {}, input_key: \"{}\" }}", v.node_stable_id,
                             v.input_key);
      },
      t.target);
}

WriteTarget WriteTarget::from_macro_target(const MacroTarget& t) {
  if (const auto* node = std::get_if<MacroTarget::NodeInput>(&t.target))
    return node_input(node->node_stable_id, node->input_key);
  const auto& param = std::get<MacroTarget::Param>(t.target);
  switch (param.owner.kind) {
    case MacroOwnerKind::Modulator:
      return modulator(ModulatorRef::by_id(param.owner.modulator_id), param.param);
    case MacroOwnerKind::XOscillator:
      return component(ComponentOwner::XOscillator, param.param);
    case MacroOwnerKind::YOscillator:
      return component(ComponentOwner::YOscillator, param.param);
    case MacroOwnerKind::ZOscillator:
      return component(ComponentOwner::ZOscillator, param.param);
    case MacroOwnerKind::Color:
      return component(ComponentOwner::Color, param.param);
    case MacroOwnerKind::Transform:
      return component(ComponentOwner::Transform, param.param);
    case MacroOwnerKind::Dotter:
      return component(ComponentOwner::Dotter, param.param);
    case MacroOwnerKind::Duplicator:
      return component(ComponentOwner::Duplicator, param.param);
    case MacroOwnerKind::Camera:
      return component(ComponentOwner::Camera, param.param);
    case MacroOwnerKind::File:
      return component(ComponentOwner::File, param.param);
    case MacroOwnerKind::Shape:
      return component(ComponentOwner::Shape, param.param);
    case MacroOwnerKind::Text:
      return component(ComponentOwner::Text, param.param);
    case MacroOwnerKind::Mask:
      return component(ComponentOwner::Mask, param.param);
    case MacroOwnerKind::Draw:
      return component(ComponentOwner::Draw, param.param);
  }
  return component(ComponentOwner::Color, param.param);
}

ComponentView component_view(const SimpleLayerCommon& common) {
  ComponentView view;
  view.color = &common.color;
  view.dotter = &common.dotter;
  view.duplicator = &common.duplicator;
  view.transform = &common.output;
  view.camera = &common.camera;
  view.oscillators = common.source.get_if<LissajousSettings>();
  view.shape = common.source.get_if<ShapeSettings>();
  view.text = common.source.get_if<TextSettings>();
  view.draw = common.source.get_if<DrawSettings>();
  return view;
}

std::optional<float> read_component(const ComponentView& view, ComponentOwner owner, ParameterType p) {
  switch (owner) {
    case ComponentOwner::XOscillator:
      return view.oscillators ? read_oscillator(view.oscillators->x, p) : std::nullopt;
    case ComponentOwner::YOscillator:
      return view.oscillators ? read_oscillator(view.oscillators->y, p) : std::nullopt;
    case ComponentOwner::ZOscillator:
      return view.oscillators ? read_oscillator(view.oscillators->z, p) : std::nullopt;
    case ComponentOwner::Color:
      return view.color ? read_field(*view.color, p, color_field) : std::nullopt;
    case ComponentOwner::DotColor:
      return view.dotter ? read_field(view.dotter->dot_color, p, color_field) : std::nullopt;
    case ComponentOwner::Transform:
      return view.transform ? read_field(*view.transform, p, transform_field) : std::nullopt;
    case ComponentOwner::Camera:
      return view.camera ? read_field(*view.camera, p, camera_field) : std::nullopt;
    case ComponentOwner::Duplicator:
      if (!view.duplicator) return std::nullopt;
      if (p == P::DuplicatorAmount) return static_cast<float>(view.duplicator->amount);
      return read_field(*view.duplicator, p, duplicator_float);
    case ComponentOwner::Dotter:
      return view.dotter ? read_dotter(*view.dotter, p) : std::nullopt;
    case ComponentOwner::Shape:
      return view.shape ? read_shape(*view.shape, p) : std::nullopt;
    case ComponentOwner::Text:
      return view.text ? read_field(*view.text, p, text_field) : std::nullopt;
    case ComponentOwner::Draw:
      return view.draw ? read_field(*view.draw, p, draw_field) : std::nullopt;
    case ComponentOwner::File:
    case ComponentOwner::Mask:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<float> read_content(const LayerContent& content, ComponentOwner owner, ParameterType p) {
  if (owner == ComponentOwner::Mask) {
    const auto* mask = std::get_if<MaskLayer>(&content.variant());
    return mask ? read_field(*mask, p, mask_field) : std::nullopt;
  }
  const SimpleLayerCommon& common = content.common();
  if (owner == ComponentOwner::Color && p == P::ColorOverride) return flag(common.color_override);
  if (owner == ComponentOwner::File) {
    const auto* file = common.source.get_if<FileSettings>();
    if (!file || p != P::IldaSpeed) return std::nullopt;
    return file->ilda_speed;
  }
  return read_component(component_view(common), owner, p);
}

bool write_oscillator(Oscillator& o, ParameterType p, float v) {
  if (!std::isfinite(v)) return false;
  switch (p) {
    case P::OscCycles:
      o.cycles = v;
      return true;
    case P::OscLevel:
      o.level = v;
      return true;
    case P::OscPhase:
      o.phase_offset = v;
      return true;
    case P::OscExponent:
      o.exponent = v;
      return true;
    case P::OscPulseWidth:
      o.pulse_width = v;
      return true;
    case P::PhasorOffset:
      o.phase_offset = v * range_width(P::OscPhase);
      return true;
    case P::PhasorSpeedHz:
      o.phase_speed_hz = v;
      return true;
    case P::PhasorSpread:
      o.spread = v;
      return true;
    case P::PhasorBpmSync:
      o.phase_bpm_sync = flag_of(v);
      return true;
    default:
      return false;
  }
}

bool write_shape(ShapeSettings& s, ParameterType p, float v) {
  if (!std::isfinite(v)) return false;
  if (p == P::PhasorOffset) {
    s.phase_offset = v * range_width(P::ShapePhase);
    return true;
  }
  if (float* f = shape_float(s, p)) {
    *f = v;
    return true;
  }
  if (std::uint8_t* n = shape_count(s, p)) {
    *n = to_u8(v);
    return true;
  }
  if (bool* b = shape_switch(s, p)) {
    *b = flag_of(v);
    return true;
  }
  return false;
}

std::optional<float> read_mask_param(const MaskLayer& mask, ParameterType p) {
  return read_field(mask, p, mask_field);
}

bool write_mask_param(MaskLayer& mask, ParameterType p, float v) { return write_mask(mask, p, v); }

bool write_text(TextSettings& t, ParameterType p, float v) {
  float* f = text_field(t, p);
  if (f == nullptr || !std::isfinite(v)) return false;
  *f = v;
  return true;
}

bool write_content(LayerContent& content, ComponentOwner owner, ParameterType p, float v) {
  if (!std::isfinite(v)) return false;
  if (owner == ComponentOwner::Mask) {
    auto* mask = std::get_if<MaskLayer>(&content.variant());
    return mask && write_mask(*mask, p, v);
  }
  SimpleLayerCommon& common = content.common_mut();
  const auto write_float = [v](float* f) {
    if (!f) return false;
    *f = v;
    return true;
  };
  switch (owner) {
    case ComponentOwner::XOscillator:
    case ComponentOwner::YOscillator:
    case ComponentOwner::ZOscillator: {
      auto* lissajous = common.source.get_if<LissajousSettings>();
      if (!lissajous) return false;
      Oscillator& o = owner == ComponentOwner::XOscillator   ? lissajous->x
                      : owner == ComponentOwner::YOscillator ? lissajous->y
                                                             : lissajous->z;
      return write_oscillator(o, p, v);
    }
    case ComponentOwner::Color:
      if (p == P::ColorOverride) {
        common.color_override = flag_of(v);
        return true;
      }
      return write_float(color_field(common.color, p));
    case ComponentOwner::DotColor:
      return write_float(color_field(common.dotter.dot_color, p));
    case ComponentOwner::Transform:
      return write_float(transform_field(common.output, p));
    case ComponentOwner::Camera:
      return write_float(camera_field(common.camera, p));
    case ComponentOwner::Duplicator:
      if (p == P::DuplicatorAmount) {
        common.duplicator.amount = to_u32(v);
        return true;
      }
      return write_float(duplicator_float(common.duplicator, p));
    case ComponentOwner::Dotter:
      return write_dotter(common.dotter, p, v);
    case ComponentOwner::Shape: {
      auto* shape = common.source.get_if<ShapeSettings>();
      return shape && write_shape(*shape, p, v);
    }
    case ComponentOwner::Text: {
      auto* text = common.source.get_if<TextSettings>();
      return text && write_text(*text, p, v);
    }
    case ComponentOwner::Draw: {
      auto* draw = common.source.get_if<DrawSettings>();
      float* f = draw ? draw_field(*draw, p) : nullptr;
      if (!f) return false;
      *f = std::clamp(v, 0.0f, p == P::DrawExplode ? 0.5f : 1.0f);
      return true;
    }
    case ComponentOwner::File: {
      auto* file = common.source.get_if<FileSettings>();
      if (!file || p != P::IldaSpeed) return false;
      file->ilda_speed = v;
      return true;
    }
    case ComponentOwner::Mask:
      return false;
  }
  return false;
}

std::optional<float> read_modulator_fields(const Modulator& m, ParameterType p) {
  switch (p) {
    case P::EnvelopeDuration:
      return m.envelope_params.duration;
    case P::NoiseDetail:
      return m.noise_params.detail;
    case P::NoiseSpeed:
      return m.noise_params.speed;
    case P::NoiseLevel:
      return m.noise_params.level;
    case P::NoiseSyncAcrossLasers:
      return flag(m.noise_params.sync_across_lasers);
    case P::SequencerBipolar:
      return flag(m.sequencer_params.bipolar);
    default:
      return read_oscillator(m.oscillator, p);
  }
}

bool write_modulator_fields(Modulator& m, ParameterType p, float v) {
  if (!std::isfinite(v)) return false;
  switch (p) {
    case P::EnvelopeDuration:
      m.envelope_params.duration = v;
      return true;
    case P::NoiseDetail:
      m.noise_params.detail = v;
      return true;
    case P::NoiseSpeed:
      m.noise_params.speed = v;
      return true;
    case P::NoiseLevel:
      m.noise_params.level = v;
      return true;
    case P::NoiseSyncAcrossLasers:
      m.noise_params.sync_across_lasers = flag_of(v);
      return true;
    case P::SequencerBipolar:
      m.sequencer_params.bipolar = flag_of(v);
      return true;
    default:
      return write_oscillator(m.oscillator, p, v);
  }
}

const Modulator* find_modulator(const Clip& clip, const ModulatorRef& ref) {
  return find_by_ref(clip.modulation, ref);
}

std::optional<float> read_param(const Clip& clip, const LayerScope& scope, const WriteTarget& target) {
  const auto* specific = std::get_if<LayerScope::Specific>(&scope.scope);
  if (const auto* mod = std::get_if<WriteTarget::Modulator>(&target.target)) {
    const Modulator* m = find_by_ref(clip.modulation, mod->modulator);
    return m ? read_modulator_fields(*m, mod->param) : std::nullopt;
  }
  if (const auto* comp = std::get_if<WriteTarget::Component>(&target.target)) {
    if (specific) {
      const Layer* layer = clip.layers.find(specific->layer_id);
      return layer ? read_content(layer->content, comp->owner, comp->param) : std::nullopt;
    }
    for (const Layer& layer : clip.layers)
      if (auto v = read_content(layer.content, comp->owner, comp->param)) return v;
    return std::nullopt;
  }
  const auto& node = std::get<WriteTarget::NodeInput>(target.target);
  if (!specific) return std::nullopt;
  const Layer* layer = clip.layers.find(specific->layer_id);
  const graph::NodeGraph* graph = layer ? layer->content.graph() : nullptr;
  if (!graph) return std::nullopt;
  return graph->input_default_keyed(node.node_stable_id, node.input_key);
}

bool write_param(Clip& clip, const LayerScope& scope, const WriteTarget& target, float value) {
  // MIDI, OSC, macros and the web API all end here: nothing that is not a
  // number a file can hold gets into a clip.
  if (!std::isfinite(value)) return false;
  const auto* specific = std::get_if<LayerScope::Specific>(&scope.scope);
  if (const auto* mod = std::get_if<WriteTarget::Modulator>(&target.target)) {
    auto* m = const_cast<Modulator*>(find_by_ref(clip.modulation, mod->modulator));
    return m && write_modulator_fields(*m, mod->param, value);
  }
  if (const auto* comp = std::get_if<WriteTarget::Component>(&target.target)) {
    if (specific) {
      Layer* layer = layer_mut(clip, specific->layer_id);
      return layer && write_content(layer->content, comp->owner, comp->param, value);
    }
    if (clip.layers.empty()) return false;
    bool any = false;
    for (Layer& layer : clip.layers.make_mut())
      any = write_content(layer.content, comp->owner, comp->param, value) || any;
    return any;
  }
  const auto& node = std::get<WriteTarget::NodeInput>(target.target);
  if (!specific) return false;
  const Layer* found = clip.layers.find(specific->layer_id);
  if (!found || !found->content.graph()) return false;
  graph::NodeGraph* graph = layer_mut(clip, specific->layer_id)->content.graph_mut();
  return graph->set_input_default_keyed(node.node_stable_id, node.input_key, value).has_value();
}

std::optional<std::array<std::uint8_t, 3>> read_color_rgb(const Clip& clip, const LayerScope& scope,
                                                          ComponentOwner owner) {
  if (owner != ComponentOwner::Color && owner != ComponentOwner::DotColor) return std::nullopt;
  const Layer* layer = nullptr;
  if (const auto* specific = std::get_if<LayerScope::Specific>(&scope.scope))
    layer = clip.layers.find(specific->layer_id);
  else if (!clip.layers.empty())
    layer = &clip.layers.front();
  if (!layer) return std::nullopt;
  const SimpleLayerCommon& common = layer->content.common();
  const LayerColor& c = owner == ComponentOwner::Color ? common.color : common.dotter.dot_color;
  const std::uint32_t rgb = color_to_rgb(c);
  return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(rgb & 0xFF),
                                     static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                                     static_cast<std::uint8_t>((rgb >> 16) & 0xFF)};
}

bool write_color_rgb(Clip& clip, const LayerScope& scope, ComponentOwner owner, std::uint8_t r,
                     std::uint8_t g, std::uint8_t b) {
  if (owner != ComponentOwner::Color && owner != ComponentOwner::DotColor) return false;
  const std::uint32_t rgb = std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16);
  if (const auto* specific = std::get_if<LayerScope::Specific>(&scope.scope)) {
    Layer* layer = layer_mut(clip, specific->layer_id);
    if (!layer) return false;
    set_color_rgb(*color_of(layer->content.common_mut(), owner), rgb);
    return true;
  }
  if (clip.layers.empty()) return false;
  for (Layer& layer : clip.layers.make_mut())
    set_color_rgb(*color_of(layer.content.common_mut(), owner), rgb);
  return true;
}

}  // namespace quorvexia::engine::clip
