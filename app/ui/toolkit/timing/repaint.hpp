// When the next frame is drawn. A frame is drawn when something asked for
// one: now, after a delay (the earliest request wins), or because input came
// in (that frame and one more, so hover changes caused by the input show).
// A frame that changed nothing asks for nothing, and the host then waits for
// input without a deadline.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "app/ui/toolkit/core/clock.hpp"

namespace quorvexia::app::ui::toolkit {

class RepaintScheduler {
 public:
  // Frames drawn after input arrives.
  static constexpr int kFramesAfterInput = 2;

  // A frame as soon as possible.
  void request_repaint() { request_at(now_); }
  // A frame `delay` after the current frame's time.
  void request_repaint_after(Duration delay) { request_at(now_ + delay); }
  void request_at(TimePoint when) {
    if (!deadline_ || when < *deadline_) deadline_ = when;
  }
  // Input arrived at `now`.
  void note_input(TimePoint now) {
    last_input_ = now;
    frames_after_input_ = kFramesAfterInput;
  }

  // When the next frame is due: a time point (possibly already past), or
  // nullopt when nothing asks for one.
  std::optional<TimePoint> next_frame_at() const {
    if (frames_after_input_ > 0) return now_ < last_input_ ? last_input_ : now_;
    return deadline_;
  }
  bool frame_due(TimePoint now) const {
    const auto at = next_frame_at();
    return at && *at <= now;
  }
  // A frame starts at `now`: the requests it satisfies are consumed.
  void begin_frame(TimePoint now) {
    now_ = now;
    ++frame_;
    if (deadline_ && *deadline_ <= now) deadline_.reset();
    if (frames_after_input_ > 0) --frames_after_input_;
  }

  TimePoint now() const { return now_; }
  std::uint64_t frame() const { return frame_; }
  TimePoint last_input() const { return last_input_; }

 private:
  TimePoint now_{};
  std::optional<TimePoint> deadline_;
  TimePoint last_input_{};
  int frames_after_input_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace quorvexia::app::ui::toolkit
