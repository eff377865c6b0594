#include "app/ui/toolkit/host/window.hpp"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>

#include <algorithm>
#include <array>

#include "app/ui/toolkit/host/gl_renderer.hpp"
#include "app/ui/toolkit/paint/cursors.hpp"
#include "app/ui/toolkit/paint/texture_cache.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {
// GLFW reports errors through a callback; the last one is the message an
// opening failure returns.
std::string g_last_error;
void remember_error(int code, const char* text) {
  g_last_error = text ? text : "GLFW error " + std::to_string(code);
}

Modifiers modifiers_of(int mods) { return {static_cast<std::uint8_t>(mods & 0xf)}; }
}  // namespace

struct WindowHost::Impl {
  FontRegistry& fonts;
  GLFWwindow* window = nullptr;
  ImGuiContext* imgui = nullptr;
  std::unique_ptr<Ui> ui;
  std::unique_ptr<GlRenderer> renderer;
  GlTextures gl_textures;
  std::unique_ptr<TextureCache> textures;
  std::array<GLFWcursor*, kCursorIconCount> cursors{};
  CursorIcon shown_cursor = CursorIcon::Default;
  bool input_arrived = false;
  bool close_requested = false;
  Vec2 pointer;

  explicit Impl(FontRegistry& f) : fonts(f) {}
  ~Impl() {
    textures.reset();
    renderer.reset();
    if (imgui) {
      ImGui::SetCurrentContext(imgui);
      ImGui_ImplGlfw_Shutdown();
    }
    ui.reset();
    if (imgui) ImGui::DestroyContext(imgui);
    for (GLFWcursor* c : cursors)
      if (c) glfwDestroyCursor(c);
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
  }

  void push(InputEvent e) {
    ui->input().push(std::move(e));
    input_arrived = true;
  }
  static Impl& of(GLFWwindow* w) { return *static_cast<Impl*>(glfwGetWindowUserPointer(w)); }

  void install_callbacks() {
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int mods) {
      of(w).push(
          KeyEvent{key_from_code(key), action != GLFW_RELEASE, action == GLFW_REPEAT, modifiers_of(mods)});
      // The clipboard keys also arrive as the window's copy, cut and paste
      // requests, which an editor may take for itself.
      if (action == GLFW_RELEASE || (mods & 0xf) != GLFW_MOD_CONTROL) return;
      if (key == GLFW_KEY_C) of(w).push(ClipboardEvent{ClipboardKind::Copy, {}});
      if (key == GLFW_KEY_X) of(w).push(ClipboardEvent{ClipboardKind::Cut, {}});
      if (key == GLFW_KEY_V) {
        const char* text = glfwGetClipboardString(w);
        of(w).push(ClipboardEvent{ClipboardKind::Paste, text ? std::string(text) : std::string()});
      }
    });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) { of(w).push(TextEvent{c}); });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
      Impl& self = of(w);
      self.pointer = {static_cast<float>(x), static_cast<float>(y)};
      self.push(PointerMoved{self.pointer});
    });
    glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
      if (!entered) of(w).push(PointerLeft{});
    });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int mods) {
      if (button < 0 || button >= kPointerButtons) return;
      Impl& self = of(w);
      self.push(PointerButtonEvent{static_cast<PointerButton>(button), action == GLFW_PRESS, self.pointer,
                                   modifiers_of(mods)});
    });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double dx, double dy) {
      of(w).push(WheelEvent{{static_cast<float>(dx), static_cast<float>(dy)}});
    });
    glfwSetDropCallback(window, [](GLFWwindow* w, int count, const char** paths) {
      FilesDropped dropped;
      dropped.paths.assign(paths, paths + count);
      of(w).push(std::move(dropped));
    });
    glfwSetWindowCloseCallback(window, [](GLFWwindow* w) {
      // The app decides in its next frame; the window stays until then.
      glfwSetWindowShouldClose(w, GLFW_FALSE);
      of(w).request_close();
    });
    glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { of(w).ui->request_repaint(); });
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { of(w).ui->request_repaint(); });
  }

  void request_close() {
    close_requested = true;
    push(CloseRequested{});
  }

  void apply_cursor(CursorIcon icon) {
    if (icon == shown_cursor) return;
    shown_cursor = icon;
    glfwSetCursor(window, cursors[static_cast<std::size_t>(icon)]);
  }

  void make_cursors() {
    const std::pair<CursorIcon, int> standard[] = {
        {CursorIcon::Hand, GLFW_HAND_CURSOR},
        {CursorIcon::Text, GLFW_IBEAM_CURSOR},
        {CursorIcon::Crosshair, GLFW_CROSSHAIR_CURSOR},
        {CursorIcon::ResizeHorizontal, GLFW_HRESIZE_CURSOR},
        {CursorIcon::ResizeVertical, GLFW_VRESIZE_CURSOR},
    };
    for (const auto& [icon, shape] : standard)
      cursors[static_cast<std::size_t>(icon)] = glfwCreateStandardCursor(shape);
    for (int i = 0; i < kCursorIconCount; ++i) {
      auto drawn = cursor_image(static_cast<CursorIcon>(i));
      if (!drawn) continue;
      GLFWimage image{drawn->image.width, drawn->image.height, drawn->image.rgba.data()};
      cursors[static_cast<std::size_t>(i)] = glfwCreateCursor(&image, drawn->hot_x, drawn->hot_y);
    }
  }
};

