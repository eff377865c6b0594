// The file source on the show thread: telling what a path holds, loading it,
// reporting failures, applying settings changes and producing each tick's
// output.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/clip/model/layer_content.hpp"
#include "engine/frame/authored.hpp"
#include "engine/frame/path_order.hpp"
#include "engine/input/aiff_avb.hpp"
#include "engine/input/handler.hpp"
#include "engine/input/handler/file_handler.hpp"
#include "engine/input/obj/sampler.hpp"
#include "engine/input/obj_sequence.hpp"
#include "engine/input/sequence.hpp"
#include "engine/input/svg_sequence.hpp"
#include "engine/util/analytics.hpp"
#include "engine/util/log.hpp"
#include "engine/vectorizer/worker.hpp"

namespace quorvexia::engine::input {

namespace {

const log::Logger& handler_log() { return log::get("quorvexia_engine::engine::input::handler"); }

// Identities of loaded media, unique in the process (0 stands for none).
std::uint64_t next_media_identity() {
  static std::atomic<std::uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The text after the last dot of the file name; a name that starts with its
// only dot has none.
std::string_view source_extension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return {};
  }
  return file.substr(dot + 1);
}

bool source_extension_is(std::string_view path, std::string_view lower) {
  const std::string_view ext = source_extension(path);
  if (ext.size() != lower.size()) {
    return false;
  }
  for (std::size_t i = 0; i < ext.size(); ++i) {
    const char c = ext[i] >= 'A' && ext[i] <= 'Z' ? static_cast<char>(ext[i] - 'A' + 'a') : ext[i];
    if (c != lower[i]) {
      return false;
    }
  }
  return true;
}

bool floats_differ(float a, float b) { return a != b || std::isnan(a) || std::isnan(b); }

PlaybackState fresh_playback(std::optional<float> frame_rate, float speed) {
  return PlaybackState(frame_rate, speed);
}

}  // namespace

const clip::FileSettings* file_settings_of(const clip::LayerContent& content) {
  if (content.layer_type() != clip::LayerType::Simple) {
    return nullptr;
  }
  return content.common().source.get_if<clip::FileSettings>();
}

clip::LayerContent content_for(const clip::FileSettings& settings) {
  clip::SimpleLayerCommon common;
  common.source = clip::SourceConfig(settings);
  return clip::LayerContent(std::move(common));
}

std::unique_ptr<FileHandler> FileHandler::from_content(const clip::LayerContent& content) {
  const clip::FileSettings* settings = file_settings_of(content);
  return std::make_unique<FileHandler>(settings ? *settings : clip::FileSettings{});
}

void FileHandler::update(const clip::LayerContent& content) {
  if (const clip::FileSettings* settings = file_settings_of(content)) {
    update(*settings);
  }
}

SourceKind classify_source(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(path), ec)) {
    return dir_contains_obj_files(path) ? SourceKind::ObjSequence : SourceKind::SvgSequence;
  }
  if (source_extension_is(path, "ild") || is_aiff_file(path)) {
    return SourceKind::Authored;
  }
  if (source_extension_is(path, "obj")) {
    return SourceKind::Obj;
  }
  if (source_extension_is(path, "svg")) {
    return SourceKind::Svg;
  }
  return SourceKind::Bitmap;
}

float resolution_density(clip::ResolutionSetting level) {
  switch (level) {
    case clip::ResolutionSetting::Low:
      return 12.0f;
    case clip::ResolutionSetting::Medium:
      return 20.0f;
    case clip::ResolutionSetting::High:
      return 32.0f;
    default:
      return 80.0f;
  }
}

std::size_t svg_sample_count(float total_length, clip::ResolutionSetting level) {
  const float wanted = std::ceil(total_length * resolution_density(level));
  std::size_t n = 0;
  if (wanted >= 4096.0f) {
    n = 4096;
  } else if (wanted > 0.0f) {
    n = static_cast<std::size_t>(wanted);
  }
  return std::clamp<std::size_t>(n, 32, 4096);
}

std::string_view name(SourceInvalidation reason) {
  constexpr std::string_view kNames[] = {"PathChanged", "Reloaded", "ResolutionChanged", "ObjParamsChanged",
                                         "ManualResubmit"};
  return kNames[static_cast<std::size_t>(reason)];
}

FileHandler::FileHandler(const clip::FileSettings& settings) {
  apply_settings(settings);
  if (settings.image_path) {
    load_file(*settings.image_path, settings.ilda_frame_rate, settings.ilda_speed);
  }
}

