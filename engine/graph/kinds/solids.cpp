// Declarations of the wireframe solids: Cube, Pyramid, Octahedron, Sphere
// and Cylinder. Each reads its size and depth once per frame; the round ones
// also a segment count.
#include "engine/graph/kinds/solids.hpp"

#include <array>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/kinds/shape_frames.hpp"
#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;
using clip::ShapeKind;

constexpr std::array kSolidIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    num("depth", "Depth", 0.5f, 0.0f, 1.0f, 0.001f),
};
constexpr auto kSolidRows = config_then_inputs(ConfigField::ShapeResolution, kSolidIn);

constexpr std::array kRoundSolidIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    num("depth", "Depth", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("segments", "Segments", 8.0f, 4.0f, 24.0f, 1.0f), kWhole),
};
constexpr auto kRoundSolidRows = config_then_inputs(ConfigField::ShapeResolution, kRoundSolidIn);

struct SolidIn {
  static constexpr std::size_t size = input_index(kSolidIn, "size");
  static constexpr std::size_t depth = input_index(kSolidIn, "depth");
};
struct RoundSolidIn {
  static constexpr std::size_t size = input_index(kRoundSolidIn, "size");
  static constexpr std::size_t depth = input_index(kRoundSolidIn, "depth");
  static constexpr std::size_t segments = input_index(kRoundSolidIn, "segments");
};

template <class K, ShapeKind kShape>
void draw_solid(NodeEval& e, FrameGraph& out) {
  shape_frames::solid_into(e, kShape, e.params<K>().resolution, SolidIn::size, SolidIn::depth, std::nullopt,
                           out);
}

template <class K, ShapeKind kShape>
void draw_round_solid(NodeEval& e, FrameGraph& out) {
  shape_frames::solid_into(e, kShape, e.params<K>().resolution, RoundSolidIn::size, RoundSolidIn::depth,
                           RoundSolidIn::segments, out);
}

template <class K>
constexpr KindInfo solid(std::string_view title, std::string_view description, NodeSchema schema,
                         void (*draw)(NodeEval&, FrameGraph&)) {
  return KindInfo{.name = K::kName,
                  .title = title,
                  .description = description,
                  .schema = schema,
                  .make = &starting_default<K>,
                  .evaluation = {.frame_into = draw}};
}

constexpr NodeSchema kSolidSchema = tables(kSolidIn, kOutFrame, kSolidRows);
constexpr NodeSchema kRoundSolidSchema = tables(kRoundSolidIn, kOutFrame, kRoundSolidRows);

}  // namespace

constinit const KindInfo Cube::kInfo =
    solid<Cube>("Cube", "Wireframe cube with 3D depth.", kSolidSchema, &draw_solid<Cube, ShapeKind::Cube>);
constinit const KindInfo Pyramid::kInfo = solid<Pyramid>(
    "Pyramid", "Wireframe pyramid with 3D depth.", kSolidSchema, &draw_solid<Pyramid, ShapeKind::Pyramid>);
constinit const KindInfo Octahedron::kInfo =
    solid<Octahedron>("Octahedron", "Wireframe octahedron with 3D depth.", kSolidSchema,
                      &draw_solid<Octahedron, ShapeKind::Octahedron>);
constinit const KindInfo Sphere::kInfo =
    solid<Sphere>("Sphere", "Wireframe sphere rings and arcs.", kRoundSolidSchema,
                  &draw_round_solid<Sphere, ShapeKind::Sphere>);
constinit const KindInfo Cylinder::kInfo =
    solid<Cylinder>("Cylinder", "Wireframe cylinder rings and ribs.", kRoundSolidSchema,
                    &draw_round_solid<Cylinder, ShapeKind::Cylinder>);

}  // namespace quorvexia::engine::graph::kinds
