#include "app/ui/toolkit/core/ui.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "app/ui/toolkit/paint/gpu_callback.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {
constexpr ImGuiWindowFlags kAreaFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing |
                                        ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar |
                                        ImGuiWindowFlags_NoBringToFrontOnFocus;
constexpr int kLayerSpan = 1 << 20;

void begin_plain_window(const char* name, Rect rect) {
  ImGui::SetNextWindowPos(ImVec2(rect.min.x, rect.min.y));
  ImGui::SetNextWindowSize(ImVec2(rect.width(), rect.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::Begin(name, nullptr, kAreaFlags);
  ImGui::PopStyleVar(4);
}
}  // namespace

Ui::Ui(ImGuiContext* imgui) : imgui_(imgui) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  // Window layout is ours (widget memory); keyboard navigation would fight
  // the views' own keys; the cursor is set by the host from set_cursor.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags &= ~(ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad);
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  // Text fields read these through the key table; the values are the key codes.
  const std::pair<ImGuiKey_, Key> map[] = {{ImGuiKey_Tab, Key::Tab},
                                           {ImGuiKey_LeftArrow, Key::Left},
                                           {ImGuiKey_RightArrow, Key::Right},
                                           {ImGuiKey_UpArrow, Key::Up},
                                           {ImGuiKey_DownArrow, Key::Down},
                                           {ImGuiKey_PageUp, Key::PageUp},
                                           {ImGuiKey_PageDown, Key::PageDown},
                                           {ImGuiKey_Home, Key::Home},
                                           {ImGuiKey_End, Key::End},
                                           {ImGuiKey_Insert, Key::Insert},
                                           {ImGuiKey_Delete, Key::Delete},
                                           {ImGuiKey_Backspace, Key::Backspace},
                                           {ImGuiKey_Space, Key::Space},
                                           {ImGuiKey_Enter, Key::Enter},
                                           {ImGuiKey_Escape, Key::Escape},
                                           {ImGuiKey_KeyPadEnter, Key::KeypadEnter},
                                           {ImGuiKey_A, Key::A},
                                           {ImGuiKey_C, Key::C},
                                           {ImGuiKey_V, Key::V},
                                           {ImGuiKey_X, Key::X},
                                           {ImGuiKey_Y, Key::Y},
                                           {ImGuiKey_Z, Key::Z}};
  for (const auto& [imgui_key, key] : map) io.KeyMap[imgui_key] = static_cast<int>(key);
  areas_.reserve(32);
  last_areas_.reserve(32);
  open_areas_.reserve(8);
  clip_stack_.reserve(16);
  ImGui::SetCurrentContext(previous);
}

Ui::~Ui() = default;

const GpuCallbackEntry& Ui::keep_gpu_callback(GpuCallbackEntry entry) {
  entry.order = gpu_callbacks_.size();
  gpu_callbacks_.push_back(std::make_unique<GpuCallbackEntry>(std::move(entry)));
  return *gpu_callbacks_.back();
}

bool Ui::key_down(Key key) const {
  const auto code = static_cast<std::size_t>(key);
  return code < keys_down_.size() && keys_down_[code];
}

void Ui::read_input() {
  input_.begin_frame();
  pointer_.pressed = {};
  pointer_.released = {};
  pointer_.wheel = {};
  for (const InputEvent& event : input_.events()) {
    if (const auto* moved = std::get_if<PointerMoved>(&event)) {
      pointer_.known = true;
      pointer_.position = moved->position;
    } else if (std::holds_alternative<PointerLeft>(event)) {
      pointer_.known = false;
    } else if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
      const std::size_t b = index(button->button);
      pointer_.known = true;
      pointer_.position = button->position;
      if (button->pressed) {
        pointer_.pressed[b] = true;
        pointer_.down[b] = true;
        pointer_.press_position[b] = button->position;
      } else {
        pointer_.released[b] = true;
        pointer_.down[b] = false;
        pointer_.release_position[b] = button->position;
      }
    } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
      pointer_.wheel = pointer_.wheel + wheel->delta;
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
      const auto code = static_cast<std::size_t>(key->key);
      if (code > 0 && code < keys_down_.size()) keys_down_[code] = key->pressed;
    }
  }
  std::uint8_t bits = 0;
  if (key_down(Key::LeftShift) || key_down(Key::RightShift)) bits |= Modifiers::kShift;
  if (key_down(Key::LeftControl) || key_down(Key::RightControl)) bits |= Modifiers::kCtrl;
  if (key_down(Key::LeftAlt) || key_down(Key::RightAlt)) bits |= Modifiers::kAlt;
  if (key_down(Key::LeftSuper) || key_down(Key::RightSuper)) bits |= Modifiers::kSuper;
  modifiers_ = {bits};
}

