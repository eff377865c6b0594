// Background preparation of file sources: the two "media-prepare" workers,
// submitting and polling on the show thread, and the retained-memory
// estimates and leases. The workers hold everything they share by shared
// ownership; the pool itself is created once and never destroyed, so a
// worker still running when the process ends touches nothing torn down.
#include <atomic>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "engine/input/handler/file_handler.hpp"
#include "engine/input/media_file.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::engine::input {

namespace {

struct PrepareJob {
  Sender<PreparedReply> reply;
  clip::FileSettings settings;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::uint64_t generation = 0;
};

struct PrepareWorker {
  Sender<PrepareJob> jobs;
  std::shared_ptr<std::atomic<bool>> busy;
};

struct MediaPool {
  std::shared_ptr<MediaBudget> budget;
  std::vector<PrepareWorker> workers;
};

void prepare_worker_loop(Receiver<PrepareJob> jobs, std::shared_ptr<MediaBudget> budget, std::uint64_t limit,
                         std::shared_ptr<std::atomic<bool>> busy);

MediaPool& media_pool() {
  static std::once_flag once;
  static MediaPool* pool = nullptr;
  std::call_once(once, [] {
    auto* p = new MediaPool;
    p->budget = std::make_shared<MediaBudget>();
    for (int index = 0; index < 2; ++index) {
      auto [tx, rx] = make_channel<PrepareJob>(1);
      auto busy = std::make_shared<std::atomic<bool>>(false);
      try {
        std::jthread t = spawn_named(
            fmt::format("media-prepare-{}", index), [rx = std::move(rx), budget = p->budget, busy]() mutable {
              prepare_worker_loop(std::move(rx), std::move(budget), kMediaBudgetBytes, std::move(busy));
            });
        t.detach();
      } catch (const std::system_error&) {
        log::get("quorvexia_engine::engine::input::handler").error("media preparation worker");
        std::abort();
      }
      p->workers.push_back(PrepareWorker{std::move(tx), std::move(busy)});
    }
    pool = p;
  });
  return *pool;
}

}  // namespace

// Reaches the private parts a worker fills in on a prepared handler.
struct PreparationAccess {
  static void refuse(FileHandler& h, const clip::FileSettings& settings, std::string error) {
    h.clear_state();
    h.path_ = settings.image_path;
    h.error_ = std::move(error);
  }
  static void fail(FileHandler& h, const clip::FileSettings& settings) {
    refuse(h, settings, "Media preparation failed");
  }
  static void give_lease(FileHandler& h, MediaLease lease) { h.lease_.emplace(std::move(lease)); }
};

namespace {

void prepare_worker_loop(Receiver<PrepareJob> jobs, std::shared_ptr<MediaBudget> budget, std::uint64_t limit,
                         std::shared_ptr<std::atomic<bool>> busy) {
  for (;;) {
    auto job = jobs.receive();
    if (!job) {
      return;
    }
    if (!job->cancel->load(std::memory_order_acquire)) {
      std::unique_ptr<FileHandler> handler;
      try {
        handler = FileHandler::prepare_file(job->settings);
      } catch (...) {
        clip::FileSettings bare = job->settings;
        bare.image_path.reset();
        handler = std::make_unique<FileHandler>(bare);
        PreparationAccess::fail(*handler, job->settings);
      }
      if (!job->cancel->load(std::memory_order_acquire)) {
        const std::uint64_t static_bytes = handler->static_media_bytes();
        const std::uint64_t sampled_bytes = handler->sampled_media_bytes();
        if (auto lease = MediaLease::reserve(budget, static_bytes, sampled_bytes, limit)) {
          PreparationAccess::give_lease(*handler, std::move(*lease));
        } else {
          PreparationAccess::refuse(*handler, job->settings, media_budget_exceeded_message());
        }
        (void)job->reply.send(PreparedReply{job->generation, std::move(handler)});
      }
    }
    busy->store(false, std::memory_order_release);
  }
}

std::uint64_t path_frame_bytes(const PathFrame& frame) {
  std::uint64_t bytes = frame.capacity() * 32;
  for (const Stroke& s : frame) {
    bytes += s.points.capacity() * 16;
  }
  return bytes;
}

std::uint64_t svg_bytes(const SvgContent& svg) {
  std::uint64_t bytes = svg.paths.capacity() * 32;
  for (const SvgPath& p : svg.paths) {
    bytes += p.points.capacity() * 8;
  }
  return bytes;
}

std::uint64_t obj_bytes(const obj::ObjContent& m) {
  std::uint64_t bytes =
      (m.vertices.capacity() + m.face_normals.capacity() + m.face_centroids.capacity() +
       m.vertex_normals.capacity()) *
          12 +
      m.faces.capacity() * 24 + (m.vertex_curvatures.capacity() + m.two_face_edges.capacity()) * 32 +
      (m.boundary_edges.capacity() + m.crease_edges.capacity() + m.nonmanifold_edges.capacity()) * 16;
  bytes += std::max<std::uint64_t>(m.edge_faces.bucket_count(), m.edge_faces.size()) * 80;
  for (const auto& [edge, faces] : m.edge_faces) {
    bytes += faces.capacity() * 8;
  }
  return bytes;
}

}  // namespace

BackgroundLoad::~BackgroundLoad() {
  if (cancel) {
    cancel->store(true, std::memory_order_release);
  }
}

std::unique_ptr<FileHandler> FileHandler::new_background(const clip::FileSettings& settings) {
  clip::FileSettings bare = settings;
  bare.image_path.reset();
  auto handler = std::make_unique<FileHandler>(bare);
  handler->background_.emplace();
  handler->background_->request = bare;
  handler->request_preparation(settings);
  return handler;
}