FileHandler::FileHandler(FileHandler&&) noexcept = default;
FileHandler& FileHandler::operator=(FileHandler&&) noexcept = default;
FileHandler::~FileHandler() = default;

void FileHandler::apply_settings(const clip::FileSettings& s) {
  frame_rate_ = s.ilda_frame_rate;
  speed_ = s.ilda_speed;
  max_projected_chains_ = s.obj_max_projected_chains;
  crease_angle_ = s.obj_crease_angle;
  sc_threshold_ = s.obj_sc_threshold;
  min_projected_chain_length_ = s.obj_min_projected_chain_length;
  suggestive_contours_ = s.obj_suggestive_contours;
  visibility_mode_ = s.obj_visibility_mode;
  resolution_ = s.file_resolution;
}

obj::ObjSettings FileHandler::obj_settings() const {
  return obj::ObjSettings{
      suggestive_contours_, visibility_mode_, static_cast<std::size_t>(max_projected_chains_),
      crease_angle_,        sc_threshold_,    min_projected_chain_length_};
}

void FileHandler::invalidate(SourceInvalidation reason) {
  last_invalidation_ = reason;
  handler_log().trace("source invalidated: {}", name(reason));
}

void FileHandler::drop_output_caches() {
  points_.reset();
  path_frame_.reset();
  authored_frame_.reset();
}

void FileHandler::clear_state() {
  content_.reset();
  media_identity_ = 0;
  lease_.reset();
  image_frame_.reset();
  drop_output_caches();
}

void FileHandler::set_path_frame(PathFrame frame) {
  points_ = std::make_shared<const std::vector<FlatPoint>>(flatten_paths_with_blanking(frame));
  path_frame_ = std::make_shared<const PathFrame>(std::move(frame));
}

void FileHandler::load_file(const std::string& path, std::optional<float> frame_rate, float speed) {
  const auto& log = handler_log();
  const auto loaded = [&](LoadedContent content) {
    content_ = std::move(content);
    media_identity_ = next_media_identity();
    path_ = path;
    image_frame_.reset();
    error_.reset();
  };
  switch (classify_source(path)) {
    case SourceKind::ObjSequence: {
      log.info("Loading OBJ sequence from: {}", path);
      auto frames = load_obj_sequence_dir(path, obj_settings());
      if (!frames) {
        return handle_load_error("obj_sequence", path, frames.error());
      }
      const std::size_t n = frames->size();
      loaded({LoadedContent::ObjSequence{std::make_unique<ObjSequenceHandler>(
          std::move(*frames), fresh_playback(frame_rate, speed), resolution_)}});
      vectorize_pending_ = false;
      drop_output_caches();
      log.info("Loaded OBJ sequence with {} frames from: {}", n, path);
      return;
    }
    case SourceKind::SvgSequence: {
      log.info("Loading SVG sequence from: {}", path);
      auto frames = load_svg_sequence_dir(path);
      if (!frames) {
        return handle_load_error("svg_sequence", path, frames.error());
      }
      const std::size_t n = frames->size();
      loaded({LoadedContent::SvgSequence{std::make_unique<SvgSequenceHandler>(
          std::move(*frames), fresh_playback(frame_rate, speed), resolution_)}});
      vectorize_pending_ = false;
      drop_output_caches();
      log.info("Loaded SVG sequence with {} frames from: {}", n, path);
      return;
    }
    case SourceKind::Authored: {
      log.info("Loading authored laser file from: {}", path);
      auto frames = is_aiff_file(path) ? load_avb_aiff(path) : load_ilda(path);
      if (!frames) {
        return handle_load_error("authored", path, frames.error());
      }
      const std::size_t n = frames->size();
      loaded({LoadedContent::Authored{IldaHandler{std::move(*frames), fresh_playback(frame_rate, speed)}}});
      vectorize_pending_ = false;
      log.info("Loaded authored laser file with {} frames from: {}", n, path);
      return;
    }
    case SourceKind::Obj: {
      log.info("Loading OBJ file from: {}", path);
      auto mesh = obj::load_obj(path, obj_settings());
      if (!mesh) {
        return handle_load_error("obj", path, mesh.error());
      }
      loaded({LoadedContent::Obj{std::move(*mesh)}});
      vectorize_pending_ = false;
      drop_output_caches();
      log.info("Loaded OBJ file from: {}", path);
      return;
    }
    case SourceKind::Svg: {
      log.info("Loading SVG file from: {}", path);
      auto svg = load_svg(path);
      if (!svg) {
        return handle_load_error("svg", path, svg.error());
      }
      const std::size_t n = svg_sample_count(svg->total_length, resolution_);
      points_ = std::make_shared<const std::vector<FlatPoint>>(svg->sample_to_points(n));
      path_frame_ = std::make_shared<const PathFrame>(svg->sample_to_path_frame(n));
      authored_frame_.reset();
      const std::size_t subpaths = svg->paths.size();
      loaded({LoadedContent::Svg{std::move(*svg)}});
      vectorize_pending_ = false;
      log.info("Loaded SVG file with {} subpaths, sampled to {} points from: {}", subpaths, n, path);
      return;
    }
    case SourceKind::Bitmap: {
      log.info("Loading image from: {}", path);
      auto image = load_image(path);
      if (!image) {
        return handle_load_error("image", path, image.error());
      }
      const LoadedImage img = *image;
      loaded({LoadedContent::Image{std::move(*image)}});
      vectorize_pending_ = true;
      drop_output_caches();
      image_frame_ = NdiFrame{img.pixels, std::nullopt, img.width, img.height, vectorizer::PixelFormat::Rgba};
      log.info("Loaded image {}x{} from: {}", img.width, img.height, path);
      return;
    }
  }
}

