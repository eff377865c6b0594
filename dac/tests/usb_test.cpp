#include <gtest/gtest.h>

#include <chrono>

#include "dac/usb/endpoints.hpp"
#include "dac/usb/transfer.hpp"

namespace quorvexia::dac {
namespace usb_test {

using namespace std::chrono_literals;

TEST(UsbLayer, TransfersFollowTheDirectionAndPartialRules) {
  struct Case {
    UsbTransferType type;
    bool write;
    std::uint8_t endpoint;
    RawTransfer raw;
    UsbResult<std::size_t> expected;
    bool called;
  };
  const Case cases[] = {
      // Wrong direction: refused before anything is sent.
      {UsbTransferType::Bulk, true, 0x81, {0, 4}, std::unexpected(UsbError::InvalidParam), false},
      {UsbTransferType::Interrupt, false, 0x06, {0, 4}, std::unexpected(UsbError::InvalidParam), false},
      {UsbTransferType::Bulk, true, 0x02, {0, 64}, 64u, true},
      // A bulk write that timed out after part of its data: the part counts.
      {UsbTransferType::Bulk, true, 0x02, {-7, 512}, 512u, true},
      {UsbTransferType::Bulk, false, 0x83, {-10, 3}, 3u, true},
      {UsbTransferType::Bulk, true, 0x02, {-7, 0}, std::unexpected(UsbError::Timeout), true},
      // An interrupt write keeps its time-out; only an interruption counts.
      {UsbTransferType::Interrupt, true, 0x06, {-7, 1}, std::unexpected(UsbError::Timeout), true},
      {UsbTransferType::Interrupt, true, 0x06, {-10, 1}, 1u, true},
      {UsbTransferType::Bulk, true, 0x02, {-4, 0}, std::unexpected(UsbError::NoDevice), true},
      {UsbTransferType::Bulk, true, 0x02, {-99, 0}, std::unexpected(UsbError::Other), true},
  };
  for (const Case& c : cases) {
    bool called = false;
    auto r = run_transfer(c.type, c.write, c.endpoint, [&] {
      called = true;
      return c.raw;
    });
    EXPECT_EQ(r, c.expected) << int(c.endpoint) << " code " << c.raw.code;
    EXPECT_EQ(called, c.called);
  }
}

TEST(UsbLayer, TimeoutsAreWholeMillisecondsAndZeroMeansNoLimit) {
  EXPECT_EQ(usb_timeout_ms(std::chrono::microseconds(1999) + 900ns), 1u);
  EXPECT_EQ(usb_timeout_ms(Duration::zero()), 0u);
  EXPECT_EQ(usb_timeout_ms(1s + 5ms), 1005u);
}

TEST(UsbLayer, ErrorKindsNamesAndTexts) {
  EXPECT_EQ(usb_error_from_code(-1), UsbError::Io);
  EXPECT_EQ(usb_error_from_code(-3), UsbError::Access);
  EXPECT_EQ(usb_error_from_code(-12), UsbError::NotSupported);
  EXPECT_EQ(usb_error_from_code(-13), UsbError::Other);
  EXPECT_EQ(usb_error_name(UsbError::NoDevice), "NoDevice");
  EXPECT_EQ(usb_error_text(UsbError::Access), "Access denied (insufficient permissions)");
  EXPECT_EQ(usb_error_text(UsbError::BadDescriptor), "Malformed descriptor");
  for (UsbError e : {UsbError::Io, UsbError::NoDevice, UsbError::Pipe}) EXPECT_TRUE(is_disconnect_kind(e));
  EXPECT_FALSE(is_disconnect_kind(UsbError::Timeout));
}

TEST(UsbLayer, ClosingReleasesOnlyWhatIsStillClaimed) {
  ClaimedInterfaces claimed;
  claimed.add(1);
  claimed.add(0);
  claimed.add(2);
  claimed.remove(1);
  EXPECT_EQ(claimed.take_all(), (std::vector<int>{0, 2}));
  EXPECT_TRUE(claimed.take_all().empty());
}

}  // namespace usb_test
}  // namespace quorvexia::dac
