// The report of a program ended by a fault on Windows: a terminate handler, an abort handler and an unhandled-exception
// filter, each saying on standard error what ended the program and ending it with a status of its own.
#include "platform/crash_report.h"

#ifdef _WIN32
#include <windows.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace tolvmm::platform {
namespace {

// Set once, before the program starts any thread; read only by the handlers.
const char* g_program = "program";

// One line built on the stack and written with the system's own call: the thread that faulted may hold the C runtime's
// locks (of stderr, of the heap) or have little stack left.
class Line {
 public:
  void add(const char* text) {
    while (*text != '\0' && size_ < kRoom) text_[size_++] = *text++;
  }
  void add_hex(std::uint64_t value, int digits) {
    add("0x");
    for (int i = digits - 1; i >= 0; --i) {
      const char digit[2] = {"0123456789ABCDEF"[(value >> (4 * i)) & 0xF], '\0'};
      add(digit);
    }
  }
  // The line on standard error, with the CR LF the program's other lines have there.
  void write() {
    add("\r\n");
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (err != nullptr && err != INVALID_HANDLE_VALUE)
      ::WriteFile(err, text_, static_cast<DWORD>(size_), &written, nullptr);
  }

 private:
  static constexpr std::size_t kRoom = 480;
  char text_[kRoom + 2] = {};
  std::size_t size_ = 0;
};

void start_line(Line& line) {
  line.add(g_program);
  line.add(": internal error: ");
}

// At once, without the C runtime's exit: no handler, no flush, no other thread goes on.
[[noreturn]] void end_process() {
  ::TerminateProcess(::GetCurrentProcess(), kExitInternalError);
  ::ExitProcess(kExitInternalError);
}

[[noreturn]] void on_terminate() {
  Line line;
  start_line(line);
  if (const std::exception_ptr exception = std::current_exception()) {
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      line.add("an exception was not caught: ");
      line.add(e.what());
    } catch (...) {
      line.add("an exception of no standard type was not caught");
    }
  } else {
    line.add("std::terminate was called");
  }
  line.write();
  end_process();
}

void on_abort(int) {
  Line line;
  start_line(line);
  line.add("abort was called");
  line.write();
  end_process();
}

const char* exception_name(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_IN_PAGE_ERROR:
      return "in-page error";
    case EXCEPTION_BREAKPOINT:
      return "breakpoint";
    default:
      return nullptr;
  }
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  Line line;
  start_line(line);
  line.add("exception ");
  line.add_hex(record.ExceptionCode, 8);
  if (const char* name = exception_name(record.ExceptionCode)) {
    line.add(" (");
    line.add(name);
    line.add(")");
  }
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    const ULONG_PTR access = record.ExceptionInformation[0];
    line.add(access == 0 ? " reading " : access == 8 ? " executing " : " writing ");
    line.add_hex(record.ExceptionInformation[1], 16);
  }
  const auto at = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
  line.add(" at ");
  line.add_hex(at, 16);
  // Where in the program, for a look-up in its map or with addr2line.
  HMODULE module = nullptr;
  if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(record.ExceptionAddress), &module) != 0 &&
      module == ::GetModuleHandleW(nullptr)) {
    line.add(" (");
    line.add(g_program);
    line.add(".exe+");
    line.add_hex(at - reinterpret_cast<std::uintptr_t>(module), 8);
    line.add(")");
  }
  line.write();
  end_process();
}

}  // namespace

void install_crash_report(const char* program) {
  g_program = program;
  std::set_terminate(on_terminate);
  std::signal(SIGABRT, on_abort);
  ::SetUnhandledExceptionFilter(on_unhandled_exception);
}

}  // namespace tolvmm::platform
#endif
