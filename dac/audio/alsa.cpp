// ALSA below the audio host interfaces. A device is a playback PCM that
// ALSA's hints name; its configurations are every format it accepts at each
// channel count from its least to its most (at most 32) over its rate
// range. Its default output is 2 channels (or the nearest count it takes) at
// 48000 Hz, else 44100 Hz, else its highest rate. A stream is opened
// non-blocking at the device's default buffer size; its thread fills one
// period at a time and writes it, waiting at most 50 ms at a time, so a stop
// is noticed promptly even when the device stops taking data.
#include "dac/audio/alsa.hpp"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::dac::audio {

namespace {

constexpr unsigned kMaxListedChannels = 32;

std::string alsa_text(int err) { return snd_strerror(err); }

std::optional<snd_pcm_format_t> alsa_format(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8:
      return SND_PCM_FORMAT_S8;
    case SampleFormat::I16:
      return SND_PCM_FORMAT_S16;
    case SampleFormat::I32:
      return SND_PCM_FORMAT_S32;
    case SampleFormat::U8:
      return SND_PCM_FORMAT_U8;
    case SampleFormat::U16:
      return SND_PCM_FORMAT_U16;
    case SampleFormat::U32:
      return SND_PCM_FORMAT_U32;
    case SampleFormat::F32:
      return SND_PCM_FORMAT_FLOAT;
    case SampleFormat::F64:
      return SND_PCM_FORMAT_FLOAT64;
    case SampleFormat::I64:
    case SampleFormat::U64:
      return std::nullopt;
  }
  return std::nullopt;
}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

class HwParams {
 public:
  HwParams() { snd_pcm_hw_params_malloc(&p_); }
  ~HwParams() { snd_pcm_hw_params_free(p_); }
  HwParams(const HwParams&) = delete;
  HwParams& operator=(const HwParams&) = delete;
  snd_pcm_hw_params_t* get() const { return p_; }

 private:
  snd_pcm_hw_params_t* p_ = nullptr;
};

HostValue<Pcm> open_pcm(const std::string& name) {
  snd_pcm_t* pcm = nullptr;
  const int err = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) return std::unexpected(alsa_text(err));
  return Pcm(pcm);
}

struct Probe {
  unsigned channels_min = 0, channels_max = 0;
  unsigned rate_min = 0, rate_max = 0;
  std::vector<SampleFormat> formats;
};

HostValue<Probe> probe(const std::string& name) {
  auto pcm = open_pcm(name);
  if (!pcm) return std::unexpected(pcm.error());
  HwParams hw;
  if (const int err = snd_pcm_hw_params_any(pcm->get(), hw.get()); err < 0)
    return std::unexpected(alsa_text(err));
  Probe p;
  int dir = 0;
  if (snd_pcm_hw_params_get_channels_min(hw.get(), &p.channels_min) < 0 ||
      snd_pcm_hw_params_get_channels_max(hw.get(), &p.channels_max) < 0 ||
      snd_pcm_hw_params_get_rate_min(hw.get(), &p.rate_min, &dir) < 0 ||
      snd_pcm_hw_params_get_rate_max(hw.get(), &p.rate_max, &dir) < 0) {
    return std::unexpected(std::string("unreadable hardware parameters"));
  }
  for (SampleFormat f : kAllSampleFormats) {
    const auto alsa = alsa_format(f);
    if (alsa && snd_pcm_hw_params_test_format(pcm->get(), hw.get(), *alsa) == 0) p.formats.push_back(f);
  }
  return p;
}

class AlsaStream final : public OutputStream {
 public:
  AlsaStream(Pcm pcm, StreamConfig config, snd_pcm_uframes_t period, StreamCallbacks callbacks)
      : pcm_(std::move(pcm)), config_(config), period_(period), callbacks_(std::move(callbacks)) {
    const std::size_t samples = static_cast<std::size_t>(period_) * config_.channels;
    switch (config_.sample_format) {
      case SampleFormat::I16:
        i16_.resize(samples);
        break;
      case SampleFormat::I32:
        i32_.resize(samples);
        break;
      default:
        f32_.resize(samples);
        break;
    }
  }

  ~AlsaStream() override {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
    snd_pcm_drop(pcm_.get());
  }

  HostResult play() override {
    if (const int err = snd_pcm_prepare(pcm_.get()); err < 0) return std::unexpected(alsa_text(err));
    thread_ = engine::spawn_named("audio-output", [this](std::stop_token stop) { run(stop); });
    return {};
  }

 private:
  OutputBuffer buffer() {
    switch (config_.sample_format) {
      case SampleFormat::I16:
        return std::span(i16_);
      case SampleFormat::I32:
        return std::span(i32_);
      default:
        return std::span(f32_);
    }
  }
  const void* frame_at(snd_pcm_uframes_t frame) const {
    const std::size_t sample = static_cast<std::size_t>(frame) * config_.channels;
    switch (config_.sample_format) {
      case SampleFormat::I16:
        return i16_.data() + sample;
      case SampleFormat::I32:
        return i32_.data() + sample;
      default:
        return f32_.data() + sample;
    }
  }

  void report(std::string text, bool gone) const {
    if (callbacks_.error) callbacks_.error(StreamError{std::move(text), gone});
  }