void Ui::begin_frame(const FrameInfo& info) {
  ImGui::SetCurrentContext(imgui_);
  dt_ = first_frame_ ? 1.0 / 60.0 : seconds(info.now - info_.now);
  // The renderer's context refuses a frame without time passing.
  if (dt_ <= 0.0) dt_ = 1e-6;
  first_frame_ = false;
  info_ = info;
  gpu_callbacks_.clear();
  repaint_.begin_frame(info.now);
  read_input();

  // The window's own backend has already written its pointer state into the
  // renderer's context; ours overrides it so injected and queued input wins.
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(info.display_size.x, info.display_size.y);
  io.DeltaTime = static_cast<float>(dt_);
  io.MousePos =
      pointer_.known ? ImVec2(pointer_.position.x, pointer_.position.y) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (std::size_t b = 0; b < kPointerButtons; ++b) io.MouseDown[b] = pointer_.down[b] || pointer_.pressed[b];
  io.MouseWheel = pointer_.wheel.y;
  io.MouseWheelH = pointer_.wheel.x;
  for (std::size_t k = 0; k < keys_down_.size(); ++k) io.KeysDown[k] = keys_down_[k];
  io.KeyShift = modifiers_.has_shift();
  io.KeyCtrl = modifiers_.has_ctrl();
  io.KeyAlt = modifiers_.has_alt();
  io.KeySuper = modifiers_.has_super();
  for (const InputEvent& event : input_.events())
    if (const auto* text = std::get_if<TextEvent>(&event))
      io.AddInputCharacter(static_cast<unsigned>(text->codepoint));

  ImGui::NewFrame();
  press_claimed_ = {};
  active_.seen = false;
  dragged_ = {};
  cursor_ = CursorIcon::Default;
  areas_.clear();
  open_areas_.clear();
  layer_sequence_ = {};
  current_order_ = 0;
  clip_ = display_rect();
  clip_stack_.clear();
  begin_plain_window("##quorvexia_base", display_rect());
}

void Ui::end_frame() {
  while (!open_areas_.empty()) end_area();
  ImGui::End();

  if (!active_.id.none()) {
    const std::size_t b = index(active_.button);
    if (!active_.seen || pointer_.released[b] || !pointer_.down[b]) active_ = {};
  }
  // A press that no widget took clears keyboard focus.
  if (pointer_.pressed[0] && !press_claimed_[0]) focused_ = {};

  // Areas stack by layer, then by call order.
  std::vector<AreaRecord>& drawn = areas_;
  std::stable_sort(drawn.begin(), drawn.end(),
                   [](const AreaRecord& a, const AreaRecord& b) { return a.order < b.order; });
  char name[32];
  for (const AreaRecord& area : drawn) {
    std::snprintf(name, sizeof name, "##area%016llx", static_cast<unsigned long long>(area.id.value));
    if (ImGuiWindow* window = ImGui::FindWindowByName(name)) ImGui::BringWindowToDisplayFront(window);
  }
  std::swap(last_areas_, areas_);
  ImGui::Render();
}

