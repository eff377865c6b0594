// One show tick of a layer: polling its input, keeping live inputs fresh,
// evaluating its graph, and leaving its frame, source frame, path frame and
// point frame.
#include <utility>

#include <fmt/format.h>

#include "engine/clip_handler/layer/handler.hpp"
#include "engine/clip_handler/node_graph_runtime.hpp"
#include "engine/clip_handler/preset_runtime.hpp"
#include "engine/frame/path_order.hpp"
#include "engine/input/handler/file_handler.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

const log::Logger& process_log() {
  static const log::Logger& logger = log::get("quorvexia_engine::clip_handler::layer::process");
  return logger;
}

// Seconds without a new video frame (or without a vectorised result for a
// submitted one) after which the live raster is dropped.
constexpr double kLiveRasterTimeout = 0.5;
constexpr float kStaticPointTolerance = 1e-4f;

const graph::Frame& empty_frame() {
  static const graph::Frame empty = std::make_shared<const FrameGraph>();
  return empty;
}

graph::Frame wrap_strokes(const PathFrame& strokes) {
  FrameGraph out;
  out.reserve(strokes.size());
  for (const Stroke& s : strokes) out.push_back(FrameSegment{s});
  return std::make_shared<const FrameGraph>(std::move(out));
}

enum class Media { Image, Authored, Svg, SvgSequence, Obj, ObjSequence, None };

Media media_of(const input::FileHandler& f) {
  if (!f.content()) return Media::None;
  return static_cast<Media>(f.content()->value.index());
}

bool has_playback(Media m) {
  return m == Media::Authored || m == Media::SvgSequence || m == Media::ObjSequence;
}

}  // namespace

void drop_static_point(SharedPathFrame& path, SharedPointFrame& point) {
  if (!point) return;
  const FlatPoint* first = nullptr;
  for (const FlatPoint& p : *point) {
    if (p.blank) continue;
    if (first == nullptr) {
      first = &p;
      continue;
    }
    if (std::abs(p.x - first->x) > kStaticPointTolerance || std::abs(p.y - first->y) > kStaticPointTolerance)
      return;
  }
  if (first == nullptr) return;
  static const SharedPathFrame no_paths = std::make_shared<const PathFrame>();
  static const SharedPointFrame no_points = std::make_shared<const PointFrame>();
  path = no_paths;
  point = no_points;
}

void derive_path_and_point_frames(const graph::Frame& frame, SharedPathFrame& path, SharedPointFrame& point,
                                  DerivedFrameStorage& storage) {
  // Last tick's frames are let go first, so that storage they hold alone is
  // written again.
  path.reset();
  point.reset();
  if (!frame) return;
  const std::shared_ptr<PathFrame> paths = storage.paths.next();
  frame_graph_to_path_frame_into(*frame, *paths);
  const std::shared_ptr<PointFrame> points = storage.points.next();
  flatten_paths_with_blanking_into(*paths, *points);
  path = paths;
  point = points;
  drop_static_point(path, point);
}

void LayerHandler::clear_stale_rendered_frame() {
  const bool any = frame || path_frame || point_frame;
  frame.reset();
  path_frame.reset();
  point_frame.reset();
  if (any) ++frame_revision;
}

void LayerHandler::count_new_source() {
  ++source_revision;
  ++frame_revision;
}

void LayerHandler::process_tick(const TickContext& ctx) {
  tick_time = ctx.time;
  try {
    tick(ctx);
    failures.recovered(LayerFailure::TickException, process_log(), "Layer tick works");
  } catch (const std::exception& e) {
    // A fault of one layer leaves it without a frame; the clip goes on.
    failures.failed(LayerFailure::TickException, ctx.time, process_log(),
                    fmt::format("Layer tick failed: {}", e.what()));
    clear_stale_rendered_frame();
  }
}

