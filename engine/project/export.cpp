// Writing the export archive: collecting the referenced files under unique
// entry names, rewriting the archived document, and building the ZIP.
#include "engine/project/export.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "engine/json/writer.hpp"
#include "engine/project/resource_paths.hpp"
#include "engine/project/save.hpp"

namespace quorvexia::engine::project {

std::string ExportError::to_string() const {
  if (const auto* io = std::get_if<Io>(&value)) return "IO error: " + io->text;
  if (const auto* p = std::get_if<Project>(&value)) return "Project error: " + p->error.to_string();
  return "Zip error: " + std::get<Zip>(value).text;
}

namespace {

using Unexpected = std::unexpected<ExportError>;

Unexpected io_failure(std::string text) { return Unexpected(ExportError{ExportError::Io{std::move(text)}}); }
Unexpected io_failure(int err) { return io_failure(std::error_code(err, std::generic_category()).message()); }
Unexpected zip_failure(std::string text) {
  return Unexpected(ExportError{ExportError::Zip{std::move(text)}});
}

// ---- what an API export may read -------------------------------------------

bool has_extension(const std::filesystem::path& p, std::initializer_list<std::string_view> allowed) {
  std::string ext = p.extension().string();
  if (ext.empty()) return false;
  ext.erase(0, 1);
  std::ranges::transform(ext, ext.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::ranges::find(allowed, ext) != allowed.end();
}

bool kind_takes(ResourceKind kind, const std::filesystem::path& file) {
  switch (kind) {
    case ResourceKind::Media:
      return has_extension(file,
                           {"ild", "aif", "aiff", "obj", "svg", "png", "jpg", "jpeg", "gif", "webp", "bmp"});
    case ResourceKind::Font:
      return has_extension(file, {"ttf", "otf", "ttc", "svg"});
    case ResourceKind::Audio:
      return has_extension(file, {"wav", "mp3", "flac", "ogg", "aif", "aiff"});
  }
  return false;
}

bool is_inside(const std::filesystem::path& p, const std::filesystem::path& folder) {
  auto [end, unused] = std::ranges::mismatch(folder, p);
  return end == folder.end();
}

// ---- collection --------------------------------------------------------------

struct Resource {
  std::filesystem::path canonical;
  std::string entry;  // "resources/{name}" or "resources/{name}/"
  bool directory = false;
  ResourceKind kind = ResourceKind::Media;
};

std::optional<std::filesystem::path> canonical_of(const std::string& reference) {
  char* resolved = ::realpath(reference.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::filesystem::path p(resolved);
  std::free(resolved);
  return p;
}

std::string utf8_or(const std::filesystem::path& part, std::string_view fallback) {
  const std::string text = part.string();
  return text.empty() || !json::is_valid_utf8(text) ? std::string(fallback) : text;
}

// Archive names: a reference's own file name first; on a repeat its stem
// with the next free number ("logo_1.png"), never a name given out already.
class Names {
 public:
  std::string take(const std::filesystem::path& p) {
    const std::string base = utf8_or(p.filename(), "resource");
    unsigned& count = counters_[base];
    if (count == 0 && !given_.contains(base)) {
      count = 1;
      given_.insert(base);
      return base;
    }
    const std::string stem = utf8_or(p.stem(), "resource");
    const std::string ext = p.has_extension() ? utf8_or(p.extension(), "") : std::string();
    for (unsigned n = std::max(count, 1u);; ++n) {
      std::string name =
          ext.size() > 1 ? stem + "_" + std::to_string(n) + ext : stem + "_" + std::to_string(n);
      if (given_.insert(name).second) {
        count = n + 1;
        return name;
      }
    }
  }

 private:
  std::map<std::string, unsigned> counters_;
  std::set<std::string> given_;
};

// The bytes of regular files below a folder (links not followed), for the
// budget; files of other kinds than `kind` are not counted when filtering.
std::uint64_t folder_bytes(int dir_fd, const std::optional<ResourceKind>& filter, int depth = 0) {
  constexpr int kMaxDepth = 64;
  DIR* dir = ::fdopendir(dir_fd);
  if (!dir) {
    ::close(dir_fd);
    return 0;
  }
  std::uint64_t total = 0;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && (!filter || kind_takes(*filter, e->d_name))) {
      total += static_cast<std::uint64_t>(st.st_size);
    } else if (S_ISDIR(st.st_mode) && depth < kMaxDepth) {
      const int sub = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) total += folder_bytes(sub, filter, depth + 1);
    }
  }
  ::closedir(dir);
  return total;
}

std::expected<std::vector<Resource>, ExportError> collect(const std::vector<ResourceRef>& refs,
                                                          const std::optional<ExportPolicy>& policy) {
  std::vector<Resource> table;
  std::set<std::filesystem::path> keys;
  Names names;
  std::optional<std::filesystem::path> forbidden;
  if (policy && policy->forbidden_folder) {
    auto c = canonical_of(policy->forbidden_folder->string());
    forbidden = c ? *c : policy->forbidden_folder->lexically_normal();
  }
  std::uint64_t bytes = 0;
  for (const ResourceRef& ref : refs) {
    if (keys.contains(std::filesystem::path(ref.path))) continue;
    auto canonical = canonical_of(ref.path);
    if (!canonical || keys.contains(*canonical)) continue;
    struct stat st {};
    if (::stat(canonical->c_str(), &st) != 0) continue;
    const bool directory = S_ISDIR(st.st_mode);
    // Only regular files and real folders: a FIFO, device or socket would
    // block or never end.
    if (!directory && !S_ISREG(st.st_mode)) continue;
    if (policy) {
      if (forbidden && is_inside(*canonical, *forbidden)) continue;
      if (directory ? ref.kind != ResourceKind::Media : !kind_takes(ref.kind, *canonical)) continue;
      if (directory) {
        const int fd = ::open(canonical->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) bytes += folder_bytes(fd, ref.kind);
      } else {
        bytes += static_cast<std::uint64_t>(st.st_size);
      }
      if (bytes > policy->byte_budget)
        return io_failure("export exceeds " + std::to_string(policy->byte_budget) + " bytes");
    }
    const std::string name = names.take(std::filesystem::path(ref.path));
    keys.insert(*canonical);
    table.push_back({*canonical, "resources/" + name + (directory ? "/" : ""), directory, ref.kind});
  }
  return table;
}

// ---- the archive ---------------------------------------------------------------

// 1980-01-01 00:00:00, the earliest time the format holds.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint32_t kFileMode = 0100644;
constexpr zip_uint32_t kFolderMode = 040755;

std::string zip_message(zip_t* za) { return zip_error_strerror(zip_get_error(za)); }

bool finish_entry(zip_t* za, zip_int64_t index, bool file) {
  if (index < 0) return false;
  const auto i = static_cast<zip_uint64_t>(index);
  if (zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, (file ? kFileMode : kFolderMode) << 16) != 0)
    return false;
  if (zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) != 0) return false;
  return !file || zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 0) == 0;
}

