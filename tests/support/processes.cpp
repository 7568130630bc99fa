// Test fixtures: runs of the built tolvmm, of a shell, and of code in a child process.
#include "support/processes.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/path_rules.h"
#include "platform/program_path.h"
#include "platform/utf16.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "support/recording_reporter.h"

#ifdef _WIN32
namespace platform = tolvmm::platform;
#else
extern char** environ;
#endif

namespace fixtures {

#ifdef _WIN32
int run_shell(const std::string& command, std::string* out) {
  FILE* p = ::_wpopen(platform::to_utf16(command).c_str(), L"rb");
  if (p == nullptr) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = ::_pclose(p);
  if (out) *out = text;
  return status;
}

namespace {

// One argument as the C runtime's parser of a command line reads it back: quoted, with its quotes and the
// backslashes before them escaped.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// A file that collects one of the program's output streams: the program writes through the inherited handle, and the
// test reads it back once the program has ended. (No pipes: Wine hands a program's handles on to its own long-lived
// helper processes when it starts them, and a pipe's end then stays open after the program has ended.)
HANDLE capture_file(SECURITY_ATTRIBUTES& inherit) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"tcl", 0, name) == 0)
    throw std::runtime_error("no temporary file for the program's output");
  HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a file for the program's output");
  return h;
}

std::string read_capture(HANDLE h) {
  std::string text;
  ::SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  char buf[4096];
  DWORD n = 0;
  while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  ::CloseHandle(h);
  return text;
}

}  // namespace

CliResult run_cli(const std::vector<std::string>& args) {
  // tolvmm.exe is built beside the test programs; the build's own path for it is a path of the build machine.
  return run_program(platform::directory_of(platform::program_path()) + "tolvmm.exe", args);
}

CliResult run_program(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line;
  append_quoted(line, platform::to_utf16(program));
  for (const std::string& a : args) {
    line += L' ';
    append_quoted(line, platform::to_utf16(a));
  }

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out = capture_file(inherit);
  HANDLE err = capture_file(inherit);
  HANDLE null_in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(platform::to_utf16(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  if (null_in != INVALID_HANDLE_VALUE) ::CloseHandle(null_in);
  if (!started) {
    ::CloseHandle(out);
    ::CloseHandle(err);
    throw std::runtime_error("cannot start " + program);
  }
  CliResult result;
  // No run of tolvmm in these tests takes a minute; one that does has hung, and fails the test instead.
  if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) result.status = static_cast<int>(code);
  } else {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  result.out = read_capture(out);
  result.err = read_capture(err);
  return result;
}

#else
int run_shell(const std::string& command, std::string* out) {
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = ::pclose(p);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// The user and group that own nothing.
constexpr uid_t kNobody = 65534;

void drain(int fd, std::string& into) {
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) into.append(buf, static_cast<size_t>(n));
}

}  // namespace

CliResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const EnvironmentChanges& changes, const std::string& folder) {
  std::vector<std::string> env_store;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (changes.count(entry.substr(0, entry.find('='))) == 0) env_store.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) env_store.push_back(name + "=" + *value);
  std::vector<char*> envp;
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> argv_store;
  argv_store.push_back(program);
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  CliResult result;
  if (rc != 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    throw std::runtime_error("cannot start " + program);
  }
  std::thread err_reader([&] { drain(err_pipe[0], result.err); });
  drain(out_pipe[0], result.out);
  err_reader.join();
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

CliResult run_cli(const std::vector<std::string>& args) { return run_program(TOLVMM_CLI_PATH, args); }

namespace {

// Runs child in a process of its own; the text it fills in comes back through a pipe, and wait_status is what
// waitpid gave. False when no process could be started.
bool run_forked(const std::function<int(std::string&)>& child, std::string& text, int& wait_status) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::string out;
    const int status = child(out);
    (void)!::write(pipe_fds[1], out.data(), out.size());
    ::_exit(status);
  }
  ::close(pipe_fds[1]);
  if (pid < 0) {
    ::close(pipe_fds[0]);
    return false;
  }
  drain(pipe_fds[0], text);
  ::close(pipe_fds[0]);
  ::waitpid(pid, &wait_status, 0);
  return true;
}

}  // namespace

ChildResult run_in_child(const std::function<int(RecordingReporter& reporter)>& body, unsigned seconds) {
  ChildResult result;
  int status = 0;
  const bool ran = run_forked(
      [&](std::string& out) {
        ::alarm(seconds);
        RecordingReporter reporter;
        const int code = body(reporter);
        out = reporter.log;
        return code;
      },
      result.log, status);
  if (!ran) return result;
  result.exited = WIFEXITED(status);
  if (result.exited) result.status = WEXITSTATUS(status);
  result.hung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  return result;
}

std::string run_unprivileged(const std::function<std::string()>& task) {
  std::string text;
  int status = 0;
  const bool ran = run_forked(
      [&](std::string& out) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
          out = "cannot become user 65534";
          return 1;
        }
        out = task();
        return 0;
      },
      text, status);
  if (!ran) throw std::runtime_error("cannot start a child process");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the child failed: " + text);
  return text;
}
#endif

std::string shell_word(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace fixtures
