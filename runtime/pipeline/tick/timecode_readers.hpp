// The show's timecode readers over the sync decoders: MTC events from a
// source (the MIDI input's timecode queue) go through one MtcManager each
// tick; the signal counts as present while the manager is locked.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "runtime/pipeline/tick/show_inputs.hpp"
#include "sync/mtc/mtc.hpp"

namespace quorvexia::runtime {

// Where the MTC messages received since the last tick come from.
class MtcEventSource {
 public:
  virtual ~MtcEventSource() = default;
  // Appends the events received since the last call, oldest first.
  virtual void drain(std::vector<sync::MtcEvent>& out) = 0;
};

// A source that never receives anything.
class NoMtcEvents final : public MtcEventSource {
 public:
  void drain(std::vector<sync::MtcEvent>&) override {}
};

class SyncTimecodeReaders final : public TimecodeReaders {
 public:
  explicit SyncTimecodeReaders(std::shared_ptr<MtcEventSource> mtc);

  std::optional<ExternalTimecode> poll_ltc() override { return std::nullopt; }
  bool ltc_signal_present() const override { return false; }
  std::optional<ExternalTimecode> drain_mtc(::quorvexia::dac::Instant now) override;
  bool mtc_signal_present() const override { return mtc_.status == sync::LtcSignalStatus::Locked; }

  const sync::MtcManager& mtc() const { return mtc_; }

 private:
  std::shared_ptr<MtcEventSource> mtc_source_;
  sync::MtcManager mtc_;
  std::vector<sync::MtcEvent> events_;  // reused from tick to tick
};

}  // namespace quorvexia::runtime
