#include "process_windows.h"

#include <psapi.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "command_log.h"
#include "process.h"

const char* const standard_output_name = "-";

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                      length);
  return result;
}

// One argument as the C runtime's command-line parser splits it back: in
// double quotes when it is empty or holds a blank or a quote; a quote is
// escaped with a backslash, and so are the backslashes just before a quote.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    result.push_back(c);
  }
  result.append(2 * backslashes, L'\\');
  result.push_back(L'"');
  return result;
}

// Closes a handle when it goes out of scope.
struct Handle {
  HANDLE h = nullptr;
  ~Handle() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  void close() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

}  // namespace

HANDLE start_vornik(const std::vector<std::wstring>& args, HANDLE input, HANDLE output,
                    HANDLE errors, const std::filesystem::path& folder) {
  const std::wstring program = wide(VORNIK_BIN);
  std::wstring command_line = quoted(program);
  for (const std::wstring& a : args) command_line += L" " + quoted(a);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION info{};
  // Under wine on a busy machine a start now and then fails for a moment
  // (seen in CI); no test starts the command expecting that, so a failed
  // start is tried again a few times before it fails the test.
  DWORD error = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) Sleep(200);
    if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
      CloseHandle(info.hThread);
      return info.hProcess;
    }
    error = GetLastError();
  }
  throw std::runtime_error("CreateProcess " + std::string(VORNIK_BIN) + ": error " +
                           std::to_string(error));
}

namespace {

// Ends the process if it is still running `limit_s` seconds after the
// watchdog is made.
class Watchdog {
 public:
  Watchdog(HANDLE process, int limit_s) : process_(process) {
    RegisterWaitForSingleObject(&wait_, process, expired, this,
                                static_cast<DWORD>(limit_s) * 1000, WT_EXECUTEONLYONCE);
  }
  // Waits for a callback that has started to finish.
  ~Watchdog() {
    if (wait_ != nullptr) UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  bool fired() const { return fired_; }

 private:
  static void CALLBACK expired(void* self, BOOLEAN timed_out) {
    if (!timed_out) return;
    auto* watchdog = static_cast<Watchdog*>(self);
    watchdog->fired_ = true;
    TerminateProcess(watchdog->process_, 1);
  }

  HANDLE process_;
  HANDLE wait_ = nullptr;
  std::atomic<bool> fired_{false};
};

std::string overran(int limit_s) {
  return std::string(VORNIK_BIN) + ": still running after " + std::to_string(limit_s) +
         " s; stopped";
}

// The command with UTF-8 arguments, as the portable helpers take them.
HANDLE start_command(const std::vector<std::string>& args, HANDLE input, HANDLE output,
                     HANDLE errors) {
  std::vector<std::wstring> wide_args;
  for (const std::string& a : args) wide_args.push_back(wide(a));
  return start_vornik(wide_args, input, output, errors);
}

}  // namespace

Outcome run_vornik(const std::vector<std::string>& args) { return run_vornik(args, nullptr); }

Outcome run_vornik(const std::vector<std::string>& args, const OutputSink& sink, int limit_s) {
  // The child inherits the pipe's write end as its standard output and the
  // null device as its standard input; the read end stays here only.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle read_end;
  Handle write_end;
  if (!CreatePipe(&read_end.h, &write_end.h, &inherit, 0)) throw std::runtime_error("CreatePipe");
  SetHandleInformation(read_end.h, HANDLE_FLAG_INHERIT, 0);
  Handle null_input;
  null_input.h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  if (null_input.h == INVALID_HANDLE_VALUE) throw std::runtime_error("open NUL");
  // Standard error is small: a file read after the child ends is enough.
  wchar_t folder[MAX_PATH];
  wchar_t errors_path[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0 ||
      GetTempFileNameW(folder, L"vor", 0, errors_path) == 0) {
    throw std::runtime_error("temporary file");
  }
  Handle errors;
  errors.h = CreateFileW(errors_path, GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                         nullptr);
  if (errors.h == INVALID_HANDLE_VALUE) throw std::runtime_error("open the errors file");

  Handle process{start_command(args, null_input.h, write_end.h, errors.h)};
  // Only the child may hold the write end now, so the reads below end when
  // the child does, or when the watchdog ends it.
  write_end.close();
  null_input.close();
  Watchdog watchdog(process.h, limit_s);

  Outcome outcome{-1, {}, {}, 0};
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(read_end.h, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    if (sink) {
      if (!sink(chunk, got)) break;
    } else {
      outcome.output.append(chunk, got);
    }
  }
  read_end.close();
  WaitForSingleObject(process.h, INFINITE);
  if (watchdog.fired()) throw std::runtime_error(overran(limit_s));
  DWORD code = 0;
  GetExitCodeProcess(process.h, &code);
  outcome.status = static_cast<int>(code);
  SetFilePointer(errors.h, 0, nullptr, FILE_BEGIN);
  while (ReadFile(errors.h, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    outcome.errors.append(chunk, got);
  }
  // wine keeps no figures for a process that has ended and reports zero.
  PROCESS_MEMORY_COUNTERS memory{};
  outcome.peak_rss_kib = GetProcessMemoryInfo(process.h, &memory, sizeof memory) &&
                                 memory.PeakWorkingSetSize > 0
                             ? static_cast<long>(memory.PeakWorkingSetSize / 1024)
                             : -1;
  std::string words;
  for (const std::string& word : args) words += " " + word;
  note_command("vornik" + words, outcome.status, outcome.errors);
  return outcome;
}

Outcome run_shell(const std::string& line, int) {
  throw std::logic_error("no POSIX shell on Windows to run: " + line);
}

PipedCommand::PipedCommand(const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle in_read;
  Handle in_write;
  Handle out_read;
  Handle out_write;
  if (!CreatePipe(&in_read.h, &in_write.h, &inherit, 0) ||
      !CreatePipe(&out_read.h, &out_write.h, &inherit, 0)) {
    throw std::runtime_error("CreatePipe");
  }
  // The test's own ends are not the child's.
  SetHandleInformation(in_write.h, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read.h, HANDLE_FLAG_INHERIT, 0);
  process_ = reinterpret_cast<std::intptr_t>(
      start_command(args, in_read.h, out_write.h, GetStdHandle(STD_ERROR_HANDLE)));
  input_ = reinterpret_cast<std::intptr_t>(in_write.h);
  output_ = reinterpret_cast<std::intptr_t>(out_read.h);
  in_write.h = nullptr;
  out_read.h = nullptr;
}

PipedCommand::~PipedCommand() {
  end_input();
  if (output_ != -1) CloseHandle(reinterpret_cast<HANDLE>(output_));
  if (process_ != -1) {
    const HANDLE process = reinterpret_cast<HANDLE>(process_);
    if (WaitForSingleObject(process, CHILD_TIME_LIMIT_S * 1000) != WAIT_OBJECT_0) {
      TerminateProcess(process, 1);
    }
    CloseHandle(process);
  }
}

bool PipedCommand::send(const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD put = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(input_), bytes.data() + done,
                   static_cast<DWORD>(bytes.size() - done), &put, nullptr) ||
        put == 0) {
      return false;
    }
    done += put;
  }
  return true;
}