void LayerHandler::tick(const TickContext& ctx) {
  const std::optional<std::uint64_t> preview = std::exchange(preview_node, std::nullopt);
  const bool values_requested = std::exchange(node_values_requested, false);
  preset_synced = false;

  // New media from the preparation workers starts the layer's source anew.
  if (auto* owned = std::get_if<std::unique_ptr<input::FileHandler>>(&input); owned != nullptr && *owned) {
    input::FileHandler::poll_preparation(*owned);
    if ((*owned)->media_identity() != prepared_media) {
      prepared_media = (*owned)->media_identity();
      vectorizer = vectorizer::VectorizerWorker(vectorization_params, target_points);
      source_cache.invalidate(SourceInvalidation::FilePathChanged);
      source_frame.reset();
      latest_raster.reset();
      clear_stale_rendered_frame();
    }
  }

  provisional.tick(ctx.time);

  if (std::exchange(frame_received, false)) last_frame_at = ctx.time;
  if (std::exchange(frame_submitted, false) && !pending_since) pending_since = ctx.time;
  if (std::holds_alternative<NdiInput>(input) &&
      ((last_frame_at && ctx.time - *last_frame_at > kLiveRasterTimeout) ||
       (pending_since && ctx.time - *pending_since > kLiveRasterTimeout)))
    clear_live_raster();

  eval_time = EvalTime::from_tick(ctx, start_time);

  // An OBJ model is projected through the layer's own camera: a node graph
  // or an automated camera cannot share it, so the file draws nothing.
  if (input::FileHandler* f = file()) {
    const Media m = media_of(*f);
    if (m == Media::Obj || m == Media::ObjSequence) {
      const char* message = nullptr;
      if (layer_type == clip::LayerType::NodeGraph) {
        message = "OBJ output requires Simple mode; Node Graph projection cannot share the contour camera";
      } else {
        for (const auto& [target, value] : macro_values) {
          const auto* p = std::get_if<clip::MacroTarget::Param>(&target.target);
          if (p != nullptr && p->owner.kind == clip::MacroOwnerKind::Camera) {
            message =
                "OBJ output is disabled while camera automation is active; remove camera automation to "
                "restore "
                "output";
            break;
          }
        }
      }
      if (message != nullptr) {
        f->withhold_output(message);
        source_cache.invalidate(SourceInvalidation::NoSourceFrame);
        source_frame.reset();
        latest_raster.reset();
        clear_stale_rendered_frame();
        return;
      }
      f->release_output();
    }
  }

  const graph::Frame cached = source_cache.frame;
  graph::Frame new_strokes;
  const bool node_layer = layer_type == clip::LayerType::NodeGraph;

  if (std::holds_alternative<LaserReceiverInput>(input)) {
    if (!receiver_geometry) {
      source_cache.invalidate(SourceInvalidation::NoSourceFrame);
      frame.reset();
      path_frame.reset();
      point_frame.reset();
      source_frame.reset();
      latest_raster.reset();
    } else {
      FrameGraph segments = std::visit(
          [&](const auto& g) -> FrameGraph {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, FrameGraph>) {
              return g;
            } else {
              return receiver_as_paths ? received_points_to_path_frame_graph(g)
                                       : received_points_to_frame_graph(g);
            }
          },
          receiver_geometry->value);
      const graph::Frame s = std::make_shared<const FrameGraph>(std::move(segments));
      source_cache.frame = s;
      if (node_layer) {
        frame.reset();
      } else {
        frame = preset_frame_or(ctx, s);
      }
      const auto authored = [](const FrameSegment& seg) {
        return std::holds_alternative<FrameSegment::Authored>(seg.value);
      };
      if (s->size() == 1 && authored(s->front()))
        source_frame = s;
      else if (s->size() > 1 && authored(s->front()))
        source_frame = std::make_shared<const FrameGraph>(FrameGraph{s->front()});
      else
        source_frame.reset();
      latest_raster.reset();
      count_new_source();
    }
  } else if (input::FileHandler* f = file()) {
    tick_file_input(ctx, *f, new_strokes);
  } else if (std::holds_alternative<std::monostate>(input)) {
    if (node_layer) {
      count_new_source();
    } else {
      const graph::Frame s = input_mode == clip::InputMode::Text ? text_source(ctx) : empty_frame();
      source_cache.frame = s;
      if (graph::Frame r = evaluate_preset_graph(s, std::nullopt, *ctx.audio, *ctx.spectra))
        frame = std::move(r);
      count_new_source();
    }
    latest_raster.reset();
  }

  // Vectorised pictures (video, raster files).
  const input::FileHandler* f = file();
  bool ask = input_mode == clip::InputMode::File || input_mode == clip::InputMode::Ndi ||
             input_mode == clip::InputMode::LaserReceiver || (node_layer && f != nullptr);
  if (f != nullptr && (media_of(*f) != Media::Image || !latest_raster)) ask = false;
  if (ask) {
    if (std::optional<PathFrame> result = vectorizer.try_receive()) {
      pending_since.reset();
      count_new_source();
      new_strokes = wrap_strokes(*result);
    }
  }

  if (layer_type == clip::LayerType::Simple) {
    const bool live_mode = input_mode == clip::InputMode::File || input_mode == clip::InputMode::Ndi ||
                           input_mode == clip::InputMode::LaserReceiver;
    if (new_strokes && (live_mode || input_mode == clip::InputMode::Shape)) {
      source_cache.frame = new_strokes;
      if (graph::Frame r = evaluate_preset_graph(new_strokes, std::nullopt, *ctx.audio, *ctx.spectra)) {
        frame = std::move(r);
        ++frame_revision;
      } else {
        frame = new_strokes;
      }
    } else if (cached && live_mode && latest_raster) {
      // The layer keeps moving with its modulation while the next
      // vectorised picture is pending.
      source_cache.frame = cached;
      if (graph::Frame r = evaluate_preset_graph(cached, std::nullopt, *ctx.audio, *ctx.spectra)) {
        frame = std::move(r);
        ++frame_revision;
      }
    }
    if (!new_strokes && (input_mode == clip::InputMode::File || input_mode == clip::InputMode::Ndi) &&
        !source_frame && !latest_raster)
      clear_stale_rendered_frame();
  } else if (node_layer) {
    if (!tick_node_graph(ctx, cached, new_strokes, preview)) return;
  }

  finish_outputs();
  refresh_node_values(ctx, values_requested);
}

