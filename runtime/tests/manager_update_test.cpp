// DacManager::update and the manager's configuration: discovery lists, start
// jobs within the slot limit, job results, stream parameters, observers,
// the allow-list and shut-down, and the revision that tells the show
// thread when its DAC lists may have changed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "runtime/pipeline/output/show_dacs.hpp"
#include "support/eventually.hpp"
#include "support/fake_session.hpp"
#include "support/log_capture.hpp"
#include "support/manager_rig.hpp"
#include "support/recording_discoverer.hpp"

namespace quorvexia::runtime::dac {
namespace manager_update_test {

using testing::device_list;
using testing::DeviceRecord;
using testing::eventually;
using testing::fake_entry;
using testing::LogCapture;
using testing::manager_rig;

// A rig whose start jobs open "fake:" devices from the recording discoverer.
testing::ManagerRig recording_rig(std::shared_ptr<DeviceRecord> record, std::vector<std::string> ids,
                                  std::vector<std::string> own_units = {}) {
  DacManagerOptions options;
  options.own_idn_unit_ids = std::move(own_units);
  options.discovery_builder = [record, ids](const quorvexia::dac::EnabledDacTypes&,
                                            const std::optional<VirtualDacConfig>&) {
    return testing::recording_factory(ids, record)();
  };
  auto rig = manager_rig(std::move(options), /*own_builder=*/true);
  auto enabled = rig.manager->enabled_types();
  enabled.enable(quorvexia::dac::DacType::custom("Fake"));
  rig.manager->set_enabled_types(enabled);
  return rig;
}

std::set<std::string> ids_of(std::initializer_list<const char*> ids) { return {ids.begin(), ids.end()}; }

TEST(DacManagerUpdate, OpensAllowedDevicesAndNeverOurOwnReceiver) {
  auto record = std::make_shared<DeviceRecord>();
  auto rig = recording_rig(record, {"fake:1", "fake:2"}, {"unit7"});
  DacManager& m = *rig.manager;
  m.set_allowed_device_ids(ids_of({"fake:1", "idn:unit7:laser", "idn:Quorvexia Receiver"}));
  auto list = device_list({"fake:1", "fake:2"});
  list.push_back(testing::listed_device("idn:Quorvexia Receiver", quorvexia::dac::DacFamily::Idn));
  list.push_back(testing::listed_device("idn:unit7:laser", quorvexia::dac::DacFamily::Idn));
  ASSERT_TRUE(rig.lists.try_send(std::move(list)).has_value());
  m.update();

  ASSERT_EQ(m.known_devices().size(), 2u);
  EXPECT_EQ(m.known_devices()[0].stable_id, "fake:1");
  EXPECT_EQ(m.known_devices()[1].stable_id, "fake:2");
  EXPECT_TRUE(m.has_job("fake:1"));
  EXPECT_FALSE(m.has_job("fake:2"));
  EXPECT_FALSE(m.has_job("idn:unit7:laser"));
  EXPECT_TRUE(m.is_own_receiver("idn:unit7"));
  EXPECT_FALSE(m.is_own_receiver("idn:unit70:laser"));

  ASSERT_TRUE(eventually([&] {
    m.update();
    return m.entry_count() == 1;
  }));
  EXPECT_FALSE(m.is_armed_by_name("fake:1"));
  ASSERT_EQ(m.observers()->size(), 1u);
  EXPECT_EQ(m.observers()->at("fake:1"), m.entry_with_id_for_name("fake:1")->second->observer);
  auto map = m.observers();
  m.update();
  EXPECT_EQ(m.observers(), map);  // nothing changed, nothing rebuilt

  // An empty allow-list stops every session.
  m.set_allowed_device_ids({});
  EXPECT_EQ(m.entry_count(), 0u);
  EXPECT_TRUE(eventually([&] {
    m.update();
    return m.job_count() == 0;
  }));
  EXPECT_FALSE(record->live());
  EXPECT_TRUE(m.observers()->empty());
}

TEST(DacManagerUpdate, OnlyTheNewestWaitingListCounts) {
  auto rig = manager_rig();
  DacManager& m = *rig.manager;
  ASSERT_TRUE(rig.lists.try_send(device_list({"virtual:1"})).has_value());
  ASSERT_TRUE(rig.lists.try_send(device_list({"virtual:2"})).has_value());
  m.update();
  ASSERT_EQ(m.known_devices().size(), 1u);
  EXPECT_EQ(m.known_devices()[0].stable_id, "virtual:2");
  // Not allowed: known, but no job.
  EXPECT_EQ(m.job_count(), 0u);
}

TEST(DacManagerUpdate, ThirtyTwoSlotsThenTheCapacityError) {
  auto record = std::make_shared<DeviceRecord>();
  auto rig = recording_rig(record, {"fake:a", "fake:b"});
  DacManager& m = *rig.manager;
  std::set<std::string> allowed{"fake:a", "fake:b"};
  for (int i = 0; i < 31; ++i) allowed.insert(fmt::format("virtual:{}", i));
  m.set_allowed_device_ids(allowed);
  for (int i = 0; i < 31; ++i) {
    m.insert_entry(fmt::format("virtual:{}", i), fake_entry(fmt::format("virtual:{}", i), "V"));
  }
  ASSERT_TRUE(rig.lists.try_send(device_list({"fake:a", "fake:b"})).has_value());
  m.update();
  EXPECT_TRUE(m.has_job("fake:a"));
  EXPECT_FALSE(m.has_job("fake:b"));
  EXPECT_EQ(m.last_error_by_name("fake:b"), std::string(kCapacityReachedMessage));
  EXPECT_FALSE(m.is_connecting_by_name("fake:b"));
  EXPECT_FALSE(m.error_is_permission_by_name("fake:b"));
}

TEST(DacManagerUpdate, ABusyDeviceIsShownBusyAndOpenedOnceFree) {
  auto record = std::make_shared<DeviceRecord>();
  auto rig = recording_rig(record, {"fake:1"});
  DacManager& m = *rig.manager;
  m.set_allowed_device_ids(ids_of({"fake:1"}));
  auto busy = device_list({"fake:1"});
  busy[0].info.busy = true;
  ASSERT_TRUE(rig.lists.try_send(std::move(busy)).has_value());
  m.update();
  EXPECT_FALSE(m.has_job("fake:1"));
  EXPECT_EQ(m.last_error_by_name("fake:1"), std::string(kDeviceBusyMessage));

  ASSERT_TRUE(rig.lists.try_send(device_list({"fake:1"})).has_value());
  m.update();
  EXPECT_TRUE(m.has_job("fake:1"));
}

TEST(DacManagerUpdate, FailedOpensAreRecordedWhileWanted) {
  auto record = std::make_shared<DeviceRecord>();
  record->fail_with = quorvexia::dac::Error::permission_denied("no udev rule");
  auto rig = recording_rig(record, {"fake:1"});
  DacManager& m = *rig.manager;
  m.set_allowed_device_ids(ids_of({"fake:1"}));
  ASSERT_TRUE(rig.lists.try_send(device_list({"fake:1"})).has_value());
  m.update();
  EXPECT_TRUE(m.is_connecting_by_name("fake:1"));
  ASSERT_TRUE(eventually([&] {
    m.update();
    return m.job_count() == 0;
  }));
  EXPECT_EQ(m.last_error_by_name("fake:1"), "permission denied: no udev rule");
  EXPECT_TRUE(m.error_is_permission_by_name("fake:1"));
  EXPECT_FALSE(m.is_connecting_by_name("fake:1"));
  EXPECT_FALSE(m.is_connecting_by_name("fake:never"));

  // A session arriving for a DAC no longer allowed is stopped, not kept.
  record->fail_with.reset();
  record->hold();
  ASSERT_TRUE(rig.lists.try_send(device_list({"fake:1"})).has_value());
  m.update();
  ASSERT_TRUE(m.has_job("fake:1"));
  EXPECT_FALSE(m.last_error_by_name("fake:1").has_value());
  ASSERT_TRUE(eventually([&] { return record->opens.load() == 2; }));
  m.set_allowed_device_ids({});
  record->release();
  ASSERT_TRUE(eventually([&] {
    m.update();
    return m.job_count() == 0;
  }));
  EXPECT_EQ(m.entry_count(), 0u);
  EXPECT_FALSE(record->live());
  EXPECT_TRUE(m.session_errors().empty());
}

TEST(DacManagerUpdate, StreamParametersAreAppliedAndRejectionsLoggedOnce) {
  auto rig = manager_rig();
  DacManager& m = *rig.manager;
  m.set_allowed_device_ids(ids_of({"virtual:1"}));
  m.insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1"));
  DacEntry& entry = *m.entry_with_id_for_name("virtual:1")->second;
  LogCapture log;

  DacStreamParams wanted;
  wanted.pps = 200000;  // beyond the device's 100000
  wanted.park_x = std::numeric_limits<float>::quiet_NaN();
  wanted.park_y = 0.5f;
  wanted.color_delay = std::chrono::microseconds(150);
  m.stream_params["virtual:1"] = wanted;
  for (int i = 0; i < 5; ++i) m.update();
  EXPECT_EQ(log.count("[DAC Session] 'virtual:1' rejected PPS 200000: "), 1u);
  EXPECT_EQ(entry.applied_params.pps, 30000u);
  EXPECT_TRUE(m.pps_rejected_by_name("virtual:1"));
  EXPECT_EQ(m.last_error_by_name("virtual:1"),
            "invalid configuration: PPS 200000 outside active backend range [1, 100000]");
  // A park coordinate that is not a number parks at 0 on that axis.
  EXPECT_EQ(entry.park_position->get(), (std::pair{0.0f, 0.5f}));
  EXPECT_EQ(entry.session.control.shared().color_delay.get(), std::chrono::microseconds(150));

  // The session's own error comes first.
  entry.session_error->set(std::string("disconnected: cable"));
  EXPECT_EQ(m.last_error_by_name("virtual:1"), "disconnected: cable");
  entry.session_error->set(std::nullopt);

  m.stream_params["virtual:1"].pps = 40000;
  m.update();
  EXPECT_EQ(entry.applied_params.pps, 40000u);
  EXPECT_FALSE(m.pps_rejected_by_name("virtual:1"));
  EXPECT_FALSE(m.last_error_by_name("virtual:1").has_value());

  // No parameters: back to the defaults.
  m.stream_params.clear();
  m.update();
  EXPECT_EQ(entry.applied_params, DacStreamParams{});
}

TEST(DacManagerUpdate, DisablingATypeForgetsItsDevicesAndStopsItsSessions) {
  auto rig = manager_rig();
  DacManager& m = *rig.manager;
  m.set_allowed_device_ids(ids_of({"virtual:1"}));
  ASSERT_TRUE(rig.lists.try_send(device_list({"virtual:1"})).has_value());
  m.update();
  ASSERT_EQ(m.known_devices().size(), 1u);
  m.insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1"));
  m.set_enabled_types(quorvexia::dac::EnabledDacTypes::all());
  EXPECT_TRUE(m.known_devices().empty());
  EXPECT_EQ(m.entry_count(), 0u);
  EXPECT_TRUE(m.has_job("virtual:1"));
}

TEST(DacManagerUpdate, ShutdownHandsEverythingToRetirement) {
  auto rig = manager_rig();
  DacManager& m = *rig.manager;
  EXPECT_TRUE(m.shutdown_and_wait(std::chrono::seconds(2)));

  auto second = manager_rig();
  second.manager->set_allowed_device_ids(ids_of({"virtual:1", "virtual:2"}));
  second.manager->insert_entry("virtual:1", fake_entry("virtual:1", "A"));
  second.manager->insert_entry("virtual:2", fake_entry("virtual:2", "B"));
  EXPECT_TRUE(second.manager->shutdown_and_wait(std::chrono::seconds(20)));
  EXPECT_EQ(second.manager->entry_count(), 0u);
  EXPECT_EQ(second.manager->job_count(), 0u);
  second.manager->shutdown();
  // Shutting down: updates do nothing.
  ASSERT_TRUE(second.lists.try_send(device_list({"virtual:1"})).has_value());
  second.manager->update();
  EXPECT_TRUE(second.manager->known_devices().empty());
}

TEST(DacManagerUpdate, AmbiguousDisplayNamesResolveToNothing) {
  auto rig = manager_rig();
  DacManager& m = *rig.manager;
  m.insert_entry("virtual:1", fake_entry("virtual:1", "virtual:2"));
  m.insert_entry("virtual:2", fake_entry("virtual:2", "Twin"));
  m.insert_entry("virtual:3", fake_entry("virtual:3", "Twin"));
  LogCapture log;
  // A stable id wins over another entry's display name.
  EXPECT_EQ(m.entry_with_id_for_name("virtual:2")->first, "virtual:2");
  EXPECT_FALSE(m.entry_with_id_for_name("Twin").has_value());
  EXPECT_EQ(log.count("Multiple DACs match name 'Twin'; refusing ambiguous match"), 1u);
}

// What the show thread publishes about the DACs, comparable as a whole.
std::string published_lists(ManagedDacs& dacs) {
  std::string out;
  for (const DacState& d : dacs.dac_states()) {
    out += fmt::format("{} error={} connected={} connecting={} permission={} pps={};", d.device.stable_id,
                       d.last_error.value_or("-"), d.connected, d.connecting, d.permission_error,
                       d.pps_rejected);
  }
  for (const DacArmingState& a : dacs.arming_states()) {
    out += fmt::format("{} armed={} reason={} at={};", a.dac_name, a.armed,
                       a.disarm_reason ? pipeline::disarm_reason_text(*a.disarm_reason) : "-",
                       a.disarmed_at ? a.disarmed_at->time_since_epoch().count() : -1);
  }
  return out;
}

TEST(DacManagerUpdate, EveryChangeOfThePublishedListsMovesTheRevisionToANewValue) {
  auto rig = manager_rig();
  ManagedDacs dacs(std::move(rig.manager));
  DacManager& m = dacs.manager();
  const auto entry = [&m] { return m.entry_with_id_for_name("virtual:1")->second; };
  const auto shared = [&] { return &entry()->session.control.shared(); };
  // Each step changes what the lists say; the ones marked `same` change
  // nothing that is published.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool same = false;
  };
  const std::vector<Step> steps = {
      {"allow", [&] { m.set_allowed_device_ids(ids_of({"virtual:1"})); }, true},
      {"discovered",
       [&] {
         ASSERT_TRUE(rig.lists.try_send(device_list({"virtual:1"})).has_value());
         m.update();
       }},
      {"opened", [&] { m.insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1")); }},
      {"quiet update", [&] { m.update(); }, true},
      {"armed", [&] { ASSERT_TRUE(m.arm_dac("virtual:1")); }},
      {"armed again", [&] { (void)m.arm_dac("virtual:1"); }, true},
      {"stopped by the device",
       [&] { ASSERT_TRUE(shared()->disarm_for_device_stop(shared()->armed_word.load())); }},
      {"re-armed", [&] { ASSERT_TRUE(m.arm_dac("virtual:1")); }},
      {"disarmed", [&] { ASSERT_TRUE(entry()->arming_gate.disarm(pipeline::DisarmReason::UserRequest)); }},
      {"lost",
       [&] {
         entry()->session_error->set(std::string("disconnected: cable"));
         entry()->metrics->set_connected(false);
       }},
      {"back",
       [&] {
         entry()->session_error->set(std::nullopt);
         entry()->metrics->set_connected(true);
       }},
      {"rate refused",
       [&] {
         m.stream_params["virtual:1"].pps = 200000;
         m.update();
       }},
      {"rate taken",
       [&] {
         m.stream_params["virtual:1"].pps = 40000;
         m.update();
       }},
      {"not allowed any more",
       [&] {
         m.set_allowed_device_ids({});
         m.update();
       }},
      {"opened anew",
       [&] {
         m.set_allowed_device_ids(ids_of({"virtual:1"}));
         m.insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1"));
       }},
      {"replaced", [&] { m.insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1")); }, true},
  };
  std::set<std::uint64_t> seen{m.state_revision()};
  std::string lists = published_lists(dacs);
  std::uint64_t revision = m.state_revision();
  for (const Step& step : steps) {
    step.act();
    const std::string now = published_lists(dacs);
    const std::uint64_t moved = m.state_revision();
    EXPECT_EQ(now == lists, step.same) << step.what << ": " << now;
    if (now != lists) {
      // A value it had before would let the show keep an old list.
      EXPECT_TRUE(seen.insert(moved).second) << step.what;
    }
    EXPECT_GE(moved, revision) << step.what;
    lists = now;
    revision = moved;
  }
}

}  // namespace manager_update_test
}  // namespace quorvexia::runtime::dac
