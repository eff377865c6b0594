// Reads what a view added to a draw list as shapes: the triangles sharing
// vertices form one shape (a circle, a line, a checker cell, a glyph), in
// the order they were drawn, with the GPU callbacks at their places.
#pragma once

#include <imgui.h>

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/paint/color.hpp"

namespace preview_test {

namespace tk = quorvexia::app::ui::toolkit;

struct Shape {
  std::vector<unsigned> vertices;  // draw-list vertex positions, ascending
  std::vector<unsigned> indices;  // the triangles, as vertex positions, in draw order
  tk::Rect bounds{{1e30f, 1e30f}, {-1e30f, -1e30f}};  // of the vertices that are not fully transparent
  ImTextureID texture = nullptr;
  const ImDrawCmd* command = nullptr;
  bool has(ImU32 color) const { return std::find(colors.begin(), colors.end(), color) != colors.end(); }
  std::vector<ImU32> colors;  // of the vertices that are not fully transparent, distinct
  std::vector<tk::Vec2> points;  // the positions of those vertices
  tk::Vec2 size() const { return bounds.size(); }
};

// One drawn item: a shape, or a GPU callback's command.
struct Item {
  int shape = -1;  // index into Drawn::shapes
  const ImDrawCmd* callback = nullptr;
};

struct Drawn {
  std::vector<Shape> shapes;
  std::vector<Item> items;
  // The shapes, each with `color`.
  std::vector<const Shape*> with(ImU32 color) const {
    std::vector<const Shape*> out;
    for (const Shape& s : shapes)
      if (s.has(color)) out.push_back(&s);
    return out;
  }
};

// The shapes made of vertices from `first_vertex` on.
inline Drawn read_shapes(const ImDrawList& list, unsigned first_vertex) {
  Drawn out;
  const unsigned count = static_cast<unsigned>(list.VtxBuffer.Size);
  std::vector<unsigned> parent(count);
  std::iota(parent.begin(), parent.end(), 0u);
  auto find = [&](unsigned v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  auto each_triangle = [&](auto&& f) {
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        f(&cmd, nullptr);
        continue;
      }
      for (unsigned k = cmd.IdxOffset; k + 2 < cmd.IdxOffset + cmd.ElemCount; k += 3) {
        const unsigned t[3] = {cmd.VtxOffset + list.IdxBuffer[static_cast<int>(k)],
                               cmd.VtxOffset + list.IdxBuffer[static_cast<int>(k + 1)],
                               cmd.VtxOffset + list.IdxBuffer[static_cast<int>(k + 2)]};
        if (t[0] < first_vertex || t[1] < first_vertex || t[2] < first_vertex) continue;
        f(&cmd, t);
      }
    }
  };
  each_triangle([&](const ImDrawCmd*, const unsigned* t) {
    if (!t) return;
    parent[find(t[1])] = find(t[0]);
    parent[find(t[2])] = find(t[0]);
  });
  std::unordered_map<unsigned, int> shape_of;
  each_triangle([&](const ImDrawCmd* cmd, const unsigned* t) {
    if (!t) {
      out.items.push_back({-1, cmd});
      return;
    }
    const unsigned root = find(t[0]);
    auto [it, fresh] = shape_of.try_emplace(root, static_cast<int>(out.shapes.size()));
    if (fresh) {
      out.shapes.emplace_back();
      out.shapes.back().texture = cmd->TextureId;
      out.shapes.back().command = cmd;
      out.items.push_back({it->second, nullptr});
    }
    Shape& s = out.shapes[static_cast<std::size_t>(it->second)];
    for (int i = 0; i < 3; ++i) s.indices.push_back(t[i]);
  });
  for (Shape& s : out.shapes) {
    s.vertices = s.indices;
    std::sort(s.vertices.begin(), s.vertices.end());
    s.vertices.erase(std::unique(s.vertices.begin(), s.vertices.end()), s.vertices.end());
    for (unsigned v : s.vertices) {
      const ImDrawVert& d = list.VtxBuffer[static_cast<int>(v)];
      if ((d.col >> 24) == 0) continue;
      s.bounds.min = {std::min(s.bounds.min.x, d.pos.x), std::min(s.bounds.min.y, d.pos.y)};
      s.bounds.max = {std::max(s.bounds.max.x, d.pos.x), std::max(s.bounds.max.y, d.pos.y)};
      if (!s.has(d.col)) s.colors.push_back(d.col);
      s.points.push_back({d.pos.x, d.pos.y});
    }
  }
  return out;
}

// Draw lists of 16-bit indices take large meshes when the renderer handles
// vertex offsets, as the program's GL renderer does.
inline void allow_large_meshes(ImGuiContext* imgui) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  ImGui::SetCurrentContext(previous);
}

}  // namespace preview_test
