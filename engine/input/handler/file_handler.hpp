// The file source of one layer: the media loaded from one path (a file or a
// folder), the memory it retains under the process-wide budget, background
// preparation on the "media-prepare" workers, and each show tick's output
// (path frame, flat points, authored frame, or the picture to vectorize).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/clip/layer_transforms.hpp"
#include "engine/clip/simple_layer.hpp"
#include "engine/frame/frame.hpp"
#include "engine/frame/ndi_frame.hpp"
#include "engine/input/handler/media_budget.hpp"
#include "engine/input/handler/playback_info.hpp"
#include "engine/input/ilda_handler.hpp"
#include "engine/input/loader.hpp"
#include "engine/input/obj/mesh.hpp"
#include "engine/input/obj_sequence_handler.hpp"
#include "engine/input/svg.hpp"
#include "engine/input/svg_sequence_handler.hpp"
#include "engine/util/channel.hpp"

namespace quorvexia::engine::vectorizer {
class VectorizerWorker;
}
namespace quorvexia::engine::clip {
class LayerContent;
}

namespace quorvexia::engine::input {

// What a path holds, told from the folder test and the extension alone.
enum class SourceKind : std::uint8_t { ObjSequence, SvgSequence, Authored, Obj, Svg, Bitmap };
SourceKind classify_source(const std::string& path);

// The file settings of simple content whose source is a file; nothing for
// any other content.
const clip::FileSettings* file_settings_of(const clip::LayerContent& content);
// Simple content with every common setting at its default and a file source
// with these settings.
clip::LayerContent content_for(const clip::FileSettings& settings);

// Points per unit of path length at each file resolution level.
float resolution_density(clip::ResolutionSetting level);
// ceil(length × density), limited to 32..4096.
std::size_t svg_sample_count(float total_length, clip::ResolutionSetting level);

enum class SourceInvalidation : std::uint8_t {
  PathChanged,
  Reloaded,
  ResolutionChanged,
  ObjParamsChanged,
  ManualResubmit
};
std::string_view name(SourceInvalidation reason);

struct LoadedContent {
  struct Image {
    LoadedImage image;
  };
  struct Authored {
    IldaHandler handler;
  };
  struct Svg {
    SvgContent content;
  };
  struct SvgSequence {
    std::unique_ptr<SvgSequenceHandler> handler;
  };
  struct Obj {
    obj::ObjContent content;
  };
  struct ObjSequence {
    std::unique_ptr<ObjSequenceHandler> handler;
  };
  std::variant<Image, Authored, Svg, SvgSequence, Obj, ObjSequence> value;
};

using SharedFlatPoints = std::shared_ptr<const std::vector<FlatPoint>>;
using SharedPaths = std::shared_ptr<const PathFrame>;
using SharedSegments = std::shared_ptr<const FrameGraph>;

class FileHandler;

// A timecode lock change that arrived while preparing.
struct LockInstruction {
  struct Unlock {};
  struct Lock {
    double frames = 0.0;
    double rate = 0.0;
  };
  std::variant<std::monostate, Unlock, Lock> value;
};

struct PreparedReply {
  std::uint64_t generation = 0;
  std::unique_ptr<FileHandler> handler;
};

// The background part of a file source.
struct BackgroundLoad {
  LockInstruction lock_instruction;
  std::optional<Receiver<PreparedReply>> reply;
  clip::FileSettings request;
  std::optional<PlaybackState> saved_playback;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::uint64_t generation = 0;
  bool pending = false;

  BackgroundLoad() = default;
  BackgroundLoad(BackgroundLoad&&) noexcept = default;
  BackgroundLoad& operator=(BackgroundLoad&&) noexcept = default;
  // A job still in a worker is abandoned.
  ~BackgroundLoad();
};

class FileHandler {
 public:
  // A synchronous handler; loads the settings' path at once.
  explicit FileHandler(const clip::FileSettings& settings);
  // The same from a layer's content (the file defaults when its source is
  // not a file).
  static std::unique_ptr<FileHandler> from_content(const clip::LayerContent& content);
  // A handler whose loading runs on the preparation workers.
  static std::unique_ptr<FileHandler> new_background(const clip::FileSettings& settings);
  FileHandler(FileHandler&&) noexcept;
  FileHandler& operator=(FileHandler&&) noexcept;
  ~FileHandler();

