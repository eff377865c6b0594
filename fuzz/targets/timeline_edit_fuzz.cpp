// Timeline edit request bodies: reading never crashes, a refused body has
// its message, and a body that reads is checked against a published
// state without crashing.

#include <array>

#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/text.hpp"
#include "runtime/control/dispatch/timeline_authoring.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace {

using namespace quorvexia;

void run(std::span<const std::uint8_t> input) {
  auto read = runtime::read_timeline_edit_request(fuzz::as_text(input));
  if (!read) {
    // A message may quote the key or name sent, whatever bytes it holds.
    if (read.error().message.empty()) fuzz::fail("a refusal without a message");
    return;
  }
  static const runtime::PipelineState state = runtime::PipelineState::make_default();
  static const std::array<double, 2> timings{};
  const runtime::ControlContext context{state, timings};
  auto applied = std::move(*read).apply(context);
  if (!applied && applied.error().message.empty()) fuzz::fail("a check failed without a message");
}

}  // namespace

int main(int argc, char** argv) {
  return fuzz::run_driver(
      argc, argv,
      {"timeline_edit", run,
       {R"({"action":"add_clip","clip_id":1,"output_group_id":0,"start_frame":0,"duration_frames":10})",
        R"(["trim_clip",7,100,50])", R"({"action":"move_clips","moves":[[1,2,null],[3,4,5]]})",
        R"({"action":"add_markers","markers":[{"frame":1},[240,"Drop","red"]]})",
        R"({"action":"set_audio_clip_beat_grid","clip_id":2,"beat_grid":{"bpm":120,"first_downbeat_seconds":0,)"
        R"("tempo_changes":[{"seconds":1,"beats":2,"bar_beat":0}]}})",
        R"({"action":"ensure_color_keyframe","target":{"OutputGroupFxControl":[3,"fx","tint"]},"frame":4,)"
        R"("color":[1,0.5,0],"curve":"Linear"})",
        R"({"action":"ensure_keyframe","target":{"OutputGroupClipParam":{"output_group_id":1,)"
        R"("target":{"owner":"Color","param":"ColorHue"}}},"frame":0,"value":0.5,"curve":{"Hold":null}})",
        R"({"action":"move_keyframes","moves":[[1,2,3,4],{"lane_id":5,"keyframe_id":6,"new_frame":7,"new_value":8}]})",
        R"({"action":"set_clip_transition","timeline_clip_id":1,"transition":{"Blend":"Morph"}})",
        R"(["clear_window",1,5,5])"},
       {"{", "}", "[", "]", "\"", ":", ",", "null", "true", "false", "\"action\"", "\"frame\"", "1e300", "-1",
        "18446744073709551616", "2.0", "\"tempo_changes\"", "\"target\"", "\\u0000"}});
}