bool add_folder_entry(zip_t* za, const std::string& name) {
  return finish_entry(za, zip_dir_add(za, name.c_str(), ZIP_FL_ENC_UTF_8), false);
}

// Takes ownership of `data` (malloc'd) whatever happens.
bool add_file_entry(zip_t* za, const std::string& name, void* data, std::size_t size) {
  zip_source_t* source = zip_source_buffer(za, data, size, 1);
  if (!source) {
    std::free(data);
    return false;
  }
  const zip_int64_t index = zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  return finish_entry(za, index, true);
}

struct Bytes {
  void* data = nullptr;
  std::size_t size = 0;
};

// Reads a regular file through an open descriptor, never following a link
// and never waiting on a FIFO.
std::expected<Bytes, int> read_regular(int dir_fd, const char* name) {
  const int fd = ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    return std::unexpected(err);
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  void* data = std::malloc(size > 0 ? size : 1);
  if (!data) {
    ::close(fd);
    return std::unexpected(ENOMEM);
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, static_cast<char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;  // the file shrank while read
      std::free(data);
      ::close(fd);
      return std::unexpected(err);
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return Bytes{data, size};
}

std::expected<void, std::string> add_directory_to_zip(zip_t* za, int dir_fd, const std::string& prefix,
                                                      const std::optional<ResourceKind>& filter) {
  DIR* dir = ::fdopendir(dir_fd);
  if (!dir) {
    const int err = errno;
    ::close(dir_fd);
    return std::unexpected(std::error_code(err, std::generic_category()).message());
  }
  std::unique_ptr<DIR, int (*)(DIR*)> owned(dir, ::closedir);
  while (dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!json::is_valid_utf8(name)) return std::unexpected("Invalid filename");
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const std::string entry = prefix + std::string(name) + "/";
      const int sub = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) continue;
      if (!add_folder_entry(za, entry)) {
        ::close(sub);
        return std::unexpected(zip_message(za));
      }
      if (auto added = add_directory_to_zip(za, sub, entry, filter); !added) return added;
    } else if (S_ISREG(st.st_mode) && (!filter || kind_takes(*filter, e->d_name))) {
      auto bytes = read_regular(::dirfd(dir), e->d_name);
      if (!bytes) return std::unexpected(std::error_code(bytes.error(), std::generic_category()).message());
      if (!add_file_entry(za, prefix + std::string(name), bytes->data, bytes->size))
        return std::unexpected(zip_message(za));
    }
    // Links, FIFOs, devices and sockets are left out.
  }
  return {};
}

