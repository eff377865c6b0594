// JSON form of the dark-run splitting setting: an object tagged by "mode".

#include "engine/frame/frame.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine {

namespace {

using Off = DarkRunSplitting::Off;
using On = DarkRunSplitting::On;

const auto kOn = json::record<On>("On", json::field("min_run", &On::min_run));

const auto kDarkRunSplitting =
    json::tagged<DarkRunSplitting>("DarkRunSplitting", &DarkRunSplitting::value, json::unit<Off>("Off"),
                                   json::struct_variant<On>("On", kOn))
        .internally_tagged("mode");

}  // namespace

QV_JSON_DEFINE(DarkRunSplitting, kDarkRunSplitting);

}  // namespace quorvexia::engine
