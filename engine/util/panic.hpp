#pragma once

// Panics: an exception that leaves a thread's body. The edge of every named
// thread catches it and hands it to the process-wide panic hook, which the
// program installs at start-up to keep a crash report; the thread then ends
// and the process goes on. Without a hook the panic is printed on standard
// error.

#include <exception>
#include <string>
#include <string_view>

namespace quorvexia::engine {

// What a panic hook is told: the panic's text ("unknown panic" when the
// exception carries none), the thread's name ("unnamed" for a thread
// without one) and where it happened, when known.
struct PanicInfo {
  std::string message;
  std::string thread;
  std::string location;
};

using PanicHook = void (*)(const PanicInfo& info);

// Installs `hook` for every thread (null removes it).
void set_panic_hook(PanicHook hook);

// The text of a caught exception: what() of a std::exception, the string of
// a thrown std::string or C string, else "unknown panic".
std::string panic_message(std::exception_ptr error);

// Reports a panic of the calling thread to the hook (or prints it when no
// hook is installed). Never throws.
void report_thread_panic(std::exception_ptr error) noexcept;

// Prints the platform's own report of a panic on standard error:
//   thread '<name>' panicked at <location>:
//   <message>
void print_default_panic(const PanicInfo& info) noexcept;

}  // namespace quorvexia::engine
