// Reply pieces shared by the requests and the reply renderer.

#include "runtime/control/dispatch/helpers.hpp"

#include "runtime/control/dispatch/dto.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime::helpers {

namespace json = engine::json;

json::Value layers_response(std::uint64_t clip_id, std::span<const engine::clip::Clip> clips) {
  json::Array layers;
  for (const auto& c : clips) {
    if (c.id != clip_id) continue;
    layers.reserve(c.layers.size());
    for (const auto& l : c.layers) layers.push_back(ApiLayer::from_layer(l).to_json());
    break;
  }
  return sorted_object({{"layers", json::Value(std::move(layers))}});
}

json::Value modulation_response(const engine::clip::Clip& clip) {
  return ApiModulation::from_clip(clip).to_json();
}

ControlError clip_gone_error() { return ControlError{ErrorCode::ClipNotFound, "clip no longer selected"}; }

}  // namespace quorvexia::runtime::helpers