void LayerHandler::tick_file_input(const TickContext& ctx, input::FileHandler& f, graph::Frame& new_strokes) {
  const Media before = media_of(f);
  if (has_playback(before)) {
    float speed = ilda_speed;
    const auto it = macro_values.find(clip::MacroTarget::param(
        clip::MacroOwner::of(clip::MacroOwnerKind::File), clip::ParameterType::IldaSpeed));
    if (it != macro_values.end()) speed = it->second;
    f.set_playback_speed(speed);
  }
  f.process_prepared_tick(&vectorizer, settings.camera, ctx.tick_rate);
  switch (media_of(f)) {
    case Media::Authored:
      if (const auto& p = f.authored_frame()) {
        if (layer_type == clip::LayerType::NodeGraph) {
          source_frame = p;
          frame.reset();
        } else {
          source_cache.frame = p;
          frame = preset_frame_or(ctx, p);
          source_frame = p;
        }
        count_new_source();
      }
      latest_raster.reset();
      break;
    case Media::Svg:
    case Media::SvgSequence:
    case Media::Obj:
    case Media::ObjSequence:
      if (const auto& strokes = f.path_frame()) {
        new_strokes = wrap_strokes(*strokes);
        count_new_source();
      }
      source_frame.reset();
      latest_raster.reset();
      break;
    case Media::Image:
    case Media::None:
      if (const auto& raster = f.image_frame()) {
        if (!latest_raster || latest_raster->pixels != raster->pixels)
          latest_raster = std::make_shared<const NdiFrame>(*raster);
      } else {
        latest_raster.reset();
      }
      source_frame.reset();
      if (!latest_raster) {
        source_cache.invalidate(SourceInvalidation::NoSourceFrame);
        frame.reset();
        path_frame.reset();
        point_frame.reset();
      }
      break;
  }
}

graph::Frame LayerHandler::preset_frame_or(const TickContext& ctx, const graph::Frame& source) {
  graph::Frame r = evaluate_preset_graph(source, std::nullopt, *ctx.audio, *ctx.spectra);
  return r ? r : source;
}

bool LayerHandler::tick_node_graph(const TickContext& ctx, const graph::Frame& cached,
                                   const graph::Frame& new_strokes, std::optional<std::uint64_t> preview) {
  NodeGraphRuntime* n = graph.node();
  if (n == nullptr || !n->ensure_compiled()) {
    failures.failed(LayerFailure::CompileFailed, ctx.time, process_log(),
                    "NodeGraph eval skipped: graph failed to compile");
    clear_stale_rendered_frame();
    return false;
  }
  failures.recovered(LayerFailure::CompileFailed, process_log(), "NodeGraph compiles");
  graph::Frame source;
  if (source_frame)
    source = source_frame;
  else if (new_strokes)
    source = new_strokes;
  else if (latest_raster)
    source = cached;
  if (source)
    source_cache.frame = source;
  else
    source_cache.invalidate(SourceInvalidation::NoSourceFrame);
  graph::Frame r = evaluate_node_graph_pass(TickPass{preview}, std::move(source), *ctx.audio, *ctx.spectra);
  if (!r) {
    failures.failed(LayerFailure::ReturnedNone, ctx.time, process_log(), "NodeGraph eval returned None");
    clear_stale_rendered_frame();
  } else {
    failures.recovered(LayerFailure::ReturnedNone, process_log(), "NodeGraph eval returns a frame");
    frame = std::move(r);
    ++frame_revision;
  }
  return true;
}

void LayerHandler::finish_outputs() {
  derive_path_and_point_frames(frame, path_frame, point_frame, derived_);
}

}  // namespace quorvexia::engine::clip_handler
