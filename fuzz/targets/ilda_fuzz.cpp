// ILDA files: every section format (3-D and 2-D indexed, palettes, true
// colour) and truncated, oversized or misnumbered sections.

#include <string>

#include "engine/input/ilda_loader.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/quiet_log.hpp"

namespace {

using namespace quorvexia;

void run(std::span<const std::uint8_t> input) { (void)engine::input::load_ilda_from_bytes(input); }

// One section: the 32-byte header, then `records` records of `size` bytes
// filled from `fill`.
void section(std::string& out, std::uint8_t format, std::uint16_t records, std::size_t size,
             std::uint16_t number, std::uint16_t total, std::uint8_t fill) {
  out += "ILDA";
  out += std::string(3, '\0');
  out += static_cast<char>(format);
  out += "frame   company ";
  out += static_cast<char>(records >> 8);
  out += static_cast<char>(records & 0xff);
  out += static_cast<char>(number >> 8);
  out += static_cast<char>(number & 0xff);
  out += static_cast<char>(total >> 8);
  out += static_cast<char>(total & 0xff);
  out += '\0';
  out += '\0';
  for (std::uint16_t r = 0; r < records; ++r)
    for (std::size_t i = 0; i < size; ++i) {
      // The status byte's last-point bit on the last record.
      const bool status = i == size - (format == 2 ? 0 : format == 1 || format == 0 ? 2 : 4);
      out += static_cast<char>(status && r + 1 == records ? 0x80 : static_cast<std::uint8_t>(fill + 31 * r + i));
    }
}

std::vector<std::string> seeds() {
  std::vector<std::string> out;
  struct Format {
    std::uint8_t code;
    std::size_t size;
  };
  for (const Format f : {Format{0, 8}, Format{1, 6}, Format{2, 3}, Format{4, 10}, Format{5, 8}}) {
    std::string one;
    section(one, f.code, 4, f.size, 0, 2, 7);
    section(one, f.code, 3, f.size, 1, 2, 90);
    section(one, f.code, 0, f.size, 2, 2, 0);  // the end section
    out.push_back(one);
  }
  std::string palette_then_frame;
  section(palette_then_frame, 2, 8, 3, 0, 1, 40);
  section(palette_then_frame, 1, 5, 6, 0, 1, 3);
  section(palette_then_frame, 0, 0, 8, 0, 0, 0);
  out.push_back(palette_then_frame);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::quiet_engine_log();
  return fuzz::run_driver(argc, argv, {"ilda", run, seeds(), {"ILDA", std::string("ILDA\0\0\0\5", 8), std::string(2, '\xff')}});
}
