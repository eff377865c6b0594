#pragma once

// The HTTP client the feedback sender posts through, injected so tests talk
// to a server of their own on the loopback address. Every post is its own
// connection; nothing survives from one request to the next.
//
// Thread ownership: post() blocks; call it from a worker thread only.

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvexia::app::feedback {

struct HttpRequest {
  std::string url;  // "http://host:port/path"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string content_type;
  std::string body;
};

// Every status is a response; none is turned into a failure.
struct HttpResponse {
  unsigned status = 0;
  std::string body;
};

struct HttpFailure {
  enum class Kind {
    Io,     // the connection could not be made or broke during the transfer
    Other,  // anything else: the time-out, an address that cannot be used
  };
  Kind kind = Kind::Other;
  std::string text;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual std::expected<HttpResponse, HttpFailure> post(const HttpRequest& request) = 0;
};

// A client whose whole request (connect, send, receive) ends after `timeout`.
std::shared_ptr<HttpClient> make_http_client(std::chrono::milliseconds timeout);

}  // namespace quorvexia::app::feedback
