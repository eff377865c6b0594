// Lifecycle jobs: start and stop tasks, cancellation, results nobody takes,
// and the observers a start job gives each entry.
#include <gtest/gtest.h>

#include "runtime/dac/connection/lifecycle.hpp"
#include "runtime/dac/discovery_worker.hpp"
#include "support/eventually.hpp"
#include "support/recording_discoverer.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::runtime::dac {
namespace lifecycle_test {

using testing::DeviceRecord;
using testing::eventually;
using testing::recording_factory;

StartRequest request_for(std::shared_ptr<DeviceRecord> record, std::string id = "fake:1") {
  StartRequest request;
  request.dac_id = id;
  request.motion_limits = std::make_shared<engine::pipeline::SharedMotionLimits>(16);
  request.discovery_factory = recording_factory({id}, std::move(record));
  return request;
}

std::optional<LifecycleResult> wait_result(LifecycleJob& job) {
  std::optional<LifecycleResult> result;
  eventually([&] { return (result = job.try_result()).has_value(); });
  return result;
}

TEST(LifecycleJob, StartOpensADisarmedSessionAndStopTearsItDown) {
  auto record = std::make_shared<DeviceRecord>();
  auto job = LifecycleJob::make(StartIntent{request_for(record)});
  auto result = wait_result(job);
  ASSERT_TRUE(result.has_value());
  auto* started = std::get_if<Started>(&*result);
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->entry.info.id, "fake:1");
  EXPECT_FALSE(started->entry.session.control.is_armed());
  EXPECT_FALSE(started->entry.observer->reader.has_value());
  EXPECT_FALSE(started->entry.observer->emulation.has_value());
  EXPECT_FALSE(started->entry.observer->capture_enabled.load());
  EXPECT_TRUE(record->live());

  auto stop = LifecycleJob::stop(std::move(started->entry));
  auto stopped = wait_result(stop);
  ASSERT_TRUE(stopped.has_value());
  EXPECT_TRUE(std::holds_alternative<Stopped>(*stopped));
  EXPECT_FALSE(record->live());
  EXPECT_GE(record->stops.load(), 1);
}

TEST(LifecycleJob, CancelledStartOpensNothing) {
  auto record = std::make_shared<DeviceRecord>();
  std::atomic<bool> cancel{true};
  auto result = run_intent(StartIntent{request_for(record)}, cancel);
  EXPECT_TRUE(std::holds_alternative<Stopped>(result));
  EXPECT_EQ(record->opens.load(), 0);
}

TEST(LifecycleJob, OpenFailuresTellPermissionApart) {
  for (bool permission : {true, false}) {
    auto record = std::make_shared<DeviceRecord>();
    record->fail_with = permission ? quorvexia::dac::Error::permission_denied("no udev rule")
                                   : quorvexia::dac::Error::disconnected("gone");
    std::atomic<bool> cancel{false};
    auto result = run_intent(StartIntent{request_for(record)}, cancel);
    auto* failed = std::get_if<Failed>(&result);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->permission_denied, permission);
    EXPECT_EQ(failed->message, permission ? "permission denied: no udev rule" : "disconnected: gone");

    // The same failure once cancelled is no failure at all.
    std::atomic<bool> cancelled{true};
    record->fail_with.reset();
    EXPECT_TRUE(std::holds_alternative<Stopped>(run_intent(StartIntent{request_for(record)}, cancelled)));
  }
}

TEST(LifecycleJob, CancelWhileOpeningStopsTheNewSession) {
  auto record = std::make_shared<DeviceRecord>();
  record->hold();
  auto job = LifecycleJob::make(StartIntent{request_for(record)});
  ASSERT_TRUE(eventually([&] { return record->opens.load() == 1; }));
  job.set_cancel();
  record->release();
  auto result = wait_result(job);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(std::holds_alternative<Stopped>(*result));
  EXPECT_EQ(record->connects.load(), 1);
  EXPECT_FALSE(record->live());
}

TEST(LifecycleJob, ADroppedJobTearsItsLateSessionDown) {
  auto record = std::make_shared<DeviceRecord>();
  record->hold();
  {
    auto job = LifecycleJob::make(StartIntent{request_for(record)});
    ASSERT_TRUE(eventually([&] { return record->opens.load() == 1; }));
  }
  record->release();
  EXPECT_TRUE(eventually([&] { return record->connects.load() == 1 && !record->live(); }));
}

TEST(LifecycleJob, RetiringFinishesJobsInEveryState) {
  // A started job: the retirement side waits for its entry and stops it.
  auto record = std::make_shared<DeviceRecord>();
  auto job = LifecycleJob::make(StartIntent{request_for(record)});
  job.retire();
  EXPECT_TRUE(job.cancelled());
  EXPECT_TRUE(eventually([&] { return !record->live(); }));

  auto worker = RetirementWorker::start();
  ASSERT_TRUE(worker.has_value());
  auto second = std::make_shared<DeviceRecord>();
  {
    std::lock_guard lock(worker->pending->mutex);
    ++worker->pending->count;
  }
  ASSERT_TRUE(worker->jobs.try_send(LifecycleJob::make(StartIntent{request_for(second)})).has_value());
  std::unique_lock lock(worker->pending->mutex);
  EXPECT_TRUE(worker->pending->changed.wait_for(lock, std::chrono::seconds(20),
                                                [&] { return worker->pending->count == 0; }));
  EXPECT_FALSE(second->live());
}

