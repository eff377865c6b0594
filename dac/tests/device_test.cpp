#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dac/device/capabilities.hpp"
#include "dac/device/enabled_types.hpp"
#include "dac/device/error.hpp"
#include "engine/json/record.hpp"
#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac {
namespace device_test {

namespace json = engine::json;

TEST(DacCapabilitiesTable, RowsPerFamily) {
  struct Row {
    DacType type;
    DacCapabilities caps;
  };
  const std::vector<Row> rows = {
      {DacFamily::Helios, {4095, 7, 65535, OutputModel::UsbFrameSwap}},
      {DacFamily::EtherDream, {1799, 1, 100000, OutputModel::NetworkFifo}},
      {DacFamily::Idn, {179, 1, 100000, OutputModel::UdpTimed}},
      {DacFamily::LaserCubeNetwork, {80, 1, 30000, OutputModel::NetworkFifo}},
      {DacFamily::LaserCubeUsb, {4096, 1, 35000, OutputModel::BlockingFifo}},
      {DacFamily::Oscilloscope, {4096, 1, 100000, OutputModel::NetworkFifo}},
      {DacFamily::Avb, {4096, 1, 100000, OutputModel::NetworkFifo}},
      {DacType::custom("Virtual"), {4096, 1, 100000, OutputModel::NetworkFifo}},
      {DacType::custom("anything else"), {4096, 1, 100000, OutputModel::NetworkFifo}},
  };
  for (const Row& row : rows) EXPECT_EQ(caps_for_dac_type(row.type), row.caps) << row.type.debug_string();
}

TEST(DacType, JsonNamesAliasesAndCustom) {
  EXPECT_EQ(json::to_json_text(DacType(DacFamily::EtherDream)), "\"EtherDream\"");
  const auto wifi = json::from_text<DacType>("\"LasercubeWifi\"");
  ASSERT_TRUE(wifi.has_value());
  EXPECT_EQ(*wifi, DacType(DacFamily::LaserCubeNetwork));
  EXPECT_EQ(json::to_json_text(*wifi), "\"LaserCubeNetwork\"");
  EXPECT_EQ(json::from_text<DacType>("\"LasercubeUsb\"").value(), DacType(DacFamily::LaserCubeUsb));
  EXPECT_EQ(json::from_text<DacType>("{\"Helios\":null}").value(), DacType(DacFamily::Helios));

  const std::string listed =
      "expected one of `Helios`, `EtherDream`, `Idn`, `LaserCubeNetwork`, `LasercubeWifi`, `LaserCubeUsb`, "
      "`LasercubeUsb`, `Oscilloscope`, `Avb`, `Custom`";
  EXPECT_EQ(json::from_text<DacType>("\"lasercube_wifi\"").error().message,
            "unknown variant `lasercube_wifi`, " + listed);
  EXPECT_EQ(json::from_text<DacType>("\"helios\"").error().message, "unknown variant `helios`, " + listed);

  const DacType virt = DacType::custom("Virtual");
  EXPECT_EQ(json::to_json_text(virt), "{\"Custom\":\"Virtual\"}");
  EXPECT_EQ(json::from_text<DacType>(json::to_json_text(virt)).value(), virt);
  EXPECT_NE(virt, DacType::custom("virtual"));
  EXPECT_FALSE(json::from_text<DacType>("\"Custom\"").has_value());
  EXPECT_EQ(virt.debug_string(), "Custom(\"Virtual\")");
  EXPECT_EQ(DacType(DacFamily::Idn).debug_string(), "Idn");
}

TEST(EnabledDacTypes, SetOperations) {
  const EnabledDacTypes all = EnabledDacTypes::all();
  EXPECT_EQ(all.types.size(), 7u);
  EXPECT_EQ(EnabledDacTypes{}, all);
  EXPECT_FALSE(all.is_enabled(DacType::custom("Virtual")));
  EXPECT_TRUE(EnabledDacTypes::none().types.empty());

  EnabledDacTypes set = EnabledDacTypes::none();
  set.enable(DacFamily::Idn).enable(DacFamily::Idn);
  EXPECT_EQ(set.types.size(), 1u);
  EXPECT_TRUE(set.is_enabled(DacFamily::Idn));
  const EnabledDacTypes before = set;
  set.disable(DacFamily::Helios);
  EXPECT_EQ(set, before);
  set.disable(DacFamily::Idn);
  EXPECT_TRUE(set.types.empty());
  EXPECT_EQ(EnabledDacTypes::none().enable(DacFamily::Avb).debug_string(),
            "EnabledDacTypes { types: {Avb} }");
}

TEST(EnabledDacTypes, JsonForms) {
  EnabledDacTypes set = EnabledDacTypes::none();
  set.enable(DacType::custom("Virtual"));
  EXPECT_EQ(json::to_json_text(set), "{\"types\":[{\"Custom\":\"Virtual\"}]}");
  EXPECT_EQ(json::from_text<EnabledDacTypes>(json::to_json_text(EnabledDacTypes::all())).value(),
            EnabledDacTypes::all());

  const auto merged = json::from_text<EnabledDacTypes>("{\"types\":[\"Idn\",\"Idn\",\"LasercubeWifi\"]}");
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ(merged->types.size(), 2u);
  EXPECT_TRUE(merged->is_enabled(DacFamily::LaserCubeNetwork));

  EXPECT_EQ(json::from_text<EnabledDacTypes>("[[\"Avb\"]]").value(),
            EnabledDacTypes::none().enable(DacFamily::Avb));
  EXPECT_EQ(json::from_text<EnabledDacTypes>("{}").error().message, "missing field `types`");
  EXPECT_EQ(json::from_text<EnabledDacTypes>("{\"types\":[],\"types\":[]}").error().message,
            "duplicate field `types`");
}

TEST(DacError, DisplayTexts) {
  const std::vector<std::pair<Error, std::string>> cases = {
      {Error::would_block(), "would block: device cannot accept more data"},
      {Error::stopped(), "stopped: stream was explicitly stopped"},
      {Error::disconnected("gone"), "disconnected: gone"},
      {Error::permission_denied("udev"), "permission denied: udev"},
      {Error::invalid_config("PPS 0 outside active backend range [1, 2]"),
       "invalid configuration: PPS 0 outside active backend range [1, 2]"},
      {Error::backend("pipe"), "backend error: pipe"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
  EXPECT_EQ(Error::backend(std::make_error_code(std::errc::broken_pipe)).message(),
            "backend error: " + std::make_error_code(std::errc::broken_pipe).message());
}

TEST(LaserPointRecord, BlankAnywhere) {
  EXPECT_TRUE((engine::LaserPoint{0.7f, -0.2f, 0, 0, 0, 0}.is_blank()));
  EXPECT_FALSE((engine::LaserPoint{0.0f, 0.0f, 0, 0, 0, 1}.is_blank()));
}

}  // namespace device_test
}  // namespace quorvexia::dac
