// The mutation driver: command line, corpus, mutations, the run loop, the
// kept input and the hang watchdog.
#include "fuzz/driver/driver.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define QUORVEXIA_FUZZ_DEATH_CALLBACK 1
#endif

namespace quorvexia::fuzz {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

struct Options {
  double seconds = 10.0;
  std::uint64_t runs = 0;  // 0: no limit but the time
  std::optional<std::uint64_t> seed;
  std::size_t max_len = 0;  // 0: from the seeds
  double hang_seconds = 5.0;
  std::filesystem::path out = ".";
  std::vector<std::filesystem::path> corpus_dirs;
  std::vector<std::filesystem::path> files;
};

[[noreturn]] void usage(const char* argv0, std::string_view problem) {
  std::fprintf(stderr,
               "%.*s\nusage: %s [--seconds N] [--runs N] [--seed N] [--max-len N] [--hang-seconds N] "
               "[--out DIR] [--corpus DIR]... [FILE...]\n",
               static_cast<int>(problem.size()), problem.data(), argv0);
  std::exit(2);
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) usage(argv[0], "missing value after " + std::string(arg));
      return argv[++i];
    };
    const auto number = [&](std::string_view text) {
      char* end = nullptr;
      const std::string s(text);
      const double v = std::strtod(s.c_str(), &end);
      if (end == s.c_str() || *end != '\0' || !(v >= 0)) usage(argv[0], "not a number: " + s);
      return v;
    };
    if (arg == "--seconds") {
      o.seconds = number(value());
    } else if (arg == "--runs") {
      o.runs = static_cast<std::uint64_t>(number(value()));
    } else if (arg == "--seed") {
      o.seed = static_cast<std::uint64_t>(number(value()));
    } else if (arg == "--max-len") {
      o.max_len = static_cast<std::size_t>(number(value()));
    } else if (arg == "--hang-seconds") {
      o.hang_seconds = number(value());
    } else if (arg == "--out") {
      o.out = value();
    } else if (arg == "--corpus") {
      o.corpus_dirs.emplace_back(value());
    } else if (arg.starts_with("--")) {
      usage(argv[0], "unknown option " + std::string(arg));
    } else {
      o.files.emplace_back(arg);
    }
  }
  return o;
}

// <out>/<target>.current holds the running input behind a header: the
// magic text and the length (8 bytes, little-endian). It is mapped into
// memory, so keeping an input there costs a copy and no system call, and
// the kernel keeps it even when the process is killed outright. Replaying
// such a file runs the input it holds.
constexpr std::string_view kCurrentMagic{"qvfuzz\n\0", 8};
constexpr std::size_t kCurrentHeader = 16;

std::optional<Bytes> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A kept ".current" file gives the input it holds; any other file itself.
Bytes input_of(Bytes file) {
  if (file.size() < 16 || !std::equal(kCurrentMagic.begin(), kCurrentMagic.end(), file.begin())) return file;
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < 8; ++i) n |= std::uint64_t{file[kCurrentMagic.size() + i]} << (8 * i);
  n = std::min<std::uint64_t>(n, file.size() - 16);
  return Bytes(file.begin() + 16, file.begin() + 16 + static_cast<std::ptrdiff_t>(n));
}

// ---- the input being run, kept where a dying process can still save it ----

struct Current {
  const char* target = "";
  std::uint8_t* mapped = nullptr;  // header and room for max_len bytes
  std::size_t mapped_size = 0;
  std::string out_dir;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::atomic<std::int64_t> started_ns{0};  // 0 while no input runs
  std::atomic<bool> saving{false};
};
Current current;

