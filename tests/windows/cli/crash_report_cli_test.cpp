// tolvmm.exe's crash report under Windows: a thread of the running program that faults ends it with the report's
// line on standard error and its own status.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/crash_report.h"
#include "platform/path_rules.h"
#include "platform/program_path.h"
#include "platform/utf16.h"
#include "support/fixtures.h"

namespace {

namespace platform = tolvmm::platform;

TEST(CrashReportCliTest, AThreadOfTolvmmThatFaultsEndsItWithTheReportsLineAndStatus) {
  fixtures::TempDir dir;
  // Listing these prints far more than the pipe below holds: tolvmm.exe waits in its writing until it is ended.
  const std::string roms = dir.file("roms");
  fixtures::make_dir(roms);
  for (int i = 0; i < 2000; ++i)
    fixtures::write_text(roms + "\\game number " + std::to_string(10000 + i) + ".nes", "x");
  fixtures::write_text(dir.file("tolvmmw.ini"), "");

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr;
  ASSERT_NE(::CreatePipe(&out_read, &out_write, &inherit, 4096), 0);
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  const std::wstring err_path = platform::to_utf16(dir.file("err.txt"));
  HANDLE err = ::CreateFileW(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out_write;
  startup.hStdError = err;
  const std::string program = platform::directory_of(platform::program_path()) + "tolvmm.exe";
  std::wstring line = L"tolvmm.exe list --ini \"" + platform::to_utf16(dir.file("tolvmmw.ini")) + L"\" --roms \"" +
                      platform::to_utf16(roms) + L"\"";
  PROCESS_INFORMATION process{};
  ASSERT_NE(::CreateProcessW(platform::to_utf16(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process),
            0);
  ::CloseHandle(out_write);
  ::CloseHandle(err);

  // Output in the pipe: main has begun, and with it the report is in place.
  DWORD waiting = 0;
  for (int i = 0; i < 3000 && waiting == 0; ++i) {
    if (::PeekNamedPipe(out_read, nullptr, 0, nullptr, &waiting, nullptr) == 0) break;
    if (waiting == 0) ::Sleep(10);
  }
  ASSERT_GT(waiting, 0u);
  // A thread of its own that starts where nothing is: an access violation nothing in the program handles.
  HANDLE thread = ::CreateRemoteThread(process.hProcess, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(16),
                                       nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ::CloseHandle(thread);
  const bool ended = ::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  if (!ended) ::TerminateProcess(process.hProcess, 1);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(out_read);

  EXPECT_TRUE(ended);
  EXPECT_EQ(code, static_cast<DWORD>(platform::kExitInternalError));
  const std::string text = fixtures::read_text(dir.file("err.txt"));
  const std::string head = "tolvmm: internal error: exception 0xC0000005 (access violation) ";
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  EXPECT_NE(text.find(" at 0x0000000000000010\r\n"), std::string::npos) << text;
}

}  // namespace
