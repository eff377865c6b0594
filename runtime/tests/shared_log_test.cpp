// The shared log, recording events and command receipts: chunking, retiring,
// copies that stay unchanged, duplicate failures, the history and the limits.
#include <gtest/gtest.h>

#include <set>

#include "runtime/pipeline/state/receipts.hpp"
#include "runtime/pipeline/state/recording_events.hpp"
#include "support/log_capture.hpp"

namespace shared_log_test {

using quorvexia::runtime::CommandReceipt;
using quorvexia::runtime::CommandReceipts;
using quorvexia::runtime::RecordingEventKind;
using quorvexia::runtime::RecordingEvents;
using quorvexia::runtime::SharedLog;

SharedLog<int> filled(int n) {
  SharedLog<int> log;
  for (int i = 0; i < n; ++i) log.push(i);
  return log;
}

std::vector<int> entries(const SharedLog<int>& log) {
  std::vector<int> out;
  log.for_each([&](int v) { out.push_back(v); });
  return out;
}

TEST(SharedLog, PushesFillChunksOfThirtyTwo) {
  auto log = filled(33);
  ASSERT_EQ(log.chunk_count(), 2u);
  EXPECT_EQ(log.chunk_size(0), 32u);
  EXPECT_EQ(log.chunk_size(1), 1u);
  EXPECT_EQ(log.size(), 33u);
}

TEST(SharedLog, RetiringMovesTheStartAndDropsWholeChunks) {
  struct Case {
    std::uint64_t retire;
    std::size_t chunks;
    std::uint64_t start;
    std::uint64_t size;
  };
  const Case cases[] = {{0, 2, 0, 33}, {1, 2, 1, 32}, {31, 2, 31, 2},
                        {32, 1, 0, 1}, {33, 0, 0, 0}, {50, 0, 0, 0}};
  for (const auto& c : cases) {
    auto log = filled(33);
    log.retire_front(c.retire);
    EXPECT_EQ(log.chunk_count(), c.chunks) << c.retire;
    EXPECT_EQ(log.start(), c.start) << c.retire;
    EXPECT_EQ(log.size(), c.size) << c.retire;
    if (c.size > 0) {
      EXPECT_EQ(*log.at(0), static_cast<int>(c.retire)) << c.retire;
    }
  }
}

TEST(SharedLog, ACopyKeepsItsEntriesWhileTheOriginalChanges) {
  auto log = filled(33);
  const SharedLog<int> published = log;
  EXPECT_EQ(published.chunk_list(), log.chunk_list());
  log.push(100);
  log.retire_front(32);
  EXPECT_EQ(published.size(), 33u);
  EXPECT_EQ(published.chunk_size(1), 1u);
  auto seen = entries(published);
  ASSERT_EQ(seen.size(), 33u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 32);
  EXPECT_EQ(entries(log), (std::vector<int>{32, 100}));
}

RecordingEventKind failed(std::string message, std::optional<std::uint64_t> value = std::nullopt) {
  return RecordingEventKind{RecordingEventKind::Failed{std::move(message), value}};
}
RecordingEventKind status(std::uint8_t code) { return RecordingEventKind{RecordingEventKind::Status{code}}; }
RecordingEventKind written(std::string path) {
  return RecordingEventKind{RecordingEventKind::FileWritten{1, std::move(path), 0}};
}

TEST(RecordingEvents, RepeatedFailuresOfOneSessionAreKeptOnce) {
  RecordingEvents events;
  ASSERT_TRUE(events.push(1, failed("disk full")));
  ASSERT_TRUE(events.push(1, failed("disk full")));
  EXPECT_EQ(events.log().size(), 1u);
  ASSERT_TRUE(events.push(2, failed("disk full")));
  ASSERT_TRUE(events.push(1, failed("disk full", 3)));
  EXPECT_EQ(events.log().size(), 3u);
  EXPECT_EQ(events.next_seq(), 4u);
}

TEST(RecordingEvents, StatusNeverEntersTheHistoryWhichKeepsSixtyFour) {
  RecordingEvents events;
  ASSERT_TRUE(events.push(1, status(2)));
  EXPECT_EQ(events.history().size(), 0u);
  events.acked()->store(1000);  // keep the live log short
  for (int i = 0; i < 65; ++i) ASSERT_TRUE(events.push(1, written("f" + std::to_string(i))));
  EXPECT_EQ(events.history().size(), 64u);
  const auto& first = std::get<RecordingEventKind::FileWritten>(events.history().at(0)->kind.kind);
  EXPECT_EQ(first.path, "f1");
}

TEST(RecordingEvents, AcknowledgedEventsAreRetiredOnTheNextPush) {
  RecordingEvents events;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(events.push(1, status(1)));
  events.acked()->store(5);
  ASSERT_TRUE(events.push(1, status(1)));
  ASSERT_EQ(events.log().size(), 4u);
  EXPECT_EQ(events.log().at(0)->seq, 6u);
}

TEST(RecordingEvents, APushIntoAFullLogIsRefusedAndLogged) {
  quorvexia::runtime::testing::LogCapture capture;
  RecordingEvents events;
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(events.push(1, status(1)));
  auto refused = events.push(1, written("late.svg"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(events.log().size(), 256u);
  EXPECT_EQ(events.next_seq(), 257u);
  EXPECT_EQ(capture.count("Recording event refused"), 1u);
  events.acked()->store(1);
  EXPECT_TRUE(events.push(1, written("late.svg")));
}

CommandReceipt receipt(std::uint64_t token) { return CommandReceipt{std::nullopt, nullptr, token}; }

TEST(CommandReceipts, KeepTheNewest4096AndFreeWholeChunks) {
  CommandReceipts receipts;
  for (std::uint64_t t = 1; t <= 4097; ++t) receipts.push(receipt(t));
  EXPECT_EQ(receipts.size(), 4096u);
  EXPECT_EQ(receipts.first(), 1u);
  EXPECT_EQ(receipts.log().at(0)->token, 2u);
  for (std::uint64_t t = 4098; t <= 4128; ++t) receipts.push(receipt(t));
  EXPECT_EQ(receipts.size(), 4096u);
  EXPECT_EQ(receipts.first(), 0u);
  EXPECT_EQ(receipts.log().chunk_count(), 128u);
  for (std::size_t i = 0; i < 128; ++i) EXPECT_EQ(receipts.log().chunk_size(i), 32u);
  EXPECT_EQ(receipts.find(33), &*receipts.log().at(0));
  EXPECT_EQ(receipts.find(32), nullptr);
}

TEST(CommandReceipts, APublishedCopyDoesNotSeeLaterReceipts) {
  CommandReceipts receipts;
  receipts.push(receipt(1));
  receipts.push(CommandReceipt{quorvexia::runtime::ControlError{quorvexia::runtime::ErrorCode::ClipNotFound,
                                                                "clip 42 no longer exists"},
                               nullptr, 2});
  const CommandReceipts published = receipts;
  receipts.push(receipt(3));
  EXPECT_EQ(published.size(), 2u);
  EXPECT_EQ(published.log().chunk_size(0), 2u);
  EXPECT_EQ(published.find(3), nullptr);
  ASSERT_NE(receipts.find(2), nullptr);
  EXPECT_EQ(receipts.find(2)->error->message, "clip 42 no longer exists");
  EXPECT_NE(receipts.find(2), published.find(2));  // the shared chunk was copied, not changed
}

TEST(ControlError, NamesAndDebugText) {
  using quorvexia::runtime::ErrorCode;
  EXPECT_EQ(quorvexia::runtime::wire_name(ErrorCode::OutputGroupNotFound), "output_group_not_found");
  EXPECT_EQ(quorvexia::runtime::wire_name(ErrorCode::DacNotReady), "dac_not_ready");
  std::set<std::string_view> wires;
  for (std::size_t i = 0; i < quorvexia::runtime::kErrorCodeCount; ++i) {
    wires.insert(quorvexia::runtime::wire_name(static_cast<ErrorCode>(i)));
  }
  EXPECT_EQ(wires.size(), quorvexia::runtime::kErrorCodeCount);
  quorvexia::runtime::ControlError e{ErrorCode::CellOccupied, "row 1, column 3 already holds a clip"};
  EXPECT_EQ(e.debug_text(),
            "ControlError { code: CellOccupied, message: \"row 1, column 3 already holds a clip\" }");
}

}  // namespace shared_log_test
