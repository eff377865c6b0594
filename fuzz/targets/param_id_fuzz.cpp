// Parameter ids from outside text: parsing never crashes, and every id that
// parses prints to a canonical text that parses back to it and prints the
// same again.

#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/text.hpp"
#include "runtime/control/param_id/param_id.hpp"

namespace {

using namespace quorvexia;

void run(std::span<const std::uint8_t> input) {
  using runtime::ParamId;
  const std::string_view text = fuzz::as_text(input);
  auto id = ParamId::parse(text);
  if (!id) {
    if (id.error().text != text) fuzz::fail("a refusal names another text");
    return;
  }
  const auto canonical = id->to_string();
  auto again = ParamId::parse(canonical);
  if (!again || !(*again == *id) || again->to_string() != canonical) fuzz::fail("canonical text differs");
}

}  // namespace

int main(int argc, char** argv) {
  return fuzz::run_driver(argc, argv,
                          {"param_id", run,
                           {"clip:1/layer:2/node:3/input:gain_2", "clip:1/macro:6", "clip:1/dotter/kind",
                            "clip:1/camera/reset_phasor", "clip:1/layer:4/y_oscillator/waveform", "clip:1/file/path",
                            "group:4/opacity", "output/blackout", "output/speed", "project/bpm", "project/tap"},
                           {"clip:", "layer:", "node:", "input:", "macro:", "group:", "/", "output/", "project/",
                            "osc_level", "shape_3d_depth", "draw_explode", "camera_roll", "reset_phasor", "rgb",
                            "0", "18446744073709551616", "4294967296"}});
}