// The finished archive's bytes from the in-memory source.
std::expected<std::string, std::string> take_archive(zip_source_t* source) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_open(source) != 0) return std::unexpected(zip_error_strerror(zip_source_error(source)));
  if (zip_source_stat(source, &st) != 0) {
    zip_source_close(source);
    return std::unexpected(zip_error_strerror(zip_source_error(source)));
  }
  std::string bytes(static_cast<std::size_t>(st.size), '\0');
  const zip_int64_t n = zip_source_read(source, bytes.data(), bytes.size());
  zip_source_close(source);
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) return std::unexpected("short read of the archive");
  return bytes;
}

}  // namespace

std::expected<void, ExportError> export_project(const ProjectFile& project,
                                                const std::filesystem::path& target,
                                                const std::optional<std::string>& base_name,
                                                const std::optional<ExportPolicy>& policy,
                                                const AtomicWriteOptions& write) {
  const std::filesystem::path file_name = target.filename();
  if (file_name.empty() || file_name == "." || file_name == "..") return io_failure("missing file name");

  auto table = collect(project_resources(project), policy);
  if (!table) return std::unexpected(std::move(table.error()));

  ProjectFile archived = project;
  map_project_resource_paths(archived, [&](std::string_view reference) -> std::optional<std::string> {
    auto canonical = canonical_of(std::string(reference));
    if (!canonical) return std::nullopt;
    const auto found = std::ranges::find(*table, *canonical, &Resource::canonical);
    if (found == table->end()) return std::nullopt;
    return found->entry;
  });
  auto document = encode_project(archived);
  if (!document) return Unexpected(ExportError{ExportError::Project{std::move(document.error())}});

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!memory) return zip_failure(zip_error_strerror(&error));
  std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> keep_memory(memory, zip_source_free);
  zip_source_keep(memory);
  zip_t* za = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
  if (!za) {
    zip_source_free(memory);  // the reference the archive would have taken
    return zip_failure(zip_error_strerror(&error));
  }
  std::unique_ptr<zip_t, void (*)(zip_t*)> archive(za, zip_discard);

  const std::string project_entry = (base_name ? *base_name : std::string("project")) + ".quor";
  void* doc_bytes = std::malloc(document->size() > 0 ? document->size() : 1);
  if (!doc_bytes) return io_failure(ENOMEM);
  std::memcpy(doc_bytes, document->data(), document->size());
  if (!add_file_entry(za, project_entry, doc_bytes, document->size())) return zip_failure(zip_message(za));

  const std::optional<ResourceKind> no_filter;
  if (!table->empty() && !add_folder_entry(za, "resources/")) return zip_failure(zip_message(za));
  for (const Resource& r : *table) {
    const std::optional<ResourceKind> filter = policy ? std::optional(r.kind) : no_filter;
    if (r.directory) {
      if (!add_folder_entry(za, r.entry)) return zip_failure(zip_message(za));
      const int fd = ::open(r.canonical.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return io_failure(errno);
      if (auto added = add_directory_to_zip(za, fd, r.entry, filter); !added)
        return io_failure(added.error());
    } else {
      auto bytes = read_regular(AT_FDCWD, r.canonical.c_str());
      if (!bytes) return io_failure(bytes.error());
      if (!add_file_entry(za, r.entry, bytes->data, bytes->size)) return zip_failure(zip_message(za));
    }
  }
  if (zip_close(za) != 0) return zip_failure(zip_message(za));
  archive.release();

  auto bytes = take_archive(memory);
  if (!bytes) return zip_failure(bytes.error());
  auto written = write_file_atomically(target, *bytes, write);
  if (!written) return io_failure(written.error().text);
  return {};
}

}  // namespace quorvexia::engine::project
