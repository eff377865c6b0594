// Laser AIFF files: the container's chunks, sample widths, rates, channel
// counts and markers, from files the program's own writer made.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/input/aiff_avb.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/quiet_log.hpp"

namespace {

using namespace quorvexia;
namespace input = engine::input;

void run(std::span<const std::uint8_t> input) { (void)input::load_avb_aiff_from_bytes(input); }

std::vector<std::string> seeds() {
  std::vector<std::string> out;
  std::vector<input::AvbAiffFrame> frames(3);
  for (std::size_t f = 0; f < frames.size(); ++f)
    for (int i = 0; i < 6; ++i)
      frames[f].push_back({0.3f * static_cast<float>(i) - 0.8f, 0.1f * static_cast<float>(f), 255,
                           static_cast<std::uint8_t>(40 * i), 0, i == 0});
  const auto path = std::filesystem::temp_directory_path() / ("quorvexia-aiff-seed-" + std::to_string(::getpid()));
  struct Kind {
    input::LaserAiffChannels channels;
    std::uint32_t rate;
    bool markers;
  };
  for (const Kind k : {Kind{input::LaserAiffChannels::Xyrgb, 48000, true},
                       Kind{input::LaserAiffChannels::Xyrgbz, 96000, false},
                       Kind{input::LaserAiffChannels::Xyrgb, 192000, false}}) {
    if (!input::write_laser_aiff_file(path.string(), frames, k.channels, k.rate, k.markers)) continue;
    std::ifstream in(path, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::quiet_engine_log();
  return fuzz::run_driver(argc, argv,
                          {"aiff", run, seeds(),
                           {"FORM", "AIFF", "AIFC", "COMM", "SSND", "MARK", "NONE", "APPL",
                            std::string("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10)}});
}
