// GPU failures that no call returns, made visible: a monitor on a GL context
// logs and reports the errors the driver signals on its own (an invalid call
// no one checked) and the loss of the context, and the program goes on.
//
//   auto health = monitor_device("ui", report);   // the context is current
//   ... each frame: health->poll();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorvexia::app::ui::render {

inline constexpr std::string_view kDeviceLostKind = "gpu_device_lost";
inline constexpr std::string_view kUncapturedErrorKind = "gpu_uncaptured_error";

// Sends an exception report (kind, message). Called from whichever thread the
// driver reports on; must be thread-safe and must not block.
using ErrorReport = std::function<void(std::string_view kind, std::string_view message)>;

// The reset status of the context (GL_NO_ERROR while it is fine).
using ResetStatus = std::function<unsigned()>;

class DeviceMonitor {
 public:
  ~DeviceMonitor();
  DeviceMonitor(const DeviceMonitor&) = delete;
  DeviceMonitor& operator=(const DeviceMonitor&) = delete;

  // Once per frame by the context's owner: reports the loss of the context,
  // once. Returns whether the context is lost.
  bool poll();
  std::string_view label() const { return label_; }

  // Called by the driver's debug output (public for the callback only).
  void on_debug_message(unsigned type, std::string_view message) const;

 private:
  friend std::unique_ptr<DeviceMonitor> monitor_device(std::string_view, ErrorReport, ResetStatus);
  DeviceMonitor(std::string_view label, ErrorReport report, ResetStatus status)
      : label_(label), report_(std::move(report)), status_(std::move(status)) {}

  std::string label_;
  ErrorReport report_;
  ResetStatus status_;
  bool lost_ = false;
};

// Monitors the GL context current on this thread: its debug output
// (synchronous) reports error messages, and poll() reads its reset status.
// `status` replaces the driver's reset status (tests); without it the
// context's own is read where the driver offers it. The monitor must outlive
// the context's use; it detaches its callback when destroyed.
std::unique_ptr<DeviceMonitor> monitor_device(std::string_view label, ErrorReport report, ResetStatus status = {});

// A buffer object holding `contents`, labelled, bound nowhere afterwards.
// `usage` is the GL usage hint (GL_STATIC_DRAW...). Returns the buffer name.
unsigned create_buffer_with_contents(std::string_view label, unsigned usage,
                                     std::span<const std::uint8_t> contents);

}  // namespace quorvexia::app::ui::render
