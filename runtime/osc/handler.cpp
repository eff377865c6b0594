#include "runtime/osc/handler.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "engine/util/log.hpp"

namespace quorvexia::runtime {

namespace {

namespace osc = engine::osc;

const engine::log::Logger& input_log() {
  static const auto& l = engine::log::get("quorvexia_runtime::osc::handler");
  return l;
}

// The value an argument gives a control, and whether it counts as pressed.
struct Converted {
  float value = 0.0f;
  bool non_zero = false;
};

std::optional<Converted> convert(const osc::Argument& arg) {
  return std::visit(
      []<class T>(const T& v) -> std::optional<Converted> {
        if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>)
          return Converted{static_cast<float>(v), v != 0};
        else if constexpr (std::is_same_v<T, float>)
          return Converted{v, !(v == 0.0f)};  // NaN is not equal to 0: it counts as non-zero
        else if constexpr (std::is_same_v<T, double>)
          return Converted{static_cast<float>(v), !(v == 0.0)};
        else if constexpr (std::is_same_v<T, bool>)
          return Converted{v ? 1.0f : 0.0f, v};
        else
          return std::nullopt;
      },
      arg.value);
}

std::string invalid_args_text(std::span<const osc::Argument> args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    if (const auto* s = std::get_if<std::string>(&args[i].value)) {
      out += fmt::format("\"{}\"", *s);
    } else {
      out += osc::describe(args[i]);
    }
  }
  return out;
}

}  // namespace

const std::string& event_address(const OscInputEvent& e) {
  return std::visit([](const auto& v) -> const std::string& { return v.address; }, e);
}

// One byte more than the largest datagram taken: a datagram that fills it was
// cut by the receive and is dropped rather than read as a shorter bundle.
OscHandler::OscHandler() : recv_buffer_(kBufferBytes + 1, 0) { received_.reserve(16); }

void OscHandler::handle_packet(const osc::Packet& packet) {
  if (const auto* m = std::get_if<osc::Message>(&packet.value)) {
    handle_message(*m);
    return;
  }
  for (const auto& inner : std::get<osc::Bundle>(packet.value).content) handle_packet(inner);
}

void OscHandler::handle_message(const osc::Message& m) {
  if (input_log().enabled(engine::log::Level::Info)) {
    input_log().info("[OSC] Received: {} args={}", m.address, osc::describe_args(m.args));
  }
  std::vector<std::optional<float>> values;
  values.reserve(m.args.size());
  std::optional<Converted> first;
  for (const auto& arg : m.args) {
    auto c = convert(arg);
    if (c && !first) first = c;
    values.push_back(c ? std::optional<float>(c->value) : std::nullopt);
  }
  if (first) update_latest(m.address, std::move(values));

  if (m.args.empty()) {
    push_event(OscNoArgsEvent{m.address});
  } else if (first) {
    push_event(OscValueEvent{m.address, first->value, first->non_zero});
  } else {
    input_log().trace("[OSC] No valid argument in message: {}", m.address);
    push_event(OscInvalidArgsEvent{m.address, invalid_args_text(m.args)});
  }
}

void OscHandler::push_event(OscInputEvent event) {
  if (events_.size() >= kMaxEvents) {
    OscInputEvent oldest = std::move(events_.front());
    events_.pop_front();
    log_incoming(event_address(oldest), {}, OscDebugOutcome::of(OscOutcomeKind::Dropped));
  }
  events_.push_back(std::move(event));
}

void OscHandler::update_latest(const std::string& address, std::vector<std::optional<float>> values) {
  if (latest_values_.contains(address)) {
    auto it = std::find(recent_addresses_.begin(), recent_addresses_.end(), address);
    if (it != recent_addresses_.end()) recent_addresses_.erase(it);
  } else if (latest_values_.size() >= kMaxAddresses && !recent_addresses_.empty()) {
    latest_values_.erase(recent_addresses_.front());
    recent_addresses_.pop_front();
  }
  ++message_counter_;
  recent_addresses_.push_back(address);
  latest_values_.insert_or_assign(address, engine::graph::OscInputValue{std::move(values), message_counter_});
}

void OscHandler::log_incoming(std::string_view address, std::string args, OscDebugOutcome outcome) {
  log_.push(OscDebugEntry{std::move(outcome), std::string(address), std::move(args),
                          std::chrono::system_clock::now(), OscDirection::Incoming});
}

std::deque<OscInputEvent> OscHandler::take_events() { return std::exchange(events_, {}); }

engine::graph::OscValues OscHandler::snapshot() const {
  return engine::graph::OscValues(latest_values_.begin(), latest_values_.end());
}

void OscHandler::listen(std::uint16_t port) {
  if (socket_ && state_ == OscInputState::Listening && port_ == port) return;
  socket_.reset();
  port_ = port;
  auto bound = ::quorvexia::dac::net::UdpSocket::bind(::quorvexia::dac::net::SocketAddress::v4(0, 0, 0, 0, port));
  if (!bound) {
    input_log().error("[OSC] Failed to bind to port {}: {}", port, bound.error().message);
    state_ = OscInputState::Failed;
    return;
  }
  if (auto nb = bound->set_nonblocking(true); !nb) {
    input_log().error("[OSC] Failed to set non-blocking mode: {}", nb.error().message);
    state_ = OscInputState::Failed;
    return;
  }
  input_log().info("[OSC] Listening on UDP port {}", port);
  socket_ = std::move(*bound);
  state_ = OscInputState::Listening;
}

void OscHandler::close() {
  if (socket_) {
    input_log().info("[OSC] Disabled");
    socket_.reset();
  }
  state_ = OscInputState::Off;
  latest_values_.clear();
  recent_addresses_.clear();
}

std::optional<std::uint16_t> OscHandler::bound_port() const {
  if (!socket_) return std::nullopt;
  auto local = socket_->local_address();
  if (!local) return std::nullopt;
  return local->port;
}

std::size_t OscHandler::receive(std::size_t max_datagrams) {
  if (!socket_) return 0;
  received_.clear();
  std::size_t read = 0;
  while (read < max_datagrams) {
    auto got = socket_->recv(recv_buffer_);
    if (!got) {
      if (got.error().kind != ::quorvexia::dac::net::IoErrorKind::WouldBlock) {
        input_log().warn("[OSC] Receive error: {}", got.error().message);
      }
      break;
    }
    ++read;
    if (*got > kBufferBytes) {
      input_log().debug("[OSC] Failed to decode packet: datagram longer than {} bytes", kBufferBytes);
      continue;
    }
    auto packet = osc::decode(std::span<const std::uint8_t>(recv_buffer_.data(), *got));
    if (!packet) {
      input_log().debug("[OSC] Failed to decode packet: {}", packet.error().message);
      continue;
    }
    received_.push_back(std::move(*packet));
  }
  for (const auto& p : received_) handle_packet(p);
  received_.clear();
  return read;
}

}  // namespace quorvexia::runtime
