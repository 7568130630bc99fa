// The crash report under Windows: each kind of fault, on the main thread and on another, says what it was on standard
// error and ends the program with the status of its own.
#include <gtest/gtest.h>

#include <string>

#include "platform/crash_report.h"
#include "platform/path_rules.h"
#include "platform/program_path.h"
#include "support/processes.h"

namespace {

struct Fault {
  const char* kind;
  const char* line;  // what standard error holds after "tolvmm_crash_probe: internal error: ", up to the first " at"
};

const Fault kFaults[] = {
    {"throw", "an exception was not caught: the probe threw this\r\n"},
    {"throw-int", "an exception of no standard type was not caught\r\n"},
    {"terminate", "std::terminate was called\r\n"},
    {"abort", "abort was called\r\n"},
    {"access-violation", "exception 0xC0000005 (access violation) writing 0x0000000000000000 at 0x"},
    {"stack-overflow", "exception 0xC00000FD (stack overflow) at 0x"},
    {"raise", "exception 0xC0000001 at 0x"},
};

TEST(CrashReportTest, EveryFaultOnEveryThreadIsNamedAndEndsWithItsOwnStatus) {
  const std::string probe = tolvmm::platform::directory_of(tolvmm::platform::program_path()) + "tolvmm_crash_probe.exe";
  for (const Fault& fault : kFaults) {
    for (const char* thread : {"main", "worker"}) {
      SCOPED_TRACE(std::string(fault.kind) + " on the " + thread + " thread");
      const fixtures::CliResult r = fixtures::run_program(probe, {fault.kind, thread});
      EXPECT_EQ(r.status, tolvmm::platform::kExitInternalError);
      EXPECT_EQ(r.out, "");
      const std::string head = std::string("tolvmm_crash_probe: internal error: ") + fault.line;
      EXPECT_EQ(r.err.substr(0, head.size()), head) << r.err;
      // One line, whole.
      EXPECT_EQ(r.err.find("\r\n"), r.err.size() - 2) << r.err;
    }
  }
  // A program that ends without a fault keeps its own status.
  EXPECT_EQ(fixtures::run_program(probe, {"none"}).status, 0);
}

TEST(CrashReportTest, AFaultInTheProgramItselfIsPlacedInIt) {
  const std::string probe = tolvmm::platform::directory_of(tolvmm::platform::program_path()) + "tolvmm_crash_probe.exe";
  const fixtures::CliResult r = fixtures::run_program(probe, {"access-violation", "main"});
  EXPECT_NE(r.err.find(" (tolvmm_crash_probe.exe+0x"), std::string::npos) << r.err;
}

}  // namespace
