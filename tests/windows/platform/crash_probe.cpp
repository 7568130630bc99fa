// A test program that installs the crash report as tolvmm does and then ends on the fault its arguments name, on its
// main thread or ("worker") on a thread of its own; the crash report's tests run it.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/crash_report.h"

namespace {

// Deep enough to pass any stack: each call holds a page of its own, and the depth comes from outside.
__attribute__((noinline)) int recurse(int depth, int limit) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  if (depth == limit) return page[0];
  return recurse(depth + 1, limit) + page[0];
}

void fault(const std::string& kind) {
  if (kind == "throw") throw std::runtime_error("the probe threw this");
  if (kind == "throw-int") throw 27;
  if (kind == "terminate") std::terminate();
  if (kind == "abort") std::abort();
  if (kind == "access-violation") *static_cast<volatile int*>(nullptr) = 1;
  if (kind == "stack-overflow") std::exit(recurse(0, std::atoi("-1")));
  // The end whose status Wine would cut to 1: STATUS_UNSUCCESSFUL, raised and never handled.
  if (kind == "raise") ::RaiseException(0xC0000001u, 0, 0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  tolvmm::platform::install_crash_report("tolvmm_crash_probe");
  const std::string kind = argc > 1 ? argv[1] : "";
  if (argc > 2 && std::string(argv[2]) == "worker") {
    std::thread worker([&kind] { fault(kind); });
    worker.join();
  } else {
    fault(kind);
  }
  return 0;
}
