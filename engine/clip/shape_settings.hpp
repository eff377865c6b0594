// Enumerations of the shape, text and rate settings that layer sources and
// node kinds hold: the point resolution, the pivot of a line and the
// tempo-synced rate.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/json/error.hpp"

namespace quorvexia::engine::json {
class Reader;
class Writer;
struct Value;
}  // namespace quorvexia::engine::json

namespace quorvexia::engine::clip {

// How densely an outline is turned into laser points. Always written as one
// of the four level names; reading also accepts the older "auto" (High) and
// {"manual": n} forms, converted to a level at once.
enum class ResolutionSetting : std::uint8_t { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };
inline constexpr std::array<std::string_view, 4> kResolutionSettingNames = {"low", "medium", "high",
                                                                           "very_high"};
// Every name the reader accepts, in the order its errors list them.
inline constexpr std::array<std::string_view, 6> kResolutionSettingReadNames = {
    "auto", "manual", "low", "medium", "high", "very_high"};

constexpr std::string_view name(ResolutionSetting v) {
  return kResolutionSettingNames[static_cast<std::uint8_t>(v) & 3u];
}

// The level of an older manual resolution value v (0..255): the point count
// x = e^(v/100 * ln64 + ln64), i.e. 64 points at 0 and 4096 at 100, single
// precision; below 192 Low, below 384 Medium, below 1024 High, else VeryHigh.
ResolutionSetting resolution_from_manual(std::uint8_t v);

// Where the origin of a line figure sits.
enum class LinePivot : std::uint8_t { Base = 0, Center = 1, Tip = 2 };
inline constexpr std::array<std::string_view, 3> kLinePivotNames = {"Base", "Center", "Tip"};

constexpr std::string_view name(LinePivot v) {
  auto i = static_cast<std::uint8_t>(v);
  return kLinePivotNames[i < 3 ? i : 1];
}

// A tempo-locked rate: one of eleven multiples of the show tempo, held as its
// index.
enum class SyncRate : std::uint8_t {
  BpmDiv32 = 0,
  BpmDiv16 = 1,
  BpmDiv8 = 2,
  BpmDiv4 = 3,
  BpmDiv2 = 4,
  Bpm = 5,
  Bpm2x = 6,
  Bpm3x = 7,
  Bpm4x = 8,
  Bpm6x = 9,
  Bpm8x = 10,
};
inline constexpr std::array<std::string_view, 11> kSyncRateNames = {
    "bpm_div32", "bpm_div16", "bpm_div8", "bpm_div4", "bpm_div2", "bpm",
    "bpm2x",     "bpm3x",     "bpm4x",    "bpm6x",    "bpm8x"};

constexpr std::string_view name(SyncRate v) {
  auto i = static_cast<std::uint8_t>(v);
  return kSyncRateNames[i < 11 ? i : 5];
}

// JSON forms: the name as a string; reading also takes {"Name": null}. A
// resolution also reads "auto" and {"manual": n}; "manual" without a number
// fails with "invalid type: unit variant, expected newtype variant".
json::Status read_json(json::Reader& r, const json::Value& v, ResolutionSetting& out);
json::Status read_json(json::Reader& r, const json::Value& v, LinePivot& out);
json::Status read_json(json::Reader& r, const json::Value& v, SyncRate& out);
void write_json(json::Writer& w, ResolutionSetting v);
void write_json(json::Writer& w, LinePivot v);
void write_json(json::Writer& w, SyncRate v);

}  // namespace quorvexia::engine::clip
