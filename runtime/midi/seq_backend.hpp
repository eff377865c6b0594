#pragma once

// The seam between the MIDI handlers and the sequencer: open a named client,
// walk the clients and ports, and on one client make a local port and
// subscribe it to a device port either way. The real one sits on the kernel's
// ALSA sequencer (alsa_backend); tests plug in a fake whose ports deliver
// bytes on threads of their own.
//
// Thread ownership: a backend and its clients are driven from the show
// thread; an input client calls its message callback on its own reader
// thread until the client is destroyed.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvexia::runtime {

// Type and capability bits as the sequencer reports them.
inline constexpr std::uint32_t kSeqTypeMidiGeneric = 0x2;
inline constexpr std::uint32_t kSeqTypeSynth = 0x400;
inline constexpr std::uint32_t kSeqTypeApplication = 0x100000;
inline constexpr std::uint32_t kSeqCapRead = 0x01;
inline constexpr std::uint32_t kSeqCapWrite = 0x02;
inline constexpr std::uint32_t kSeqCapSubsRead = 0x20;
inline constexpr std::uint32_t kSeqCapSubsWrite = 0x40;

struct SeqPortInfo {
  std::string client_name;
  std::string port_name;
  int client = 0;
  int port = 0;
  std::uint32_t type = 0;
  std::uint32_t capability = 0;
};

// "<client name>:<port name> <client number>:<port number>".
std::string seq_port_name(const SeqPortInfo& info);
// A MIDI port one can read from (an input for us) or write to (an output).
bool seq_port_readable(const SeqPortInfo& info);
bool seq_port_writable(const SeqPortInfo& info);

// Called with the bytes of one whole MIDI message.
using SeqMessageCallback = std::function<void(std::span<const std::uint8_t>)>;

// One sequencer client. Destroying it unsubscribes, stops its reader thread
// (if any) and closes it.
class SeqClient {
 public:
  virtual ~SeqClient() = default;
  // Every port of every client, clients by number, then ports by number.
  virtual std::vector<SeqPortInfo> ports() = 0;
  // Makes a local writable port, subscribes `from` to it and starts the
  // reader thread that calls `on_message` once per message.
  virtual std::expected<void, std::string> listen(const SeqPortInfo& from, std::string_view local_port,
                                                  SeqMessageCallback on_message) = 0;
  // Makes a local readable port and subscribes `to` as its destination.
  virtual std::expected<void, std::string> connect_to(const SeqPortInfo& to, std::string_view local_port) = 0;
  // Sends one message through the port made by connect_to.
  virtual bool send(std::span<const std::uint8_t> message) = 0;
};

class SeqBackend {
 public:
  virtual ~SeqBackend() = default;
  virtual std::expected<std::unique_ptr<SeqClient>, std::string> open_client(std::string_view name) = 0;
};

// The kernel's sequencer through alsa-lib.
std::shared_ptr<SeqBackend> make_alsa_seq_backend();

// One scanned port: its name only.
struct MidiDevice {
  std::string name;
  friend bool operator==(const MidiDevice&, const MidiDevice&) = default;
};

// How a handler learns which ports exist.
class PortScanner {
 public:
  virtual ~PortScanner() = default;
  virtual std::vector<MidiDevice> scan() = 0;
};

// Ports that can be read from, through a backend.
class RealInputScanner final : public PortScanner {
 public:
  explicit RealInputScanner(std::shared_ptr<SeqBackend> backend) : backend_(std::move(backend)) {}
  std::vector<MidiDevice> scan() override;

 private:
  std::shared_ptr<SeqBackend> backend_;
};

// Ports that can be written to, through a backend.
class RealOutputScanner final : public PortScanner {
 public:
  explicit RealOutputScanner(std::shared_ptr<SeqBackend> backend) : backend_(std::move(backend)) {}
  std::vector<MidiDevice> scan() override;

 private:
  std::shared_ptr<SeqBackend> backend_;
};

// The open connections, by port name.
using SeqConnections = std::map<std::string, std::unique_ptr<SeqClient>>;

// Closes the connections whose port is no longer among `devices` and gives
// their names, for the caller's log.
std::vector<std::string> drop_vanished_connections(SeqConnections& connections,
                                                   const std::vector<MidiDevice>& devices);

}  // namespace quorvexia::runtime
