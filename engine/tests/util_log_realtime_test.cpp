// Logging from a thread marked real-time: records go through a bounded
// queue to the log writer thread, a full queue drops and counts records
// instead of waiting, and the writer reports what was dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/log.hpp"

namespace quorvexia::engine::log {
namespace util_log_realtime_test {

// Collects records; while closed, every write waits (a stuck terminal).
class HeldOutput : public Output {
 public:
  void write(Level level, std::string_view logger, std::string_view message) override {
    std::unique_lock lock(mutex_);
    open_.wait(lock, [&] { return is_open_; });
    records_.push_back({level, std::string(logger), std::string(message)});
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      is_open_ = true;
    }
    open_.notify_all();
  }
  struct Record {
    Level level;
    std::string logger;
    std::string message;
  };
  std::vector<Record> records() {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  bool is_open_ = false;
  std::vector<Record> records_;
};

class UtilLogRealtime : public ::testing::Test {
 protected:
  void TearDown() override {
    flush();
    set_output(nullptr);
  }
};

TEST_F(UtilLogRealtime, RecordsArriveInOrderThroughTheWriter) {
  auto output = std::make_shared<HeldOutput>();
  output->open();
  set_output(output);
  const Logger& logger = get("quorvexia_engine::tests::realtime_order");
  logger.set_level(Level::Info);
  std::thread rt([&] {
    mark_realtime_thread();
    EXPECT_TRUE(is_realtime_thread());
    for (int i = 0; i < 10; ++i) logger.info("tick {}", i);
    logger.debug("below the level: never queued");
    logger.warn("{}", std::string(2 * kRealtimeRecordBytes, 'x'));
  });
  rt.join();
  EXPECT_FALSE(is_realtime_thread());
  flush();
  std::vector<HeldOutput::Record> got;
  for (auto& r : output->records())
    if (r.logger == "quorvexia_engine::tests::realtime_order") got.push_back(r);
  ASSERT_EQ(got.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(got[i].message, "tick " + std::to_string(i));
    EXPECT_EQ(got[i].level, Level::Info);
  }
  // A text longer than a slot is cut, and says so.
  EXPECT_EQ(got[10].message.size(), kRealtimeRecordBytes);
  EXPECT_TRUE(got[10].message.ends_with("xx..."));
  EXPECT_EQ(got[10].level, Level::Warn);
}

// 100,000 records while the output is stuck: the real-time thread finishes
// without waiting once, the records that did not fit are counted, and the
// writer reports the count once the output moves again.
TEST_F(UtilLogRealtime, ABurstNeverBlocksAndDropsAreReported) {
  auto output = std::make_shared<HeldOutput>();
  set_output(output);
  const Logger& logger = get("quorvexia_engine::tests::realtime_burst");
  logger.set_level(Level::Info);
  constexpr int kBurst = 100'000;
  const std::uint64_t dropped_before = dropped_records();

  std::promise<void> finished;
  std::thread rt([&] {
    mark_realtime_thread();
    for (int i = 0; i < kBurst; ++i) logger.info("burst {}", i);
    finished.set_value();
  });
  // Only a deadlock would keep the thread from finishing; the generous
  // limit turns a hang into a failure instead of a stuck test run.
  const bool done = finished.get_future().wait_for(std::chrono::seconds(120)) == std::future_status::ready;
  EXPECT_TRUE(done) << "the real-time thread waited for the stuck output";
  const std::uint64_t dropped = dropped_records() - dropped_before;
  // At most the queue and the one record the writer holds got through.
  EXPECT_GE(dropped, static_cast<std::uint64_t>(kBurst) - kRealtimeQueueRecords - 1);
  EXPECT_LT(dropped, static_cast<std::uint64_t>(kBurst));

  output->open();
  rt.join();
  flush();
  std::uint64_t kept = 0;
  std::string report;
  for (auto& r : output->records()) {
    if (r.logger == "quorvexia_engine::tests::realtime_burst") ++kept;
    if (r.logger == "quorvexia_engine::util::log" && r.message.find("dropped") != std::string::npos)
      report = r.message;
  }
  EXPECT_EQ(kept + dropped, static_cast<std::uint64_t>(kBurst));
  EXPECT_EQ(report, std::to_string(dropped) +
                        " log records from real-time threads were dropped: the queue of " +
                        std::to_string(kRealtimeQueueRecords) + " was full");
}

}  // namespace util_log_realtime_test
}  // namespace quorvexia::engine::log
