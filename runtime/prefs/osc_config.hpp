#pragma once

// The OSC configuration, the whole of osc-mappings.json: the user's address
// mappings and the connection settings (switch, input port, feedback host
// and port). Every key has a default, so "{}" is OSC off on port 8000 with
// feedback to 127.0.0.1:9000.
//
// Thread ownership: plain values; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fwd.hpp"
#include "runtime/osc/mapping.hpp"

namespace quorvexia::runtime {

// Where OSC feedback goes when the file names no host.
std::string_view default_osc_output_host();

struct OscPrefs {
  bool enabled = false;
  std::uint16_t input_port = 8000;
  std::string output_host{default_osc_output_host()};
  std::uint16_t output_port = 9000;

  friend bool operator==(const OscPrefs&, const OscPrefs&) = default;
};

struct OscConfig {
  static constexpr std::string_view kFileName = "osc-mappings.json";

  std::vector<OscMapping> mappings;
  OscPrefs connection;

  friend bool operator==(const OscConfig&, const OscConfig&) = default;
};

// "OscPrefs { enabled: false, input_port: 8000, output_host: \"127.0.0.1\",
// output_port: 9000 }", for logs.
std::string debug_string(const OscPrefs& prefs);

QV_JSON_DECLARE(OscPrefs);
QV_JSON_DECLARE(OscConfig);

}  // namespace quorvexia::runtime
