// DacType: the DAC family of a device (Helios, EtherDream, Idn, ...), or a
// Custom family named by a text for discoverers registered from outside
// (the virtual DACs use "Virtual"). Written in JSON under the family names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/fwd.hpp"

namespace quorvexia::dac {

enum class DacFamily : std::uint8_t {
  Helios,
  EtherDream,
  Idn,
  LaserCubeNetwork,
  LaserCubeUsb,
  Oscilloscope,
  Avb,
  Custom,
};

inline constexpr std::size_t kBuiltinFamilyCount = 7;  // every family but Custom

// The written and displayed name: "Helios", "EtherDream", ..., "Custom".
std::string_view family_name(DacFamily family);
// The stable-id prefix of the family's built-in discoverer ("helios",
// "etherdream", ...); none for Custom.
std::optional<std::string_view> discovery_prefix(DacFamily family);
// How a discoverer of the family names itself in routing errors ("Helios",
// "IDN", "LaserCube Network", ...); none for Custom.
std::optional<std::string_view> routing_label(DacFamily family);

class DacType {
 public:
  // A family by itself; DacFamily::Custom gives a Custom type with an empty text.
  DacType(DacFamily family = DacFamily::Helios) : family_(family) {}
  static DacType custom(std::string text) {
    DacType t(DacFamily::Custom);
    t.text_ = std::move(text);
    return t;
  }

  DacFamily family() const { return family_; }
  bool is_custom() const { return family_ == DacFamily::Custom; }
  // The text of a Custom type; empty for every other family.
  const std::string& custom_text() const { return text_; }

  // "Helios", or for Custom the name followed by the quoted text:
  // Custom("Virtual").
  std::string debug_string() const;

  friend bool operator==(const DacType&, const DacType&) = default;

 private:
  DacFamily family_;
  std::string text_;
};

std::size_t hash_value(const DacType& type);

// A bare string for the seven built-in families, {"Custom": text} for Custom.
// Reading also takes "LasercubeWifi" and "LasercubeUsb".
std::expected<void, engine::json::Error> read_json(engine::json::Reader& r, engine::json::Node v,
                                                   DacType& out);
void write_json(engine::json::Writer& w, const DacType& type);

}  // namespace quorvexia::dac

template <>
struct std::hash<quorvexia::dac::DacType> {
  std::size_t operator()(const quorvexia::dac::DacType& t) const noexcept {
    return quorvexia::dac::hash_value(t);
  }
};
