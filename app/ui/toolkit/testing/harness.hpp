// Runs views without a window: a renderer context with the test font atlas
// (DejaVu Sans), a fixed display size and a fixed time step, no GPU. Input is
// injected between frames and arrives in the next frame's queue, exactly as
// the window's callbacks deliver it.
//
//   UiHarness h;
//   h.pointer_to({50, 20});
//   h.press();
//   h.step([&](Ui& ui) { r = ui.interact(rect, id, Sense::click()); });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/paint/recorder.hpp"
#include "app/ui/toolkit/paint/texture_cache.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

struct ImDrawData;

namespace quorvexia::app::ui::toolkit {

class UiHarness {
 public:
  // The family every harness has, baked at kDefaultSize.
  static constexpr const char* kFamily = "sans";
  static constexpr float kDefaultSize = 14.0f;

  struct Options {
    Vec2 display_size{1280.0f, 720.0f};
    double time_step = 1.0 / 60.0;
    float pixels_per_point = 1.0f;
    // Records drawn texts and fills (off for benchmarks: the record allocates).
    bool record = true;
  };

  UiHarness();
  explicit UiHarness(Options options);
  ~UiHarness();
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  // Runs one frame: bakes fonts asked for by the previous frame, delivers the
  // injected input, calls `frame`, finishes the frame (draw data ready).
  void step(const std::function<void(Ui&)>& frame);
  // A GPU renderer drawing the harness's frames uploads the glyph atlas
  // through `upload` whenever the fonts were baked, before the frame.
  void set_font_upload(std::function<void()> upload) { font_upload_ = std::move(upload); }
  // Lets `seconds` pass before the next frame, on top of the time step.
  void advance(double seconds);

  // ---- input for the next frame ---------------------------------------------
  void push(InputEvent event) { ui_->input().push(std::move(event)); }
  void pointer_to(Vec2 position);
  void press(PointerButton button = PointerButton::Primary);
  void release(PointerButton button = PointerButton::Primary);
  void key(Key key, Modifiers modifiers = {});  // press and release
  void key_down(Key key, Modifiers modifiers = {});
  void key_up(Key key, Modifiers modifiers = {});
  void type(std::string_view utf8);
  void wheel(Vec2 delta);

  Ui& ui() { return *ui_; }
  UiMemory& memory() { return ui_->memory(); }
  FontRegistry& fonts() { return *fonts_; }
  // Textures live in memory: tests read back what was uploaded.
  TextureCache& textures() { return textures_; }
  const MemoryTextures& texture_memory() const { return texture_memory_; }
  const DrawRecorder& drawn() const { return recorder_; }
  // The last frame's draw data.
  ImDrawData* draw_data() const;
  ImGuiContext* imgui() const { return imgui_; }
  TimePoint now() const { return now_; }
  Vec2 pointer() const { return pointer_; }

 private:
  Options options_;
  std::unique_ptr<FontRegistry> fonts_;
  MemoryTextures texture_memory_;
  TextureCache textures_{texture_memory_};
  ImGuiContext* imgui_ = nullptr;
  std::unique_ptr<Ui> ui_;
  DrawRecorder recorder_;
  TimePoint now_{};
  bool stepped_ = false;
  std::function<void()> font_upload_;
  Vec2 pointer_;
  Modifiers modifiers_;
};

}  // namespace quorvexia::app::ui::toolkit