void FileHandler::handle_load_error(std::string_view kind, const std::string& path,
                                    const std::string& message) {
  handler_log().error("{}", message);
  if (analytics::hooks_installed()) {
    std::string redacted = message;
    if (!path.empty()) {
      const std::string_view ext = source_extension(path);
      const std::string display = ext.empty() ? std::string("<file>") : "<file>." + std::string(ext);
      for (std::size_t at = redacted.find(path); at != std::string::npos;
           at = redacted.find(path, at + display.size())) {
        redacted.replace(at, path.size(), display);
      }
    }
    analytics::report_error("file_load_failed", std::string(kind) + ": " + redacted);
  }
  error_ = message;
  clear_state();
}

PlaybackState* FileHandler::playback_state() {
  if (!content_) {
    return nullptr;
  }
  if (auto* a = std::get_if<LoadedContent::Authored>(&content_->value)) {
    return &a->handler.playback;
  }
  if (auto* s = std::get_if<LoadedContent::SvgSequence>(&content_->value)) {
    return &s->handler->playback();
  }
  if (auto* o = std::get_if<LoadedContent::ObjSequence>(&content_->value)) {
    return &o->handler->playback();
  }
  return nullptr;
}

const PlaybackState* FileHandler::playback_state() const {
  return const_cast<FileHandler*>(this)->playback_state();
}

std::size_t FileHandler::frame_count() const {
  if (!content_) {
    return 0;
  }
  if (const auto* a = std::get_if<LoadedContent::Authored>(&content_->value)) {
    return a->handler.frames.size();
  }
  if (const auto* s = std::get_if<LoadedContent::SvgSequence>(&content_->value)) {
    return s->handler->frames().size();
  }
  if (const auto* o = std::get_if<LoadedContent::ObjSequence>(&content_->value)) {
    return o->handler->frames().size();
  }
  return 0;
}

bool FileHandler::apply_obj_settings(const clip::FileSettings& s) {
  bool changed = false;
  obj::ObjContent* mesh = nullptr;
  ObjSequenceHandler* sequence = nullptr;
  if (content_) {
    if (auto* o = std::get_if<LoadedContent::Obj>(&content_->value)) {
      mesh = &o->content;
    } else if (auto* q = std::get_if<LoadedContent::ObjSequence>(&content_->value)) {
      sequence = q->handler.get();
    }
  }
  if (floats_differ(s.obj_crease_angle, crease_angle_)) {
    crease_angle_ = s.obj_crease_angle;
    changed = true;
    if (mesh) {
      mesh->set_crease_angle(crease_angle_);
    }
    if (sequence) {
      sequence->set_crease_angle(crease_angle_);
    }
    if (lease_) {
      lease_->set_static_bytes(static_media_bytes());
    }
  }
  if (s.obj_suggestive_contours != suggestive_contours_) {
    suggestive_contours_ = s.obj_suggestive_contours;
    changed = true;
    if (mesh) {
      mesh->suggestive_contours = suggestive_contours_;
    }
    if (sequence) {
      sequence->set_suggestive_contours(suggestive_contours_);
    }
  }
  if (s.obj_visibility_mode != visibility_mode_) {
    visibility_mode_ = s.obj_visibility_mode;
    changed = true;
    if (mesh) {
      mesh->visibility_mode = visibility_mode_;
    }
    if (sequence) {
      sequence->set_visibility_mode(visibility_mode_);
    }
  }
  if (floats_differ(s.obj_sc_threshold, sc_threshold_)) {
    sc_threshold_ = s.obj_sc_threshold;
    changed = true;
    if (mesh) {
      mesh->sc_threshold = sc_threshold_;
    }
    if (sequence) {
      sequence->set_sc_threshold(sc_threshold_);
    }
  }
  if (floats_differ(s.obj_min_projected_chain_length, min_projected_chain_length_)) {
    min_projected_chain_length_ = s.obj_min_projected_chain_length;
    changed = true;
    if (mesh) {
      mesh->min_projected_chain_length = min_projected_chain_length_;
    }
    if (sequence) {
      sequence->set_min_projected_chain_length(min_projected_chain_length_);
    }
  }
  if (s.obj_max_projected_chains != max_projected_chains_) {
    max_projected_chains_ = s.obj_max_projected_chains;
    changed = true;
    if (mesh) {
      mesh->max_projected_chains = static_cast<std::size_t>(max_projected_chains_);
    }
    if (sequence) {
      sequence->set_max_projected_chains(static_cast<std::size_t>(max_projected_chains_));
    }
  }
  if (sequence && changed) {
    sequence->invalidate_cache();
  }
  return changed;
}

