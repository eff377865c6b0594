// BackendKind: one owned driver of either feeding kind. It guards the rule
// that a FrameSwap driver goes with the UsbFrameSwap output model and a Fifo
// driver with every other model: checked when it is made and again around
// every connection, because a driver's caps may change when it connects.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "dac/backend/backend.hpp"

namespace quorvexia::dac {

class BackendKind {
 public:
  enum class Kind : std::uint8_t { Fifo, FrameSwap };

  // Refuse (and drop, untouched) a driver whose caps name the other kind's
  // model: "backend kind Fifo disagrees with output model UsbFrameSwap".
  static Result<BackendKind> fifo(std::unique_ptr<FifoBackend> driver);
  static Result<BackendKind> frame_swap(std::unique_ptr<FrameSwapBackend> driver);

  BackendKind(BackendKind&&) noexcept = default;
  BackendKind& operator=(BackendKind&&) noexcept = default;
  ~BackendKind();

  Kind kind() const { return static_cast<Kind>(driver_.index()); }
  // "Fifo" or "FrameSwap".
  std::string_view label() const { return kind_label(kind()); }
  static std::string_view kind_label(Kind kind) { return kind == Kind::Fifo ? "Fifo" : "FrameSwap"; }

  DacBackend& driver();
  const DacBackend& driver() const;
  FifoBackend* as_fifo();
  FrameSwapBackend* as_frame_swap();
  const FifoBackend* as_fifo() const;

  // Whether the kind agrees with the output model the driver reports now.
  bool agrees_with_model() const;
  // "backend kind {} disagrees with output model {:?}" for the current caps.
  Error mismatch_error() const;

  // Checks the rule, connects the driver, and checks the rule again with
  // the caps it reports once connected (disconnecting it on a violation).
  Result<> connect();
  // set_shutter(false), then disconnect; both results ignored.
  void close_and_disconnect();

  // The DacBackend operations, whatever the kind.
  DacType dac_type() const { return driver().dac_type(); }
  const DacCapabilities& caps() const { return driver().caps(); }
  Result<> disconnect() { return driver().disconnect(); }
  bool is_connected() const { return driver().is_connected(); }
  Result<> stop() { return driver().stop(); }
  Result<> set_shutter(bool open) { return driver().set_shutter(open); }
  bool device_stopped() const { return driver().device_stopped(); }

 private:
  using Variant = std::variant<std::unique_ptr<FifoBackend>, std::unique_ptr<FrameSwapBackend>>;
  explicit BackendKind(Variant driver) : driver_(std::move(driver)) {}

  Variant driver_;
};

// The text of a kind/model mismatch.
std::string kind_mismatch_text(BackendKind::Kind kind, OutputModel model);

}  // namespace quorvexia::dac
