// Serving the embedded remote and reference page, with fallback pages when
// they were not built into the program.

#include "app/web_api/static_files.hpp"

#include <algorithm>
#include <string>

#include "app/web_api/error.hpp"

namespace quorvexia::app::web_api {

namespace {

constexpr std::string_view kBuildCommand = "cmake --build build --target quorvexia";

std::string missing_page(std::string_view title, std::string_view heading) {
  std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>";
  page.append(title);
  page.append(
      "</title></head><body style=\"font-family: system-ui; background: #111; color: #eee; padding: "
      "2rem;\"><h1>");
  page.append(heading);
  page.append("</h1><p>Build the web app in its <code>app/web_api/web-ui</code> folder with <code>");
  page.append(kBuildCommand);
  page.append("</code>, then restart Quorvexia.</p></body></html>");
  return page;
}

Response html(std::string body) { return typed_response(200, "text/html", std::move(body)); }

}  // namespace

const Asset* find_asset(std::span<const Asset> assets, std::string_view path) {
  std::string name(path);
  std::ranges::replace(name, '\\', '/');
  const auto it = std::ranges::lower_bound(assets, std::string_view(name), {}, &Asset::path);
  return it != assets.end() && it->path == name ? &*it : nullptr;
}

Response asset_response(const Asset& asset) {
  return typed_response(200, asset.content_type,
                        std::string(reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size()));
}

Response serve_static(std::span<const Asset> assets, std::string_view method, std::string_view path) {
  if (method != "GET" && method != "HEAD") return json_error(404, "not_found", "unknown route");
  const auto start = path.find_first_not_of('/');
  const std::string_view name = start == std::string_view::npos ? "index.html" : path.substr(start);
  const Asset* asset = find_asset(assets, name);
  if (!asset) asset = find_asset(assets, "index.html");
  if (!asset) return html(missing_page("Quorvexia", "Quorvexia web UI isn't built"));
  return asset_response(*asset);
}

Response serve_docs(std::span<const Asset> assets) {
  if (const Asset* docs = find_asset(assets, "docs.html")) return asset_response(*docs);
  return html(missing_page("Quorvexia Web API", "Quorvexia API docs aren't built"));
}

}  // namespace quorvexia::app::web_api