void FileHandler::update(const clip::FileSettings& s) {
  if (background_) {
    background_->request = s;
  }
  const bool same_path = s.image_path == path_;
  const bool retry = !background_ && !content_ && s.image_path.has_value();
  if (!same_path || retry) {
    invalidate(SourceInvalidation::PathChanged);
    if (s.image_path) {
      if (background_) {
        request_preparation(s);
      } else {
        load_file(*s.image_path, s.ilda_frame_rate, s.ilda_speed);
      }
    } else {
      cancel_preparation();
      clear_state();
      path_.reset();
      error_.reset();
      notice_ = nullptr;
      handler_log().info("File path cleared");
    }
  }
  speed_ = s.ilda_speed;
  frame_rate_ = s.ilda_frame_rate;
  if (PlaybackState* p = playback_state()) {
    p->set_speed(s.ilda_speed);
    p->set_frame_rate(s.ilda_frame_rate);
    p->set_paused(s.ilda_paused);
    if (p->mode() != s.ilda_playback_mode) {
      if (s.ilda_frame_rate && p->mode() == clip::IldaPlaybackMode::Bounce) {
        p->set_position(std::round(p->position()));
      }
      p->set_mode(s.ilda_playback_mode);
    }
  }
  if (apply_obj_settings(s)) {
    invalidate(SourceInvalidation::ObjParamsChanged);
    points_.reset();
    path_frame_.reset();
  }
  if (s.file_resolution != resolution_) {
    invalidate(SourceInvalidation::ResolutionChanged);
    resolution_ = s.file_resolution;
    if (content_) {
      if (auto* svg = std::get_if<LoadedContent::Svg>(&content_->value)) {
        const std::size_t n = svg_sample_count(svg->content.total_length, resolution_);
        points_ = std::make_shared<const std::vector<FlatPoint>>(svg->content.sample_to_points(n));
        path_frame_ = std::make_shared<const PathFrame>(svg->content.sample_to_path_frame(n));
      } else if (auto* ss = std::get_if<LoadedContent::SvgSequence>(&content_->value)) {
        ss->handler->set_resolution(resolution_);
        points_.reset();
        path_frame_.reset();
      } else if (auto* os = std::get_if<LoadedContent::ObjSequence>(&content_->value)) {
        os->handler->set_resolution(resolution_);
        os->handler->invalidate_cache();
        points_.reset();
        path_frame_.reset();
      } else {
        points_.reset();
        path_frame_.reset();
      }
    }
  }
  refresh_media_budget();
}

void FileHandler::reload() {
  if (!path_) {
    return;
  }
  invalidate(SourceInvalidation::Reloaded);
  handler_log().info("Reloading file from disk: {}", *path_);
  std::optional<PlaybackState> kept;
  if (const PlaybackState* p = playback_state()) {
    kept = *p;
  }
  const std::optional<float> rate = kept ? kept->frame_rate() : frame_rate_;
  const float speed = kept ? kept->speed() : speed_;
  if (background_) {
    clip::FileSettings s = background_->request;
    s.image_path = path_;
    s.ilda_frame_rate = rate;
    s.ilda_speed = speed;
    request_preparation(s);
    background_->saved_playback = kept;
    return;
  }
  const std::string path = *path_;
  load_file(path, rate, speed);
  if (kept) {
    if (PlaybackState* p = playback_state()) {
      *p = *kept;
    }
  }
}

