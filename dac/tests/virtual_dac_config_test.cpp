// The virtual DAC request of the command line.

#include <gtest/gtest.h>

#include "dac/virtual/virtual_dac_config.hpp"

namespace virtual_dac_config_test {

using quorvexia::dac::VirtualDacConfig;
using quorvexia::dac::VirtualDacEmulation;

TEST(VirtualDacConfig, Parse) {
  struct Case {
    const char* text;
    VirtualDacEmulation emulation;
    int count;  // 0: refused with `error`
    const char* error;
  };
  const Case cases[] = {
      {"1", VirtualDacEmulation::Generic, 1, ""},
      {"+16:helios", VirtualDacEmulation::Helios, 16, ""},
      {"4:lasercube_wifi", VirtualDacEmulation::LaserCubeWifi, 4, ""},
      {"2:ether_dream", VirtualDacEmulation::EtherDream, 2, ""},
      {"17", {}, 0, "virtual DAC count must be 1 to 16, got '17'"},
      {"0:idn", {}, 0, "virtual DAC count must be 1 to 16, got '0'"},
      {"-1", {}, 0, "virtual DAC count must be 1 to 16, got '-1'"},
      {"", {}, 0, "virtual DAC count must be 1 to 16, got ''"},
      {"2:laser",
       {},
       0,
       "unknown virtual DAC emulation 'laser' (expected one of generic, helios, ether_dream, idn, "
       "lasercube_wifi)"},
  };
  for (const auto& c : cases) {
    auto parsed = VirtualDacConfig::parse(c.text);
    if (c.count == 0) {
      ASSERT_FALSE(parsed.has_value()) << c.text;
      EXPECT_EQ(parsed.error(), c.error);
    } else {
      ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
      EXPECT_EQ(parsed->emulation, c.emulation) << c.text;
      EXPECT_EQ(parsed->count, c.count) << c.text;
    }
  }
}

}  // namespace virtual_dac_config_test
