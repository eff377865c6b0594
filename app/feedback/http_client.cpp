// The feedback sender's HTTP client over Asio and Beast.

#include "app/feedback/http_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fmt/format.h>

namespace quorvexia::app::feedback {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct Address {
  std::string host;
  std::string port;
  std::string target;
};

std::expected<Address, HttpFailure> parse_url(const std::string& url) {
  constexpr std::string_view scheme = "http://";
  if (!url.starts_with(scheme)) {
    return std::unexpected(HttpFailure{HttpFailure::Kind::Other, fmt::format("unsupported address: {}", url)});
  }
  std::string_view rest = std::string_view(url).substr(scheme.size());
  const auto slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  Address out;
  out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  const auto colon = authority.rfind(':');
  if (colon == std::string_view::npos) {
    out.host = authority;
    out.port = "80";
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

    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::flat_buffer buffer;
    http::request<http::string_body> req{http::verb::post, address->target, 11};
    req.set(http::field::host, address->host);
    req.set(http::field::content_type, request.content_type);
    for (const auto& [name, value] : request.headers) req.set(name, value);
    req.body() = request.body;
    req.prepare_payload();
    http::response<http::string_body> res;
    beast::error_code failure;

    // One time limit over connect, send and receive together.
    stream.expires_after(timeout_);
    tcp::resolver resolver(io);
    resolver.async_resolve(address->host, address->port, [&](beast::error_code ec, tcp::resolver::results_type found) {
      if (ec) {
        failure = ec;
        return;
      }
      stream.async_connect(found, [&](beast::error_code ec, const tcp::endpoint&) {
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
    io.run();
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    if (failure) {
      const auto kind = is_io_failure(failure) ? HttpFailure::Kind::Io : HttpFailure::Kind::Other;
      return std::unexpected(HttpFailure{kind, failure.message()});
    }
    return HttpResponse{res.result_int(), std::move(res.body())};
  }

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace

std::shared_ptr<HttpClient> make_http_client(std::chrono::milliseconds timeout) {
  return std::make_shared<BeastClient>(timeout);
}

}  // namespace quorvexia::app::feedback
