// The toolkit's per-window context: widget memory, the frame's input,
// pointer interaction, layers (popups, modals, foreground), repaint requests,
// the cursor and the viewport commands. One per window; views receive it by
// reference for the frame.
//
// A frame: the host fills the input queue, calls begin_frame (which hands the
// input to the renderer's context and starts its frame), runs the app's
// frame, then end_frame (which finishes the renderer's frame; the draw data
// is then ready).
//
// Thread ownership: the GUI thread only. The GUI thread never blocks here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/ui/toolkit/core/clock.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/input/queue.hpp"
#include "app/ui/toolkit/input/response.hpp"
#include "app/ui/toolkit/memory/memory.hpp"
#include "app/ui/toolkit/timing/repaint.hpp"

struct ImDrawList;
struct ImGuiContext;

namespace quorvexia::app::ui::toolkit {

class FontRegistry;
class TextureCache;
class DrawRecorder;
struct GpuCallbackEntry;

enum class CursorIcon : std::uint8_t {
  Default,
  Hand,
  Grab,
  Grabbing,
  Copy,
  NotAllowed,
  ResizeHorizontal,
  ResizeVertical,
  ResizeNwse,
  ResizeNesw,
  Crosshair,
  Text,
};
inline constexpr int kCursorIconCount = 12;

// Layers from bottom to top. Popups and modals block the pointer for
// everything below them; the foreground (tooltips, drag overlays) blocks
// nothing.
enum class Layer : std::uint8_t { Base, Popup, Modal, Foreground };

// Requests to the window, carried out by the host after the frame.
struct ViewportCommands {
  bool close = false;
  bool cancel_close = false;
  bool screenshot = false;
};

struct FrameInfo {
  TimePoint now{};
  Vec2 display_size{1280.0f, 720.0f};
  float pixels_per_point = 1.0f;
};

class Ui {
 public:
  // Pointer movement beyond which a press becomes a drag.
  static constexpr float kDragThreshold = 3.0f;
  // Longest gap between the clicks of a double (and triple) click, and
  // their largest distance.
  static constexpr double kMultiClickSeconds = 0.3;
  static constexpr float kMultiClickDistance = 6.0f;

  // `imgui` is the renderer's context this window draws with.
  explicit Ui(ImGuiContext* imgui);
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // ---- the frame -------------------------------------------------------------
  void begin_frame(const FrameInfo& info);
  void end_frame();

  TimePoint now() const { return info_.now; }
  // Seconds since the previous frame (1/60 for the first).
  double dt() const { return dt_; }
  std::uint64_t frame() const { return repaint_.frame(); }
  Rect display_rect() const { return {{0, 0}, info_.display_size}; }
  float pixels_per_point() const { return info_.pixels_per_point; }
  ImGuiContext* imgui() const { return imgui_; }

  // ---- services ----------------------------------------------------------------
  UiMemory& memory() { return memory_; }
  InputQueue& input() { return input_; }
  RepaintScheduler& repaint() { return repaint_; }
  void request_repaint() { repaint_.request_repaint(); }
  void request_repaint_after(Duration d) { repaint_.request_repaint_after(d); }
  FontRegistry* fonts() const { return fonts_; }
  void set_fonts(FontRegistry* fonts) { fonts_ = fonts; }
  TextureCache* textures() const { return textures_; }
  void set_textures(TextureCache* textures) { textures_ = textures; }
  DrawRecorder* recorder() const { return recorder_; }
  void set_recorder(DrawRecorder* recorder) { recorder_ = recorder; }

  // ---- pointer and keyboard state -----------------------------------------------
  std::optional<Vec2> pointer() const {
    return pointer_.known ? std::optional<Vec2>(pointer_.position) : std::nullopt;
  }
  bool pointer_down(PointerButton b) const { return pointer_.down[index(b)]; }
  bool pointer_pressed(PointerButton b) const { return pointer_.pressed[index(b)]; }
  bool pointer_released(PointerButton b) const { return pointer_.released[index(b)]; }
  // Where this frame's press and release of `b` happened (valid when they did).
  Vec2 press_position(PointerButton b) const { return pointer_.press_position[index(b)]; }
  Vec2 release_position(PointerButton b) const { return pointer_.release_position[index(b)]; }
  Vec2 wheel() const { return pointer_.wheel; }
  Modifiers modifiers() const { return modifiers_; }
  bool key_down(Key key) const;

