#pragma once

// The control API's reply records: flat copies of a clip, a layer, a clip's
// modulation, cue playback, an output group and a laser, taken out of the
// show model or the published state and written as JSON value trees, so the
// reply renderer, the web routes, the live-state push and the agents can all
// embed them in larger replies. Written only, never read back; every object
// comes out with its keys in ascending byte order.
//
// Thread ownership: the host thread; the records keep no reference to what
// they were made from.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dac/device/dac_type.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/json/value.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "runtime/output_group/output_group.hpp"

namespace quorvexia::runtime {

struct PipelineState;
struct DacState;

// "shape", "lissajous", "file", "ndi", "laser_receiver", "text", "draw".
std::string_view api_name(engine::clip::InputMode mode);
// "helios", "ether_dream", "idn", "lasercube_wifi", "lasercube_usb",
// "oscilloscope", "avb"; a custom type named exactly "Virtual" is
// "virtual", any other custom type "custom".
std::string_view dac_kind_name(const ::quorvexia::dac::DacType& type);

struct ApiLayer {
  std::uint64_t id = 0;
  std::string name;
  bool visible = true;
  float opacity = 1.0f;
  engine::clip::InputMode input_mode = engine::clip::InputMode::Shape;
  engine::clip::LayerType mode = engine::clip::LayerType::Simple;  // "simple", "node_graph", "mask"

  static ApiLayer from_layer(const engine::clip::Layer& layer);
  engine::json::Value to_json() const;
};

struct ApiClip {
  std::uint64_t id = 0;
  std::uint64_t column = 0;
  std::uint64_t row = 0;
  engine::clip::InputMode input_mode = engine::clip::InputMode::Shape;  // of the first layer
  std::vector<ApiLayer> layers;

  static ApiClip from_clip(const engine::clip::Clip& clip);
  engine::json::Value to_json() const;
};

// One modulator with the parameters of its type only.
struct ApiModulator {
  std::uint64_t id = 0;
  std::variant<engine::clip::Oscillator, engine::clip::AudioParams, engine::clip::EnvelopeParams,
               engine::clip::SequencerParams, engine::clip::NoiseParams>
      params;  // in ModulatorType order

  engine::json::Value to_json() const;
};

struct ApiRouting {
  std::uint64_t id = 0;
  std::uint64_t modulator_id = 0;
  engine::json::Value target_owner;  // the owner's stored form
  engine::json::Value target_param;  // the parameter's stored form
  std::optional<std::uint64_t> layer_id;
  float amount = 0.0f;
  bool invert = false;
  std::optional<engine::clip::RemapCurve> curve;

  engine::json::Value to_json() const;
};

struct ApiModulation {
  std::vector<ApiModulator> modulators;
  std::vector<ApiRouting> routings;

  static ApiModulation from_clip(const engine::clip::Clip& clip);
  engine::json::Value to_json() const;
};

// A clip with its modulation: ApiClip's keys and "modulation".
struct ApiClipDetail {
  ApiClip clip;
  ApiModulation modulation;

  static ApiClipDetail from_clip(const engine::clip::Clip& clip);
  engine::json::Value to_json() const;
};

struct ApiCueState {
  std::string_view playback_state = "stopped";  // "stopped", "playing", "paused"
  std::optional<std::uint64_t> current_index;
  std::uint64_t cue_count = 0;  // of the active list; 0 without one
  bool loop_enabled = false;    // of the active list; false without one

  static ApiCueState from_state(const PipelineState& state);
  engine::json::Value to_json() const;
};

struct ApiOutputGroup {
  std::uint32_t id = 0;
  std::string name;
  std::vector<std::uint32_t> laser_ids;
  float opacity = 1.0f;
  std::optional<std::uint64_t> clip_id;  // as the caller reports it

  static ApiOutputGroup from_group(const output_group::OutputGroup& group,
                                   std::optional<std::uint64_t> clip_id);
  engine::json::Value to_json() const;
};

struct ApiLaser {
  std::uint32_t id = 0;
  std::string name;
  std::optional<std::string> dac;
  bool armed = false;
  std::uint32_t pps = 0;  // of the laser's effective profile
  std::string_view connection = "no_dac";
  std::optional<std::string_view> dac_kind;
  std::optional<std::string> last_error;

  static ApiLaser from_laser(const engine::laser::Laser& laser, bool armed,
                             std::span<const engine::laser_profile::LaserProfile> profiles,
                             std::span<const DacState> dacs);
  // Callers that add keys of their own merge them into this object.
  engine::json::Value to_json() const;
};

}  // namespace quorvexia::runtime
