// The DAC manager behind the show thread's DAC interface.
#pragma once

#include <memory>

#include "runtime/dac/connection.hpp"
#include "runtime/pipeline/services.hpp"

namespace quorvexia::runtime {

class ManagedDacs final : public ShowDacs {
 public:
  explicit ManagedDacs(std::unique_ptr<dac::DacManager> manager) : manager_(std::move(manager)) {}

  void update() override { manager_->update(); }
  void park_and_disarm_all(pipeline::DisarmReason reason) override { manager_->park_and_disarm_all(reason); }
  bool shutdown_and_wait(std::chrono::nanoseconds limit) override {
    return manager_->shutdown_and_wait(limit);
  }
  std::vector<DacState> dac_states() override;
  std::vector<dac::DacArmingState> arming_states() override { return manager_->arming_states(); }
  std::optional<std::uint64_t> state_revision() override { return manager_->state_revision(); }
  bool arm_dac(std::string_view name) override { return manager_->arm_dac(name); }
  void park_and_disarm(std::string_view name, pipeline::DisarmReason reason) override;
  bool is_connected_by_name(std::string_view name) override { return manager_->is_connected_by_name(name); }
  void stop_output(std::string_view name) override { manager_->stop_output(name); }
  std::vector<dac::DacDevice> devices() override { return manager_->known_devices(); }
  void set_enabled_types(const ::quorvexia::dac::EnabledDacTypes& types) override {
    manager_->set_enabled_types(types);
  }

  bool submit_frame(std::string_view name, engine::laser::LaserFrame frame,
                    const engine::laser_profile::TravelDwells& dwells,
                    const engine::laser_profile::TravelProfile& travel) override {
    return manager_->submit_frame(name, std::move(frame), dwells, travel);
  }
  void submit_park(std::string_view name) override;
  std::map<std::string, std::string> legacy_id_migrations() override;
  void set_allowed_device_ids(std::set<std::string> ids) override {
    manager_->set_allowed_device_ids(std::move(ids));
  }
  void set_stream_params(std::unordered_map<std::string, dac::DacStreamParams> params) override {
    manager_->stream_params = std::move(params);
  }
  bool any_armed() override { return manager_->any_armed(); }
  std::shared_ptr<const dac::ObserverMap> observers() override { return manager_->observers(); }

  dac::DacManager& manager() { return *manager_; }

 private:
  std::unique_ptr<dac::DacManager> manager_;
};

}  // namespace quorvexia::runtime
