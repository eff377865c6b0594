#include "app/ui/render/gpu_health.hpp"

#include <epoxy/gl.h>

#include <cstring>

#include "engine/util/log.hpp"

namespace quorvexia::app::ui::render {

namespace {

namespace log = engine::log;

const log::Logger& logger() {
  static const auto& l = log::get("quorvexia::render::gpu_health");
  return l;
}

std::string_view reset_reason(GLenum status) {
  switch (status) {
    case GL_GUILTY_CONTEXT_RESET:
      return "GuiltyContextReset";
    case GL_INNOCENT_CONTEXT_RESET:
      return "InnocentContextReset";
    default:
      return "UnknownContextReset";
  }
}

void GLAPIENTRY debug_callback(GLenum, GLenum type, GLuint, GLenum, GLsizei length, const GLchar* message,
                               const void* user) {
  const std::string_view text = length >= 0 ? std::string_view(message, static_cast<std::size_t>(length))
                                            : std::string_view(message);
  static_cast<const DeviceMonitor*>(user)->on_debug_message(type, text);
}

GLenum driver_reset_status() {
  if (epoxy_gl_version() >= 45) return glGetGraphicsResetStatus();
  if (epoxy_has_gl_extension("GL_KHR_robustness")) return glGetGraphicsResetStatusKHR();
  if (epoxy_has_gl_extension("GL_ARB_robustness")) return glGetGraphicsResetStatusARB();
  return GL_NO_ERROR;
}

}  // namespace

DeviceMonitor::~DeviceMonitor() {
  if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")) glDebugMessageCallback(nullptr, nullptr);
}

void DeviceMonitor::on_debug_message(unsigned type, std::string_view message) const {
  // Only errors count: performance hints and notes are no failure.
  if (type != GL_DEBUG_TYPE_ERROR) return;
  logger().warn("Uncaptured GPU error on device {}, continuing: {}", label_, message);
  if (report_) report_(kUncapturedErrorKind, label_ + ": " + std::string(message));
}

bool DeviceMonitor::poll() {
  if (lost_) return true;
  const GLenum status = status_ ? static_cast<GLenum>(status_()) : driver_reset_status();
  if (status == GL_NO_ERROR) return false;
  lost_ = true;
  const std::string_view reason = reset_reason(status);
  constexpr std::string_view kMessage = "the context was reset";
  logger().error("GPU device lost ({}): {} {}", label_, reason, kMessage);
  if (report_) report_(kDeviceLostKind, label_ + ": " + std::string(reason) + " " + std::string(kMessage));
  return true;
}

std::unique_ptr<DeviceMonitor> monitor_device(std::string_view label, ErrorReport report, ResetStatus status) {
  std::unique_ptr<DeviceMonitor> monitor(new DeviceMonitor(label, std::move(report), std::move(status)));
  if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")) {
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous: the message arrives in the failing call, on its thread.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(debug_callback, monitor.get());
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
  } else {
    logger().warn("GPU device {} offers no debug output; its uncaptured errors go unseen", monitor->label_);
  }
  return monitor;
}

unsigned create_buffer_with_contents(std::string_view label, unsigned usage,
                                     std::span<const std::uint8_t> contents) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
  const auto size = static_cast<GLsizeiptr>(contents.size());
  glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, usage);
  if (size > 0) {
    void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    // A range that cannot be mapped leaves the buffer without its contents;
    // the driver's error reaches the monitor.
    if (mapped != nullptr) {
      std::memcpy(mapped, contents.data(), contents.size());
      glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
  }
  if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug"))
    glObjectLabel(GL_BUFFER, buffer, static_cast<GLsizei>(label.size()), label.data());
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  return buffer;
}

}  // namespace quorvexia::app::ui::render
