// The "web-api" thread: one event loop running the serve loop, which binds
// the listener as the configuration says and binds again when it changes,
// and every connection. The only unit that sees the HTTP library.
//
// A connection reads a request head within the head time-out and size,
// asks the router whether the head alone decides the reply, and only then
// reads the body within the route's limit: an announced length over the
// limit is refused before any body byte is read, a chunked body is cut at
// one byte over it. Between requests a keep-alive connection may idle for
// the idle time-out. Past the connection limit a new connection is closed
// at once, so no client can hold the one thread or exhaust its descriptors.

// Asio's coroutine support uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/auth/sha256.hpp"
#include "app/web_api/auth.hpp"
#include "app/web_api/body.hpp"
#include "app/web_api/error.hpp"
#include "app/web_api/router.hpp"
#include "app/web_api/server.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::app::web_api {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using boost::system::error_code;

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::web_api::server");
  return l;
}

// How other threads reach the event loop: a post while the loop lives,
// nothing once it is gone. Callbacks that other threads hold (watch waiters,
// handlers' replies) post through it and own no object of the loop, so
// dropping them on another thread never touches the loop.
class LoopHandle {
 public:
  explicit LoopHandle(asio::io_context& context) : context_(&context) {}
  template <typename F>
  void post(F&& f) {
    std::lock_guard lock(mutex_);
    if (context_) asio::post(*context_, std::forward<F>(f));
  }
  // Runs `f` on the loop once `delay` has passed; never once the loop is
  // gone.
  void after(std::chrono::milliseconds delay, std::function<void()> f) {
    std::lock_guard lock(mutex_);
    if (!context_) return;
    asio::post(*context_, [context = context_, delay, f = std::move(f)]() mutable {
      auto timer = std::make_shared<asio::steady_timer>(*context, delay);
      timer->async_wait([timer, f = std::move(f)](const error_code& ec) {
        if (!ec) f();
      });
    });
  }
  void close() {
    std::lock_guard lock(mutex_);
    context_ = nullptr;
  }

 private:
  std::mutex mutex_;
  asio::io_context* context_;
};

struct OpenConnections {
  std::size_t count = 0;
};

// Counts a connection for as long as its task lives.
struct ConnectionSlot {
  std::shared_ptr<OpenConnections> open;
  explicit ConnectionSlot(std::shared_ptr<OpenConnections> o) : open(std::move(o)) { ++open->count; }
  ~ConnectionSlot() { --open->count; }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
};

Request to_request(const http::request_parser<http::empty_body>::value_type& head) {
  Request request;
  request.method = std::string(head.method_string());
  const std::string_view target = head.target();
  const auto question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
  for (const auto& field : head) request.headers.emplace_back(field.name_string(), field.value());
  return request;
}

awaitable<void> write_response(beast::tcp_stream& stream, const Response& reply, bool head_only,
                               bool keep_alive, std::chrono::milliseconds timeout) {
  error_code ec;
  stream.expires_after(timeout);
  if (head_only) {
    http::response<http::empty_body> res{static_cast<http::status>(reply.status), 11};
    for (const auto& [name, value] : reply.headers) res.set(name, value);
    res.content_length(reply.body.size());
    res.keep_alive(keep_alive);
    co_await http::async_write(stream, res, asio::redirect_error(use_awaitable, ec));
  } else {
    http::response<http::string_body> res{static_cast<http::status>(reply.status), 11};
    for (const auto& [name, value] : reply.headers) res.set(name, value);
    res.body() = reply.body;
    res.keep_alive(keep_alive);
    res.prepare_payload();
    co_await http::async_write(stream, res, asio::redirect_error(use_awaitable, ec));
  }
}

// Sends a refusal and closes the connection.
awaitable<void> refuse(beast::tcp_stream& stream, const Response& reply, std::chrono::milliseconds timeout) {
  co_await write_response(stream, reply, false, false, timeout);
  error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream.close();
}

Response body_too_large() { return BodyRejection{413, std::string(kBodyTooLarge)}.into_response(); }

// Waits until the handler's reply arrives (it may come later, posted from
// another task of this thread).
struct ReplySlot {
  explicit ReplySlot(const asio::any_io_executor& ex)
      : signal(ex, std::chrono::steady_clock::time_point::max()) {}
  std::optional<Response> reply;
  asio::steady_timer signal;
};

