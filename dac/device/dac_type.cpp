#include "dac/device/dac_type.hpp"

#include <array>

#include "engine/json/record.hpp"

namespace quorvexia::dac {

namespace json = engine::json;

namespace {

struct FamilyRow {
  std::string_view name;
  std::optional<std::string_view> prefix;
  std::optional<std::string_view> label;
};

constexpr std::array<FamilyRow, 8> kFamilies = {{
    {"Helios", "helios", "Helios"},
    {"EtherDream", "etherdream", "EtherDream"},
    {"Idn", "idn", "IDN"},
    {"LaserCubeNetwork", "lasercube-network", "LaserCube Network"},
    {"LaserCubeUsb", "lasercube-usb", "LaserCube USB"},
    {"Oscilloscope", "oscilloscope", "Oscilloscope"},
    {"Avb", "avb", "AVB"},
    {"Custom", std::nullopt, std::nullopt},
}};

constexpr std::string_view kNames[] = {"Helios",       "EtherDream",   "Idn", "LaserCubeNetwork",
                                       "LaserCubeUsb", "Oscilloscope", "Avb", "Custom"};
constexpr json::Alias kAliases[] = {{"LasercubeWifi", 3}, {"LasercubeUsb", 4}};
// The unknown-variant message lists every accepted name, each alias after
// the name it stands for.
constexpr std::string_view kListed[] = {"Helios",        "EtherDream",   "Idn",          "LaserCubeNetwork",
                                        "LasercubeWifi", "LaserCubeUsb", "LasercubeUsb", "Oscilloscope",
                                        "Avb",           "Custom"};
const json::EnumSpec kSpec{kNames, kAliases, kListed};

const FamilyRow& row(DacFamily family) { return kFamilies[static_cast<std::size_t>(family)]; }

}  // namespace

std::string_view family_name(DacFamily family) { return row(family).name; }
std::optional<std::string_view> discovery_prefix(DacFamily family) { return row(family).prefix; }
std::optional<std::string_view> routing_label(DacFamily family) { return row(family).label; }

std::string DacType::debug_string() const {
  std::string out(family_name(family_));
  if (is_custom()) out += "(" + json::quote_debug(text_) + ")";
  return out;
}

std::size_t hash_value(const DacType& type) {
  const std::size_t h = static_cast<std::size_t>(type.family());
  return type.is_custom() ? h ^ (std::hash<std::string>{}(type.custom_text()) << 3) : h;
}

json::Status read_json(json::Reader& r, json::Node v, DacType& out) {
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kSpec, t));
  const auto family = static_cast<DacFamily>(t.index);
  if (family != DacFamily::Custom) {
    QV_JSON_TRY(json::read_unit_payload(r, v, t));
    out = DacType(family);
    return {};
  }
  QV_JSON_TRY(json::expect_newtype_payload(r, v, t));
  json::PathScope scope(r, t.name);
  std::string text;
  QV_JSON_TRY(json::read_json(r, t.payload, text));
  out = DacType::custom(std::move(text));
  return {};
}

void write_json(json::Writer& w, const DacType& type) {
  if (!type.is_custom()) {
    w.string(family_name(type.family()));
    return;
  }
  w.begin_object();
  w.key("Custom");
  w.string(type.custom_text());
  w.end_object();
}

}  // namespace quorvexia::dac