std::expected<std::unique_ptr<WindowHost>, std::string> WindowHost::open(const WindowOptions& options,
                                                                         FontRegistry& fonts) {
  g_last_error.clear();
  glfwSetErrorCallback(remember_error);
  if (!glfwInit())
    return std::unexpected(g_last_error.empty() ? "GLFW could not be initialised" : g_last_error);
  auto impl = std::make_unique<Impl>(fonts);

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  // A lost context is reported (the GPU health monitor reads its reset
  // status) instead of taking the process down.
  glfwWindowHint(GLFW_CONTEXT_ROBUSTNESS, GLFW_LOSE_CONTEXT_ON_RESET);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
  impl->window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!impl->window)
    return std::unexpected(g_last_error.empty() ? "the window could not be created" : g_last_error);
  glfwSetWindowSizeLimits(impl->window, options.min_width, options.min_height, GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  if (options.icon) {
    GLFWimage icon{options.icon->width, options.icon->height,
                   const_cast<unsigned char*>(options.icon->rgba.data())};
    glfwSetWindowIcon(impl->window, 1, &icon);
  }
  glfwMakeContextCurrent(impl->window);
  glfwSwapInterval(options.swap_interval);

  float scale_x = 1.0f, scale_y = 1.0f;
  glfwGetWindowContentScale(impl->window, &scale_x, &scale_y);
  if (auto baked = fonts.bake(scale_x); !baked) return std::unexpected(baked.error());

  impl->imgui = ImGui::CreateContext(fonts.atlas());
  ImGui::SetCurrentContext(impl->imgui);
  impl->ui = std::make_unique<Ui>(impl->imgui);
  impl->ui->set_fonts(&fonts);
  // Our own callbacks feed the input queue; the backend only reads the window.
  if (!ImGui_ImplGlfw_InitForOpenGL(impl->window, false)) return std::unexpected("the window backend failed");
  auto renderer = GlRenderer::create(impl->imgui, fonts);
  if (!renderer) return std::unexpected(renderer.error());
  impl->renderer = std::move(*renderer);
  impl->textures = std::make_unique<TextureCache>(impl->gl_textures);
  impl->ui->set_textures(impl->textures.get());
  impl->install_callbacks();
  impl->make_cursors();
  impl->ui->request_repaint();  // the first frame
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowHost::~WindowHost() = default;

Ui& WindowHost::ui() { return *impl_->ui; }
TextureCache& WindowHost::textures() { return *impl_->textures; }
CallbackResources& WindowHost::callback_resources() { return impl_->renderer->callback_resources(); }
void WindowHost::request_close() { impl_->request_close(); }

void WindowHost::framebuffer_size(int& width, int& height) const {
  glfwGetFramebufferSize(impl_->window, &width, &height);
}

float WindowHost::pixels_per_point() const {
  float x = 1.0f, y = 1.0f;
  glfwGetWindowContentScale(impl_->window, &x, &y);
  return x;
}

void WindowHost::run(const std::function<void(Ui&)>& frame) {
  while (run_once(frame)) {
  }
}

bool WindowHost::run_once(const std::function<void(Ui&)>& frame, std::optional<Duration> max_wait) {
  if (!open_) return false;
  Impl& im = *impl_;
  RepaintScheduler& repaint = im.ui->repaint();
  TimePoint now = Clock::now();
  if (im.input_arrived || repaint.frame_due(now)) {
    glfwPollEvents();
  } else {
    const auto at = repaint.next_frame_at();
    double wait = at ? std::max(0.0, seconds(*at - now)) : kIdleWaitSeconds;
    if (max_wait) wait = std::min(wait, seconds(*max_wait));
    glfwWaitEventsTimeout(wait);
  }
  now = Clock::now();
  if (im.input_arrived) {
    repaint.note_input(now);
    im.input_arrived = false;
  }
  if (!repaint.frame_due(now)) return true;

  const float ppp = pixels_per_point();
  if (auto baked = im.fonts.bake(ppp); baked && *baked) im.renderer->sync_fonts();
  ImGui::SetCurrentContext(im.imgui);
  ImGui_ImplGlfw_NewFrame();
  int width = 0, height = 0;
  glfwGetWindowSize(im.window, &width, &height);
  // After the backend's NewFrame, which wrote the real pointer into the
  // context: begin_frame overrides it with the queue's.
  im.ui->begin_frame({now, {static_cast<float>(width), static_cast<float>(height)}, ppp});
  const bool close_pending = im.close_requested;
  im.close_requested = false;
  frame(*im.ui);
  im.ui->end_frame();

  int fb_width = 0, fb_height = 0;
  glfwGetFramebufferSize(im.window, &fb_width, &fb_height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  im.renderer->render(ImGui::GetDrawData(), fb_width, fb_height);
  const ViewportCommands commands = im.ui->take_viewport_commands();
  if (commands.screenshot) {
    glReadBuffer(GL_BACK);
    auto image = std::make_shared<const Image>(GlRenderer::read_pixels(fb_width, fb_height));
    im.push(ScreenshotEvent{std::move(image)});
  }
  glfwSwapBuffers(im.window);
  im.apply_cursor(im.ui->cursor());

  if (commands.close || (close_pending && !commands.cancel_close)) {
    open_ = false;
    glfwHideWindow(im.window);
  }
  return open_;
}

}  // namespace quorvexia::app::ui::toolkit