awaitable<void> serve_connection(tcp::socket socket, std::shared_ptr<const Router> router,
                                 ListenerLimits limits, std::shared_ptr<OpenConnections> open,
                                 std::shared_ptr<LoopHandle> loop) {
  const ConnectionSlot slot(std::move(open));
  const auto ex = co_await asio::this_coro::executor;
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  for (bool first = true;; first = false) {
    error_code ec;
    if (!first && buffer.size() == 0) {
      // Keep-alive: the next request's first byte within the idle time.
      stream.expires_after(limits.idle_timeout);
      const auto n =
          co_await stream.async_read_some(buffer.prepare(4096), asio::redirect_error(use_awaitable, ec));
      if (ec) co_return;
      buffer.commit(n);
    }

    auto head = std::make_unique<http::request_parser<http::empty_body>>();
    head->header_limit(static_cast<std::uint32_t>(limits.head_bytes));
    // The route's limit applies once it is known.
    head->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream.expires_after(limits.head_timeout);
    co_await http::async_read_header(stream, buffer, *head, asio::redirect_error(use_awaitable, ec));
    if (ec == http::error::header_limit) {
      co_await refuse(stream,
                      json_error(431, "request_header_fields_too_large",
                                 "request head exceeds " + std::to_string(limits.head_bytes) + " bytes"),
                      limits.idle_timeout);
      co_return;
    }
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
        ec == http::error::partial_message) {
      co_return;
    }
    if (ec) {
      co_await refuse(stream, json_error(400, "bad_request", "malformed request: " + ec.message()),
                      limits.idle_timeout);
      co_return;
    }

    const auto& message = head->get();
    Request request = to_request(message);
    if (const auto peer = stream.socket().remote_endpoint(ec); !ec) request.peer_ip = peer.address().to_string();
    ec = {};
    const bool head_only = message.method() == http::verb::head;
    const bool keep_alive = message.keep_alive();
    const auto length = head->content_length();
    const bool has_body = head->chunked() || (length && *length > 0);

    auto decision = router->admit(request);
    if (auto* reply = std::get_if<Response>(&decision)) {
      // The body, if any, was not read: the connection cannot go on.
      co_await write_response(stream, *reply, head_only, keep_alive && !has_body, limits.idle_timeout);
      if (!keep_alive || has_body) {
        stream.close();
        co_return;
      }
      continue;
    }
    const Admitted& admitted = std::get<Admitted>(decision);
    if (length && *length > admitted.body_limit) {
      co_await refuse(stream, body_too_large(), limits.idle_timeout);
      co_return;
    }
    if (has_body) {
      if (const auto expect = request.header("Expect"); expect && beast::iequals(*expect, "100-continue")) {
        stream.expires_after(limits.idle_timeout);
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        co_await asio::async_write(stream, asio::buffer(kContinue.data(), kContinue.size()),
                                   asio::redirect_error(use_awaitable, ec));
        if (ec) co_return;
      }
      http::request_parser<http::string_body> full(std::move(*head));
      full.body_limit(admitted.body_limit);
      while (!full.is_done()) {
        // A body may be long; what is bounded is the silence between reads.
        stream.expires_after(limits.idle_timeout);
        co_await http::async_read_some(stream, buffer, full, asio::redirect_error(use_awaitable, ec));
        if (ec == http::error::body_limit) {
          co_await refuse(stream, body_too_large(), limits.idle_timeout);
          co_return;
        }
        if (ec) co_return;
      }
      request.body = std::move(full.get().body());
    }

    auto reply = std::make_shared<ReplySlot>(ex);
    router->dispatch(admitted, request, [slot = std::weak_ptr(reply), loop](Response r) {
      loop->post([slot, r = std::move(r)]() mutable {
        if (const auto reply = slot.lock()) {
          reply->reply = std::move(r);
          reply->signal.cancel();
        }
      });
    });
    stream.expires_never();
    while (!reply->reply) co_await reply->signal.async_wait(asio::redirect_error(use_awaitable, ec));
    co_await write_response(stream, *reply->reply, head_only, keep_alive, limits.idle_timeout);
    if (!keep_alive) {
      stream.close();
      co_return;
    }
  }
}

awaitable<void> accept_loop(std::shared_ptr<tcp::acceptor> acceptor, std::shared_ptr<const Router> router,
                            ListenerLimits limits, std::shared_ptr<OpenConnections> open,
                            std::shared_ptr<LoopHandle> loop) {
  const auto ex = co_await asio::this_coro::executor;
  for (;;) {
    error_code ec;
    tcp::socket socket(ex);
    co_await acceptor->async_accept(socket, asio::redirect_error(use_awaitable, ec));
    if (!acceptor->is_open() || ec == asio::error::operation_aborted) co_return;
    if (ec) {
      if (ec == asio::error::connection_aborted || ec == asio::error::connection_reset) continue;
      // Out of descriptors or memory: pause instead of spinning.
      asio::steady_timer pause(ex, std::chrono::seconds(1));
      co_await pause.async_wait(asio::redirect_error(use_awaitable, ec));
      continue;
    }
    if (open->count >= limits.max_connections) {
      socket.close(ec);
      continue;
    }
    asio::co_spawn(ex, serve_connection(std::move(socket), router, limits, open, loop), asio::detached);
  }
}

