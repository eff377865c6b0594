// Arming and the arming gate: the latest request wins, reasons and times
// are recorded, and the published states.
#include <gtest/gtest.h>

#include <thread>

#include "support/fake_session.hpp"
#include "support/log_capture.hpp"
#include "support/manager_rig.hpp"

namespace quorvexia::runtime::dac {
namespace arming_test {

using testing::fake_entry;
using testing::LogCapture;
using testing::manager_rig;

TEST(Arming, ArmingTwiceArmsOnceAndAnnouncesTheKind) {
  auto rig = manager_rig();
  rig.manager->insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1"));
  LogCapture log;
  EXPECT_TRUE(rig.manager->arm_dac("virtual:1"));
  EXPECT_TRUE(rig.manager->arm_dac("Virtual DAC 1"));
  EXPECT_EQ(log.count("Arming"), 1u);
  EXPECT_TRUE(rig.manager->is_armed_by_name("virtual:1"));
  EXPECT_FALSE(rig.manager->arm_dac("virtual:2"));
  ASSERT_FALSE(rig.analytics->properties().empty());
  EXPECT_EQ(rig.analytics->properties().front(), (std::pair<std::string, bool>{"dac_virtual_seen", true}));

  auto states = rig.manager->arming_states();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0].armed);
  EXPECT_FALSE(states[0].disarm_reason.has_value());
  EXPECT_FALSE(states[0].disarmed_at.has_value());
}

TEST(Arming, DisarmRecordsTheLatestReasonAndLogsOnlyALoss) {
  auto rig = manager_rig();
  rig.manager->insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1"));
  DacArmingGate& gate = rig.manager->entry_with_id_for_name("virtual:1")->second->arming_gate;
  LogCapture log;
  ASSERT_TRUE(rig.manager->arm_dac("virtual:1"));
  EXPECT_TRUE(gate.disarm(DisarmReason::UserRequest));
  EXPECT_EQ(log.count("Disarming (reason: user request)"), 1u);
  const auto first_time = *gate.lock_metadata()->disarmed_at;

  EXPECT_TRUE(gate.disarm(DisarmReason::SafetyConfigChange));
  EXPECT_EQ(log.count("Disarming"), 1u);
  auto states = rig.manager->arming_states();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_FALSE(states[0].armed);
  EXPECT_EQ(states[0].disarm_reason, DisarmReason::SafetyConfigChange);
  EXPECT_GE(*states[0].disarmed_at, first_time);

  // An arm clears the reason; the published state shows no time while armed.
  ASSERT_TRUE(rig.manager->arm_dac("virtual:1"));
  states = rig.manager->arming_states();
  EXPECT_TRUE(states[0].armed);
  EXPECT_FALSE(states[0].disarm_reason.has_value());
  EXPECT_FALSE(states[0].disarmed_at.has_value());
  EXPECT_TRUE(gate.lock_metadata()->disarmed_at.has_value());
}

TEST(Arming, DisarmBetweenArmAndItsCheckWins) {
  auto fake = testing::fake_session("virtual:1", "Virtual DAC 1");
  DacArmingGate gate(fake.session.control);
  bool disarm_recorded = false;
  gate.set_arm_sent_hook_for_test([&] {
    std::thread other([&] { disarm_recorded = gate.disarm(DisarmReason::UserRequest); });
    other.join();
  });
  EXPECT_FALSE(gate.arm());
  EXPECT_TRUE(disarm_recorded);
  EXPECT_FALSE(fake.session.control.is_armed());
  EXPECT_FALSE(gate.lock_metadata()->armed);
  EXPECT_EQ(gate.lock_metadata()->disarm_reason, DisarmReason::UserRequest);
}

TEST(Arming, AbandonedMetadataIsUsedAfterAnErrorLine) {
  auto fake = testing::fake_session("virtual:1", "Virtual DAC 1");
  DacArmingGate gate(fake.session.control);
  try {
    auto meta = gate.lock_metadata();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  LogCapture log;
  EXPECT_TRUE(gate.arm());
  EXPECT_TRUE(gate.disarm(DisarmReason::PipelinePanic));
  EXPECT_EQ(log.count("DAC arming metadata lock poisoned; recovering"), 2u);
  EXPECT_EQ(gate.arming_state("virtual:1").disarm_reason, DisarmReason::PipelinePanic);
}

TEST(Arming, ANewGateStartsTheSessionDisarmed) {
  auto fake = testing::fake_session("virtual:1", "Virtual DAC 1");
  ASSERT_TRUE(fake.session.control.arm().has_value());
  DacArmingGate gate(fake.session.control);
  gate.apply_metadata();
  EXPECT_FALSE(fake.session.control.is_armed());
  EXPECT_EQ(pipeline::disarm_reason_text(DisarmReason::DacDisconnected), "DAC disconnected");
}

TEST(Arming, ADeviceStopIsTheReasonUntilTheUserArmsAgain) {
  auto fake = testing::fake_session("virtual:1", "Virtual DAC 1");
  DacArmingGate gate(fake.session.control);
  ASSERT_TRUE(gate.arm());
  quorvexia::dac::SessionShared& shared = fake.session.control.shared();
  ASSERT_TRUE(shared.disarm_for_device_stop(shared.armed_word.load()));
  // The reconnection that follows reports the loss too; the stop stays the reason.
  EXPECT_TRUE(gate.disarm(DisarmReason::DacDisconnected));
  const DacArmingState state = gate.arming_state("virtual:1");
  EXPECT_FALSE(state.armed);
  EXPECT_EQ(state.disarm_reason, DisarmReason::DacEmergencyStop);
  EXPECT_EQ(pipeline::disarm_reason_text(*state.disarm_reason), "emergency stop on the DAC");

  ASSERT_TRUE(gate.arm());
  EXPECT_TRUE(gate.arming_state("virtual:1").armed);
  EXPECT_TRUE(gate.disarm(DisarmReason::UserRequest));
  EXPECT_EQ(gate.arming_state("virtual:1").disarm_reason, DisarmReason::UserRequest);
}

}  // namespace arming_test
}  // namespace quorvexia::runtime::dac
