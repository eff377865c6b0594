// Control targets read from mapping-file text: reading never crashes, and
// every target read writes a text and a tree that read back equal.

#include "engine/json/record.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/text.hpp"
#include "runtime/control/target.hpp"

namespace {

using namespace quorvexia;
namespace json = engine::json;

void run(std::span<const std::uint8_t> input) {
  using runtime::ControlTarget;
  auto target = json::from_text<ControlTarget>(fuzz::as_text(input));
  if (!target) return;
  auto back = json::from_text<ControlTarget>(json::to_json_text(*target));
  if (!back || !(*back == *target)) fuzz::fail("written text reads back different");
  auto tree = json::from_tree<ControlTarget>(json::to_json_tree(*target));
  if (!tree || !(*tree == *target)) fuzz::fail("written tree reads back different");
}

}  // namespace

int main(int argc, char** argv) {
  return fuzz::run_driver(
      argc, argv,
      {"control_target", run,
       {R"({"SelectedOutputGroup":"Opacity"})", R"({"OutputGroup":[7,"Clear"]})",
        R"({"OutputGroupFx":[0,{"slot":1,"key":"enabled"}]})",
        R"({"SelectedOutputGroupFxByPreset":{"preset":"Strobe","key":"rate"}})",
        R"({"OutputGroupFxRecall":[1,{"slot":2,"key":"color","value":{"Color":[255,0,0]}}]})",
        R"({"Cue":{"GoTo":4}})", R"({"Macro":0})", R"({"ClipCellOutputGroup":[0,3,2]})",
        R"({"BankShiftEncoder":"Up"})", R"({"Bpm":"Tap"})", R"({"GlobalOutput":"Dim"})",
        R"({"SelectedClip":{"owner":"Transform","param":"ScaleX"}})"},
       {"{", "}", "[", "]", "\"", ":", ",", "null", "true", "false", "\"slot\"", "\"key\"", "\"value\"",
        "\"Macro\"", "\"Cue\"", "\"ClipCell\"", "\"OutputGroupFx\"", "\\u0000", "\\ud800"}});
}