// Waits for the next configuration; false once its sender is gone.
awaitable<bool> config_changed(WatchReceiver<WebApiConfig>& config, const std::shared_ptr<LoopHandle>& loop) {
  const auto ex = co_await asio::this_coro::executor;
  auto signal = std::make_shared<asio::steady_timer>(ex, std::chrono::steady_clock::time_point::max());
  config.on_change([weak = std::weak_ptr(signal), loop] {
    loop->post([weak] {
      if (const auto timer = weak.lock()) timer->cancel();
    });
  });
  error_code ec;
  co_await signal->async_wait(asio::redirect_error(use_awaitable, ec));
  co_return !config.closed();
}

Scheduler scheduler(const std::shared_ptr<LoopHandle>& loop) {
  return std::make_shared<const std::function<void(std::chrono::milliseconds, std::function<void()>)>>(
      [loop](std::chrono::milliseconds delay, std::function<void()> f) { loop->after(delay, std::move(f)); });
}

// Token checks and pairing state (`auth`) survive re-binds.
awaitable<void> serve_loop(ServerChannels channels, RouterFactory make_router, std::shared_ptr<AuthRuntime> auth,
                           std::shared_ptr<LoopHandle> loop) {
  const auto ex = co_await asio::this_coro::executor;
  auto open = std::make_shared<OpenConnections>();
  for (;;) {
    const WebApiConfig config = channels.config.borrow_and_mark_seen();
    if (!config.enabled) {
      channels.status.send(Disabled{});
      if (!co_await config_changed(channels.config, loop)) co_return;
      continue;
    }
    if (config.allow_lan && config.no_auth) {
      // Without tokens only this machine may reach the show.
      channels.status.send(Failed{
          "--web-no-auth needs allow_lan off; refusing to serve without authentication on the network"});
      if (!co_await config_changed(channels.config, loop)) co_return;
      continue;
    }
    const auto ip = config.allow_lan ? asio::ip::address_v4::any() : asio::ip::address_v4::loopback();
    auto acceptor = std::make_shared<tcp::acceptor>(ex);
    error_code ec;
    const tcp::endpoint endpoint(ip, config.port);
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      const std::string where = ip.to_string() + ":" + std::to_string(config.port);
      logger().warn("web API failed to bind {}: {}", where, ec.message());
      channels.status.send(Failed{"bind " + where + ": " + ec.message()});
      if (!co_await config_changed(channels.config, loop)) co_return;
      continue;
    }
    const auto local = acceptor->local_endpoint(ec);
    if (ec) {
      channels.status.send(Failed{"local addr: " + ec.message()});
    } else {
      const SocketAddress address{local.address().to_string(), local.port()};
      logger().info("web API listening at http://{}", address.text());
      channels.status.send(Listening{address});
    }
    asio::co_spawn(ex,
                   accept_loop(acceptor, make_router(channels.api_state(auth, scheduler(loop)), config.allow_lan),
                               channels.limits, open, loop),
                   asio::detached);
    const bool more = co_await config_changed(channels.config, loop);
    // Closing the listening socket ends the accept loop; accepted
    // connections keep running until they close.
    acceptor->close(ec);
    if (!more) co_return;
  }
}

}  // namespace

void spawn(ServerChannels channels) { spawn(std::move(channels), &listener_router); }

void spawn(ServerChannels channels, RouterFactory make_router) {
  auth::prepare_crypto();
  try {
    std::thread([channels = std::move(channels), make_router = std::move(make_router)]() mutable {
      engine::set_current_thread_name("web-api");
      std::unique_ptr<asio::io_context> context;
      try {
        context = std::make_unique<asio::io_context>(1);
      } catch (const std::exception& e) {
        channels.status.send(Failed{std::string("asynchronous run-time: ") + e.what()});
        return;
      }
      auto loop = std::make_shared<LoopHandle>(*context);
      // The no-auth switch is the one in force when the thread starts.
      auto auth =
          std::make_shared<AuthRuntime>(channels.auth_state, channels.config.borrow().no_auth, channels.clock);
      asio::co_spawn(*context, serve_loop(std::move(channels), std::move(make_router), std::move(auth), loop),
                     [&context](const std::exception_ptr&) { context->stop(); });
      context->run();
      // Dropping the loop cancels every connection still open.
      loop->close();
      context.reset();
    }).detach();
  } catch (const std::exception& e) {
    logger().error("Failed to spawn web-api thread: {}", e.what());
  }
}

}  // namespace quorvexia::app::web_api
