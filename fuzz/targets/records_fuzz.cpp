// The records read from configuration files and clip files: a clip, a
// laser, a laser profile, lasers.json and prefs.json (the first input byte
// picks one). A record that reads writes a text that reads back.

#include <string>

#include "engine/clip/model/clip.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "engine/config_file/lasers_config.hpp"
#include "engine/json/record.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/quiet_log.hpp"
#include "fuzz/targets/text.hpp"

namespace {

using namespace quorvexia;
namespace json = engine::json;

template <class T>
void round_trip(std::string_view text) {
  auto read = json::from_text<T>(text);
  if (!read) return;
  const std::string written = json::to_json_text(*read);
  auto again = json::from_text<T>(written);
  if (!again) fuzz::fail("a written record does not read back: " + again.error().message);
}

void run(std::span<const std::uint8_t> input) {
  if (input.empty()) return;
  const std::string_view text = fuzz::as_text(input.subspan(1));
  switch (input[0] % 5) {
    case 0:
      return round_trip<engine::clip::Clip>(text);
    case 1:
      return round_trip<engine::laser::Laser>(text);
    case 2:
      return round_trip<engine::laser_profile::LaserProfile>(text);
    case 3:
      return round_trip<engine::config_file::LasersConfig>(text);
    default:
      return round_trip<engine::config_file::AppPrefs>(text);
  }
}

template <class T>
std::string seed(char kind, const T& record) {
  return std::string(1, kind) + json::to_json_text(record);
}

std::vector<std::string> seeds() {
  std::vector<std::string> out;
  if (auto c = engine::clip::Clip::make_default()) out.push_back(seed('\0', *c));
  out.push_back(seed('\1', engine::laser::Laser{}));
  out.push_back(seed('\2', engine::laser_profile::LaserProfile{}));
  out.push_back(seed('\3', engine::config_file::LasersConfig{}));
  out.push_back(seed('\4', engine::config_file::AppPrefs{}));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::quiet_engine_log();
  return fuzz::run_driver(argc, argv,
                          {"records", run, seeds(),
                           {"{", "}", "[", "]", ",", ":", "null", "true", "false", "\"version\"", "\"lasers\"",
                            "\"output_groups\"", "\"layers\"", "\"raster_output_style\"", "\"zones\"",
                            "\"blind_zones\"", "1e39", "-1", "\"\\ud800\""}});
}
