// How a clip takes over an output group from the clip that was there before:
// an opacity fade, or a frame blend in one of the blend modes.
#pragma once

#include <expected>
#include <variant>

#include "engine/frame/blend_mode.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

// `Fade` changes clips through their opacity over the fade times; `Blend`
// mixes the old and the new clip's frames with the blend operation in the
// given mode over the transition time. `Fade` and `Blend{BlendMode::Fade}`
// are different values.
//
// The type has no default of its own; a default-constructed value is `Fade`,
// which is what the records holding one use when their key is missing.
struct ClipTransition {
  struct Fade {
    friend bool operator==(const Fade&, const Fade&) = default;
  };
  struct Blend {
    BlendMode mode = BlendMode::Cut;
    friend bool operator==(const Blend&, const Blend&) = default;
  };

  std::variant<Fade, Blend> kind{};

  static constexpr ClipTransition fade() { return ClipTransition{}; }
  static constexpr ClipTransition blend(BlendMode mode) { return ClipTransition{Blend{mode}}; }

  constexpr bool is_fade() const { return std::holds_alternative<Fade>(kind); }
  // The blend mode of a `Blend` transition; none for `Fade`.
  constexpr const BlendMode* blend_mode() const {
    const Blend* b = std::get_if<Blend>(&kind);
    return b ? &b->mode : nullptr;
  }

  friend bool operator==(const ClipTransition&, const ClipTransition&) = default;
};

// JSON: `Fade` is the string "Fade"; `Blend` is {"Blend": "<mode>"}. Reading
// also takes {"Fade": null} and a mode given as {"<mode>": null}.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, ClipTransition& out);
void write_json(json::Writer& w, const ClipTransition& t);

}  // namespace quorvexia::engine
