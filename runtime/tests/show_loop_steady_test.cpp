// The show loop on two virtual lasers through the real DAC manager: once
// warm, a pass takes no lock of the project's lock types and allocates
// nothing; a DAC that connects or arms between passes is in the state the
// next pass publishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/util/lock_count.hpp"
#include "engine/util/thread.hpp"
#include "runtime/dac/connection/observer.hpp"
#include "runtime/pipeline/loop/handle.hpp"
#include "runtime/pipeline/output/show_dacs.hpp"
#include "support/eventually.hpp"
#include "support/manager_rig.hpp"
#include "support/manual_clock.hpp"
#include "testing/alloc_counter.hpp"

namespace show_loop_steady_test {

namespace rt = quorvexia::runtime;
using rt::testing::eventually;

struct VirtualShow {
  VirtualShow() {
    rt::dac::DacManagerOptions options;
    options.virtual_dacs = *rt::dac::VirtualDacConfig::parse("2");
    options.clock = clock.get();
    auto rig = rt::testing::manager_rig(std::move(options));
    manager = rig.manager.get();
    lists.emplace(std::move(rig.lists));
    rt::PipelineConfig config;
    for (std::uint32_t id : {1u, 2u}) {
      quorvexia::engine::laser::Laser laser;
      laser.id = id;
      laser.name = "Laser " + std::to_string(id);
      laser.dac = "virtual:" + std::to_string(id);
      config.lasers.push_back(std::move(laser));
    }
    rt::PipelineServices services;
    services.dacs = std::make_unique<rt::ManagedDacs>(std::move(rig.manager));
    services.clock = clock.get();
    pipeline = rt::Pipeline::with_services(std::move(config), std::move(services));
    auto [tx, rx] = rt::make_command_channel();
    auto [stx, srx] = rt::make_state_channel();
    sender.emplace(std::move(tx), stats);
    commands.emplace(std::move(rx));
    states.emplace(std::move(stx));
    state_reader.emplace(std::move(srx));
  }
  ~VirtualShow() { pipeline->services.dacs->shutdown_and_wait(std::chrono::seconds(5)); }

  // One pass at the next tick deadline; the state it published, if any.
  std::optional<rt::PipelineState> pass() {
    clock->advance(pipeline->frame_period());
    rt::Pipeline::LoopIo io{*commands, *states, *stats, stop};
    EXPECT_TRUE(pipeline->run_pass(io));
    auto state = state_reader->try_receive();
    return state ? std::optional<rt::PipelineState>(std::move(*state)) : std::nullopt;
  }
  rt::dac::OutputObserver& observer(std::string_view id) {
    return *manager->entry_with_id_for_name(id)->second->observer;
  }
  void list_devices(const std::vector<std::string>& ids) {
    ASSERT_TRUE(lists->send(rt::testing::device_list(ids)).has_value());
  }

  std::shared_ptr<rt::testing::ManualClock> clock = std::make_shared<rt::testing::ManualClock>();
  rt::dac::DacManager* manager = nullptr;
  std::optional<quorvexia::engine::Sender<rt::dac::DeviceList>> lists;
  std::unique_ptr<rt::Pipeline> pipeline;
  std::shared_ptr<rt::CommandQueueStats> stats = std::make_shared<rt::CommandQueueStats>();
  std::optional<rt::CommandSender> sender;
  std::optional<rt::CommandReceiver> commands;
  std::optional<rt::StateSender> states;
  std::optional<rt::StateReceiver> state_reader;
  std::atomic<bool> stop{false};
};

const rt::DacState* dac_in(const rt::PipelineState& state, std::string_view id) {
  const auto it = std::find_if(state.dacs->begin(), state.dacs->end(),
                               [&](const rt::DacState& d) { return d.device.stable_id == id; });
  return it == state.dacs->end() ? nullptr : &*it;
}

bool armed_in(const rt::PipelineState& state, std::string_view id) {
  return std::any_of(state.dac_arming->begin(), state.dac_arming->end(),
                     [&](const auto& a) { return a.dac_name == id && a.armed; });
}

TEST(ShowLoopSteady, AWarmPassTakesNoLockAndAllocatesNothing) {
  VirtualShow show;
  show.list_devices({"virtual:1", "virtual:2"});
  ASSERT_TRUE(eventually([&] {
    show.pass();
    return show.manager->entry_count() == 2;
  }));
  ASSERT_TRUE(show.manager->arm_dac("virtual:1"));
  // The points an observer has taken into its window so far.
  const auto captured = [](rt::dac::OutputObserver& observer) {
    std::lock_guard lock(observer.reader_lock);
    return observer.reader->points_seen;
  };
  rt::dac::OutputObserver& first = show.observer("virtual:1");
  rt::dac::OutputObserver& second = show.observer("virtual:2");
  ASSERT_TRUE(first.reader && second.reader);

  // On a thread that logs as the show thread does, so a pass that happens
  // to run slow reports it without allocating.
  std::size_t allocations = 0, passes = 0, published = 0;
  std::uint64_t locks = 0;
  quorvexia::engine::spawn_realtime("steady-show", [&] {
    for (int i = 0; i < 120; ++i) show.pass();  // caches, tables and rings at their size
    // Passes until both sessions have put out enough points for the
    // observers' windows to have grown and dropped many times over.
    const std::uint64_t start1 = captured(first);
    const std::uint64_t start2 = captured(second);
    const std::size_t allocations_before = quorvexia::heap::thread_allocations();
    const std::uint64_t locks_before = quorvexia::engine::lock_count::thread_taken();
    constexpr std::uint64_t kThrough = 20000;
    while (passes < 300 || captured(first) - start1 < kThrough || captured(second) - start2 < kThrough) {
      if (show.pass()) ++published;
      ++passes;
    }
    allocations = quorvexia::heap::thread_allocations() - allocations_before;
    locks = quorvexia::engine::lock_count::thread_taken() - locks_before;
  }).join();
  EXPECT_EQ(allocations, 0u) << passes << " passes";
  EXPECT_EQ(locks, 0u) << passes << " passes";
  EXPECT_EQ(published, passes);
}

TEST(ShowLoopSteady, ADacConnectedOrArmedBetweenPassesIsInTheNextState) {
  VirtualShow show;
  show.list_devices({"virtual:1"});
  ASSERT_TRUE(eventually([&] {
    show.pass();
    return show.manager->entry_count() == 1;
  }));
  for (int i = 0; i < 5; ++i) show.pass();

  // The pass whose update takes the opened session publishes it.
  show.list_devices({"virtual:1", "virtual:2"});
  bool seen = false;
  ASSERT_TRUE(eventually([&] {
    auto state = show.pass();
    if (show.manager->entry_count() < 2) return false;
    EXPECT_TRUE(state);
    const rt::DacState* second = state ? dac_in(*state, "virtual:2") : nullptr;
    seen = second != nullptr && second->connected;
    return true;
  }));
  EXPECT_TRUE(seen);

  for (const char* id : {"virtual:2", "virtual:1"}) {
    ASSERT_TRUE(show.manager->arm_dac(id));
    auto state = show.pass();
    ASSERT_TRUE(state);
    EXPECT_TRUE(armed_in(*state, id)) << id;
  }
  show.manager->park_and_disarm_all(rt::pipeline::DisarmReason::UserRequest);
  auto state = show.pass();
  ASSERT_TRUE(state);
  EXPECT_FALSE(armed_in(*state, "virtual:1"));
  EXPECT_FALSE(armed_in(*state, "virtual:2"));
}

}  // namespace show_loop_steady_test
