#pragma once

// The embedded files of the browser remote and the API reference page, and
// the replies made from them. Nothing is read from disk at run time.

#include <cstdint>
#include <span>
#include <string_view>

#include "app/web_api/http.hpp"

namespace quorvexia::app::web_api {

struct Asset {
  std::string_view path;  // relative, no leading slash
  std::string_view content_type;
  std::span<const std::uint8_t> bytes;
};

// The table compiled into the program, sorted by path.
std::span<const Asset> web_ui_assets();

// The entry of exactly that path (a backslash read as a slash), if any.
const Asset* find_asset(std::span<const Asset> assets, std::string_view path);

// 200 with the asset's content type and bytes.
Response asset_response(const Asset& asset);

// A non-API path: the named file for GET and HEAD, `index.html` for any
// other name, a page saying the remote is not built when even that is
// missing; 404 "unknown route" for other methods.
Response serve_static(std::span<const Asset> assets, std::string_view method, std::string_view path);

// GET "/docs": the reference page, or a page saying it is not built.
Response serve_docs(std::span<const Asset> assets);

}  // namespace quorvexia::app::web_api
