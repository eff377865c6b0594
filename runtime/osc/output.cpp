#include "runtime/osc/output.hpp"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::runtime {

namespace {

namespace net = ::quorvexia::dac::net;
namespace osc = engine::osc;

const engine::log::Logger& output_log() {
  static const auto& l = engine::log::get("quorvexia_runtime::osc::output");
  return l;
}

class SystemResolver final : public HostResolver {
 public:
  net::IoResult<net::SocketAddress> resolve(const std::string& host, std::uint16_t port) override {
    addrinfo hints{};
    hints.ai_family = AF_INET;  // the socket is bound to an IPv4 address
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
      return std::unexpected(net::IoError::make(net::IoErrorKind::NotFound,
                                                fmt::format("cannot resolve {}: {}", host, gai_strerror(rc))));
    }
    sockaddr_storage storage{};
    std::memcpy(&storage, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    auto address = net::from_sockaddr(storage);
    if (!address) return std::unexpected(net::IoError::make(net::IoErrorKind::NotFound, "no IPv4 address"));
    address->port = port;
    return *address;
  }
};

std::string float_text(float v) { return fmt::format("{:.2f}", v); }
std::string quoted(std::string_view s) { return fmt::format("\"{}\"", s); }

}  // namespace

std::shared_ptr<HostResolver> system_host_resolver() { return std::make_shared<SystemResolver>(); }

struct OscOutputHandler::Lookup {
  enum State : int { Pending, Resolved, Failed };
  std::atomic<int> state{Pending};
  net::SocketAddress address;  // written before state becomes Resolved
  std::string error;           // written before state becomes Failed
};

OscOutputHandler::OscOutputHandler(std::shared_ptr<HostResolver> resolver) : resolver_(std::move(resolver)) {}

OscOutputHandler::~OscOutputHandler() = default;

void OscOutputHandler::enable(std::string host, std::uint16_t port) {
  if (host != host_ || port != port_) {
    host_ = std::move(host);
    port_ = port;
    socket_.reset();
  }
  const bool lookup_failed = lookup_ && lookup_->state.load(std::memory_order_acquire) == Lookup::Failed;
  if (socket_ && !lookup_failed) return;

  if (!socket_) {
    auto bound = net::UdpSocket::bind(net::SocketAddress::v4(0, 0, 0, 0, 0));
    if (!bound) {
      output_log().error("[OSC OUT] Failed to create socket: {}", bound.error().message);
      return;
    }
    // Sends never wait: a full socket buffer is a failed send.
    if (auto nb = bound->set_nonblocking(true); !nb) {
      output_log().error("[OSC OUT] Failed to create socket: {}", nb.error().message);
      return;
    }
    socket_ = std::move(*bound);
    output_log().info("[OSC OUT] Enabled, sending to {}:{}", host_, port_);
  }

  // The destination is looked up here, once, instead of on every send on
  // the show thread: a host name goes to a worker and sends fail until it
  // answers.
  destination_.reset();
  lookup_.reset();
  if (auto ip = net::parse_ipv4(host_)) {
    destination_ = net::SocketAddress::v4(*ip, port_);
    return;
  }
  auto lookup = std::make_shared<Lookup>();
  lookup_ = lookup;
  engine::spawn_named("osc-resolve", [lookup, resolver = resolver_, host = host_, port = port_] {
    auto found = resolver->resolve(host, port);
    if (found) {
      lookup->address = *found;
      lookup->state.store(Lookup::Resolved, std::memory_order_release);
    } else {
      output_log().warn("[OSC OUT] Failed to resolve {}: {}", host, found.error().message);
      lookup->error = found.error().message;
      lookup->state.store(Lookup::Failed, std::memory_order_release);
    }
  }).detach();
}

void OscOutputHandler::disable() {
  if (socket_) {
    output_log().info("[OSC OUT] Disabled");
    socket_.reset();
  }
  suppressed_.clear();
}

bool OscOutputHandler::is_suppressed(std::string_view address) const {
  if (suppressed_.empty()) return false;
  auto it = suppressed_.find(address);
  return it != suppressed_.end() && std::chrono::steady_clock::now() < it->second;
}

void OscOutputHandler::cleanup_suppressed() {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(suppressed_, [&](const auto& entry) { return entry.second <= now; });
}

void OscOutputHandler::suppress(std::string_view address, Instant until) {
  suppressed_.insert_or_assign(std::string(address), until);
}