  void load_file(const std::string& path, std::optional<float> frame_rate, float speed);
  void update(const clip::FileSettings& settings);
  // Does nothing when the layer's source is not a file.
  void update(const clip::LayerContent& content);
  void reload();
  // This tick's output; false when nothing was produced or the budget
  // refresh failed.
  bool process_prepared_tick(vectorizer::VectorizerWorker* worker, const clip::Camera& camera,
                             float tick_rate);
  std::optional<PlaybackInfo> playback_info() const;
  void clear_state();
  void handle_load_error(std::string_view kind, const std::string& path, const std::string& message);
  void request_resubmit();
  void withhold_output(const char* notice);
  // Drops the notice of withheld output; the next tick produces again.
  void release_output() { notice_ = nullptr; }

  void set_playback_speed(float speed);
  void seek(std::size_t frame);
  void rewind();
  std::optional<std::pair<std::size_t, float>> loop_info(float default_rate) const;
  void lock_to_timecode(double frames, double rate);
  void unlock_timecode();

  // Background preparation (preparation.cpp).
  void request_preparation(const clip::FileSettings& settings);
  void cancel_preparation();
  void submit_preparation(bool allow_first_worker);
  // Installs a prepared result into `self` (the handler is replaced whole).
  static void poll_preparation(std::unique_ptr<FileHandler>& self);
  bool is_prepared() const { return !background_ || !background_->pending; }
  std::uint64_t static_media_bytes() const;
  std::uint64_t sampled_media_bytes() const;
  bool refresh_media_budget();
  // The workers' preparation: a synchronous handler for the settings.
  static std::unique_ptr<FileHandler> prepare_file(const clip::FileSettings& settings);

  const std::optional<std::string>& path() const { return path_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::optional<LoadedContent>& content() const { return content_; }
  const std::optional<NdiFrame>& image_frame() const { return image_frame_; }
  const SharedFlatPoints& points() const { return points_; }
  const SharedPaths& path_frame() const { return path_frame_; }
  const SharedSegments& authored_frame() const { return authored_frame_; }
  const char* notice() const { return notice_; }
  const std::optional<MediaLease>& lease() const { return lease_; }
  std::optional<SourceInvalidation> last_invalidation() const { return last_invalidation_; }
  bool vectorize_pending() const { return vectorize_pending_; }
  // Tells loaded media apart: a new value whenever media is loaded or
  // prepared (also the same file again), 0 while none is loaded.
  std::uint64_t media_identity() const { return media_identity_; }
  const std::optional<BackgroundLoad>& background() const { return background_; }

 private:
  friend struct PreparationAccess;
  void apply_settings(const clip::FileSettings& settings);
  void invalidate(SourceInvalidation reason);
  void drop_output_caches();
  PlaybackState* playback_state();
  const PlaybackState* playback_state() const;
  std::size_t frame_count() const;
  void set_path_frame(PathFrame frame);
  bool apply_obj_settings(const clip::FileSettings& settings);
  obj::ObjSettings obj_settings() const;

  std::optional<BackgroundLoad> background_;
  std::optional<std::string> path_;
  std::optional<std::string> error_;
  std::optional<LoadedContent> content_;
  std::optional<float> frame_rate_;
  std::optional<NdiFrame> image_frame_;
  SharedFlatPoints points_;
  SharedPaths path_frame_;
  SharedSegments authored_frame_;
  std::uint64_t max_projected_chains_ = 0;
  std::uint64_t media_identity_ = 0;
  const char* notice_ = nullptr;
  std::optional<MediaLease> lease_;
  float speed_ = 1.0f;
  float crease_angle_ = 30.0f;
  float sc_threshold_ = 0.01f;
  float min_projected_chain_length_ = 0.0f;
  bool vectorize_pending_ = false;
  bool suggestive_contours_ = false;
  clip::ObjVisibilityMode visibility_mode_ = clip::ObjVisibilityMode::BackfaceCull;
  clip::ResolutionSetting resolution_ = clip::ResolutionSetting::High;
  std::optional<SourceInvalidation> last_invalidation_;
};

}  // namespace quorvexia::engine::input
