// OSC address patterns from project files against received addresses: the
// first input byte splits the rest into pattern and address. Matching ends
// promptly for every pair and agrees with matching the segment lists.

#include <string>
#include <vector>

#include "engine/osc/address_pattern.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/text.hpp"

namespace {

using namespace quorvexia;

std::vector<std::string_view> segments(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void run(std::span<const std::uint8_t> input) {
  if (input.empty()) return;
  const std::string_view rest = fuzz::as_text(input.subspan(1));
  const std::size_t cut = std::min<std::size_t>(input[0], rest.size());
  const std::string_view pattern = rest.substr(0, cut), address = rest.substr(cut);
  const bool matched = engine::osc::address_pattern_matches(pattern, address);
  const auto p = segments(pattern), a = segments(address);
  if (p.size() <= engine::osc::max_segments && a.size() <= engine::osc::max_segments &&
      matched != engine::osc::match_parts(p, a))
    fuzz::fail("text and segment matching disagree");
}

std::string seed(std::string_view pattern, std::string_view address) {
  return std::string(1, static_cast<char>(pattern.size())) + std::string(pattern) + std::string(address);
}

}  // namespace

int main(int argc, char** argv) {
  return fuzz::run_driver(argc, argv,
                          {"osc_pattern", run,
                           {seed("/fader/*", "/fader/1"), seed("/deck/**/x", "/deck/a/b/x"),
                            seed("/**/**/**/**/**/**/**/**/**/z", "/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a"),
                            seed("/clip/*/opacity", "/CLIP/3/opacity"), seed("**", "")},
                           {"/", "*", "**", "/**", "/*", "a", "A", "//", "\xC3\xB6"}});
}
