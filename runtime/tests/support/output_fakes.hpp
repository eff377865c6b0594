// Fakes of what the output stage feeds: DACs that take frames and park
// orders, a raster broker with scripted sessions, NDI senders with real
// mailboxes and PONK senders that keep every path frame they were sent.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/pipeline/output/live_raster.hpp"
#include "runtime/pipeline/output/tick_output.hpp"
#include "runtime/pipeline/services.hpp"

namespace quorvexia::runtime::testing {

struct OutputDacs final : ShowDacs {
  void update() override { calls.push_back("update"); }
  void park_and_disarm_all(pipeline::DisarmReason) override {}
  bool shutdown_and_wait(std::chrono::nanoseconds) override { return true; }
  std::vector<DacState> dac_states() override { return {}; }
  std::vector<dac::DacArmingState> arming_states() override { return {}; }

  bool is_connected_by_name(std::string_view dac) override { return connected.contains(std::string(dac)); }
  bool submit_frame(std::string_view dac, engine::laser::LaserFrame frame,
                    const engine::laser_profile::TravelDwells&,
                    const engine::laser_profile::TravelProfile&) override {
    frame.pad_to_min_points();  // as a session does with short frames
    frames.emplace_back(std::string(dac), std::move(frame));
    return true;
  }
  void submit_park(std::string_view dac) override { parks.emplace_back(dac); }
  std::map<std::string, std::string> legacy_id_migrations() override { return migrations; }
  void set_allowed_device_ids(std::set<std::string> ids) override {
    calls.push_back("allow");
    allowed = std::move(ids);
  }
  void set_stream_params(std::unordered_map<std::string, dac::DacStreamParams> params) override {
    stream_params = std::move(params);
    ++stream_param_sets;
  }
  bool any_armed() override { return armed; }

  std::set<std::string> connected;
  std::vector<std::pair<std::string, engine::laser::LaserFrame>> frames;
  std::vector<std::string> parks;
  std::vector<std::string> calls;
  std::map<std::string, std::string> migrations;
  std::set<std::string> allowed;
  std::unordered_map<std::string, dac::DacStreamParams> stream_params;
  int stream_param_sets = 0;
  bool armed = false;
};

struct FakeNdiSenders final : output::NdiSenders {
  void update_laser(std::uint32_t laser, std::string_view, bool enabled, std::uint32_t, std::uint32_t,
                    std::uint32_t) override {
    if (enabled && !mailboxes.contains(laser)) mailboxes[laser] = std::make_unique<output::PixelMailbox>();
    if (!enabled) mailboxes.erase(laser);
  }
  void cleanup(std::span<const std::uint32_t> ids) override {
    cleanups.emplace_back(ids.begin(), ids.end());
    std::erase_if(mailboxes,
                  [&](const auto& m) { return std::find(ids.begin(), ids.end(), m.first) == ids.end(); });
  }
  output::PixelMailbox* mailbox(std::uint32_t laser) override {
    auto it = mailboxes.find(laser);
    return it == mailboxes.end() ? nullptr : it->second.get();
  }
  void remove(std::uint32_t laser) override {
    removed.push_back(laser);
    mailboxes.erase(laser);
  }
  std::shared_ptr<const output::PixelMailboxState> held(std::uint32_t laser) {
    return mailboxes.at(laser)->load();
  }