void OscOutputHandler::send_float(std::string_view address, float value) {
  if (suppressed_.size() > kSuppressedCleanupAbove) cleanup_suppressed();
  if (is_suppressed(address)) {
    // A closed handler is silent, in its log lines too.
    if (!socket_) return;
    output_log().trace("[OSC OUT] Suppressed feedback for {}", address);
    record(address, float_text(value), OscOutcomeKind::Suppressed);
    return;
  }
  send_float_inner(address, value);
}

void OscOutputHandler::send_string(std::string_view address, std::string_view text) {
  if (suppressed_.size() > kSuppressedCleanupAbove) cleanup_suppressed();
  if (is_suppressed(address)) {
    // A closed handler is silent, in its log lines too.
    if (!socket_) return;
    output_log().trace("[OSC OUT] Suppressed feedback for {}", address);
    record(address, quoted(text), OscOutcomeKind::Suppressed);
    return;
  }
  send_message(address, osc::Argument{std::string(text)}, quoted(text));
}

void OscOutputHandler::send_float_inner(std::string_view address, float value) {
  send_message(address, osc::Argument{value}, float_text(value));
}

void OscOutputHandler::send_message(std::string_view address, osc::Argument arg, std::string args_text) {
  if (!socket_) return;
  const osc::Packet packet{osc::Message{std::string(address), {arg}}};
  OscOutcomeKind outcome = OscOutcomeKind::Sent;
  if (auto encoded = osc::encode_into(packet, encoded_); !encoded) {
    output_log().warn("[OSC OUT] Encode error: {}", encoded.error().message);
    outcome = OscOutcomeKind::SendFailed;
  } else if (auto sent = send_bytes(encoded_); !sent) {
    output_log().warn("[OSC OUT] Send error: {}", sent.error().message);
    outcome = OscOutcomeKind::SendFailed;
  } else if (output_log().enabled(engine::log::Level::Trace)) {
    if (const auto* f = std::get_if<float>(&arg.value)) {
      output_log().trace("[OSC OUT] Sent {} = {}", address, *f);
    } else {
      output_log().trace("[OSC OUT] Sent {} = {}", address, args_text);
    }
  }
  record(address, std::move(args_text), outcome);
}

void OscOutputHandler::send_bundle(std::span<const osc::Message> messages) {
  if (!socket_ || messages.empty()) return;
  bool failed = false;
  for (std::size_t start = 0; start < messages.size(); start += kBundleMessages) {
    const std::size_t end = std::min(messages.size(), start + kBundleMessages);
    osc::Bundle bundle{osc::kImmediately, {}};
    bundle.content.reserve(end - start);
    for (std::size_t i = start; i < end; ++i) bundle.content.emplace_back(messages[i]);
    if (auto encoded = osc::encode_into(osc::Packet{std::move(bundle)}, encoded_); !encoded) {
      output_log().warn("[OSC OUT] Bundle encode error: {}", encoded.error().message);
      failed = true;
    } else if (auto sent = send_bytes(encoded_); !sent) {
      output_log().warn("[OSC OUT] Bundle send error: {}", sent.error().message);
      failed = true;
    }
  }
  record(messages.front().address, fmt::format("bundle ({} msgs)", messages.size()),
         failed ? OscOutcomeKind::SendFailed : OscOutcomeKind::Sent);
}

net::IoResult<> OscOutputHandler::send_bytes(std::span<const std::uint8_t> bytes) {
  if (!destination_ && lookup_) {
    switch (lookup_->state.load(std::memory_order_acquire)) {
      case Lookup::Resolved:
        destination_ = lookup_->address;
        lookup_.reset();
        break;
      case Lookup::Failed:
        return std::unexpected(net::IoError::make(net::IoErrorKind::NotFound, lookup_->error));
      default:
        return std::unexpected(
            net::IoError::make(net::IoErrorKind::WouldBlock, fmt::format("{} is not resolved yet", host_)));
    }
  }
  if (!destination_) return std::unexpected(net::IoError::make(net::IoErrorKind::NotFound, "no destination"));
  auto sent = socket_->send_to(bytes, *destination_);
  if (!sent) return std::unexpected(sent.error());
  return {};
}

void OscOutputHandler::record(std::string_view address, std::string args, OscOutcomeKind outcome) {
  log_.push(OscDebugEntry{OscDebugOutcome::of(outcome), std::string(address), std::move(args),
                          std::chrono::system_clock::now(), OscDirection::Outgoing});
}

}  // namespace quorvexia::runtime
