#include "engine/graph/ops/random.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {

float random_unit(const RandomParams& params, std::uint64_t stable_id, std::uint32_t seed, double x,
                  float smooth) {
  const std::uint32_t e = params.effective_steps();
  const double period = static_cast<double>(e);
  double w = std::fmod(x, period);
  if (w < 0.0) w += period;
  if (w >= period) w = 0.0;
  const std::uint32_t k = saturating_cast<std::uint32_t>(std::floor(w));
  const double f = w - static_cast<double>(k);

  float t = 0.0f;
  const float s = std::clamp(smooth, 0.0f, 1.0f);
  if (s > 0.0f) t = std::min(static_cast<float>(f) / s, 1.0f);

  const std::uint32_t key = hash32(seed ^ stable_id_key(stable_id));
  const std::uint32_t next = (k + 1u) % e;
  const float a = hash_unit(hash32(key ^ k));
  const float b = hash_unit(hash32(key ^ next));
  return a + (b - a) * t;
}

std::uint32_t random_seed(float seed_input, std::uint32_t laser_index, bool sync_across_lasers) {
  const std::int64_t whole = saturating_cast<std::int64_t>(std::round(static_cast<double>(seed_input)));
  std::int64_t r = whole % 100000;
  if (r < 0) r += 100000;
  std::uint32_t s = static_cast<std::uint32_t>(r);
  if (!sync_across_lasers) s += laser_index;
  return s;
}

std::uint64_t RandomTriggerState::observe(float trigger) {
  const bool high = trigger >= 0.5f;
  if (high && !trigger_high) ++hits;
  trigger_high = high;
  return hits;
}

std::optional<float> eval_random(const RandomParams& params, std::uint64_t stable_id, const RandomInputs& in,
                                 std::size_t n, std::uint32_t laser_index, RandomTriggerState& state,
                                 std::vector<float>& out) {
  const std::uint32_t seed = random_seed(in.seed, laser_index, params.sync_across_lasers);
  const double hits = static_cast<double>(state.observe(in.trigger));
  if (in.position.is_uniform()) {
    const float u = random_unit(params, stable_id, seed, in.position_precise + hits, in.smooth);
    if (in.min.is_uniform() && in.max.is_uniform()) {
      const float lo = in.min.first();
      return lo + (in.max.first() - lo) * u;
    }
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const float lo = in.min.at(i);
      out[i] = lo + (in.max.at(i) - lo) * u;
    }
    return std::nullopt;
  }
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float u =
        random_unit(params, stable_id, seed, static_cast<double>(in.position.at(i)) + hits, in.smooth);
    const float lo = in.min.at(i);
    out[i] = lo + (in.max.at(i) - lo) * u;
  }
  return std::nullopt;
}

}  // namespace quorvexia::engine::graph