std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// Writes the running input to <out>/<kind>-<target>-<hash>; only calls that
// are safe in a signal handler or a dying process.
void save_current(const char* kind) {
  if (current.data == nullptr || current.saving.exchange(true)) return;
  char path[4096];
  const std::uint64_t h = fnv1a(current.data, current.size);
  std::snprintf(path, sizeof path, "%s/%s-%s-%016llx", current.out_dir.c_str(), kind, current.target,
                static_cast<unsigned long long>(h));
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    std::size_t done = 0;
    while (done < current.size) {
      const ssize_t n = ::write(fd, current.data + done, current.size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    char line[4200];
    const int len = std::snprintf(line, sizeof line, "\n==fuzz== %s: the input (%zu bytes) is kept as %s\n",
                                  kind, current.size, path);
    if (len > 0) (void)!::write(2, line, static_cast<std::size_t>(len));
  }
}

void on_fatal_signal(int sig) {
  save_current("crash");
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

#ifdef QUORVEXIA_FUZZ_DEATH_CALLBACK
void on_sanitizer_death() { save_current("crash"); }
#endif

void install_death_handlers() {
#ifdef QUORVEXIA_FUZZ_DEATH_CALLBACK
  __sanitizer_set_death_callback(on_sanitizer_death);
#endif
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, on_fatal_signal);
}

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void run_one(const Target& target, const Bytes& input) {
  static const std::uint8_t kNothing = 0;
  current.data = input.empty() ? &kNothing : input.data();  // never null: null marks no input
  current.size = input.size();
  if (current.mapped != nullptr && kCurrentHeader + input.size() <= current.mapped_size) {
    if (!input.empty()) std::memcpy(current.mapped + kCurrentHeader, input.data(), input.size());
    for (std::size_t i = 0; i < 8; ++i)
      current.mapped[kCurrentMagic.size() + i] = static_cast<std::uint8_t>(std::uint64_t{input.size()} >> (8 * i));
  }
  current.started_ns.store(now_ns(), std::memory_order_release);
  target.run(input);
  current.started_ns.store(0, std::memory_order_release);
}

// Reports an input that runs over the hang limit and ends the process.
void watchdog(double hang_seconds, std::atomic<bool>& stop) {
  const auto limit = static_cast<std::int64_t>(hang_seconds * 1e9);
  while (!stop.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::int64_t started = current.started_ns.load(std::memory_order_acquire);
    if (started != 0 && now_ns() - started > limit) {
      std::fprintf(stderr, "\n==fuzz== hang: one input ran over %.1f s\n", hang_seconds);
      save_current("hang");
      std::_Exit(70);
    }
  }
}

// ---- mutations ----

class Mutator {
 public:
  Mutator(std::uint64_t seed, const std::vector<Bytes>& corpus, const std::vector<std::string>& dictionary,
          std::size_t max_len)
      : rng_(seed), corpus_(corpus), dictionary_(dictionary), max_len_(max_len) {}

  Bytes next() {
    // Mostly a fresh copy of a corpus entry, sometimes the last mutant again,
    // so that stacked changes reach further from the seeds.
    if (last_.empty() || below(4) != 0) last_ = corpus_[below(corpus_.size())];
    const std::size_t rounds = 1 + std::min<std::size_t>(below(8), below(8));
    for (std::size_t r = 0; r < rounds; ++r) mutate(last_);
    if (last_.size() > max_len_) last_.resize(max_len_);
    return last_;
  }

 private:
  std::size_t below(std::size_t n) { return n <= 1 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }

  void insert(Bytes& b, std::size_t at, std::span<const std::uint8_t> what) {
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), what.begin(), what.end());
  }
  void overwrite(Bytes& b, std::size_t at, std::span<const std::uint8_t> what) {
    if (b.size() < at + what.size()) b.resize(at + what.size());
    std::copy(what.begin(), what.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  }
  static std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  }

  void mutate(Bytes& b) {
    static constexpr std::uint32_t kInteresting[] = {0,          1,          0x7f,       0x80,       0xff,
                                                     0x100,      0x7fff,     0x8000,     0xffff,     0x10000,
                                                     0x7fffffff, 0x80000000, 0xffffffff, 0xfffffffe, 16,
                                                     64,         1000,       4096};
    static constexpr std::string_view kNumbers[] = {
        "0",    "-1",  "1e39", "-1e39", "1e-45",  "nan", "inf",  "4294967296", "9223372036854775808",
        "1e308", "-0", "65536", "2147483648", "0.5", "1e400", "255", "256", "-2147483649"};
    switch (below(b.empty() ? 2 : 11)) {
      case 0:  // insert random bytes
        for (std::size_t n = 1 + below(8); n > 0; --n) b.insert(b.begin() + static_cast<std::ptrdiff_t>(below(b.size() + 1)), byte());
        break;
      case 1:  // insert a dictionary token or a number
        if (!dictionary_.empty() && below(3) != 0) {
          insert(b, below(b.size() + 1), bytes_of(dictionary_[below(dictionary_.size())]));
        } else {
          insert(b, below(b.size() + 1), bytes_of(kNumbers[below(std::size(kNumbers))]));
        }
        break;
      case 2:  // flip a bit
        b[below(b.size())] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
      case 3:  // set a byte
        b[below(b.size())] = byte();
        break;
      case 4: {  // delete a range
        const std::size_t at = below(b.size());
        const std::size_t n = 1 + below(std::min<std::size_t>(b.size() - at, below(4) == 0 ? b.size() : 16));
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
      }
      case 5: {  // copy a range elsewhere (inserted or written over)
        const std::size_t from = below(b.size());
        const std::size_t n = 1 + below(std::min<std::size_t>(b.size() - from, 64));
        const Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(from),
                          b.begin() + static_cast<std::ptrdiff_t>(from + n));
        if (below(2) == 0) {
          insert(b, below(b.size() + 1), chunk);
        } else {
          overwrite(b, below(b.size()), chunk);
        }
        break;
      }
      case 6: {  // splice with another corpus entry
        const Bytes& other = corpus_[below(corpus_.size())];
        if (other.empty()) break;
        const std::size_t from = below(other.size());
        const std::size_t n = 1 + below(other.size() - from);
        const std::span<const std::uint8_t> chunk(other.data() + from, n);
        if (below(2) == 0) {
          b.resize(below(b.size() + 1));
          b.insert(b.end(), chunk.begin(), chunk.end());
        } else {
          insert(b, below(b.size() + 1), chunk);
        }
        break;
      }
      case 7: {  // an interesting integer, 1, 2 or 4 bytes, either byte order
        const std::uint32_t v = kInteresting[below(std::size(kInteresting))];
        const std::size_t width = std::size_t{1} << below(3);
        std::uint8_t bytes[4];
        const bool big = below(2) == 0;
        for (std::size_t i = 0; i < width; ++i)
          bytes[i] = static_cast<std::uint8_t>(v >> (8 * (big ? width - 1 - i : i)));
        overwrite(b, below(b.size()), std::span<const std::uint8_t>(bytes, width));
        break;
      }
      case 8: {  // a number in the text replaced by an extreme one
        std::size_t at = below(b.size());
        while (at < b.size() && !(b[at] >= '0' && b[at] <= '9')) ++at;
        if (at == b.size()) break;
        std::size_t end = at;
        while (end < b.size() && ((b[end] >= '0' && b[end] <= '9') || b[end] == '.' || b[end] == 'e')) ++end;
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(end));
        insert(b, at, bytes_of(kNumbers[below(std::size(kNumbers))]));
        break;
      }
      case 9:  // write a dictionary token over the bytes
        if (!dictionary_.empty()) overwrite(b, below(b.size()), bytes_of(dictionary_[below(dictionary_.size())]));
        break;
      default: {  // add to or subtract from a byte
        std::uint8_t& at = b[below(b.size())];
        at = static_cast<std::uint8_t>(at + (below(2) == 0 ? 1 + below(16) : 256 - 1 - below(16)));
        break;
      }
    }
  }

  std::mt19937_64 rng_;
  const std::vector<Bytes>& corpus_;
  const std::vector<std::string>& dictionary_;
  std::size_t max_len_;
  Bytes last_;
};

}  // namespace

