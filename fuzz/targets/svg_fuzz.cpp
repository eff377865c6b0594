// SVG drawings: the document reader, path data, shapes, transforms, units
// and colours, and the outlines sampled into points as a layer draws them.

#include <string>

#include "engine/input/svg.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/quiet_log.hpp"
#include "fuzz/targets/text.hpp"

namespace {

using namespace quorvexia;

void run(std::span<const std::uint8_t> input) {
  auto content = engine::input::load_svg_from_text(fuzz::as_text(input));
  if (!content) return;
  (void)content->sample_to_points(500);
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::quiet_engine_log();
  return fuzz::run_driver(
      argc, argv,
      {"svg", run,
       {R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 200 100">)svg"
        R"svg(<path d="M10 10 h50 v30 l-20 10 z m5 5 c10 0 20 10 30 10 s10 -10 20 0 q5 5 10 0 t10 0 a10 5 30 1 0 20 0" stroke="#f00" fill="none"/>)svg"
        R"svg(<rect x="5" y="5" width="40" height="20" rx="4" stroke="rgb(0,128,255)"/>)svg"
        R"svg(<circle cx="120" cy="50" r="20" stroke="blue"/><ellipse cx="150" cy="50" rx="10" ry="30" fill="#0f0"/>)svg"
        R"svg(<g transform="translate(10,20) rotate(30) scale(2,1) skewX(10) matrix(1 0 0 1 5 5)">)svg"
        R"svg(<line x1="0" y1="0" x2="10" y2="10" stroke="black"/><polyline points="0,0 5,5 10,0" stroke="black"/>)svg"
        R"svg(<polygon points="1 1 9 1 5 8" style="stroke:#123;fill:none"/></g></svg>)svg",
        R"svg(<svg width="10mm" height="2in"><path d="M0 0A1 1 0 0 1 5 0L5 5" stroke="#fff"/></svg>)svg",
        R"svg(<svg width="50%" height="3em"><g><g><path d="M1,1 2,2 3,1z" stroke="currentColor"/></g></g></svg>)svg"},
       {"<svg", "</svg>", "<path d=\"", "\"/>", "<g transform=\"", "</g>", "M", "m", "L", "l", "H", "h", "V", "v",
        "C", "c", "S", "s", "Q", "q", "T", "t", "A", "a", "Z", "z", "1e39", "-", ".", "e", ",", " ",
        "stroke=\"#fff\"", "rotate(", "scale(", "matrix(", "viewBox=\"", "width=\"", "height=\"", "%", "mm",
        "<rect ", "<circle ", "<ellipse ", "rx=\"", "r=\""}});
}
