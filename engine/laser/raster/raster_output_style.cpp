#include "engine/laser/raster/raster_output_style.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/json/value.hpp"
#include "engine/laser/laser.hpp"

namespace quorvexia::engine::laser {

namespace {
float repaired(float value, float fallback, float lo, float hi) {
  return std::clamp(std::isfinite(value) ? value : fallback, lo, hi);
}
json::Value* member(json::Object& object, std::string_view key) {
  for (auto it = object.rbegin(); it != object.rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

std::optional<double> number(const json::Value& v) {
  if (const auto* d = std::get_if<double>(&v.data)) return *d;
  if (const auto* u = std::get_if<std::uint64_t>(&v.data)) return static_cast<double>(*u);
  if (const auto* i = std::get_if<std::int64_t>(&v.data)) return static_cast<double>(*i);
  return std::nullopt;
}

constexpr std::string_view kVideoOutputs[] = {"ndi", "syphon", "spout"};

// The style of an older laser object: its first enabled video output's line
// width with every other value at its default.
json::Value migrated_style(json::Object& laser) {
  std::string_view chosen = "ndi";
  for (std::string_view key : kVideoOutputs) {
    const json::Value* output = member(laser, key);
    const json::Value* enabled = output && output->is_object() ? output->find("enabled") : nullptr;
    if (enabled && *enabled == json::Value(true)) {
      chosen = key;
      break;
    }
  }
  float line_width = 4.0f;
  if (const json::Value* output = member(laser, chosen); output && output->is_object()) {
    if (const json::Value* width = output->find("line_width")) {
      if (const auto n = number(*width)) line_width = static_cast<float>(*n);
    }
  }
  return json::Value(json::Object{{"line_width", json::Value(static_cast<double>(line_width))},
                                  {"afterglow", json::Value(0.0)},
                                  {"afterglow_blur", json::Value(static_cast<double>(0.3f))},
                                  {"glow", json::Value(0.0)},
                                  {"laser_limitations", json::Value(false)},
                                  {"velocity_dimming", json::Value(false)},
                                  {"antialiasing", json::Value("x4")}});
}

}  // namespace

bool needs_raster_style_migration(const json::Value& document) {
  const json::Value* version = document.find("version");
  if (!version) return true;
  const auto* v = std::get_if<std::uint64_t>(&version->data);
  return !v || *v < 2;
}

void migrate_legacy_raster_output_styles(json::Value& document) {
  json::Object* top = document.object();
  json::Value* lasers = top ? member(*top, "lasers") : nullptr;
  if (!lasers || !lasers->is_array()) return;
  for (json::Value& element : *lasers->array()) {
    json::Object* laser = element.object();
    if (!laser) continue;
    json::Value style = migrated_style(*laser);
    // Replaced where it stands (a document tree keeps its key order); a
    // repeated key of buffered content keeps one member.
    if (json::Value* existing = member(*laser, "raster_output_style")) {
      *existing = std::move(style);
      std::erase_if(*laser, [&](const json::Member& m) {
        if (m.key != "raster_output_style") return false;
        if (&m.value == existing) return false;
        return true;
      });
    } else {
      laser->push_back(json::Member{"raster_output_style", std::move(style)});
    }
    for (std::string_view key : kVideoOutputs) {
      for (json::Member& m : *laser) {
        if (m.key != key) continue;
        if (json::Object* output = m.value.object()) {
          std::erase_if(*output, [](const json::Member& o) { return o.key == "line_width"; });
        }
      }
    }
  }
}

RasterOutputStyle RasterOutputStyle::normalized() const {
  const RasterOutputStyle defaults;
  RasterOutputStyle out = *this;
  out.line_width = repaired(line_width, defaults.line_width, 1.0f, 20.0f);
  out.afterglow = repaired(afterglow, defaults.afterglow, 0.0f, 1.0f);
  out.afterglow_blur = repaired(afterglow_blur, defaults.afterglow_blur, 0.0f, 1.0f);
  out.glow = repaired(glow, defaults.glow, 0.0f, 1.0f);
  return out;
}

void normalize_raster_output_styles(std::span<Laser> lasers) {
  for (Laser& laser : lasers) laser.raster_output_style = laser.raster_output_style.normalized();
}

}  // namespace quorvexia::engine::laser
