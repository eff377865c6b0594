// The web API's per-request costs off the network: matching a path against
// the route table's templates, admitting a head (browser checks, match,
// gates, method), and building a problem reply.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/web_api/error.hpp"
#include "app/web_api/router.hpp"
#include "app/web_api/routes/route.hpp"
#include "app/web_api/server.hpp"
#include "app/web_api/static_files.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace {

namespace web_api = quorvexia::app::web_api;

// Short and deep paths, literals beside captures, the catch-all and misses.
const std::vector<std::string> kPaths{
    "/api/v1/product",
    "/api/v1/lasers/3",
    "/api/v1/lasers/arm-all",
    "/api/v1/lasers/by-id/7/blind-zones/2",
    "/api/v1/project/clips/selected/layers/by-id/12/graph/nodes/4/inputs/1/default",
    "/api/v1/project/clips/by-id/9/layers/by-id/4/draw",
    "/api/v1/project/cues/lists/2/items/by-id/abc",
    "/api/v1/project/cues/lists/active",
    "/api/v1/parameter/clip/3/layer/1/opacity",
    "/api/v1/library/packs/import",
    "/api/v1/nope/at/all",
    "/api/v1/lasers/",
};

struct Table {
  std::pair<web_api::WebApiServer, web_api::ServerChannels> pair =
      web_api::WebApiServer::with_channels(web_api::callback_frontend([] {}), {}, {});
  std::shared_ptr<const web_api::Router> router =
      web_api::listener_router(pair.second.api_state(nullptr), false);
};

void BM_WebApiRouteMatch(benchmark::State& state) {
  Table table;
  for (auto _ : state) {
    for (const auto& path : kPaths) benchmark::DoNotOptimize(table.router->match(path));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPaths.size()));
  state.SetLabel("per item: one match");
}
BENCHMARK(BM_WebApiRouteMatch);

void BM_WebApiAdmitHead(benchmark::State& state) {
  Table table;
  std::vector<web_api::Request> heads;
  for (const auto& path : kPaths) {
    heads.push_back(web_api::Request{"GET", path, {}, {{"Host", "127.0.0.1:9620"}, {"Accept", "*/*"}}, {}, std::nullopt});
  }
  for (auto _ : state) {
    for (const auto& head : heads) benchmark::DoNotOptimize(table.router->admit(head));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(heads.size()));
}
BENCHMARK(BM_WebApiAdmitHead);

void BM_WebApiBuildTable(benchmark::State& state) {
  Table table;
  for (auto _ : state) {
    benchmark::DoNotOptimize(web_api::listener_router(table.pair.second.api_state(nullptr), false));
  }
}
BENCHMARK(BM_WebApiBuildTable);

void BM_WebApiProblemReply(benchmark::State& state) {
  const quorvexia::runtime::ControlError error{quorvexia::runtime::ErrorCode::DacNotReady,
                                               "laser 2's DAC is still connecting"};
  for (auto _ : state) benchmark::DoNotOptimize(web_api::control_error_response(error));
}
BENCHMARK(BM_WebApiProblemReply);

}  // namespace
