// The program's window: a GLFW window with an OpenGL 3.3 core context, the
// renderer's GLFW and OpenGL backends, and the event loop. The loop waits
// for input or the next repaint deadline (glfwWaitEventsTimeout, the only
// place the GUI thread waits), feeds the window's events into the input
// queue, runs the app's frame, renders and swaps, and carries out the
// frame's viewport commands: close, cancel close, screenshot (answered in
// the next frame's queue).
//
// One window per process; GLFW is initialised by open() and never by the
// headless program.
//
// Thread ownership: the thread that opened it (the GUI thread).
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/toolkit/core/clock.hpp"
#include "app/ui/toolkit/core/image.hpp"
#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui::toolkit {

class CallbackResources;
class FontRegistry;
class TextureCache;

struct WindowOptions {
  std::string title = "Quorvexia";
  // The window class the desktop groups windows by.
  std::string app_id = "quorvexia";
  int width = 1280;
  int height = 800;
  int min_width = 640;
  int min_height = 400;
  std::optional<Image> icon;
  // 1: wait for the display's refresh when swapping; 0: do not.
  int swap_interval = 1;
};

class WindowHost {
 public:
  // Longest wait without a repaint deadline; waking changes nothing unless
  // input came.
  static constexpr double kIdleWaitSeconds = 1.0;

  // Opens the window. Fails with GLFW's own error text (no display, no
  // OpenGL 3.3).
  static std::expected<std::unique_ptr<WindowHost>, std::string> open(const WindowOptions& options,
                                                                      FontRegistry& fonts);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  Ui& ui();
  TextureCache& textures();
  // The GPU paint callbacks' resources of this window's GL context.
  CallbackResources& callback_resources();
  // Runs frames until the window closes.
  void run(const std::function<void(Ui&)>& frame);
  // One turn of the loop: waits for input or the next deadline (at most
  // `max_wait`), then runs a frame if one is due. False once the window is closed.
  bool run_once(const std::function<void(Ui&)>& frame, std::optional<Duration> max_wait = std::nullopt);
  bool is_open() const { return open_; }
  // As the window's close button: the next frame sees CloseRequested and may cancel.
  void request_close();
  // The framebuffer's size in pixels.
  void framebuffer_size(int& width, int& height) const;
  float pixels_per_point() const;

  struct Impl;

 private:
  explicit WindowHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  bool open_ = true;
};

}  // namespace quorvexia::app::ui::toolkit
