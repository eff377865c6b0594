// The feedback sender's HTTP client over Asio and Beast.

#include "app/feedback/http_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <fmt/format.h>

namespace quorvexia::app::feedback {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct Address {
  bool tls = false;
  std::string host;
  std::string port;
  std::string target;
};

std::expected<Address, HttpFailure> parse_url(const std::string& url) {
  const bool tls = url.starts_with("https://");
  if (!tls && !url.starts_with("http://")) {
    return std::unexpected(HttpFailure{HttpFailure::Kind::Other, fmt::format("unsupported address: {}", url)});
  }
  std::string_view rest = std::string_view(url).substr(tls ? 8 : 7);
  const auto slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  Address out;
  out.tls = tls;
  out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  const auto colon = authority.rfind(':');
  if (colon == std::string_view::npos) {
    out.host = authority;
    out.port = tls ? "443" : "80";
  } else {
    out.host = authority.substr(0, colon);
    out.port = authority.substr(colon + 1);
  }
  if (out.host.empty() || out.port.empty()) {
    return std::unexpected(HttpFailure{HttpFailure::Kind::Other, fmt::format("unsupported address: {}", url)});
  }
  return out;
}

bool is_io_failure(const beast::error_code& ec) {
  if (ec == beast::error::timeout) return false;
  return ec.category() == asio::error::get_system_category() || ec.category() == asio::error::get_misc_category() ||
         ec.category() == asio::error::get_netdb_category() || ec == http::error::end_of_stream ||
         ec == http::error::partial_message;
}

class BeastClient final : public HttpClient {
 public:
  explicit BeastClient(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  std::expected<HttpResponse, HttpFailure> post(const HttpRequest& request) override {
    auto address = parse_url(request.url);
    if (!address) return std::unexpected(address.error());
    http::request<http::string_body> req{http::verb::post, address->target, 11};
    req.set(http::field::host, address->host);
    req.set(http::field::content_type, request.content_type);
    for (const auto& [name, value] : request.headers) req.set(name, value);
    req.body() = request.body;
    req.prepare_payload();

    asio::io_context io;
    if (!address->tls) {
      beast::tcp_stream stream(io);
      return exchange(io, stream, stream, *address, req, [](auto next) { next(beast::error_code{}); });
    }
    asio::ssl::context context(asio::ssl::context::tls_client);
    context.set_default_verify_paths();
    context.set_verify_mode(asio::ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> stream(io, context);
    if (!SSL_set_tlsext_host_name(stream.native_handle(), address->host.c_str())) {
      return std::unexpected(HttpFailure{HttpFailure::Kind::Other, "cannot name the server for TLS"});
    }
    stream.set_verify_callback(asio::ssl::host_name_verification(address->host));
    return exchange(io, stream, beast::get_lowest_layer(stream), *address, req, [&stream](auto next) {
      stream.async_handshake(asio::ssl::stream_base::client, next);
    });
  }

 private:
  // Resolve, connect, handshake (for TLS), send and receive under one time
  // limit.
  template <class Stream, class Handshake>
  std::expected<HttpResponse, HttpFailure> exchange(asio::io_context& io, Stream& stream, beast::tcp_stream& tcp,
                                                    const Address& address,
                                                    http::request<http::string_body>& req, Handshake handshake) {
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    beast::error_code failure;
    tcp.expires_after(timeout_);
    tcp::resolver resolver(io);
    resolver.async_resolve(address.host, address.port, [&](beast::error_code ec, tcp::resolver::results_type found) {
      if (ec) {
        failure = ec;
        return;
      }
      tcp.async_connect(found, [&](beast::error_code ec, const tcp::endpoint&) {
        if (ec) {
          failure = ec;
          return;
        }
        handshake([&](beast::error_code ec) {
          if (ec) {
            failure = ec;
            return;
          }
          http::async_write(stream, req, [&](beast::error_code ec, std::size_t) {
            if (ec) {
              failure = ec;
              return;
            }
            http::async_read(stream, buffer, res, [&](beast::error_code ec, std::size_t) { failure = ec; });
          });
        });
      });
    });
    io.run();
    beast::error_code ignored;
    tcp.socket().shutdown(tcp::socket::shutdown_both, ignored);
    if (failure) {
      const auto kind = is_io_failure(failure) ? HttpFailure::Kind::Io : HttpFailure::Kind::Other;
      return std::unexpected(HttpFailure{kind, failure.message()});
    }
    return HttpResponse{res.result_int(), std::move(res.body())};
  }

  std::chrono::milliseconds timeout_;
};

}  // namespace

std::shared_ptr<HttpClient> make_http_client(std::chrono::milliseconds timeout) {
  return std::make_shared<BeastClient>(timeout);
}

}  // namespace quorvexia::app::feedback
