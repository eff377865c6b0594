// A frame session without a scheduler thread, for tests of what the show
// side does with sessions: frames land in its pending slot, arm and disarm
// in its control block, and its control messages stay readable.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dac/presentation/frame_session.hpp"
#include "engine/util/channel.hpp"
#include "runtime/dac/dac_entry.hpp"

namespace quorvexia::runtime::testing {

struct FakeSession {
  quorvexia::dac::FrameSession session;
  engine::Receiver<quorvexia::dac::ControlMsg> messages;
};

inline FakeSession fake_session(std::string id, std::string name, bool connected = true,
                                quorvexia::dac::DacType type = quorvexia::dac::DacType::custom("Virtual")) {
  auto [sender, receiver] = engine::make_channel<quorvexia::dac::ControlMsg>();
  const auto caps = quorvexia::dac::caps_for_dac_type(type);
  auto shared = std::make_shared<quorvexia::dac::SessionShared>(
      std::move(sender), quorvexia::dac::Duration{},
      quorvexia::dac::PpsState{30000, caps.pps_min, caps.pps_max});
  auto metrics = quorvexia::dac::FrameSessionMetrics::create(connected);
  quorvexia::dac::DacInfo info{std::move(id), std::move(name), type, caps};
  quorvexia::dac::FrameSession session(
      quorvexia::dac::SessionControl(shared), std::make_shared<quorvexia::dac::PendingFrame>(), metrics, info,
      std::make_shared<quorvexia::dac::SessionThreadOutcome>(), std::jthread{});
  return FakeSession{std::move(session), std::move(receiver)};
}

// The control queues of fake entries, kept open for the whole test run so
// their sessions accept arm and disarm like a running one.
inline void keep_control_queue(engine::Receiver<quorvexia::dac::ControlMsg> receiver) {
  static std::mutex mutex;
  static std::vector<engine::Receiver<quorvexia::dac::ControlMsg>> kept;
  std::lock_guard lock(mutex);
  kept.push_back(std::move(receiver));
}

// An entry over a thread-less session, applied at `params`.
inline runtime::dac::DacEntry fake_entry(std::string id, std::string name,
                                         runtime::dac::DacStreamParams params = {}, bool connected = true) {
  auto fake = fake_session(std::move(id), std::move(name), connected);
  keep_control_queue(std::move(fake.messages));
  return runtime::dac::DacEntry(std::move(fake.session), params);
}

}  // namespace quorvexia::runtime::testing