  void run(const std::stop_token& stop) {
    engine::enter_realtime_thread();
    bool gone = false;
    while (!stop.stop_requested()) {
      if (gone) {
        // Nothing more will play; hold until the owner releases the stream.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      callbacks_.data(buffer());
      snd_pcm_uframes_t done = 0;
      while (done < period_ && !stop.stop_requested()) {
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm_.get(), frame_at(done), period_ - done);
        if (n >= 0) {
          done += static_cast<snd_pcm_uframes_t>(n);
        } else if (n == -EAGAIN) {
          snd_pcm_wait(pcm_.get(), 50);
        } else if (n == -EPIPE) {
          report("buffer underrun", false);
          snd_pcm_prepare(pcm_.get());
        } else if (n == -ESTRPIPE) {
          if (snd_pcm_resume(pcm_.get()) < 0) snd_pcm_prepare(pcm_.get());
        } else {
          gone = n == -ENODEV || n == -ENOTTY || n == -EBADFD;
          report(alsa_text(static_cast<int>(n)), gone);
          if (!gone && snd_pcm_prepare(pcm_.get()) < 0) gone = true;
          break;
        }
      }
    }
  }

  Pcm pcm_;
  StreamConfig config_;
  snd_pcm_uframes_t period_;
  StreamCallbacks callbacks_;
  std::vector<std::int16_t> i16_;
  std::vector<std::int32_t> i32_;
  std::vector<float> f32_;
  std::jthread thread_;
};

class AlsaDevice final : public OutputDevice {
 public:
  AlsaDevice(std::string name, Probe probe) : name_(std::move(name)), probe_(std::move(probe)) {}

  HostValue<std::string> name() const override { return name_; }

  std::vector<OutputConfigRange> output_config_ranges() override {
    std::vector<OutputConfigRange> ranges;
    const unsigned last = std::max(probe_.channels_min, std::min(probe_.channels_max, kMaxListedChannels));
    for (unsigned ch = probe_.channels_min; ch <= last && ch <= probe_.channels_max; ++ch) {
      for (SampleFormat f : probe_.formats) {
        ranges.push_back({probe_.rate_min, probe_.rate_max, static_cast<std::uint16_t>(ch), f});
      }
    }
    return ranges;
  }

  std::optional<DefaultOutputConfig> default_output_config() override {
    if (probe_.channels_max == 0 || probe_.rate_max == 0) return std::nullopt;
    const unsigned channels = std::clamp(2u, probe_.channels_min, probe_.channels_max);
    std::uint32_t rate = probe_.rate_max;
    for (std::uint32_t preferred : {48000u, 44100u}) {
      if (probe_.rate_min <= preferred && preferred <= probe_.rate_max) {
        rate = preferred;
        break;
      }
    }
    return DefaultOutputConfig{static_cast<std::uint16_t>(std::min(channels, 65535u)), rate};
  }

  HostValue<std::unique_ptr<OutputStream>> build_output_stream(const StreamConfig& config,
                                                               StreamCallbacks callbacks) override {
    const auto format = alsa_format(config.sample_format);
    if (!format || (config.sample_format != SampleFormat::I16 && config.sample_format != SampleFormat::I32 &&
                    config.sample_format != SampleFormat::F32)) {
      return std::unexpected(
          fmt::format("sample format {} not supported", sample_format_name(config.sample_format)));
    }
    auto pcm = open_pcm(name_);
    if (!pcm) return std::unexpected(pcm.error());
    HwParams hw;
    snd_pcm_t* p = pcm->get();
    int err = snd_pcm_hw_params_any(p, hw.get());
    if (err >= 0) err = snd_pcm_hw_params_set_access(p, hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0) err = snd_pcm_hw_params_set_format(p, hw.get(), *format);
    if (err >= 0) err = snd_pcm_hw_params_set_channels(p, hw.get(), config.channels);
    if (err >= 0) err = snd_pcm_hw_params_set_rate(p, hw.get(), config.sample_rate, 0);
    if (err >= 0) err = snd_pcm_hw_params(p, hw.get());
    if (err < 0) return std::unexpected(alsa_text(err));
    snd_pcm_uframes_t period = 0;
    int dir = 0;
    if (snd_pcm_hw_params_get_period_size(hw.get(), &period, &dir) < 0 || period == 0) period = 1024;
    return std::make_unique<AlsaStream>(std::move(*pcm), config, period, std::move(callbacks));
  }

 private:
  std::string name_;
  Probe probe_;
};

class AlsaHost final : public AudioHost {
 public:
  HostValue<std::vector<std::unique_ptr<OutputDevice>>> output_devices() override {
    void** hints = nullptr;
    if (const int err = snd_device_name_hint(-1, "pcm", &hints); err < 0)
      return std::unexpected(alsa_text(err));
    std::vector<std::unique_ptr<OutputDevice>> devices;
    for (void** hint = hints; *hint != nullptr; ++hint) {
      char* name = snd_device_name_get_hint(*hint, "NAME");
      char* io = snd_device_name_get_hint(*hint, "IOID");
      const bool output = io == nullptr || std::string_view(io) == "Output";
      if (name != nullptr && output) {
        if (auto p = probe(name); p && !p->formats.empty() && p->channels_max > 0) {
          devices.push_back(std::make_unique<AlsaDevice>(name, std::move(*p)));
        }
      }
      std::free(name);
      std::free(io);
    }
    snd_device_name_free_hint(hints);
    return devices;
  }
};

}  // namespace

std::shared_ptr<AudioHost> alsa_host() {
  static const std::shared_ptr<AudioHost> host = std::make_shared<AlsaHost>();
  return host;
}

}  // namespace quorvexia::dac::audio
