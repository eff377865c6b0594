#pragma once

// The built-in OSC address space: without any setup a controller drives the
// tempo, cues, the timecode transport, the global output, output groups and
// their effects, the clip grid, the selected clip's layers and macros and
// every modulatable parameter of the selected clip. An address is read in any
// letter case (full Unicode lower-casing) and read one way only: a form whose
// words do not fit gives no target, never another form.
//
// Thread ownership: pure functions; any thread (the show thread calls them
// for every value no mapping claimed).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/control/target.hpp"

namespace quorvexia::runtime {

using engine::clip::ParameterType;

std::optional<ControlTarget> parse_default_address(std::string_view address);

// Word tables of the clip owners: the whole lower-case word, byte for byte.
std::optional<ParameterType> parse_oscillator_param(std::string_view word);
// The oscillator words, then the words only other modulators have.
std::optional<ParameterType> parse_modulator_param(std::string_view word);
std::optional<ParameterType> parse_noise_param(std::string_view word);
std::optional<ParameterType> parse_color_param(std::string_view word);
// The transform words.
std::optional<ParameterType> parse_output_param(std::string_view word);
std::optional<ParameterType> parse_duplicator_param(std::string_view word);
std::optional<ParameterType> parse_camera_param(std::string_view word);
std::optional<ParameterType> parse_dotter_param(std::string_view word);
std::optional<ParameterType> parse_shape_param(std::string_view word);
std::optional<ParameterType> parse_text_param(std::string_view word);
std::optional<ParameterType> parse_mask_param(std::string_view word);

// An effect of a group named after "fx": by its position in the chain or by
// the built-in preset it came from, with the control named by the remaining
// segments joined with ".".
struct FxByPosition {
  std::uint64_t slot = 0;
  std::string control;
  friend bool operator==(const FxByPosition&, const FxByPosition&) = default;
};
struct FxByPreset {
  FxPresetShort preset = FxPresetShort::Colorize;
  std::string control;
  friend bool operator==(const FxByPreset&, const FxByPreset&) = default;
};
using FxReference = std::variant<FxByPosition, FxByPreset>;

// `segments`: the lower-cased, non-empty segments after "fx"; at least two.
std::optional<FxReference> parse_output_group_fx_address(std::span<const std::string_view> segments);

// Full Unicode lower-casing of UTF-8 text ("İ" becomes "i̇", two code points);
// ASCII text takes a fast path. Ill-formed bytes are kept as they are.
std::string lower_case(std::string_view text);

}  // namespace quorvexia::runtime