  std::map<std::uint32_t, std::unique_ptr<output::PixelMailbox>> mailboxes;
  std::vector<std::vector<std::uint32_t>> cleanups;
  std::vector<std::uint32_t> removed;
};

struct FakeBroker final : output::LiveRasterBroker {
  struct Session {
    int users = 0;
    std::uint64_t id = 0;
    std::uint64_t epoch = 0;
    bool needs_black = false;
    std::optional<output::LivePixels> completed;
  };
  void invalidate_all() override {
    ++generation_;
    ++invalidations;
  }
  std::uint64_t generation() const override { return generation_; }
  void poll() override {}
  void acquire(const output::LiveRasterKey& key) override {
    auto it = find(key);
    if (it == sessions.end()) {
      sessions.emplace_back(key, Session{0, next_id++, 0, false, std::nullopt});
      it = std::prev(sessions.end());
    }
    ++it->second.users;
    log.push_back("acquire " + std::to_string(key.laser_id) + " " + std::to_string(key.width));
  }
  void release(const output::LiveRasterKey& key) override {
    log.push_back("release " + std::to_string(key.laser_id) + " " + std::to_string(key.width));
    auto it = find(key);
    if (it != sessions.end() && --it->second.users == 0) {
      sessions.erase(it);
      log.push_back("drop " + std::to_string(key.laser_id) + " " + std::to_string(key.width));
    }
  }
  void reset_session(const output::LiveRasterKey& key) override {
    log.push_back("reset " + std::to_string(key.laser_id));
    if (auto it = find(key); it != sessions.end()) ++it->second.epoch;
  }
  std::optional<std::uint64_t> session_sequence(const output::LiveRasterKey& key) const override {
    auto it = std::find_if(sessions.begin(), sessions.end(), [&](const auto& s) { return s.first == key; });
    if (it == sessions.end()) return std::nullopt;
    return output::live_sequence(it->second.id, it->second.epoch);
  }
  std::expected<void, std::string> submit(const output::LiveRasterKey& key,
                                          engine::vectorizer::PointFrame frame) override {
    submitted.emplace_back(key.laser_id, std::move(frame));
    if (refuse) return std::unexpected(std::string("rasterizer queue full"));
    return {};
  }
  void handle_disconnect() override { ++disconnects; }
  bool take_needs_black(const output::LiveRasterKey& key) override {
    auto it = find(key);
    return it != sessions.end() && std::exchange(it->second.needs_black, false);
  }
  std::optional<output::LivePixels> take_completed(const output::LiveRasterKey& key) override {
    auto it = find(key);
    if (it == sessions.end()) return std::nullopt;
    return std::exchange(it->second.completed, std::nullopt);
  }

  std::vector<std::pair<output::LiveRasterKey, Session>>::iterator find(const output::LiveRasterKey& key) {
    return std::find_if(sessions.begin(), sessions.end(), [&](const auto& s) { return s.first == key; });
  }

  std::vector<std::pair<output::LiveRasterKey, Session>> sessions;
  std::vector<std::pair<std::uint32_t, engine::vectorizer::PointFrame>> submitted;
  std::vector<std::string> log;
  std::uint64_t generation_ = 0;
  std::uint64_t next_id = 1;
  int invalidations = 0;
  int disconnects = 0;
  bool refuse = false;
};

struct FakePonk final : output::PonkSenders {
  void update_laser(std::uint32_t, std::string_view, bool) override {}
  void send_frame(std::uint32_t laser, engine::PathFrame paths) override {
    sent.emplace_back(laser, std::move(paths));
  }
  void cleanup(std::span<const std::uint32_t> ids) override { cleanups.emplace_back(ids.begin(), ids.end()); }
  std::vector<std::pair<std::uint32_t, engine::PathFrame>> sent;
  std::vector<std::vector<std::uint32_t>> cleanups;
};

// Clips whose revisions and loop counts the test sets.
struct ScriptedClips final : output::RoutedClips {
  std::optional<std::uint64_t> revision(std::uint64_t clip) const override {
    auto it = revisions.find(clip);
    return it == revisions.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::uint64_t> loop_count(std::uint64_t clip) const override {
    auto it = loops.find(clip);
    return it == loops.end() ? std::nullopt : std::optional(it->second);
  }
  std::map<std::uint64_t, std::uint64_t> revisions;
  std::map<std::uint64_t, std::uint64_t> loops;
};

}  // namespace quorvexia::runtime::testing
