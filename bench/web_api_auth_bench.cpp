// The web API's per-request costs before a handler runs: checking a bearer
// token against 1 and 100 paired devices, reading a 64 KiB body and a small
// one through the strict body reader, and reading a path address.

#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/auth/sha256.hpp"
#include "app/auth/token.hpp"
#include "app/web_api/auth.hpp"
#include "app/web_api/body.hpp"
#include "app/web_api/body_reading.hpp"
#include "engine/json/fwd.hpp"
#include "engine/json/record.hpp"

namespace web_api_auth_bench {

namespace web_api = quorvexia::app::web_api;
namespace json = quorvexia::engine::json;

struct RouteClipBody {
  std::string dac_name;
  std::uint64_t clip_id = 0;
};
QV_JSON_DECLARE(RouteClipBody);
namespace {
const auto kRouteClip = json::record<RouteClipBody>("RouteClipBody",
                                                    json::field("dac_name", &RouteClipBody::dac_name).required(),
                                                    json::field("clip_id", &RouteClipBody::clip_id).required());
}
QV_JSON_DEFINE(RouteClipBody, kRouteClip);

void BM_VerifyTokenHash(benchmark::State& state) {
  web_api::AuthState auth;
  std::string token;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    token = *quorvexia::app::auth::generate_token();
    auth.device_tokens.push_back({"device " + std::to_string(i), quorvexia::app::auth::sha256(token)});
  }
  auto [tx, rx] = web_api::watch<std::shared_ptr<const web_api::AuthState>>(
      std::make_shared<const web_api::AuthState>(std::move(auth)));
  web_api::AuthRuntime runtime(rx, false);
  // The last device: the whole list is scanned.
  for (auto _ : state) benchmark::DoNotOptimize(runtime.verify_token_hash(token));
}
BENCHMARK(BM_VerifyTokenHash)->Arg(1)->Arg(100);

web_api::Request body_request(std::string body) {
  web_api::Request request;
  request.method = "POST";
  request.path = "/api/v1/route-clip";
  request.headers = {{"Content-Type", "application/json"}};
  request.body = std::move(body);
  return request;
}

void BM_ReadBody64KiB(benchmark::State& state) {
  const std::string head = R"({"clip_id":7,"dac_name":")";
  const std::string tail = R"("})";
  const auto request = body_request(head + std::string(64 * 1024 - head.size() - tail.size(), 'x') + tail);
  for (auto _ : state) benchmark::DoNotOptimize(web_api::read_body<RouteClipBody>(request, kRouteClip));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(request.body.size()));
}
BENCHMARK(BM_ReadBody64KiB);

void BM_ReadSmallRouteClipBody(benchmark::State& state) {
  const auto request = body_request(R"({"clip_id":7,"dac_name":"Ether Dream 1"})");
  for (auto _ : state) benchmark::DoNotOptimize(web_api::read_body<RouteClipBody>(request, kRouteClip));
}
BENCHMARK(BM_ReadSmallRouteClipBody);

void BM_AddrParse(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(web_api::addr_from_matched<std::uint32_t>(false, "007"));
    benchmark::DoNotOptimize(web_api::addr_from_matched<std::uint64_t>(true, "+4294967296"));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_AddrParse);

}  // namespace web_api_auth_bench
