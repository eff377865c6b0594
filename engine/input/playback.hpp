#pragma once

// The transport of a frame-based file source (ILDA and laser AIFF animations,
// OBJ and SVG sequences): a fractional frame position advanced once per show
// tick at the file's frame rate and speed, the playback mode at the ends, and
// an optional lock to an external timecode. Used on the show thread by the
// source that owns it; a copy may travel through background preparation.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/clip/clip_enums.hpp"

namespace quorvexia::engine::input {

class PlaybackState {
 public:
  using Mode = clip::IldaPlaybackMode;

  // A new state at frame 0, playing forward in mode Loop.
  PlaybackState(std::optional<float> frame_rate, float speed) : frame_rate_(frame_rate), speed_(speed) {}

  // Advances one show tick over `frames` frames (at least 1). Ticks at
  // `tick_rate` per second; with a frame rate the position moves by frame
  // rate × speed ÷ tick rate, without one by speed frames.
  void tick(std::size_t frames, float tick_rate);

  // Follows an external timecode: locks and places the position where
  // `timecode_frames` at `timecode_rate` lands.
  void set_locked_position(std::size_t frames, double timecode_frames, double timecode_rate);

  // The frame to show.
  std::size_t current_frame_index(std::size_t frames) const;

  // The frame an animation of `frames` frames shows this tick: ticks and
  // takes the current frame or, once a play-once run has finished, the end
  // frame of PlayOnceHold (the last frame, the first when playing backwards)
  // or nothing. Nothing without frames.
  std::optional<std::size_t> next_frame_to_show(std::size_t frames, float tick_rate);

  void set_mode(Mode mode);
  void seek(std::size_t frame, std::size_t frames);
  void rewind();
  void unlock() { locked_ = false; }

  std::optional<float> frame_rate() const { return frame_rate_; }
  void set_frame_rate(std::optional<float> rate) { frame_rate_ = rate; }
  float speed() const { return speed_; }
  void set_speed(float speed) { speed_ = speed; }
  bool paused() const { return paused_; }
  void set_paused(bool paused) { paused_ = paused; }
  bool finished() const { return finished_; }
  bool locked() const { return locked_; }
  Mode mode() const { return mode_; }
  double position() const { return position_; }
  void set_position(double position) { position_ = position; }
  std::uint64_t loop_count() const { return loop_count_; }
  std::uint64_t random_frame() const { return random_frame_; }
  float direction() const { return direction_; }
  void set_direction(float direction) { direction_ = direction; }

 private:
  void draw_random(std::int64_t slot, std::size_t frames);

  std::optional<float> frame_rate_;
  double position_ = 0.0;
  std::uint64_t random_frame_ = 0;
  std::int64_t random_slot_ = 0;
  std::uint64_t loop_count_ = 0;
  float speed_ = 1.0f;
  float direction_ = 1.0f;
  bool paused_ = false;
  bool locked_ = false;
  bool finished_ = false;
  Mode mode_ = Mode::Loop;
};

}  // namespace quorvexia::engine::input