std::unique_ptr<FileHandler> FileHandler::prepare_file(const clip::FileSettings& settings) {
  auto handler = std::make_unique<FileHandler>(settings);
  handler->path_ = settings.image_path;
  if (handler->content_) {
    if (auto* s = std::get_if<LoadedContent::SvgSequence>(&handler->content_->value)) {
      s->handler->keep_last_frame_only();
    } else if (auto* o = std::get_if<LoadedContent::ObjSequence>(&handler->content_->value)) {
      o->handler->keep_last_frame_only();
    }
  }
  return handler;
}

void FileHandler::request_preparation(const clip::FileSettings& settings) {
  cancel_preparation();
  clear_state();
  error_.reset();
  notice_ = nullptr;
  path_ = settings.image_path;
  if (background_) {
    background_->request = settings;
    background_->pending = settings.image_path.has_value();
  }
}

void FileHandler::cancel_preparation() {
  if (!background_) {
    return;
  }
  BackgroundLoad& b = *background_;
  b.cancel->store(true, std::memory_order_release);
  b.cancel = std::make_shared<std::atomic<bool>>(false);
  ++b.generation;
  b.reply.reset();
  b.saved_playback.reset();
  b.lock_instruction.value = std::monostate{};
  b.pending = false;
}

void FileHandler::submit_preparation(bool allow_first_worker) {
  if (!background_) {
    return;
  }
  MediaPool& pool = media_pool();
  BackgroundLoad& b = *background_;
  if (!b.pending || b.reply) {
    return;
  }
  for (std::size_t i = allow_first_worker ? 0 : 1; i < pool.workers.size(); ++i) {
    PrepareWorker& w = pool.workers[i];
    bool expected = false;
    if (!w.busy->compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
      continue;
    }
    auto [tx, rx] = make_channel<PreparedReply>(1);
    auto sent = w.jobs.try_send(PrepareJob{std::move(tx), b.request, b.cancel, b.generation});
    if (!sent) {
      w.busy->store(false, std::memory_order_release);
      continue;
    }
    b.reply.emplace(std::move(rx));
    return;
  }
}

void FileHandler::poll_preparation(std::unique_ptr<FileHandler>& self) {
  if (!self->background_ || !self->background_->reply) {
    return;
  }
  BackgroundLoad& b = *self->background_;
  auto got = b.reply->try_receive();
  if (!got) {
    if (got.error() == RecvError::Disconnected) {
      b.pending = false;
      b.reply.reset();
      self->error_ = "Media preparation worker stopped";
    }
    return;
  }
  if (got->generation != b.generation) {
    return;
  }
  const clip::FileSettings request = b.request;
  std::optional<PlaybackState> saved = b.saved_playback;
  const LockInstruction lock = b.lock_instruction;
  b.pending = false;
  b.reply.reset();
  std::unique_ptr<FileHandler> prepared = std::move(got->handler);
  prepared->background_ = std::move(self->background_);
  self = std::move(prepared);
  if (saved) {
    if (PlaybackState* p = self->playback_state()) {
      *p = *saved;
    }
  }
  self->update(request);
  if (std::holds_alternative<LockInstruction::Unlock>(lock.value)) {
    self->unlock_timecode();
  } else if (const auto* l = std::get_if<LockInstruction::Lock>(&lock.value)) {
    self->lock_to_timecode(l->frames, l->rate);
  }
}

std::uint64_t FileHandler::static_media_bytes() const {
  if (!content_) {
    return 0;
  }
  return std::visit(
      [](const auto& c) -> std::uint64_t {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, LoadedContent::Image>) {
          return c.image.pixels ? c.image.pixels->capacity() : 0;
        } else if constexpr (std::is_same_v<C, LoadedContent::Authored>) {
          std::uint64_t bytes = c.handler.frames.capacity() * 24;
          for (const IldaFrame& f : c.handler.frames) {
            bytes += f.capacity() * 12;
          }
          return bytes;
        } else if constexpr (std::is_same_v<C, LoadedContent::Svg>) {
          return svg_bytes(c.content);
        } else if constexpr (std::is_same_v<C, LoadedContent::SvgSequence>) {
          std::uint64_t bytes = c.handler->frames().capacity() * 32 + c.handler->cache().slot_count() * 8;
          for (const SvgContent& f : c.handler->frames()) {
            bytes += svg_bytes(f);
          }
          return bytes;
        } else if constexpr (std::is_same_v<C, LoadedContent::Obj>) {
          return obj_bytes(c.content);
        } else {
          std::uint64_t bytes = c.handler->frames().capacity() * 312 + c.handler->cache().slot_count() * 8;
          for (const obj::ObjContent& f : c.handler->frames()) {
            bytes += obj_bytes(f);
          }
          return bytes;
        }
      },
      content_->value);
}

std::uint64_t FileHandler::sampled_media_bytes() const {
  std::uint64_t bytes = 0;
  if (points_) {
    bytes += points_->capacity() * 16;
  }
  if (path_frame_) {
    bytes += path_frame_bytes(*path_frame_);
  }
  if (content_) {
    const SharedPathFrame* last = nullptr;
    if (const auto* s = std::get_if<LoadedContent::SvgSequence>(&content_->value)) {
      last = &s->handler->cache().last();
    } else if (const auto* o = std::get_if<LoadedContent::ObjSequence>(&content_->value)) {
      last = &o->handler->cache().last();
    }
    if (last && *last && last->get() != path_frame_.get()) {
      bytes += path_frame_bytes(**last);
    }
  }
  return bytes;
}

bool FileHandler::refresh_media_budget() {
  if (!lease_) {
    return true;
  }
  if (lease_->resize(sampled_media_bytes())) {
    return true;
  }
  clear_state();
  error_ = "Prepared media exceeds the retained memory budget";
  return false;
}

}  // namespace quorvexia::engine::input
