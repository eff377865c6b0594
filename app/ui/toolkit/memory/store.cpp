#include "app/ui/toolkit/memory/store.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "app/ui/toolkit/memory/memory.hpp"
#include "engine/util/atomic_file.hpp"

namespace quorvexia::app::ui::toolkit {

std::expected<void, std::string> MemoryStore::load(UiMemory& memory) {
  std::error_code ec;
  if (!std::filesystem::exists(file(), ec)) return {};
  std::ifstream in(file(), std::ios::binary);
  if (!in) return std::unexpected("cannot open " + file().string());
  std::stringstream text;
  text << in.rdbuf();
  saved_text_ = text.str();
  auto loaded = memory.load_persisted_json(saved_text_);
  if (!loaded) return std::unexpected(file().string() + ": " + loaded.error());
  saved_generation_ = memory.persisted_generation();
  return {};
}

std::expected<bool, std::string> MemoryStore::save_if_due(UiMemory& memory, TimePoint now) {
  if (memory.persisted_generation() == saved_generation_) return false;
  if (last_save_ && now - *last_save_ < kSaveInterval) return false;
  last_save_ = now;
  return save_now(memory);
}

std::expected<bool, std::string> MemoryStore::save_now(UiMemory& memory) {
  if (memory.persisted_generation() == saved_generation_) return false;
  saved_generation_ = memory.persisted_generation();
  std::string text = memory.persisted_json();
  // An access that changed nothing costs no write.
  if (text == saved_text_) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (auto written = engine::write_file_atomically(file(), text); !written)
    return std::unexpected(file().string() + ": " + written.error().text);
  saved_text_ = std::move(text);
  return true;
}

}  // namespace quorvexia::app::ui::toolkit