TEST(LifecycleJob, VirtualDacsGetACapturingObserver) {
  StartRequest request;
  request.dac_id = "virtual:2";
  request.virtual_dacs = *VirtualDacConfig::parse("2:ether_dream");
  auto enabled = quorvexia::dac::EnabledDacTypes::none();
  enabled.enable(virtual_dac_type());
  request.discovery_factory = [enabled, v = request.virtual_dacs] { return build_dac_discovery(enabled, v); };
  auto job = LifecycleJob::make(StartIntent{std::move(request)});
  auto result = wait_result(job);
  ASSERT_TRUE(result.has_value());
  auto* started = std::get_if<Started>(&*result);
  ASSERT_NE(started, nullptr) << (std::holds_alternative<Failed>(*result) ? std::get<Failed>(*result).message
                                                                          : "");
  EXPECT_EQ(started->entry.info.name, "Virtual DAC 2");
  EXPECT_EQ(started->entry.observer->emulation, "ether_dream");
  EXPECT_TRUE(started->entry.observer->capture_enabled.load());
  EXPECT_TRUE(started->entry.observer->reader.has_value());
  stop_entry(std::move(started->entry));
}

TEST(ObserverReader, KeepsTheNewestWindowAndTheSlicesInIt) {
  auto rings = std::make_shared<CaptureRings>();
  ObserverReader reader(rings);
  std::vector<LaserPoint> slice(1000);
  std::uint64_t seq = 0;
  for (int drain = 0; drain < 3; ++drain) {
    for (int i = 0; i < 100; ++i) {
      for (std::size_t k = 0; k < slice.size(); ++k) slice[k].x = static_cast<float>(seq * 1000 + k);
      ASSERT_TRUE(rings->points.push(slice));
      ASSERT_TRUE(rings->slices.push(SliceMeta{.seq = ++seq, .point_count = 1000}));
    }
    reader.drain();
  }
  EXPECT_EQ(reader.points_seen, 300000u);
  ASSERT_EQ(reader.window.size(), kObserverWindowPoints);
  EXPECT_EQ(reader.window.back().x, 299999.0f);
  EXPECT_EQ(reader.window.front().x, static_cast<float>(300000 - kObserverWindowPoints));
  // 300000 - 262144 = 37856 points left the window: slices 1..37 wholly,
  // slice 38 partly.
  ASSERT_FALSE(reader.slices.empty());
  EXPECT_EQ(reader.slices.front().meta.seq, 38u);
  EXPECT_EQ(reader.slices.back().stream_end, 300000u);

  // A record whose points are missing is dropped without taking any.
  ASSERT_TRUE(rings->slices.push(SliceMeta{.seq = 301, .point_count = 5}));
  reader.drain();
  EXPECT_EQ(reader.points_seen, 300000u);
}

TEST(ObserverReader, DrainsWithoutAllocatingAndKeepsTheNewestOnePointSlicesDescribed) {
  auto rings = std::make_shared<CaptureRings>();
  ObserverReader reader(rings);
  const std::size_t before = quorvexia::heap::thread_allocations();
  // More one-point calls than the window keeps described, over many drains.
  const std::uint64_t calls = kObserverWindowSlices + 5000;
  for (std::uint64_t seq = 1; seq <= calls; ++seq) {
    LaserPoint p;
    p.x = static_cast<float>(seq);
    ASSERT_TRUE(rings->points.push(p));
    ASSERT_TRUE(rings->slices.push(SliceMeta{.seq = seq, .point_count = 1}));
    if (rings->slices.free_slots() == 0) reader.drain();
  }
  reader.drain();
  EXPECT_EQ(quorvexia::heap::thread_allocations() - before, 0u);

  EXPECT_EQ(reader.points_seen, calls);
  ASSERT_EQ(reader.window.size(), calls);
  ASSERT_EQ(reader.slices.size(), kObserverWindowSlices);
  EXPECT_EQ(reader.slices.front().meta.seq, calls - kObserverWindowSlices + 1);
  // Each kept slice still ends at its own point.
  for (const std::size_t i : {std::size_t{0}, kObserverWindowSlices / 2, kObserverWindowSlices - 1}) {
    const ObservedOutput& slice = reader.slices[i];
    EXPECT_EQ(reader.window[slice.stream_end - 1].x, static_cast<float>(slice.meta.seq)) << i;
  }
}

}  // namespace lifecycle_test
}  // namespace quorvexia::runtime::dac
