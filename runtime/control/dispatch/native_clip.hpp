#pragma once

// A clip handed over in its stored JSON form (as a project file, a library
// pack or the clip data read hold it), turned into a Clip. Lenient where the
// stored form has defaults: a layer content may leave out any setting, which
// then takes the value a new layer of its kind has. Strict where the
// ordinary clip reader drops data: an unreadable routing or macro
// parameter, or two routings on one slot, refuse the clip. Keys the form
// does not know are dropped and listed by their dotted paths
// ("layers.0.input_mode").
//
// Thread ownership: any thread; depends on its arguments only (and draws
// layer ids from the clip-id counter, as every reader of layers does).

#include <string>
#include <utility>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::runtime {

struct NativeClip {
  engine::clip::Clip clip;
  std::vector<std::string> ignored_fields;  // dotted paths, in discovery order
};

// bad_request "invalid clip data: {reason}", "a clip must contain at least
// one layer" or "duplicate modulation routing slots".
std::expected<NativeClip, ControlError> parse_native_clip(engine::json::Value value);

// Fills in the keys `target` lacks from `defaults` wherever the layer-content
// reader would otherwise supply a value: a key the reader requires, or one
// whose default it writes back; an optional key left out stays out. Objects
// only (lists and scalars are never merged); the top-level "graph" of the
// target is kept as given. `path` is the position of `target` below the
// template, used as a stack and left as found.
void fill_missing(engine::json::Value& target, const engine::json::Value& defaults,
                  const engine::json::Value& layer_template, std::vector<std::string>& path);

// The dotted paths of the keys a clip value carries that the clip form does
// not know: those the clip reader skips, in its order, then per layer those
// of its content that are neither the content kind's own keys nor simple
// layer settings. Never fails.
std::vector<std::string> ignored_fields(const engine::json::Value& value);

}  // namespace quorvexia::runtime