  // ---- interaction ------------------------------------------------------------
  Response interact(Rect rect, Id id, Sense sense);
  // The widget being dragged this frame, and the one holding keyboard focus.
  Id dragged() const { return dragged_; }
  // The drag in progress, readable before any widget of the frame ran: the
  // widget and when its press began; it lasts from the frame the pointer
  // passed the threshold until the release.
  struct Drag {
    Id id;
    TimePoint pressed_at{};
  };
  std::optional<Drag> drag_in_progress() const {
    if (!active_.dragging) return std::nullopt;
    return Drag{active_.id, active_.time};
  }
  Id focused() const { return focused_; }
  void request_focus(Id id) { focused_ = id; }
  void surrender_focus(Id id) {
    if (focused_ == id) focused_ = {};
  }
  // Whether the point is covered by a layer above the current one.
  bool blocked(Vec2 p) const;
  // Whether a widget of the current layer could take the pointer at `p`.
  bool reachable(Vec2 p, Rect rect) const { return rect.contains(p) && clip_.contains(p) && !blocked(p); }

  // ---- layers, clipping and drawing -------------------------------------------
  // Starts an area of `layer` at `rect`; paints and interactions until
  // end_area belong to it. Areas of one layer stack in call order.
  void begin_area(Id id, Rect rect, Layer layer, bool blocks_pointer = true);
  void end_area();
  Layer layer() const;
  // The area's rectangle drawn last frame, if it was drawn.
  std::optional<Rect> last_area_rect(Id id) const;
  // Clips interaction and drawing to `rect` (within the current clip) until pop_clip.
  void push_clip(Rect rect);
  void pop_clip();
  Rect clip() const { return clip_; }
  // Where the current area draws.
  ImDrawList* draw_list() const;

  // ---- GPU paint callbacks (paint/gpu_callback.hpp) --------------------------
  // Keeps the entry until the next frame starts, numbered in the order kept.
  const GpuCallbackEntry& keep_gpu_callback(GpuCallbackEntry entry);
  // This frame's callbacks in the order added.
  std::span<const std::unique_ptr<GpuCallbackEntry>> gpu_callbacks() const { return gpu_callbacks_; }

  // ---- window ----------------------------------------------------------------
  void set_cursor(CursorIcon icon) { cursor_ = icon; }
  CursorIcon cursor() const { return cursor_; }
  ViewportCommands& viewport() { return viewport_; }
  // The host takes the commands after the frame.
  ViewportCommands take_viewport_commands() { return std::exchange(viewport_, {}); }

 private:
  static std::size_t index(PointerButton b) { return static_cast<std::size_t>(b); }
  void read_input();

  struct PointerState {
    bool known = false;
    Vec2 position;
    std::array<bool, kPointerButtons> down{};
    std::array<bool, kPointerButtons> pressed{};
    std::array<bool, kPointerButtons> released{};
    std::array<Vec2, kPointerButtons> press_position{};
    std::array<Vec2, kPointerButtons> release_position{};
    Vec2 wheel;
  };
  struct Active {
    Id id;
    PointerButton button = PointerButton::Primary;
    Vec2 origin;
    TimePoint time{};
    bool dragging = false;
    Vec2 last;
    bool seen = false;
  };
  struct AreaRecord {
    Id id;
    Rect rect;
    int order = 0;
    bool blocks = true;
  };
  struct OpenArea {
    Layer layer;
    int order;
    Rect saved_clip;
  };

  ImGuiContext* imgui_;
  FrameInfo info_;
  double dt_ = 1.0 / 60.0;
  bool first_frame_ = true;
  UiMemory memory_;
  InputQueue input_;
  RepaintScheduler repaint_;
  FontRegistry* fonts_ = nullptr;
  TextureCache* textures_ = nullptr;
  DrawRecorder* recorder_ = nullptr;

  PointerState pointer_;
  Modifiers modifiers_;
  std::array<bool, kKeyCodeLimit> keys_down_{};
  Active active_;
  std::array<bool, kPointerButtons> press_claimed_{};
  Id dragged_;
  Id focused_;
  Id last_click_id_;
  TimePoint last_click_time_{};
  Vec2 last_click_position_;
  int click_count_ = 0;

  std::vector<AreaRecord> areas_;
  std::vector<AreaRecord> last_areas_;
  std::vector<OpenArea> open_areas_;
  std::array<int, 4> layer_sequence_{};
  int current_order_ = 0;
  Rect clip_ = Rect::everything();
  std::vector<Rect> clip_stack_;

  CursorIcon cursor_ = CursorIcon::Default;
  ViewportCommands viewport_;
  std::vector<std::unique_ptr<GpuCallbackEntry>> gpu_callbacks_;
};

}  // namespace quorvexia::app::ui::toolkit
