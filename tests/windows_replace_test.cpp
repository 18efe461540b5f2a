// Windows only: how a destination file is replaced. What Windows keeps on a
// file stays on it; a run that fails or is ended by force leaves nothing
// beside the destination; every form of name a Windows user types reaches
// its file; and where a replacement would lose something (another hard
// link, a stream, a file held open elsewhere) the file is written in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "process.h"
#include "process_windows.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD WAIT_LIMIT_MS = 60000;

std::vector<std::wstring> with_settings(std::vector<std::wstring> files) {
  for (const wchar_t* word : {L"400", L"14", L"9", L"1"}) files.push_back(word);
  return files;
}

// The names in a folder, hidden ones too; read with the system's own calls,
// which take a folder of any length in the long form.
std::set<std::wstring> names_of(const fs::path& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder.wstring() + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot list " + folder.string());
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.insert(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The command's exit status, stopping it if it runs on.
DWORD wait_for(HANDLE process) {
  DWORD code = 0;
  if (WaitForSingleObject(process, WAIT_LIMIT_MS) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, WAIT_LIMIT_MS);
    CloseHandle(process);
    throw std::runtime_error("the command ran on for a minute");
  }
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

// Everything left in a pipe whose writers have all gone: read after the
// command has ended, so a command that hangs is stopped by wait_for first
// (its one line of messages fits the pipe's buffer meanwhile).
std::string read_to_end(HANDLE pipe) {
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  return text;
}

// A name in the folder that was not there before, waited for (the command
// makes it once it has opened both ends), or "" after a minute.
std::wstring new_name_in(const fs::path& folder, const std::set<std::wstring>& before) {
  for (int waited_ms = 0; waited_ms < static_cast<int>(WAIT_LIMIT_MS); waited_ms += 10) {
    for (const std::wstring& name : names_of(folder)) {
      if (before.count(name) == 0) return name;
    }
    Sleep(10);
  }
  return L"";
}

DWORD attributes_of(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

// The file's index on its volume: a file replaced has a new one, a file
// written in place keeps its own.
ULONGLONG index_of(const fs::path& path) {
  const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool told = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!told) throw std::runtime_error("cannot tell the index of " + path.string());
  return (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// Both ends of an anonymous pipe; the child inherits `child_end` alone.
struct Pipe {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  explicit Pipe(bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) throw std::runtime_error("CreatePipe");
    SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read_end != nullptr) CloseHandle(read_end);
    read_end = nullptr;
  }
  void close_write() {
    if (write_end != nullptr) CloseHandle(write_end);
    write_end = nullptr;
  }
  void send(const std::string& bytes) const {
    DWORD put = 0;
    if (!WriteFile(write_end, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) ||
        put != bytes.size()) {
      throw std::runtime_error("cannot feed the pipe");
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

class WindowsReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir / "s.raw", source);
    ASSERT_EQ(run_vornik({(dir / "s.raw").string(), (dir / "first.raw").string(), "400", "14",
                          "9", "1"})
                  .status,
              0);
    expected = read_file(dir / "first.raw");
    fs::remove(dir / "first.raw");
    ASSERT_EQ(expected.size(), source.size() + 3000);
  }

  // The command from the source file into `dest`, its status.
  DWORD run_into(const std::wstring& dest, const fs::path& folder = {}) {
    return wait_for(start_vornik(with_settings({(dir / "s.raw").wstring(), dest}), nullptr,
                                 nullptr, nullptr, folder));
  }

  TempDir dir;
  const std::string source = noise(3 * 4096 + 77, 31);
  std::string expected;
};

// Hidden and system are kept (they came back plain before); a destination
// the run creates is an ordinary file, not hidden as its new file was.
TEST_F(WindowsReplace, AttributesOfTheOldFileAreKept) {
  const struct {
    const char* what;
    DWORD attributes;
  } rows[] = {
      {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM},
      {"none", 0},
  };
  constexpr DWORD KEPT = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const fs::path dest = dir / "d.raw";
  for (const auto& row : rows) {
    write_file(dest, "old bytes");
    ASSERT_TRUE(SetFileAttributesW(dest.c_str(), row.attributes | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_EQ(attributes_of(dest) & KEPT, row.attributes) << row.what << ": not set here";
    EXPECT_EQ(run_into(dest.wstring()), 0u) << row.what;
    EXPECT_EQ(read_file(dest), expected) << row.what;
    EXPECT_EQ(attributes_of(dest) & KEPT, row.attributes) << row.what;
    EXPECT_EQ(names_of(dir.path()), (std::set<std::wstring>{L"s.raw", L"d.raw"})) << row.what;
    SetFileAttributesW(dest.c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove(dest);
  }
  EXPECT_EQ(run_into(dest.wstring()), 0u);
  EXPECT_EQ(read_file(dest), expected);
  EXPECT_EQ(attributes_of(dest) & KEPT, 0u) << "a new destination came out hidden or system";
}

// The new file is hidden, by name and by attribute, and marked for deletion
// while it is written: ended by force (as taskkill /F ends it), the run
// leaves the old file whole and nothing beside it.
TEST_F(WindowsReplace, ForcedEndLeavesNothingBehind) {
  const fs::path dest = dir / "d.raw";
  write_file(dest, "old bytes");
  Pipe input(true);
  const std::set<std::wstring> before = names_of(dir.path());
  const HANDLE process =
      start_vornik(with_settings({L"-", dest.wstring()}), input.read_end, nullptr, nullptr);
  input.close_read();
  input.send(source.substr(0, 5000));
  const std::wstring made = new_name_in(dir.path(), before);
  ASSERT_NE(made, L"") << "no new file appeared beside the destination";
  EXPECT_EQ(made.rfind(L".d.raw.vornik-", 0), 0u) << fs::path(made).string();
  EXPECT_EQ(made.size(), std::wstring(L".d.raw.vornik-").size() + 6) << fs::path(made).string();
  EXPECT_NE(attributes_of(dir.path() / made) & FILE_ATTRIBUTE_HIDDEN, 0u);
  TerminateProcess(process, 1);
  EXPECT_EQ(wait_for(process), 1u);
  EXPECT_EQ(names_of(dir.path()), before);
  EXPECT_EQ(read_file(dest), "old bytes");
}

// A source that fails part way (a named pipe whose server hangs up) ends
// the run with the system's reason, the old file whole, nothing beside it.
TEST_F(WindowsReplace, FailedRunLeavesNothingBesideTheDestination) {
  const std::wstring pipe_name = L"\\\\.\\pipe\\vornik-test-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE server = CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const fs::path dest = dir / "d.raw";
  write_file(dest, "old bytes");
  const std::set<std::wstring> before = names_of(dir.path());
  const fs::path errors = dir.path() / ".." / (dir.path().filename().wstring() + L"-errors.txt");
  HANDLE errors_file = [&] {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                       nullptr);
  }();
  ASSERT_NE(errors_file, INVALID_HANDLE_VALUE);
  const HANDLE process =
      start_vornik(with_settings({pipe_name, dest.wstring()}), nullptr, nullptr, errors_file);
  CloseHandle(errors_file);
  const bool connected = ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
  EXPECT_TRUE(connected);
  DWORD put = 0;
  WriteFile(server, source.data(), 5000, &put, nullptr);
  const std::wstring made = new_name_in(dir.path(), before);
  EXPECT_NE(made, L"") << "no new file appeared beside the destination";
  DisconnectNamedPipe(server);
  CloseHandle(server);
  EXPECT_EQ(wait_for(process), 255u);
  const std::string said = read_file(errors);
  fs::remove(errors);
  EXPECT_EQ(said.rfind("vornik: cannot read source \"" + fs::path(pipe_name).string() + "\": ", 0),
            0u)
      << said;
  EXPECT_EQ(names_of(dir.path()), before);
  EXPECT_EQ(read_file(dest), "old bytes");
}

// A replacement the system refuses (a folder took the new destination's
// name meanwhile) is told in the system's words, and the new file goes.
TEST_F(WindowsReplace, RefusedReplacementSaysWhyAndLeavesNothing) {
  const fs::path dest = dir / "d.raw";
  Pipe input(true);
  Pipe errors(false);
  const std::set<std::wstring> before = names_of(dir.path());
  const HANDLE process = start_vornik(with_settings({L"-", dest.wstring()}), input.read_end,
                                      nullptr, errors.write_end);
  input.close_read();
  errors.close_write();
  input.send(source);
  ASSERT_NE(new_name_in(dir.path(), before), L"") << "no new file appeared";
  fs::create_directory(dest);
  input.close_write();
  EXPECT_EQ(wait_for(process), 255u);
  const std::string said = read_to_end(errors.read_end);
  EXPECT_EQ(said, "vornik: cannot replace destination \"" + dest.string() + "\": " +
                      reason_words(EACCES, ERROR_ACCESS_DENIED) + "\n");
  EXPECT_EQ(names_of(dir.path()), (std::set<std::wstring>{L"s.raw", L"d.raw"}));
  EXPECT_TRUE(fs::is_directory(dest));
}

// A destination that is a pipe nobody reads says what Windows says of it.
TEST_F(WindowsReplace, ClosedPipeIsToldInTheSystemsWords) {
  Pipe output(false);
  Pipe errors(false);
  const HANDLE process = start_vornik(with_settings({(dir / "s.raw").wstring(), L"-"}), nullptr,
                                      output.write_end, errors.write_end);
  output.close_write();
  errors.close_write();
  output.close_read();
  EXPECT_EQ(wait_for(process), 255u);
  const std::string said = read_to_end(errors.read_end);
  EXPECT_EQ(said.rfind("vornik: cannot write destination \"-\": " +
                           reason_words(EPIPE, ERROR_NO_DATA) + " (",
                       0),
            0u)
      << said;
}

// Every form of name reaches the file it names, replaced (not written in
// place), with nothing left beside it: names too long for the plain form, the long form itself,
// a name of 255 characters (the new file's name is cut to fit), a name
// relative to a drive's own folder (C:name), and the other separator.
TEST_F(WindowsReplace, EveryFormOfNameIsReplaced) {
  const std::wstring folder = dir.path().wstring();
  const std::wstring deep_folder = folder + L"\\" + std::wstring(120, L'a') + L"\\" +
                                   std::wstring(120, L'b');
  // The test's own calls need the long form for it.
  const std::wstring deep_file = L"\\\\?\\" + deep_folder + L"\\d.raw";
  fs::create_directories(L"\\\\?\\" + deep_folder);
  const std::wstring drive = folder.substr(0, 2);
  ASSERT_EQ(drive[1], L':') << "the test's folder is on no drive letter";
  std::wstring slashed = folder + L"/d.raw";
  for (wchar_t& c : slashed) c = c == L'\\' ? L'/' : c;
  const struct {
    const char* what;
    std::wstring dest;     // as given to the command
    std::wstring file;     // the file it names
    std::wstring run_in;   // the command's folder, if not the test's
  } rows[] = {
      {"a path past 260 characters", deep_folder + L"\\d.raw", deep_file, L""},
      {"the long form", L"\\\\?\\" + folder + L"\\d.raw", folder + L"\\d.raw", L""},
      {"a name of 255 characters", folder + L"\\" + std::wstring(251, L'n') + L".raw",
       folder + L"\\" + std::wstring(251, L'n') + L".raw", L""},
      {"a name relative to the drive's folder", drive + L"d.raw", folder + L"\\d.raw", folder},
      {"forward slashes", slashed, folder + L"\\d.raw", L""},
  };
  for (const auto& row : rows) {
    const fs::path file(row.file);
    const fs::path parent = file.parent_path();
    write_file(file, "old bytes");
    const std::set<std::wstring> before = names_of(parent);
    const ULONGLONG old_index = index_of(file);
    EXPECT_EQ(run_into(row.dest, row.run_in), 0u) << row.what;
    EXPECT_EQ(read_file(file), expected) << row.what;
    EXPECT_NE(index_of(file), old_index) << row.what << ": written in place, not replaced";
    EXPECT_EQ(names_of(parent), before) << row.what;
    fs::remove(file);
  }
}

// Where replacing would lose something, the file is written in place: a
// file with another hard link (both names then hold the output), a file
// another program holds open without letting it be deleted, and a stream
// of a file ("d.raw:alt"), which is written or refused but never leaves a
// half-made file beside it.
TEST_F(WindowsReplace, WhatCannotBeReplacedIsWrittenInPlace) {
  const fs::path dest = dir / "d.raw";
  write_file(dest, "old bytes");
  ASSERT_TRUE(CreateHardLinkW((dir / "e.raw").c_str(), dest.c_str(), nullptr));
  EXPECT_EQ(run_into(dest.wstring()), 0u);
  EXPECT_EQ(read_file(dest), expected);
  EXPECT_EQ(read_file(dir / "e.raw"), expected) << "the other link kept the old bytes";
  fs::remove(dir / "e.raw");

  write_file(dest, "old bytes");
  const HANDLE held = CreateFileW(dest.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(run_into(dest.wstring()), 0u);
  CloseHandle(held);
  EXPECT_EQ(read_file(dest), expected);
  EXPECT_EQ(names_of(dir.path()), (std::set<std::wstring>{L"s.raw", L"d.raw"}));

  write_file(dest, "old bytes");
  const DWORD status = run_into(dest.wstring() + L":alt");
  EXPECT_EQ(read_file(dest), "old bytes") << "the file's own bytes were touched";
  std::set<std::wstring> left = names_of(dir.path());
  if (left.erase(L"d.raw:alt") == 1) {
    // wine has no streams: the name is a file of its own there.
    std::cout << "no streams here (wine keeps d.raw:alt as a file); Windows writes the stream\n";
    EXPECT_EQ(read_file(dir.path() / L"d.raw:alt"), expected);
  } else {
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(read_file(dir.path() / L"d.raw:alt"), expected);
  }
  EXPECT_EQ(left, (std::set<std::wstring>{L"s.raw", L"d.raw"}));
}

}  // namespace
