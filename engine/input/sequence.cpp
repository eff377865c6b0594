#include "engine/input/sequence.hpp"

#include <algorithm>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "engine/util/utf8.hpp"

namespace quorvexia::engine::input {

namespace fs = std::filesystem;

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The extension as the text after the last dot of the file name; a name that
// starts with its only dot has none.
std::optional<std::string> extension_of(const fs::path& p) {
  const std::string name = p.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool extension_matches(const fs::path& p, std::string_view wanted) {
  const auto ext = extension_of(p);
  if (!ext || ext->size() != 3 || wanted.size() != 3 || !is_valid_utf8(*ext)) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (lower((*ext)[i]) != lower(wanted[i])) return false;
  return true;
}

std::string_view chunk(std::string_view s, std::size_t at) {
  const bool digits = is_digit(s[at]);
  std::size_t end = at + 1;
  while (end < s.size() && is_digit(s[end]) == digits) ++end;
  return s.substr(at, end - at);
}

std::strong_ordering compare_bytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0   ? std::strong_ordering::less
         : c > 0 ? std::strong_ordering::greater
                 : std::strong_ordering::equal;
}

std::strong_ordering compare_chunks(std::string_view a, std::string_view b) {
  if (is_digit(a.front()) && is_digit(b.front())) {
    const auto strip = [](std::string_view d) {
      const std::size_t nz = d.find_first_not_of('0');
      return nz == std::string_view::npos ? d.substr(d.size() - 1) : d.substr(nz);
    };
    const std::string_view da = strip(a), db = strip(b);
    if (da.size() != db.size()) return da.size() <=> db.size();
    if (auto c = compare_bytes(da, db); c != 0) return c;
    return a.size() <=> b.size();
  }
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto la = static_cast<unsigned char>(lower(a[i])), lb = static_cast<unsigned char>(lower(b[i]));
    if (la != lb) return la <=> lb;
  }
  if (a.size() != b.size()) return a.size() <=> b.size();
  return compare_bytes(a, b);
}

}  // namespace

std::strong_ordering natural_cmp(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return a.size() <=> b.size();
  std::size_t i = 0, j = 0;
  while (true) {
    const std::string_view ca = chunk(a, i), cb = chunk(b, j);
    if (auto c = compare_chunks(ca, cb); c != 0) return c;
    i += ca.size();
    j += cb.size();
    if (i >= a.size() || j >= b.size()) return a.size() <=> b.size();
  }
}

std::expected<std::vector<fs::path>, std::string> list_files_with_extension(const fs::path& folder,
                                                                            std::string_view extension) {
  const auto fail = [&](const std::error_code& ec) {
    return std::unexpected(fmt::format("Failed to read folder {}: {}", folder.string(), ec.message()));
  };
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail(ec);
  std::vector<fs::path> out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(ec);
    std::error_code type_ec;
    if (it->is_regular_file(type_ec) && extension_matches(it->path(), extension)) out.push_back(it->path());
  }
  if (ec) return fail(ec);
  return out;
}

bool dir_contains_obj_files(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    const auto ext = extension_of(it->path());
    if (ext && ext->size() == 3 && lower((*ext)[0]) == 'o' && lower((*ext)[1]) == 'b' &&
        lower((*ext)[2]) == 'j')
      return true;
  }
  return false;
}

std::expected<std::vector<fs::path>, std::string> sorted_sequence_files(const fs::path& folder,
                                                                        std::string_view extension,
                                                                        std::string_view label) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::unexpected(fmt::format("Not a folder: {}", folder.string()));
  auto files = list_files_with_extension(folder, extension);
  if (!files) return files;
  if (files->empty())
    return std::unexpected(fmt::format("No {} files found in folder: {}", label, folder.string()));
  std::stable_sort(files->begin(), files->end(), [](const fs::path& a, const fs::path& b) {
    return natural_cmp(to_utf8_lossy(a.filename().string()), to_utf8_lossy(b.filename().string())) < 0;
  });
  return files;
}

}  // namespace quorvexia::engine::input
