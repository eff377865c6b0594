#include "app/shell/window/run_window.hpp"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <atomic>
#include <functional>

#include <chrono>
#include <cstdio>
#include <fstream>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "app/config/dirs.hpp"
#include "app/shell/preview_app.hpp"
#include "app/shell/window/embedded.hpp"
#include "app/shell/window/fonts.hpp"
#include "app/ui/render/gpu_health.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/host/window.hpp"
#include "app/ui/toolkit/memory/store.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "engine/util/log.hpp"
#include "runtime/startup/startup_trace.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app::shell {

namespace {

namespace toolkit = ui::toolkit;
namespace startup_trace = runtime::startup_trace;

// The GPU layer: the window draws with OpenGL, the one back-end.
constexpr const char* kBackends = "GL";
// The toolkit's stored window and widget state, in the data directory.
constexpr const char* kWindowStateFolder = "gui";

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia");
  return l;
}

std::int64_t now_unix() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  return s < 0 ? 0 : s;
}

void print_error(const std::string& text) {
  const std::string line = "Error: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string gl_string(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

// Written just before the window opens; the first frame removes it.
void write_marker(const std::optional<std::filesystem::path>& data) {
  if (!data) return;
  std::error_code ec;
  std::filesystem::create_directories(*data, ec);
  std::ofstream out(*data / PreviewApp::kMarkerFile, std::ios::trunc);
  out << graphics_marker_text(now_unix());
}

}  // namespace

std::optional<toolkit::Image> decode_icon() {
  const auto png = embedded::window_icon_png();
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
  if (!pixels) return std::nullopt;
  toolkit::Image image{w, h, std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(pixels);
  return image;
}

std::string graphics_marker_text(std::int64_t unix_seconds) {
  return "launched_at=" + std::to_string(unix_seconds) + "\nbackends=" + kBackends + "\n";
}

std::string_view device_type_of(std::string_view renderer) {
  return renderer.find("llvmpipe") != std::string_view::npos || renderer.find("softpipe") != std::string_view::npos
             ? "Cpu"
             : "Other";
}

int run_window(WindowLaunch launch) {
  // Window options.
  toolkit::WindowOptions options;
  options.title = "Quorvexia";
  options.app_id = "Quorvexia";
  options.width = 1280;
  options.height = 720;
  options.min_width = 640;
  options.min_height = 480;
  options.icon = decode_icon();
  // GL has no frame-latency setting: the swap interval is the whole of it.
  options.swap_interval = launch.uncapped_fps ? 0 : 1;
  logger().info("Graphics backends: {}", kBackends);

  const auto data = data_dir();
  const std::optional<std::filesystem::path> data_path = data ? std::optional(*data) : std::nullopt;
  startup_trace::mark("window_shell");
  write_marker(data_path);

  toolkit::FontRegistry fonts;
  auto opened = toolkit::WindowHost::open(options, fonts);
  if (!opened) {
    print_error(opened.error());
    return 1;
  }
  std::unique_ptr<toolkit::WindowHost> window = std::move(*opened);

  // The context is current: the adapter as GL names it.
  const std::string renderer = gl_string(GL_RENDERER);
  const std::string vendor = gl_string(GL_VENDOR);
  const std::string version = gl_string(GL_VERSION);
  logger().info("Graphics adapter: {} ({}), driver: {} {}", renderer, "Gl", vendor, version);
  telemetry::analytics::set_gpu_context("Gl", device_type_of(renderer), renderer);
  auto health = ui::render::monitor_device("ui", [](std::string_view kind, std::string_view message) {
    telemetry::analytics::capture(kind, {{"message", std::string(message)}});
  });

  // The application creator.
  startup_trace::mark("gpu_ready");
  if (auto installed = fonts::setup_fonts(fonts); !installed) logger().error("Fonts: {}", installed.error());
  startup_trace::mark("fonts_and_menu");
  const auto config_dir = launch.loaded.configs.prefs.path.parent_path();
  if (config_dir.empty()) {
    print_error("configuration files have a parent directory");
    return 1;
  }
  // The server's threads wake the window: an empty event ends its wait, and
  // the next turn of the loop asks for a frame.
  auto woken = std::make_shared<std::atomic<bool>>(false);
  auto web_api = std::make_unique<WebApiHost>(web_api::WindowFrontend{[woken] {
                                                woken->store(true);
                                                glfwPostEmptyEvent();
                                              }},
                                              config_dir, launch.loaded.configs.prefs.value.web_api,
                                              launch.web_api_port, launch.web_no_auth);
  LaunchArgs args{std::move(web_api), launch.paths,       launch.timeout, launch.virtual_dacs,
                  launch.uncapped_fps, launch.in_window_menu, false};
  ShellSeams seams;
  seams.data_dir = data_path;
  seams.gpu_resources = &window->callback_resources();
  auto app = PreviewApp::launch(std::move(launch.loaded), std::move(args), std::move(seams));

  std::optional<toolkit::MemoryStore> store;
  if (data_path) {
    store.emplace(*data_path / kWindowStateFolder);
    std::error_code ec;
    std::filesystem::create_directories(*data_path / kWindowStateFolder, ec);
    if (auto loaded = store->load(window->ui().memory()); !loaded)
      logger().warn("Window state not read: {}", loaded.error());
  }
  const std::function<void(toolkit::Ui&)> frame = [&](toolkit::Ui& ui) {
    app->update(ui);
    health->poll();
    if (store) (void)store->save_if_due(ui.memory(), ui.now());
  };
  while (window->run_once(frame)) {
    if (woken->exchange(false)) window->ui().request_repaint();
  }
  if (store) (void)store->save_now(window->ui().memory());
  app.reset();
  window.reset();
  return 0;
}

}  // namespace quorvexia::app::shell