bool FileHandler::process_prepared_tick(vectorizer::VectorizerWorker* worker, const clip::Camera& camera,
                                        float tick_rate) {
  bool produced = false;
  if (content_) {
    std::visit(
        [&](auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, LoadedContent::Image>) {
            if (vectorize_pending_) {
              if (worker != nullptr) {
                worker->submit_frame(vectorizer::Picture{c.image.pixels, c.image.width, c.image.height,
                                                         vectorizer::PixelFormat::Rgba});
              }
              vectorize_pending_ = false;
              produced = true;
            }
          } else if constexpr (std::is_same_v<C, LoadedContent::Authored>) {
            std::vector<AuthoredPoint> run = c.handler.generate_authored_frame(tick_rate);
            set_path_frame(convert_authored_to_path_frame(run));
            authored_frame_ = std::make_shared<const FrameGraph>(
                FrameGraph{FrameSegment{FrameSegment::Authored{std::move(run)}}});
            produced = true;
          } else if constexpr (std::is_same_v<C, LoadedContent::Svg>) {
            const std::size_t n = svg_sample_count(c.content.total_length, resolution_);
            if (!path_frame_) {
              path_frame_ = std::make_shared<const PathFrame>(c.content.sample_to_path_frame(n));
            }
            if (!points_) {
              points_ = std::make_shared<const std::vector<FlatPoint>>(c.content.sample_to_points(n));
            }
            produced = true;
          } else if constexpr (std::is_same_v<C, LoadedContent::SvgSequence>) {
            const std::size_t n = c.handler->frames().size();
            PlaybackState& p = c.handler->playback();
            SharedPathFrame frame;
            if (n > 0 && p.finished()) {
              if (p.mode() == clip::IldaPlaybackMode::PlayOnceHold) {
                frame = c.handler->get_path_frame_at(p.speed() >= 0.0f ? n - 1 : 0);
              }
            } else if (n > 0) {
              p.tick(n, tick_rate);
              frame = c.handler->get_path_frame_at(p.current_frame_index(n));
            }
            set_path_frame(frame ? *frame : PathFrame{});
            produced = true;
          } else if constexpr (std::is_same_v<C, LoadedContent::Obj>) {
            set_path_frame(obj::sample_to_path_frame(c.content, resolution_, view_of(camera)));
            produced = true;
          } else {
            SharedPathFrame frame = c.handler->generate_path_frame(camera, tick_rate);
            set_path_frame(frame ? *frame : PathFrame{});
            produced = true;
          }
        },
        content_->value);
  }
  return refresh_media_budget() && produced;
}

std::optional<PlaybackInfo> FileHandler::playback_info() const {
  const PlaybackState* p = playback_state();
  if (p == nullptr) {
    return std::nullopt;
  }
  const std::size_t n = frame_count();
  return PlaybackInfo{p->frame_rate(), p->current_frame_index(n), n, p->loop_count()};
}

void FileHandler::request_resubmit() {
  if (content_ && std::holds_alternative<LoadedContent::Image>(content_->value)) {
    vectorize_pending_ = true;
    invalidate(SourceInvalidation::ManualResubmit);
  }
}

void FileHandler::withhold_output(const char* notice) {
  notice_ = notice;
  image_frame_.reset();
  drop_output_caches();
}

void FileHandler::set_playback_speed(float speed) {
  if (PlaybackState* p = playback_state()) {
    p->set_speed(speed);
  }
}

void FileHandler::seek(std::size_t frame) {
  if (PlaybackState* p = playback_state()) {
    p->seek(frame, frame_count());
  }
}

void FileHandler::rewind() {
  if (PlaybackState* p = playback_state()) {
    p->rewind();
  }
}

std::optional<std::pair<std::size_t, float>> FileHandler::loop_info(float default_rate) const {
  const PlaybackState* p = playback_state();
  if (p == nullptr) {
    return std::nullopt;
  }
  return std::pair<std::size_t, float>{frame_count(), p->frame_rate().value_or(default_rate) * p->speed()};
}

void FileHandler::lock_to_timecode(double frames, double rate) {
  if (background_ && background_->pending) {
    background_->lock_instruction.value = LockInstruction::Lock{frames, rate};
  }
  if (PlaybackState* p = playback_state()) {
    p->set_locked_position(frame_count(), frames, rate);
  }
}

void FileHandler::unlock_timecode() {
  if (background_ && background_->pending) {
    background_->lock_instruction.value = LockInstruction::Unlock{};
  }
  if (PlaybackState* p = playback_state()) {
    p->unlock();
  }
}

}  // namespace quorvexia::engine::input
