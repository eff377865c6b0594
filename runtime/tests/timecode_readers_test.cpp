// The show's MTC reader on a scripted event source, driven through the real
// tick: the clock follows the locked port at the port's rate, stays put on
// its own source, and freewheels then pauses when the port falls silent.
#include <gtest/gtest.h>

#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/tick_sequence.hpp"
#include "runtime/pipeline/tick/timecode_readers.hpp"
#include "support/pipeline_fakes.hpp"

namespace timecode_readers_test {

namespace engine = quorvexia::engine;
namespace sync = quorvexia::sync;
using quorvexia::dac::Instant;
using quorvexia::runtime::Pipeline;
using quorvexia::runtime::PipelineTick;
using quorvexia::runtime::SyncTimecodeReaders;
using quorvexia::runtime::testing::PipelineRig;
using namespace std::chrono_literals;

struct ScriptedMtc final : quorvexia::runtime::MtcEventSource {
  void drain(std::vector<sync::MtcEvent>& out) override {
    for (auto& e : queued) out.push_back(std::move(e));
    queued.clear();
  }
  // The eight quarter frames that send the labels at the rate code.
  void send_cycle(const std::string& port, Instant at, unsigned h, unsigned m, unsigned s, unsigned f,
                  unsigned code) {
    const unsigned values[8] = {f & 0xFu, (f >> 4) & 1u, s & 0xFu, (s >> 4) & 3u,
                                m & 0xFu, (m >> 4) & 3u, h & 0xFu, ((h >> 4) & 1u) | (code << 1)};
    for (unsigned piece = 0; piece < 8; ++piece) {
      const std::uint8_t bytes[2] = {0xF1, static_cast<std::uint8_t>((piece << 4) | values[piece])};
      queued.push_back({port, at, *sync::MtcMessage::from_bytes(bytes)});
    }
  }
  std::vector<sync::MtcEvent> queued;
};

struct Rig {
  Rig() {
    auto s = rig.services();
    auto r = std::make_unique<SyncTimecodeReaders>(source);
    readers = r.get();
    s.timecode_readers = std::move(r);
    s.tick = std::make_unique<PipelineTick>();
    pipeline = Pipeline::with_services({}, std::move(s));
    t0 = rig.clock->now();
  }
  void tick(Instant at) { pipeline->services.tick->tick_at(*pipeline, at); }
  sync::InternalTimecode& clock() { return pipeline->show.timecode; }

  PipelineRig rig;
  std::shared_ptr<ScriptedMtc> source = std::make_shared<ScriptedMtc>();
  SyncTimecodeReaders* readers = nullptr;
  std::unique_ptr<Pipeline> pipeline;
  Instant t0;
};

TEST(MtcReader, TheClockFollowsTheLockedPortAtItsRate) {
  Rig r;
  r.clock().set_source(engine::TimecodeSource::Mtc);
  ASSERT_EQ(r.clock().rate, engine::FrameRate::Fps30NonDrop);
  r.source->send_cycle("desk", r.t0 + 10ms, 0, 0, 10, 0, 1);
  r.tick(r.t0 + 16ms);
  EXPECT_EQ(r.clock().position(), (sync::TimecodePosition{252, engine::FrameRate::Fps25}));
  EXPECT_TRUE(r.clock().playing());
  EXPECT_TRUE(r.readers->mtc_signal_present());
  EXPECT_NEAR(r.clock().precise_seconds(), 10.08, 1e-9);
  // Between cycles the clock runs on by itself at the port's rate.
  r.tick(r.t0 + 416ms);
  EXPECT_EQ(r.clock().frames, 262u);
}

TEST(MtcReader, OnItsOwnSourceTheClockIgnoresMtc) {
  Rig r;
  r.source->send_cycle("desk", r.t0 + 10ms, 0, 0, 10, 0, 1);
  r.tick(r.t0 + 16ms);
  r.tick(r.t0 + 32ms);
  EXPECT_EQ(r.clock().position(), (sync::TimecodePosition{0, engine::FrameRate::Fps30NonDrop}));
  EXPECT_EQ(r.clock().state, sync::TransportState::Stopped);
}

TEST(MtcReader, ASilentPortIsDroppedAfterHalfASecondAndTheClockFreewheelsThenPauses) {
  Rig r;
  r.pipeline->show.ltc.freewheel_ms = 1000;
  r.pipeline->show.ltc.keep_running_on_loss = false;
  r.clock().set_source(engine::TimecodeSource::Mtc);
  r.source->send_cycle("desk", r.t0 + 10ms, 0, 0, 10, 0, 1);
  r.tick(r.t0 + 16ms);
  ASSERT_EQ(r.clock().frames, 252u);

  r.tick(r.t0 + 510ms);  // exactly 500 ms after the last position: still locked
  EXPECT_TRUE(r.readers->mtc_signal_present());
  EXPECT_FALSE(r.clock().signal_lost_at);

  r.tick(r.t0 + 600ms);
  EXPECT_FALSE(r.readers->mtc_signal_present());
  EXPECT_EQ(r.readers->mtc().status, sync::LtcSignalStatus::Searching);
  EXPECT_EQ(r.clock().signal_lost_at, r.t0 + 600ms);
  const auto at_loss = r.clock().frames;

  r.tick(r.t0 + 1200ms);  // freewheeling on its own clock
  EXPECT_TRUE(r.clock().playing());
  EXPECT_EQ(r.clock().frames, at_loss + 15);

  r.tick(r.t0 + 1600ms);  // the freewheel time is over
  EXPECT_EQ(r.clock().state, sync::TransportState::Paused);
  const auto paused_at = r.clock().frames;
  r.tick(r.t0 + 2600ms);
  EXPECT_EQ(r.clock().frames, paused_at);

  // The port comes back: its next position is taken at once.
  r.source->send_cycle("desk", r.t0 + 2700ms, 0, 1, 0, 0, 1);
  r.tick(r.t0 + 2710ms);
  EXPECT_EQ(r.clock().frames, 1502u);
  EXPECT_TRUE(r.clock().playing());
}

}  // namespace timecode_readers_test
