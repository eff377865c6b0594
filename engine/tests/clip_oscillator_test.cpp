#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/clip/oscillator.hpp"
#include "engine/json/record.hpp"

namespace json = quorvexia::engine::json;
using namespace quorvexia::engine::clip;

namespace clip_oscillator_test {

std::string read_error(std::string_view text) {
  auto r = json::from_text_tree<Oscillator>(text);
  return r ? std::string("<ok>") : r.error().message;
}

TEST(ClipOscillator, DefaultIsWrittenWithNineSortedMembers) {
  EXPECT_EQ(json::to_text(json::to_json_tree(Oscillator{})),
            R"({"cycles":1.0,"exponent":0.0,"level":0.0,"phase_bpm_sync":false,"phase_bpm_sync_rate":"bpm",)"
            R"("phase_offset":0.0,"phase_speed_hz":0.0,"pulse_width":0.5,"waveform":"Sine"})");
  // Negative zero counts as 0; a rate other than bpm is written though its switch is off.
  Oscillator o;
  o.speed = -0.0f;
  o.spread = 0.25f;
  o.phase_mod_sync_rate = SyncRate::Bpm2x;
  EXPECT_EQ(
      json::to_json_text(o),
      R"({"cycles":1.0,"phase_offset":0.0,"level":0.0,"exponent":0.0,"pulse_width":0.5,"waveform":"Sine",)"
      R"("phase_mod_sync_rate":"bpm2x","phase_speed_hz":0.0,"spread":0.25,"phase_bpm_sync":false,)"
      R"("phase_bpm_sync_rate":"bpm"})");
}

TEST(ClipOscillator, ObjectAndArrayFormsFillTheOptionalMembers) {
  Oscillator expected;
  expected.cycles = 2.0f;
  expected.phase_offset = 90.0f;
  expected.level = 1.0f;
  for (const char* text :
       {R"({"cycles": 2, "phase_offset": 90, "level": 1, "waveform": "Sine", "frequency": 3})",
        R"([2, 90, 0, 1, 0, 0.5, "Sine"])"}) {
    EXPECT_EQ(json::from_text_tree<Oscillator>(text), expected) << text;
    EXPECT_EQ(json::from_buffered<Oscillator>(*json::parse(text)), expected) << text;
  }
  // Every member written and read back gives the same record.
  Oscillator full{3.0f, 45.0f, -1.0f, 0.5f,           0.25f, 0.1f, WaveformType::Saw, true, SyncRate::BpmDiv4,
                  2.0f, 0.5f,  true,  SyncRate::Bpm6x};
  EXPECT_EQ(json::from_text_tree<Oscillator>(json::to_json_text(full)), full);
  EXPECT_EQ(json::from_tree<Oscillator>(json::to_json_tree(full)), full);
  auto saw = json::from_text_tree<Oscillator>(R"({"cycles":1,"phase_offset":0,"level":1,"waveform":"Line"})");
  ASSERT_TRUE(saw);
  EXPECT_EQ(saw->waveform, WaveformType::Saw);
  EXPECT_EQ(to_string(full),
            "Oscillator { cycles: 3.0, phase_offset: 45.0, speed: -1.0, level: 0.5, exponent: 0.25, "
            "pulse_width: 0.1, waveform: Saw, phase_mod_sync: true, phase_mod_sync_rate: BpmDiv4, "
            "phase_speed_hz: 2.0, spread: 0.5, phase_bpm_sync: true, phase_bpm_sync_rate: Bpm6x }");
}

TEST(ClipOscillator, ReadingErrors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"phase_offset": 0, "level": 1})", "missing field `cycles`"},
      {R"({"cycles": 1, "phase_offset": 0, "waveform": "Sine"})", "missing field `level`"},
      {R"({"cycles": "2", "phase_offset": 0, "level": 1, "waveform": "Sine"})",
       "invalid type: string \"2\", expected f32"},
      {R"({"cycles": 1, "phase_offset": 0, "level": 1, "waveform": "Sine", "phase_bpm_sync": 1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"([])", "invalid length 0, expected struct Oscillator with 13 elements"},
      {R"([2])", "invalid length 1, expected struct Oscillator with 13 elements"},
      {R"([2, 90])", "invalid length 3, expected struct Oscillator with 13 elements"},
      {R"([2, 90, 0, 1, 0, 0.5])", "invalid length 6, expected struct Oscillator with 13 elements"},
      {R"([2, 90, 0, 1, 0, 0.5, "Sine", false, "bpm", 0, 0, false, "bpm", 1])",
       "invalid length 14, expected fewer elements in array"},
      {"null", "invalid type: unit value, expected struct Oscillator"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(c.text), c.message) << c.text;
  // A key given twice is refused where the reader sees both.
  auto twice =
      json::from_text<Oscillator>(R"({"cycles":1,"phase_offset":0,"level":1,"level":1,"waveform":"Sine"})");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "duplicate field `level`");
  // Where the record is optional (a modulator's), null is none.
  auto none = json::from_text_tree<std::optional<Oscillator>>("null");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
}

}  // namespace clip_oscillator_test
