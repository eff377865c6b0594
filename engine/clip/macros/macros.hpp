// A clip's six macro links: each knob's value and the parameters it drives,
// with the output range, inversion and layer scope of each, and their stored
// form inside the clip object (key "macros").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/clip/macros/macro_target.hpp"
#include "engine/json/fwd.hpp"
#include "engine/show/automation_override.hpp"

namespace quorvexia::engine::clip {

// One parameter a link drives. Fields in their written order.
struct MacroParam {
  MacroTarget target{};
  // The values link values 0 and 1 map onto; the first may be the larger.
  std::array<float, 2> range{0.0f, 1.0f};
  bool inverted = false;       // swaps the two ends of `range` when applied
  std::uint64_t layer_id = 0;  // the layer the assignment was made on
  bool all_layers = false;     // drives the target on the clip's layers

  friend bool operator==(const MacroParam&, const MacroParam&) = default;
};

struct MacroLink {
  float value = 0.5f;              // knob position 0..1 (not checked on reading)
  std::vector<MacroParam> params;  // in the order they were assigned

  // Values as floats (a NaN value is never equal) and params in order.
  friend bool operator==(const MacroLink&, const MacroLink&) = default;
};

// Always exactly six links, link 1 at position 0.
struct Macros {
  std::array<MacroLink, kMacroLinkCount> links{};

  friend bool operator==(const Macros&, const Macros&) = default;
};

// JSON. A param is {"target", "range", "inverted", "layer_id"} plus
// "all_layers": true only when set; "target", "range" and "inverted" are
// required (also the array form of three to five values).
//
// The macros object holds "link_1" ... "link_6", each written only when the
// link drives something (so the value of a link without params reads back as
// 0.5); a link is {"value", "params"}. Reading takes a missing or null link
// as the default link, an array of up to six links, and reads each link's
// params leniently: a param that cannot be read is dropped with the warning
// "Dropped unrecoverable project data while loading: ..." and the rest stay.
// In messages the macros object is "struct StoredMacros" and a link
// "struct StoredMacroLink".
// Diagnostic texts with the record and field names:
// "MacroParam { target: ..., range: (0.0, 1.0), inverted: false, layer_id: 0, all_layers: false }",
// "MacroLink { value: 0.5, params: [...] }", "Macros { links: [...] }".
std::string to_string(const MacroParam& p);
std::string to_string(const MacroLink& l);
std::string to_string(const Macros& m);

std::expected<void, json::Error> read_json(json::Reader& r, const json::Value& v, MacroParam& out);
std::expected<void, json::Error> read_json(json::Reader& r, const json::Value& v, MacroLink& out);
std::expected<void, json::Error> read_json(json::Reader& r, const json::Value& v, Macros& out);
void write_json(json::Writer& w, const MacroParam& p);
void write_json(json::Writer& w, const MacroLink& l);
void write_json(json::Writer& w, const Macros& m);

}  // namespace quorvexia::engine::clip
