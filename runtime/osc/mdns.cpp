#include "runtime/osc/mdns.hpp"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <map>

#include <fmt/format.h>

#include "engine/util/host_name.hpp"
#include "engine/util/log.hpp"
#include "engine/util/ring_channel.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& mdns_log() {
  static const auto& l = engine::log::get("quorvexia_runtime::osc::mdns");
  return l;
}

// DNS name labels hold at most 63 bytes.
constexpr std::size_t kMaxLabelBytes = 63;

// ---- the Avahi responder ----------------------------------------------------------

struct AvahiRequest {
  enum class Kind { Register, Unregister, Shutdown } kind = Kind::Shutdown;
  MdnsServiceRecord record;
  std::string full_name;
};

// Shared by the responder and its worker, so that whichever ends last frees
// the poll the other may still wake.
struct AvahiShared {
  AvahiSimplePoll* poll = nullptr;
  engine::RingSender<AvahiRequest> tx;
  engine::RingReceiver<AvahiRequest> rx;

  AvahiShared(std::pair<engine::RingSender<AvahiRequest>, engine::RingReceiver<AvahiRequest>> ends)
      : poll(avahi_simple_poll_new()), tx(std::move(ends.first)), rx(std::move(ends.second)) {}
  ~AvahiShared() {
    if (poll != nullptr) avahi_simple_poll_free(poll);
  }
};

// Avahi's service type has no domain: "_osc._udp".
std::string avahi_type(std::string_view type) {
  constexpr std::string_view kLocal = ".local.";
  if (type.ends_with(kLocal)) type.remove_suffix(kLocal.size());
  return std::string(type);
}

void client_changed(AvahiClient*, AvahiClientState, void*) {}

// The worker: connects to the daemon (which may take a moment, or fail when
// there is none) and carries out the requests in order.
void run_avahi(const std::shared_ptr<AvahiShared>& shared) {
  int error = 0;
  AvahiClient* client = avahi_client_new(avahi_simple_poll_get(shared->poll), AvahiClientFlags(0),
                                         client_changed, nullptr, &error);
  if (client == nullptr) {
    mdns_log().warn("[OSC] Failed to create mDNS daemon: {}", avahi_strerror(error));
    return;
  }
  std::map<std::string, AvahiEntryGroup*> groups;
  bool running = true;
  while (running) {
    while (auto request = shared->rx.try_receive()) {
      switch (request->kind) {
        case AvahiRequest::Kind::Register: {
          const auto& r = request->record;
          AvahiEntryGroup* group = avahi_entry_group_new(client, nullptr, nullptr);
          // No host: the daemon publishes the service on its own host name
          // with the addresses of every interface.
          int rc = group == nullptr ? avahi_client_errno(client)
                                    : avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                                    AvahiPublishFlags(0), r.instance_name.c_str(),
                                                                    avahi_type(r.service_type).c_str(), nullptr,
                                                                    nullptr, r.port, nullptr);
          if (rc >= 0) rc = avahi_entry_group_commit(group);
          if (rc < 0) {
            mdns_log().warn("[OSC] Failed to register mDNS service: {}", avahi_strerror(rc));
            if (group != nullptr) avahi_entry_group_free(group);
          } else {
            groups[request->full_name] = group;
          }
          break;
        }
        case AvahiRequest::Kind::Unregister:
          if (auto it = groups.find(request->full_name); it != groups.end()) {
            avahi_entry_group_free(it->second);
            groups.erase(it);
          }
          break;
        case AvahiRequest::Kind::Shutdown:
          running = false;
          break;
      }
      if (!running) break;
    }
    if (!running) break;
    // Sleeps until the daemon talks or a request wakes it.
    if (avahi_simple_poll_iterate(shared->poll, -1) != 0) break;
  }
  for (auto& [name, group] : groups) avahi_entry_group_free(group);
  avahi_client_free(client);
}

class AvahiResponder final : public MdnsResponder {
 public:
  AvahiResponder() : shared_(std::make_shared<AvahiShared>(engine::make_ring_channel<AvahiRequest>(16))) {
    if (shared_->poll == nullptr) return;
    engine::spawn_named("osc-mdns", [shared = shared_] { run_avahi(shared); }).detach();
  }
  ~AvahiResponder() override { shutdown(); }

  bool ready() const { return shared_->poll != nullptr; }

  std::expected<void, std::string> register_service(const MdnsServiceRecord& record) override {
    std::string full = fmt::format("{}.{}", escape_instance_name(record.instance_name), record.service_type);
    if (!send(AvahiRequest{AvahiRequest::Kind::Register, record, std::move(full)}))
      return std::unexpected(std::string("the mDNS worker is busy"));
    return {};
  }
  void unregister(const std::string& full_name) override {
    send(AvahiRequest{AvahiRequest::Kind::Unregister, {}, full_name});
  }
  void shutdown() override {
    if (!shut_down_) shut_down_ = send(AvahiRequest{AvahiRequest::Kind::Shutdown, {}, {}});
  }

 private:
  bool send(AvahiRequest request) {
    if (!shared_->tx.try_send(std::move(request))) return false;
    avahi_simple_poll_wakeup(shared_->poll);
    return true;
  }

  std::shared_ptr<AvahiShared> shared_;
  bool shut_down_ = false;
};

}  // namespace

MdnsResponderFactory avahi_responder_factory() {
  return []() -> std::expected<std::unique_ptr<MdnsResponder>, std::string> {
    auto responder = std::make_unique<AvahiResponder>();
    if (!responder->ready()) return std::unexpected(std::string("cannot create the event loop"));
    return responder;
  };
}

std::string escape_instance_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '.' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

OscServiceAdvertiser::OscServiceAdvertiser(MdnsResponderFactory factory, HostNameSource host_name)
    : factory_(std::move(factory)), host_name_(host_name ? std::move(host_name) : engine::machine_host_name) {}

OscServiceAdvertiser::~OscServiceAdvertiser() { unregister(); }

void OscServiceAdvertiser::register_port(std::uint16_t port) {
  unregister();
  auto daemon = factory_();
  if (!daemon) {
    mdns_log().warn("[OSC] Failed to create mDNS daemon: {}", daemon.error());
    return;
  }
  const std::string host = host_name_().value_or("unknown");
  MdnsServiceRecord record{std::string(kOscServiceType), fmt::format("Quorvexia ({})", host),
                           fmt::format("{}.local.", host), port};
  if (record.instance_name.size() > kMaxLabelBytes || host.size() > kMaxLabelBytes) {
    mdns_log().warn("[OSC] Failed to create mDNS service info: name longer than {} bytes", kMaxLabelBytes);
    return;
  }
  std::string full = fmt::format("{}.{}", escape_instance_name(record.instance_name), record.service_type);
  if (auto r = (*daemon)->register_service(record); !r) {
    mdns_log().warn("[OSC] Failed to register mDNS service: {}", r.error());
    return;
  }
  mdns_log().info("[OSC] Advertising mDNS service: {} on port {}", full, port);
  full_name_ = std::move(full);
  daemon_ = std::move(*daemon);
}

void OscServiceAdvertiser::unregister() {
  auto full = std::exchange(full_name_, std::nullopt);
  auto daemon = std::exchange(daemon_, nullptr);
  if (full && daemon) {
    mdns_log().info("[OSC] Removing mDNS service: {}", *full);
    daemon->unregister(*full);
    daemon->shutdown();
  }
}

}  // namespace quorvexia::runtime
