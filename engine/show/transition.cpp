#include "engine/show/transition.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine {

namespace {
const auto kTransition = json::tagged<ClipTransition>(
    "ClipTransition", &ClipTransition::kind, json::unit<ClipTransition::Fade>("Fade"),
    json::newtype<ClipTransition::Blend>("Blend", &ClipTransition::Blend::mode));
}  // namespace

QV_JSON_DEFINE(ClipTransition, kTransition);

}  // namespace quorvexia::engine
