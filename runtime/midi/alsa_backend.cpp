// The sequencer seam over alsa-lib. One snd_seq_t per client; an input
// client's reader thread waits on the sequencer's poll descriptors and an
// eventfd that wakes it for shutdown, and turns each event back into the
// bytes of one MIDI message.

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <string>
#include <thread>

#include "engine/util/thread.hpp"
#include "runtime/midi/seq_backend.hpp"

namespace quorvexia::runtime {

namespace {

std::string alsa_error(int code) { return snd_strerror(code); }

class AlsaClient final : public SeqClient {
 public:
  explicit AlsaClient(snd_seq_t* seq) : seq_(seq) {}
  ~AlsaClient() override {
    if (reader_.joinable()) {
      const std::uint64_t one = 1;
      (void)::write(wake_, &one, sizeof one);
      reader_.join();
    }
    if (wake_ >= 0) ::close(wake_);
    if (decoder_) snd_midi_event_free(decoder_);
    if (encoder_) snd_midi_event_free(encoder_);
    snd_seq_close(seq_);  // drops the local port and its subscriptions
  }

  std::vector<SeqPortInfo> ports() override {
    std::vector<SeqPortInfo> found;
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
      const int id = snd_seq_client_info_get_client(client);
      snd_seq_port_info_set_client(port, id);
      snd_seq_port_info_set_port(port, -1);
      while (snd_seq_query_next_port(seq_, port) >= 0) {
        const char* client_name = snd_seq_client_info_get_name(client);
        const char* port_name = snd_seq_port_info_get_name(port);
        if (!client_name || !port_name) continue;
        found.push_back(SeqPortInfo{client_name, port_name, id, snd_seq_port_info_get_port(port),
                                    snd_seq_port_info_get_type(port),
                                    snd_seq_port_info_get_capability(port)});
      }
    }
    return found;
  }

  std::expected<void, std::string> listen(const SeqPortInfo& from, std::string_view local_port,
                                          SeqMessageCallback on_message) override {
    const int local = snd_seq_create_simple_port(
        seq_, std::string(local_port).c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (local < 0) return std::unexpected(alsa_error(local));
    if (const int rc = snd_seq_connect_from(seq_, local, from.client, from.port); rc < 0)
      return std::unexpected(alsa_error(rc));
    if (const int rc = snd_midi_event_new(512, &decoder_); rc < 0) return std::unexpected(alsa_error(rc));
    snd_midi_event_no_status(decoder_, 1);  // whole messages, no running status
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) return std::unexpected(std::string("eventfd failed"));
    snd_seq_nonblock(seq_, 1);
    reader_ =
        engine::spawn_named("midi-in", [this, callback = std::move(on_message)] { read_loop(callback); });
    return {};
  }

  std::expected<void, std::string> connect_to(const SeqPortInfo& to, std::string_view local_port) override {
    local_ = snd_seq_create_simple_port(seq_, std::string(local_port).c_str(),
                                        SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (local_ < 0) return std::unexpected(alsa_error(local_));
    if (const int rc = snd_seq_connect_to(seq_, local_, to.client, to.port); rc < 0)
      return std::unexpected(alsa_error(rc));
    if (const int rc = snd_midi_event_new(16, &encoder_); rc < 0) return std::unexpected(alsa_error(rc));
    return {};
  }

  bool send(std::span<const std::uint8_t> message) override {
    if (!encoder_ || local_ < 0) return false;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_midi_event_reset_encode(encoder_);
    if (snd_midi_event_encode(encoder_, message.data(), static_cast<long>(message.size()), &ev) <= 0 ||
        ev.type == SND_SEQ_EVENT_NONE)
      return false;
    snd_seq_ev_set_source(&ev, local_);
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    return snd_seq_event_output_direct(seq_, &ev) >= 0;
  }

 private:
  void read_loop(const SeqMessageCallback& callback) {
    const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(count), POLLIN);
    fds.back() = pollfd{wake_, POLLIN, 0};
    std::array<std::uint8_t, 512> bytes{};
    for (;;) {
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds.back().revents & POLLIN) return;
      snd_seq_event_t* ev = nullptr;
      while (snd_seq_event_input(seq_, &ev) >= 0 && ev) {
        snd_midi_event_reset_decode(decoder_);
        const long n = snd_midi_event_decode(decoder_, bytes.data(), bytes.size(), ev);
        if (n > 0) callback(std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(n)));
      }
    }
  }

  snd_seq_t* seq_;
  int local_ = -1;
  int wake_ = -1;
  snd_midi_event_t* decoder_ = nullptr;
  snd_midi_event_t* encoder_ = nullptr;
  std::jthread reader_;
};

class AlsaBackend final : public SeqBackend {
 public:
  std::expected<std::unique_ptr<SeqClient>, std::string> open_client(std::string_view name) override {
    snd_seq_t* seq = nullptr;
    if (const int rc = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0); rc < 0)
      return std::unexpected(alsa_error(rc));
    snd_seq_set_client_name(seq, std::string(name).c_str());
    return std::make_unique<AlsaClient>(seq);
  }
};

}  // namespace

std::shared_ptr<SeqBackend> make_alsa_seq_backend() { return std::make_shared<AlsaBackend>(); }

}  // namespace quorvexia::runtime
