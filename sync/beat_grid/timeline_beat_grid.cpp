// Building the timeline's tempo map and finding the grid at a frame.
#include "sync/beat_grid/timeline_beat_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/show/beat_grid.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::sync {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Whole bars of beats that make `beats` non-negative.
double bar_offset(double beats) { return 4.0 * std::ceil(std::max(beats, 0.0) * 0.25); }

// The region among those containing `x` whose clip started last (on equal
// starts, the later in the list).
const GridRegion* latest_containing(const std::vector<GridRegion>& regions, double x) {
  const GridRegion* chosen = nullptr;
  for (const auto& r : regions) {
    if (r.contains(x) && (!chosen || r.owner_start_frame >= chosen->owner_start_frame)) chosen = &r;
  }
  return chosen;
}

}  // namespace

std::vector<GridRegion> song_regions(const engine::AudioClip& clip, double fps) {
  std::vector<GridRegion> out;
  if (!clip.beat_grid || !engine::song::is_valid(*clip.beat_grid)) return out;
  const double clip_start = static_cast<double>(clip.start_frame);
  const double clip_end = clip_start + static_cast<double>(clip.duration_frames);
  const double shift =
      static_cast<double>(clip.start_frame) / fps - static_cast<double>(clip.source_offset_frames) / fps;
  for (const auto& segment : engine::song::segments(*clip.beat_grid)) {
    const double from = (segment.start_seconds + shift) * fps;
    const double to = (segment.end_seconds + shift) * fps;
    const double start = std::isnan(from) ? clip_start : std::max(clip_start, from);
    const double end = std::isnan(to) ? clip_end : std::min(clip_end, to);
    if (!(end > start)) continue;
    GridRegion r;
    r.grid = {{GridSource::Kind::Song, clip.id}, segment.bpm, segment.zero_seconds + shift, 0.0};
    r.start_frame = start;
    r.end_frame = end;
    r.owner_start_frame = clip_start;
    r.owner_end_frame = clip_end;
    out.push_back(r);
  }
  if (!out.empty()) {
    const double offset =
        bar_offset((out.front().grid.zero_seconds - clip_start / fps) * out.front().grid.bpm / 60.0);
    for (auto& r : out) r.grid.beat_offset = offset;
  }
  return out;
}

std::optional<LocalGrid> clip_grid_at(const engine::AudioClip& clip, double fps, double frame) {
  const std::vector<GridRegion> regions = song_regions(clip, fps);
  if (regions.empty()) return std::nullopt;
  const auto holding = std::ranges::find_if(regions, [&](const GridRegion& r) { return r.contains(frame); });
  if (holding != regions.end()) return holding->grid;
  return frame < regions.front().start_frame ? regions.front().grid : regions.back().grid;
}

TimelineBeatGrid::TimelineBeatGrid(const std::vector<engine::AudioClip>& clips, double fps, double start_bpm)
    : base_{{GridSource::Kind::Start, 0}, start_bpm, 0.0, 0.0}, fps_(fps) {
  for (const auto& clip : clips) {
    auto regions = song_regions(clip, fps);
    song_regions_.insert(song_regions_.end(), regions.begin(), regions.end());
  }
  build();
}

TimelineBeatGrid TimelineBeatGrid::with_tempo_points(std::vector<engine::TempoPoint> points) && {
  std::erase_if(points, [](const engine::TempoPoint& p) { return !(p.bpm > 0.0 && std::isfinite(p.bpm)); });
  std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.id < b.id;
  });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const auto& a, const auto& b) { return a.frame == b.frame; }),
               points.end());
  TimelineBeatGrid grid;
  grid.base_ = base_;
  grid.song_regions_ = std::move(song_regions_);
  grid.tempo_points_ = std::move(points);
  grid.fps_ = fps_;
  grid.build();
  return grid;
}

TimelineBeatGrid TimelineBeatGrid::without(std::uint64_t clip_id) const {
  TimelineBeatGrid grid;
  grid.base_ = base_;
  grid.song_regions_.reserve(song_regions_.size());
  const GridSource dropped{GridSource::Kind::Song, clip_id};
  for (const auto& r : song_regions_) {
    if (r.grid.source != dropped) grid.song_regions_.push_back(r);
  }
  grid.tempo_points_ = tempo_points_;
  grid.fps_ = fps_;
  grid.build();
  return grid;
}

