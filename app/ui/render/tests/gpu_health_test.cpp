// The GPU health monitor and filled buffers on the offscreen EGL context.
#include "app/ui/render/gpu_health.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "log_capture.hpp"

namespace gpu_health_test {

namespace render = quorvexia::app::ui::render;
namespace tk = quorvexia::app::ui::toolkit;
namespace log = quorvexia::engine::log;
using quorvexia::engine::test::LogCapture;

struct Reports {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> items;
  render::ErrorReport sink() {
    return [this](std::string_view kind, std::string_view message) {
      std::lock_guard lock(mutex);
      items.emplace_back(kind, message);
    };
  }
};

// A current GL context for the test's thread.
struct Context {
  tk::UiHarness h;
  std::unique_ptr<tk::OffscreenRenderer> gl;
  Context() {
    auto made = tk::OffscreenRenderer::create(h.imgui(), h.fonts(), 64, 64);
    if (made) gl = std::move(*made);
  }
};

std::size_t count(const LogCapture& logs, log::Level level) {
  std::size_t n = 0;
  for (const auto& r : logs.records())
    if (r.level == level && r.logger == "quorvexia::render::gpu_health") ++n;
  return n;
}

TEST(GpuHealth, AnUncheckedInvalidCallIsLoggedAndReportedOnce) {
  Context c;
  ASSERT_TRUE(c.gl);
  LogCapture logs;
  Reports reports;
  auto monitor = render::monitor_device("ui", reports.sink());
  glEnable(0xFFFF);  // no such capability
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
  ASSERT_EQ(reports.items.size(), 1u);
  EXPECT_EQ(reports.items[0].first, "gpu_uncaptured_error");
  EXPECT_EQ(reports.items[0].second.rfind("ui: ", 0), 0u) << reports.items[0].second;
  EXPECT_GT(reports.items[0].second.size(), 4u);
  EXPECT_EQ(count(logs, log::Level::Warn), 1u);
  EXPECT_TRUE(logs.contains(log::Level::Warn, "ui"));
  // The program goes on: the context still works, and a valid call reports nothing.
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(reports.items.size(), 1u);
  EXPECT_FALSE(monitor->poll());
}

TEST(GpuHealth, ALostContextIsLoggedAndReportedOnce) {
  Context c;
  ASSERT_TRUE(c.gl);
  struct Case {
    unsigned status;
    std::string reason;
  };
  const Case cases[] = {{GL_GUILTY_CONTEXT_RESET, "GuiltyContextReset"},
                        {GL_INNOCENT_CONTEXT_RESET, "InnocentContextReset"},
                        {GL_UNKNOWN_CONTEXT_RESET, "UnknownContextReset"}};
  for (const Case& k : cases) {
    LogCapture logs;
    Reports reports;
    unsigned status = GL_NO_ERROR;
    auto monitor = render::monitor_device("rasterizer", reports.sink(), [&] { return status; });
    EXPECT_FALSE(monitor->poll());
    status = k.status;
    EXPECT_TRUE(monitor->poll());
    EXPECT_TRUE(monitor->poll());
    ASSERT_EQ(reports.items.size(), 1u);
    EXPECT_EQ(reports.items[0].first, "gpu_device_lost");
    EXPECT_EQ(reports.items[0].second, "rasterizer: " + k.reason + " the context was reset");
    EXPECT_EQ(count(logs, log::Level::Error), 1u);
    EXPECT_TRUE(logs.contains(log::Level::Error, "GPU device lost (rasterizer): " + k.reason));
  }
}

TEST(GpuHealth, FilledBufferHoldsExactlyItsContents) {
  Context c;
  ASSERT_TRUE(c.gl);
  Reports reports;
  auto monitor = render::monitor_device("ui", reports.sink());
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 17 + 3);
  const GLuint buffer = render::create_buffer_with_contents("test_buffer", GL_STATIC_DRAW, bytes);
  ASSERT_NE(buffer, 0u);
  glBindBuffer(GL_COPY_READ_BUFFER, buffer);
  GLint size = 0, mapped = 1;
  glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
  glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_MAPPED, &mapped);
  EXPECT_EQ(size, 16);
  EXPECT_EQ(mapped, GL_FALSE);
  std::array<std::uint8_t, 16> back{};
  glGetBufferSubData(GL_COPY_READ_BUFFER, 0, 16, back.data());
  EXPECT_EQ(back, bytes);
  glDeleteBuffers(1, &buffer);
  EXPECT_TRUE(reports.items.empty());
}

}  // namespace gpu_health_test
