#pragma once

// The OpenAPI 3.1 description of the web API.

#include <string>

namespace quorvexia::app::openapi {

// The whole document as pretty-printed JSON text (no final line break).
std::string document_json_pretty();

}  // namespace quorvexia::app::openapi