void fail(std::string_view what) {
  std::fprintf(stderr, "\n==fuzz== check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

int run_driver(int argc, char** argv, const Target& target) {
  const Options options = parse_options(argc, argv);
  static const std::string name(target.name);
  current.target = name.c_str();
  current.out_dir = options.out.string();
  std::error_code ec;
  std::filesystem::create_directories(options.out, ec);
  install_death_handlers();

  if (!options.files.empty()) {
    for (const auto& file : options.files) {
      const auto bytes = read_file(file);
      if (!bytes) usage(argv[0], "cannot read " + file.string());
      const Bytes input = input_of(*bytes);
      std::fprintf(stderr, "==fuzz== %s: running %s (%zu bytes)\n", current.target, file.c_str(), input.size());
      run_one(target, input);
    }
    std::fprintf(stderr, "==fuzz== %s: %zu inputs ran without a fault\n", current.target, options.files.size());
    return 0;
  }

  std::vector<Bytes> corpus;
  for (const std::string& s : target.seeds) corpus.emplace_back(s.begin(), s.end());
  for (const auto& dir : options.corpus_dirs) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
      if (!entry.is_regular_file() || entry.file_size() > (std::size_t{8} << 20)) continue;
      if (auto bytes = read_file(entry.path())) corpus.push_back(std::move(*bytes));
    }
  }
  if (corpus.empty()) corpus.emplace_back();
  std::size_t max_len = options.max_len;
  if (max_len == 0) {
    std::size_t largest = 0;
    for (const Bytes& b : corpus) largest = std::max(largest, b.size());
    max_len = std::clamp<std::size_t>(2 * largest, 4096, std::size_t{4} << 20);
  }
  const std::uint64_t seed = options.seed.value_or(std::random_device{}());

  const std::string current_path = (options.out / (name + ".current")).string();
  const int fd = ::open(current_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  const std::size_t mapped_size = kCurrentHeader + max_len;
  if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(mapped_size)) == 0) {
    void* p = ::mmap(nullptr, mapped_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) {
      current.mapped = static_cast<std::uint8_t*>(p);
      current.mapped_size = mapped_size;
      std::memcpy(current.mapped, kCurrentMagic.data(), kCurrentMagic.size());
    }
  }
  if (fd >= 0) ::close(fd);
  std::fprintf(stderr, "==fuzz== %s: %zu corpus inputs, max length %zu, seed %llu, %.0f s; input kept in %s\n",
               current.target, corpus.size(), max_len, static_cast<unsigned long long>(seed), options.seconds,
               current_path.c_str());

  std::atomic<bool> stop{false};
  std::thread dog(watchdog, options.hang_seconds, std::ref(stop));
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
  auto next_report = start + std::chrono::seconds(30);
  std::uint64_t runs = 0;
  // The seeds themselves first, then mutants until the time or run limit.
  for (const Bytes& b : corpus) {
    run_one(target, b);
    ++runs;
  }
  Mutator mutator(seed, corpus, target.dictionary, max_len);
  while (options.runs == 0 || runs < options.runs) {
    if ((runs & 63) == 0) {
      const auto now = Clock::now();
      if (now >= deadline) break;
      if (now >= next_report) {
        const double elapsed = std::chrono::duration<double>(now - start).count();
        std::fprintf(stderr, "==fuzz== %s: %llu runs in %.0f s (%.0f/s)\n", current.target,
                     static_cast<unsigned long long>(runs), elapsed, static_cast<double>(runs) / elapsed);
        next_report = now + std::chrono::seconds(30);
      }
    }
    const Bytes input = mutator.next();
    run_one(target, input);
    ++runs;
  }
  stop.store(true, std::memory_order_release);
  dog.join();
  current.data = nullptr;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("==fuzz== %s: %llu runs in %.1f s (%.0f/s), no fault\n", current.target,
              static_cast<unsigned long long>(runs), elapsed, static_cast<double>(runs) / std::max(elapsed, 1e-9));
  if (current.mapped != nullptr) {
    ::munmap(current.mapped, current.mapped_size);
    current.mapped = nullptr;
    std::filesystem::remove(current_path, ec);
  }
  return 0;
}

}  // namespace quorvexia::fuzz