Response Ui::interact(Rect rect, Id id, Sense sense) {
  Response r;
  r.id = id;
  r.rect = rect;
  if (sense.clicks() || sense.drags()) {
    for (std::size_t b = 0; b < kPointerButtons; ++b) {
      if (!pointer_.pressed[b] || press_claimed_[b] || !active_.id.none()) continue;
      if (!reachable(pointer_.press_position[b], rect)) continue;
      press_claimed_[b] = true;
      active_ = Active{id,
                       static_cast<PointerButton>(b),
                       pointer_.press_position[b],
                       info_.now,
                       false,
                       pointer_.press_position[b],
                       false};
      // A press on another widget takes keyboard focus away from the focused one.
      focused_ = sense.focuses() ? id : Id{};
    }
  }
  const bool mine = !id.none() && active_.id == id;
  r.hovered = pointer_.known && reachable(pointer_.position, rect) && (active_.id.none() || mine);
  if (mine) {
    active_.seen = true;
    r.pressed = true;
    r.press_origin = active_.origin;
    r.press_time = active_.time;
    if (sense.drags() && !active_.dragging &&
        (pointer_.position - active_.origin).length() > kDragThreshold) {
      active_.dragging = true;
      r.drag_started = true;
    }
    if (active_.dragging) {
      r.dragged = true;
      r.drag_delta = pointer_.position - active_.last;
      active_.last = pointer_.position;
      dragged_ = id;
    }
    const std::size_t b = index(active_.button);
    if (pointer_.released[b]) {
      if (active_.dragging) {
        r.drag_stopped = true;
      } else if (sense.clicks() && reachable(pointer_.release_position[b], rect)) {
        r.clicked[b] = true;
        if (b == 0) {
          const bool follows =
              last_click_id_ == id && seconds(info_.now - last_click_time_) <= kMultiClickSeconds &&
              (pointer_.release_position[b] - last_click_position_).length() <= kMultiClickDistance;
          click_count_ = follows ? click_count_ + 1 : 1;
          last_click_id_ = id;
          last_click_time_ = info_.now;
          last_click_position_ = pointer_.release_position[b];
          r.double_clicked = click_count_ == 2;
          r.triple_clicked = click_count_ == 3;
        }
      }
    }
  }
  r.has_focus = !id.none() && focused_ == id;
  return r;
}

bool Ui::blocked(Vec2 p) const {
  for (const AreaRecord& area : last_areas_)
    if (area.blocks && area.order > current_order_ && area.rect.contains(p)) return true;
  return false;
}

void Ui::begin_area(Id id, Rect rect, Layer layer, bool blocks_pointer) {
  const int layer_index = static_cast<int>(layer);
  // An area opened inside a higher layer's area (a popup in a modal) stays
  // above its parent.
  const int base = std::max(layer_index * kLayerSpan, (current_order_ / kLayerSpan) * kLayerSpan);
  const int order = base + ++layer_sequence_[static_cast<std::size_t>(base / kLayerSpan)];
  areas_.push_back({id, rect, order, blocks_pointer && layer != Layer::Foreground});
  open_areas_.push_back({layer, current_order_, clip_});
  current_order_ = order;
  clip_ = rect;
  if (layer != Layer::Foreground) {
    char name[32];
    std::snprintf(name, sizeof name, "##area%016llx", static_cast<unsigned long long>(id.value));
    begin_plain_window(name, rect);
  }
}

void Ui::end_area() {
  if (open_areas_.empty()) return;
  const OpenArea area = open_areas_.back();
  open_areas_.pop_back();
  if (area.layer != Layer::Foreground) ImGui::End();
  current_order_ = area.order;
  clip_ = area.saved_clip;
}

Layer Ui::layer() const { return open_areas_.empty() ? Layer::Base : open_areas_.back().layer; }

std::optional<Rect> Ui::last_area_rect(Id id) const {
  for (const AreaRecord& area : last_areas_)
    if (area.id == id) return area.rect;
  return std::nullopt;
}

void Ui::push_clip(Rect rect) {
  clip_stack_.push_back(clip_);
  clip_ = clip_.intersect(rect);
  draw_list()->PushClipRect(ImVec2(clip_.min.x, clip_.min.y), ImVec2(clip_.max.x, clip_.max.y), false);
}

void Ui::pop_clip() {
  if (clip_stack_.empty()) return;
  clip_ = clip_stack_.back();
  clip_stack_.pop_back();
  draw_list()->PopClipRect();
}

ImDrawList* Ui::draw_list() const {
  if (layer() == Layer::Foreground) return ImGui::GetForegroundDrawList();
  return ImGui::GetWindowDrawList();
}

}  // namespace quorvexia::app::ui::toolkit