void TimelineBeatGrid::build() {
  tempo_regions_.clear();
  for (std::size_t i = 0; i < tempo_points_.size(); ++i) {
    const engine::TempoPoint& point = tempo_points_[i];
    // A point inside a song clip starts where the latest-ending clip there ends.
    double start = static_cast<double>(point.frame);
    for (;;) {
      double moved = start;
      for (const auto& r : song_regions_) {
        if (r.contains(start)) moved = std::max(moved, r.owner_end_frame);
      }
      if (moved == start) break;
      start = moved;
    }
    double end = i + 1 < tempo_points_.size() ? static_cast<double>(tempo_points_[i + 1].frame) : kInfinity;
    for (const auto& r : song_regions_) {
      if (r.owner_start_frame > start) end = std::min(end, r.owner_start_frame);
    }
    if (!(start < end)) continue;
    GridRegion r;
    r.grid = {{GridSource::Kind::TempoPoint, point.id}, point.bpm, start / fps_, 0.0};
    r.start_frame = r.owner_start_frame = start;
    r.end_frame = r.owner_end_frame = end;
    tempo_regions_.push_back(r);
  }

  lead_.reset();
  if (song_regions_.empty()) return;
  double first = kInfinity;
  for (const auto& r : song_regions_) first = std::min(first, r.owner_start_frame);
  if (const GridRegion* r = latest_containing(song_regions_, first)) {
    LocalGrid lead = r->grid;
    lead.beat_offset = bar_offset(lead.zero_seconds * lead.bpm / 60.0);
    lead_ = lead;
  }
}

LocalGrid TimelineBeatGrid::grid_at_frame(double x) const {
  const GridRegion* chosen = latest_containing(song_regions_, x);
  if (!chosen) {
    const auto tempo =
        std::ranges::find_if(tempo_regions_, [&](const GridRegion& r) { return r.contains(x); });
    if (tempo != tempo_regions_.end()) chosen = &*tempo;
  }
  if (!chosen) {
    // After a song: the grid of the song that ended last goes on.
    for (const auto& r : song_regions_) {
      if (r.start_frame > x) continue;
      if (!chosen || r.end_frame > chosen->end_frame ||
          (r.end_frame == chosen->end_frame && r.owner_start_frame >= chosen->owner_start_frame)) {
        chosen = &r;
      }
    }
  }
  if (!chosen) return lead_.value_or(base_);
  LocalGrid g = chosen->grid;
  if (lead_ && g.source == lead_->source) g.beat_offset = lead_->beat_offset;
  return g;
}

double TimelineBeatGrid::frames_per_beat_at(double frame) const {
  return fps_ * 60.0 / grid_at_frame(frame).bpm;
}

std::uint64_t TimelineBeatGrid::frames_for_beats(std::uint64_t frame, std::uint64_t beats) const {
  return engine::saturating_round<std::uint64_t>(frames_per_beat_at(static_cast<double>(frame)) *
                                                 static_cast<double>(beats));
}

std::int64_t TimelineBeatGrid::nudge_delta(std::uint64_t frame, std::int64_t beats) const {
  return engine::saturating_round<std::int64_t>(frames_per_beat_at(static_cast<double>(frame)) *
                                                static_cast<double>(beats));
}

double TimelineBeatGrid::nearest_beat(std::uint64_t step, double frame) const {
  const LocalGrid g = grid_at_frame(frame);
  const double every = step == 0 ? 1.0 : static_cast<double>(step);
  const double k = engine::round_half_away((frame / fps_ - g.zero_seconds) * g.bpm / 60.0 / every);
  return (k * every * 60.0 / g.bpm + g.zero_seconds) * fps_;
}

double TimelineBeatGrid::nearest_downbeat(double frame) const {
  const LocalGrid g = grid_at_frame(frame);
  const double k = engine::round_half_away((frame / fps_ - g.zero_seconds) * g.bpm / 60.0 * 0.25);
  return (4.0 * k * 60.0 / g.bpm + g.zero_seconds) * fps_;
}

std::optional<double> TimelineBeatGrid::tempo_point_start(std::uint64_t point_id) const {
  const GridSource wanted{GridSource::Kind::TempoPoint, point_id};
  const auto r = std::ranges::find_if(tempo_regions_, [&](const GridRegion& g) { return g.grid.source == wanted; });
  if (r == tempo_regions_.end()) return std::nullopt;
  return r->start_frame;
}

std::vector<GridSpan> TimelineBeatGrid::spans(double from, double to) const {
  std::vector<GridSpan> out;
  if (!(from < to)) return out;
  std::vector<double> bounds;
  const auto collect = [&](const std::vector<GridRegion>& regions) {
    for (const auto& r : regions) {
      for (const double b : {r.start_frame, r.end_frame}) {
        if (from < b && b < to) bounds.push_back(b);
      }
    }
  };
  collect(song_regions_);
  collect(tempo_regions_);
  std::ranges::sort(bounds);
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  bounds.push_back(to);
  double c = from;
  for (const double h : bounds) {
    if (c < h) {
      const LocalGrid g = grid_at_frame(c);
      if (!out.empty() && out.back().grid == g) {
        out.back().end_frame = h;
      } else {
        out.push_back(GridSpan{g, c, h});
      }
    }
    c = h;
  }
  return out;
}

}  // namespace quorvexia::sync
