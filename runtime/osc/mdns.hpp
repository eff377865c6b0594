#pragma once

// DNS-SD advertising of the OSC input port, so controllers on the network
// find the program: one service "Quorvexia (<host>)" of type
// "_osc._udp.local." while OSC input is enabled.
//
// The multicast DNS responder sits behind `MdnsResponder`; the program's own
// talks to the Avahi daemon from a worker thread, so no call waits on the
// show thread. Without a running daemon the worker logs a warning and
// nothing is advertised; OSC itself works on.
//
// Thread ownership: `OscServiceAdvertiser` belongs to the show thread.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvexia::runtime {

struct MdnsServiceRecord {
  std::string service_type;   // "_osc._udp.local."
  std::string instance_name;  // "Quorvexia (studio-pc)"
  std::string host_name;      // "studio-pc.local."
  std::uint16_t port = 0;
  // No addresses: the responder fills in the host's interface addresses.
  // No TXT properties.
};

// One responder owning the registrations made through it. Calls return at
// once; the work may finish later.
class MdnsResponder {
 public:
  virtual ~MdnsResponder() = default;
  virtual std::expected<void, std::string> register_service(const MdnsServiceRecord& record) = 0;
  virtual void unregister(const std::string& full_name) = 0;
  virtual void shutdown() = 0;
};

using MdnsResponderFactory = std::function<std::expected<std::unique_ptr<MdnsResponder>, std::string>()>;

// Responders that talk to the Avahi daemon.
MdnsResponderFactory avahi_responder_factory();

inline constexpr std::string_view kOscServiceType = "_osc._udp.local.";

// An instance name as a DNS-SD name label: "." and "\" escaped with "\".
std::string escape_instance_name(std::string_view name);

class OscServiceAdvertiser {
 public:
  using HostNameSource = std::function<std::optional<std::string>()>;

  // The host name comes from the machine unless a source is given.
  explicit OscServiceAdvertiser(MdnsResponderFactory factory = avahi_responder_factory(),
                                HostNameSource host_name = {});
  ~OscServiceAdvertiser();
  OscServiceAdvertiser(const OscServiceAdvertiser&) = delete;
  OscServiceAdvertiser& operator=(const OscServiceAdvertiser&) = delete;

  // Withdraws any current registration and advertises the port with a fresh
  // responder (the port is advertised even when binding it failed).
  void register_port(std::uint16_t port);
  // Withdraws the current registration, if any.
  void unregister();

  const std::optional<std::string>& full_name() const { return full_name_; }

 private:
  MdnsResponderFactory factory_;
  HostNameSource host_name_;
  std::optional<std::string> full_name_;
  std::unique_ptr<MdnsResponder> daemon_;
};

}  // namespace quorvexia::runtime
