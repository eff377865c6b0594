// GPU paint callbacks: a view places a callback in a rectangle of the
// frame's draw list. Before the frame's draw lists are rendered, the GL host
// runs every callback's prepare in the order they were added (offscreen
// passes into the callback's own framebuffers); while rendering, each
// callback's paint runs at its place in the draw list with the viewport and
// the scissor set to its rectangle, and the renderer's GL state saved around
// it. A per-renderer resource map keeps one value per type for the
// callbacks (shader programs, targets) from frame to frame.
//
// The toolkit itself issues no GL call: without a GL host (the harness) the
// callbacks are only recorded, so views are tested without a renderer.
//
// Thread ownership: the GUI thread (the thread whose GL context renders).
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "app/ui/toolkit/core/geometry.hpp"

struct ImDrawData;

namespace quorvexia::app::ui::toolkit {

class Ui;

// One value per type, kept by the renderer for the life of its GL context.
class CallbackResources {
 public:
  template <class T>
  T* get() {
    const auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  bool contains() const {
    return values_.contains(std::type_index(typeid(T)));
  }
  // Keeps the first value of a type: a second insert changes nothing.
  template <class T>
  T& insert(std::shared_ptr<T> value) {
    auto [it, fresh] = values_.try_emplace(std::type_index(typeid(T)), std::move(value));
    return *static_cast<T*>(it->second.get());
  }
  void clear() { values_.clear(); }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

// Where a paint draws.
struct PaintInfo {
  Rect rect;  // in points
  float pixels_per_point = 1.0f;
  // The viewport in framebuffer pixels, origin bottom left as GL has it.
  int viewport_x = 0;
  int viewport_y = 0;
  int viewport_width = 0;
  int viewport_height = 0;
  int framebuffer_width = 0;
  int framebuffer_height = 0;
};

class GpuCallback {
 public:
  virtual ~GpuCallback() = default;
  // Before the frame's draw lists are rendered: offscreen work. The target
  // framebuffer binding and the viewport are restored by the host after all
  // prepares.
  virtual void prepare(CallbackResources&) {}
  // Inside the frame's rendering, viewport and scissor set to the rectangle.
  virtual void paint(const PaintInfo& info, CallbackResources& resources) = 0;
};

// A callback placed in a frame.
struct GpuCallbackEntry {
  Rect rect;
  std::shared_ptr<GpuCallback> callback;
  std::uint64_t order = 0;  // position among the frame's callbacks
};

// Places `callback` over `rect` at the current place of the current area's
// draw list.
void add_gpu_callback(Ui& ui, Rect rect, std::shared_ptr<GpuCallback> callback);

// What a GL host implements: runs one paint with its state saved around it.
class GpuPainter {
 public:
  virtual ~GpuPainter() = default;
  // `clip` is the draw command's clip rectangle in points.
  virtual void paint(const GpuCallbackEntry& entry, Rect clip) = 0;
};

// For the draw data's rendering on this thread, paints go to `painter`.
class GpuPaintScope {
 public:
  explicit GpuPaintScope(GpuPainter& painter);
  ~GpuPaintScope();
  GpuPaintScope(const GpuPaintScope&) = delete;
  GpuPaintScope& operator=(const GpuPaintScope&) = delete;

 private:
  GpuPainter* previous_;
};

// Runs the prepare of every callback in the draw data, in the order added.
// Returns how many there were.
std::size_t run_gpu_prepares(const ImDrawData* data, CallbackResources& resources);

}  // namespace quorvexia::app::ui::toolkit
