#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "dac/backend/backend_kind.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_driver.hpp"

namespace quorvexia::dac {
namespace backend_test {

using namespace std::chrono_literals;
using testing::DriverLog;
using testing::FakeClock;
using testing::FakeFifoDriver;
using testing::FakeFrameDriver;

TEST(BackendKind, RefusesDriverOfTheOtherModel) {
  FakeClock clock;
  auto log = std::make_shared<DriverLog>();
  auto helios_caps = caps_for_dac_type(DacFamily::Helios);
  auto fifo = BackendKind::fifo(std::make_unique<FakeFifoDriver>(log, DacFamily::Helios, helios_caps, clock));
  ASSERT_FALSE(fifo.has_value());
  EXPECT_EQ(fifo.error().message(),
            "invalid configuration: backend kind Fifo disagrees with output model UsbFrameSwap");

  auto frame = BackendKind::frame_swap(std::make_unique<FakeFrameDriver>(
      log, DacFamily::EtherDream, caps_for_dac_type(DacFamily::EtherDream), clock));
  ASSERT_FALSE(frame.has_value());
  EXPECT_EQ(frame.error().message(),
            "invalid configuration: backend kind FrameSwap disagrees with output model NetworkFifo");
  // Refused drivers are dropped untouched.
  EXPECT_EQ(log->connects + log->disconnects, 0);
  EXPECT_TRUE(log->shutter_calls.empty());
}

TEST(BackendKind, ConnectChecksCapsReportedOnceConnected) {
  FakeClock clock;
  auto log = std::make_shared<DriverLog>();
  log->caps_after_connect = caps_for_dac_type(DacFamily::Helios);
  auto kind = BackendKind::fifo(std::make_unique<FakeFifoDriver>(
      log, DacFamily::EtherDream, caps_for_dac_type(DacFamily::EtherDream), clock));
  ASSERT_TRUE(kind.has_value());
  auto connected = kind->connect();
  ASSERT_FALSE(connected.has_value());
  EXPECT_EQ(connected.error().message(),
            "invalid configuration: backend kind Fifo disagrees with output model UsbFrameSwap");
  EXPECT_EQ(log->connects, 1);
  EXPECT_EQ(log->disconnects, 1);
  EXPECT_FALSE(log->connected);

  // A connect error is passed on unchanged.
  auto log2 = std::make_shared<DriverLog>();
  log2->connect_results.push_back(fail(Error::permission_denied("usb")));
  auto kind2 = BackendKind::fifo(std::make_unique<FakeFifoDriver>(
      log2, DacFamily::EtherDream, caps_for_dac_type(DacFamily::EtherDream), clock));
  EXPECT_EQ(kind2->connect().error(), Error::permission_denied("usb"));
}

TEST(BackendKind, FrameWriteAfterReadyDefaultsToPlainWrite) {
  FakeClock clock;
  auto log = std::make_shared<DriverLog>();
  log->ready_answers = {false};
  FakeFrameDriver driver(log, DacFamily::Helios, caps_for_dac_type(DacFamily::Helios), clock);
  EXPECT_FALSE(driver.is_ready_for_frame());
  const LaserPoint p{0.5f, 0.5f, 1, 2, 3, 4};
  EXPECT_EQ(driver.write_frame_after_ready(1000, std::span(&p, 1)).value(), WriteOutcome::Written);
  EXPECT_EQ(log->writes.size(), 1u);
}

TEST(SoftwareDecayEstimator, DrainsAtThePointRate) {
  const Instant t0 = Instant(1h);
  SoftwareDecayEstimator est(t0);
  est.record_send(t0, 1000, 10000);
  EXPECT_EQ(est.estimated_fullness(t0 + 50ms, 10000), 500u);
  EXPECT_EQ(est.estimated_fullness(t0 + 200ms, 10000), 0u);
  EXPECT_EQ(est.estimated_fullness(t0 - 1s, 10000), 1000u);  // a time before the anchor drains nothing

  est.record_send(t0 + 50ms, 100, 10000);
  EXPECT_EQ(est.queued(), 600u);
  EXPECT_EQ(est.anchor(), t0 + 50ms);

  // The fraction of a point not yet counted carries over.
  SoftwareDecayEstimator frac(t0);
  frac.record_send(t0, 10, 3);
  frac.record_send(t0 + 500ms, 0, 3);  // 1.5 points drained: one counted
  EXPECT_EQ(frac.queued(), 9u);
  EXPECT_EQ(frac.anchor(), t0 + Duration(333'333'333));
  EXPECT_EQ(frac.estimated_fullness(t0 + 1s, 3), 7u);
}

TEST(SoftwareDecayEstimator, RateZeroOnlyAdds) {
  const Instant t0 = Instant(1h);
  SoftwareDecayEstimator est(t0);
  est.record_send(t0, 1000, 0);
  EXPECT_EQ(est.estimated_fullness(t0 + 10s, 0), 1000u);
  EXPECT_EQ(est.anchor(), t0);
}

TEST(RuntimeAuthorityEstimator, ConvertsSamplesToPoints) {
  struct Queue : QueueDepthSource {
    std::uint64_t queued = 0;
    std::uint32_t rate = 0;
    std::uint64_t queued_points() const override { return queued; }
    std::uint32_t sample_rate() const override { return rate; }
  };
  RuntimeAuthorityEstimator est;
  EXPECT_EQ(est.estimated_fullness(Instant{}, 30000), 0u);
  EXPECT_FALSE(est.needs_clock());
  auto queue = std::make_shared<Queue>();
  queue->queued = 4800;
  queue->rate = 48000;
  est.source = queue;
  EXPECT_EQ(est.estimated_fullness(Instant{}, 30000), 3000u);
  queue->rate = 0;
  EXPECT_EQ(est.estimated_fullness(Instant{}, 30000), 4800u);
  // No overflow on the way: the product is taken in 128 bits.
  queue->queued = std::uint64_t{1} << 62;
  queue->rate = 1;
  EXPECT_EQ(est.estimated_fullness(Instant{}, 2), std::uint64_t{1} << 63);
}

}  // namespace backend_test
}  // namespace quorvexia::dac
