#pragma once

// The SVG document as the drawing input uses it: the canvas size and a tree
// of groups and paths, each path with its absolute transform, its stroke and
// fill paints and its outline. Styles, units, the view box, nested transforms,
// basic shapes and references are resolved while reading; texts and images
// are left out.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/frame/rgb.hpp"
#include "engine/input/svg/path_data.hpp"
#include "engine/input/vec.hpp"

namespace quorvexia::engine::input::svg {

// x' = sx·x + kx·y + tx, y' = ky·x + sy·y + ty.
struct Affine {
  float sx = 1.0f, ky = 0.0f, kx = 0.0f, sy = 1.0f, tx = 0.0f, ty = 0.0f;

  Vec2 apply(Vec2 p) const { return {sx * p.x + kx * p.y + tx, ky * p.x + sy * p.y + ty}; }
  // This transform after `inner`: (this * inner)(p) = this(inner(p)).
  Affine operator*(const Affine& inner) const;
  bool operator==(const Affine&) const = default;
};

// A paint: a plain colour, or something else (a gradient or pattern).
struct Paint {
  std::optional<Rgb8> colour;
  bool operator==(const Paint&) const = default;
};

struct PathNode {
  Affine transform;
  std::optional<Paint> stroke;
  std::optional<Paint> fill;
  std::vector<PathSegment> segments;
};

struct Node;
struct GroupNode {
  std::vector<Node> children;
};
struct Node {
  std::variant<GroupNode, PathNode> value;
};

struct Document {
  float width = 0.0f;
  float height = 0.0f;
  GroupNode root;
};

// Reads a UTF-8 SVG text. Errors: the XML parser's description with its
// offset, or "the root element is not svg".
std::expected<Document, std::string> parse_document(std::string_view text);

// CSS colour syntax as paints use it: "#rgb", "#rrggbb", "rgb(...)" and
// colour names. Nothing for anything else.
std::optional<Rgb8> parse_colour(std::string_view text);

// A transform list ("translate(10) rotate(45 5 5) ..."); identity when unreadable.
Affine parse_transform(std::string_view text);

}  // namespace quorvexia::engine::input::svg