void PipedCommand::end_input() {
  if (input_ != -1) CloseHandle(reinterpret_cast<HANDLE>(input_));
  input_ = -1;
}

bool PipedCommand::receive_until(std::size_t total, int limit_ms) {
  const HANDLE out = reinterpret_cast<HANDLE>(output_);
  char chunk[65536];
  int waited_ms = 0;
  while (received_.size() < total) {
    // Anonymous pipes cannot be waited on with a time limit: look, then nap.
    DWORD available = 0;
    if (!PeekNamedPipe(out, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) {
      if (waited_ms >= limit_ms) return false;
      Sleep(5);
      waited_ms += 5;
      continue;
    }
    DWORD got = 0;
    if (!ReadFile(out, chunk, sizeof chunk < available ? sizeof chunk : available, &got,
                  nullptr) ||
        got == 0) {
      return false;
    }
    received_.append(chunk, got);
    waited_ms = 0;
  }
  return true;
}

int PipedCommand::wait() {
  const HANDLE process = reinterpret_cast<HANDLE>(process_);
  process_ = -1;
  if (WaitForSingleObject(process, CHILD_TIME_LIMIT_S * 1000) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    CloseHandle(process);
    throw std::runtime_error(overran(CHILD_TIME_LIMIT_S));
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return static_cast<int>(code);
}

std::string reason_words(int, unsigned long windows_error) {
  wchar_t words[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, windows_error, 0, words, 512, nullptr);
  while (length > 0 && (words[length - 1] == L'\r' || words[length - 1] == L'\n' ||
                        words[length - 1] == L' ' || words[length - 1] == L'.')) {
    --length;
  }
  const int size = static_cast<int>(length);
  std::string text(static_cast<std::size_t>(
                       WideCharToMultiByte(CP_UTF8, 0, words, size, nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, words, size, text.data(), static_cast<int>(text.size()),
                      nullptr, nullptr);
  return text;
}
