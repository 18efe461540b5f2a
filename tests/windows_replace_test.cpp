// Windows only: how a destination file is replaced. What Windows keeps on a
// file stays on it; a run that fails or is ended by force leaves nothing
// beside the destination; every form of name a Windows user types reaches
// its file; and where a replacement would lose something (another hard
// link, a stream, a file held open elsewhere) the file is written in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "process.h"
#include "process_windows.h"
#include "system/handles_windows.h"

#include <sddl.h>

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

// Runs replacing one file at once all succeed, and leave one run's whole
// output and nothing beside it: none finds the file gone or marked for
// deletion by another's replacement under way. In even rounds every run
// ends its source at once, so that they all replace together; in odd ones
// each ends as soon as it has started, so that some open the file while
// others replace it.
TEST_F(WindowsReplace, RunsReplacingOneFileAtOnceAllSucceed) {
  const fs::path dest = dir / "d.raw";
  const std::string other_source = noise(source.size(), 77);
  write_file(dir / "t.raw", other_source);
  ASSERT_EQ(run_into((dir / "other.raw").wstring()), 0u);
  ASSERT_EQ(wait_for(start_vornik(with_settings({(dir / "t.raw").wstring(),
                                                 (dir / "other.raw").wstring()}),
                                  nullptr, nullptr, nullptr)),
            0u);
  const std::string other = read_file(dir / "other.raw");
  fs::remove(dir / "other.raw");
  constexpr int RUNS = 6;
  for (int round = 0; round < 8; ++round) {
    write_file(dest, "old bytes");
    std::vector<HANDLE> processes;
    std::vector<std::unique_ptr<Pipe>> inputs;
    std::vector<std::unique_ptr<Pipe>> errors;
    for (int i = 0; i < RUNS; ++i) {
      inputs.push_back(std::make_unique<Pipe>(true));
      errors.push_back(std::make_unique<Pipe>(false));
      processes.push_back(start_vornik(with_settings({L"-", dest.wstring()}),
                                       inputs[i]->read_end, nullptr, errors[i]->write_end));
      inputs[i]->close_read();
      errors[i]->close_write();
      inputs[i]->send(i % 2 == 0 ? source : other_source);
      if (round % 2 == 1) inputs[i]->close_write();
    }
    Sleep(100);  // every run has its whole source
    for (int i = 0; i < RUNS; ++i) inputs[i]->close_write();
    for (int i = 0; i < RUNS; ++i) {
      const DWORD status = wait_for(processes[i]);
      const std::string said = read_to_end(errors[i]->read_end);
      EXPECT_EQ(status, 0u) << "round " << round << ", run " << i << ": " << said;
    }
    const std::string held = read_file(dest);
    EXPECT_TRUE(held == expected || held == other) << "round " << round << ": " << held.size();
    EXPECT_EQ(names_of(dir.path()), (std::set<std::wstring>{L"s.raw", L"t.raw", L"d.raw"}))
        << "round " << round;
  }
}

// A path whose full form is near MAX_PATH goes to the system in the long
// form from 248 characters on, as a folder's limit is 12 characters below a
// file's and Windows turns paths past it away; shorter ones, and devices,
// go as typed. The command reads and replaces files of both lengths.
TEST_F(WindowsReplace, NamesFrom248CharactersTakeTheLongForm) {
  const std::wstring folder = dir.path().wstring() + L"\\";
  ASSERT_LT(folder.size() + 5, 247u) << "the test's folder is too deep for the short names";
  const auto name_of_length = [&](std::size_t length) {
    return folder + std::wstring(length - folder.size() - 4, L'n') + L".raw";
  };
  for (const std::size_t length : {240u, 247u}) {
    std::string typed;
    for (const wchar_t c : name_of_length(length)) typed += static_cast<char>(c);
    EXPECT_EQ(long_path(typed.c_str()), name_of_length(length)) << length;
  }
  EXPECT_EQ(long_path("NUL"), L"NUL");
  for (const std::size_t length : {248u, 250u, 259u, 260u, 300u}) {
    const std::wstring name = name_of_length(length);
    std::string typed;
    for (const wchar_t c : name) typed += static_cast<char>(c);
    EXPECT_EQ(long_path(typed.c_str()), L"\\\\?\\" + name) << length;
    if (length > 259) continue;
    // The file as the source, then replaced as the destination.
    write_file(fs::path(L"\\\\?\\" + name), source);
    const fs::path out = dir / "o.raw";
    EXPECT_EQ(wait_for(start_vornik(with_settings({name, out.wstring()}), nullptr, nullptr,
                                    nullptr)),
              0u)
        << length;
    EXPECT_EQ(read_file(out), expected) << length;
    fs::remove(out);
    const ULONGLONG old_index = index_of(L"\\\\?\\" + name);
    const std::set<std::wstring> before = names_of(dir.path());
    EXPECT_EQ(run_into(name), 0u) << length;
    EXPECT_EQ(read_file(fs::path(L"\\\\?\\" + name)), expected) << length;
    EXPECT_NE(index_of(L"\\\\?\\" + name), old_index) << length << ": written in place";
    EXPECT_EQ(names_of(dir.path()), before) << length;
    DeleteFileW((L"\\\\?\\" + name).c_str());
  }
}

// Runs a Linux program on a file, as wine can (a Windows system cannot):
// whether it started. wine names the file's Linux path.
std::string unix_name_of(const fs::path& path) {
  using UnixName = char* (*)(const wchar_t*);
  const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return "";
  char* name = unix_name(path.c_str());
  if (name == nullptr) return "";
  std::string text = name;
  HeapFree(GetProcessHeap(), 0, name);
  return text;
}

bool run_unix_program(const std::string& program, const std::string& arg, const fs::path& path) {
  const std::string file = unix_name_of(path);
  if (file.empty()) return false;
  std::wstring line;
  for (const char c : program + " " + arg + " \"" + file + "\"") line += static_cast<wchar_t>(c);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  // wine gives a Linux program's process a handle that a wait may not
  // take: the caller looks for what the program did instead.
  WaitForSingleObject(info.hProcess, WAIT_LIMIT_MS);
  CloseHandle(info.hProcess);
  return true;
}

// Whether a new file cannot be made in `folder`; none is left there.
bool refuses_new_files(const fs::path& folder) {
  const HANDLE h = CreateFileW((folder / "probe.raw").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  CloseHandle(h);
  DeleteFileW((folder / "probe.raw").c_str());
  return false;
}

// Whether `folder` comes to refuse new files, or to take them, within 5 s.
bool comes_to_refuse(const fs::path& folder, bool refusing) {
  for (int waited_ms = 0; waited_ms < 5000; waited_ms += 20) {
    if (refuses_new_files(folder) == refusing) return true;
    Sleep(20);
  }
  return false;
}

// Undoes refuse_new_files.
void allow_new_files(const fs::path& folder) {
  if (run_unix_program("/usr/bin/chattr", "-i", folder)) comes_to_refuse(folder, false);
  PSECURITY_DESCRIPTOR allow = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                           &allow, nullptr)) {
    SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, allow);
    LocalFree(allow);
  }
}

// Makes `folder` refuse new files: on Windows by its access list; under wine,
// which keeps access lists but applies none (and runs as root, whom no mode
// stops), by making its Linux folder immutable with chattr. False, with the
// reason, where neither works; then nothing is left changed.
bool refuse_new_files(const fs::path& folder, std::string& why) {
  PSECURITY_DESCRIPTOR deny = nullptr;
  // Everyone: no new file in it (FILE_ADD_FILE), all else allowed.
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(D;;0x2;;;WD)(A;OICI;FA;;;WD)",
                                                           SDDL_REVISION_1, &deny, nullptr)) {
    SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, deny);
    LocalFree(deny);
    if (refuses_new_files(folder)) return true;
  }
  if (run_unix_program("/usr/bin/chattr", "+i", folder) && comes_to_refuse(folder, true)) {
    return true;
  }
  allow_new_files(folder);
  why = "no folder here refuses a new file: wine applies no access list, and chattr +i (which "
        "needs root's CAP_LINUX_IMMUTABLE on a file system that has it) did not work";
  return false;
}

// Where the folder takes no new file, the destination is written in place:
// whole, with nothing beside it.
TEST_F(WindowsReplace, FolderThatRefusesNewFilesIsWrittenInPlace) {
  const fs::path folder = dir / "refusing";
  fs::create_directory(folder);
  const fs::path dest = folder / "d.raw";
  write_file(dest, std::string(source.size() + 5000, 'x'));  // longer than the output
  std::string why;
  if (!refuse_new_files(folder, why)) GTEST_SKIP() << why;
  // Taken back however the test ends, so that its folder can be removed.
  struct Allow {
    const fs::path& folder;
    ~Allow() { allow_new_files(folder); }
  } allow{folder};
  const ULONGLONG old_index = index_of(dest);
  const DWORD status = run_into(dest.wstring());
  EXPECT_EQ(status, 0u);
  const std::string held = read_file(dest);
  const std::set<std::wstring> left = names_of(folder);
  EXPECT_TRUE(held == expected) << held.size() << " bytes";
  EXPECT_EQ(index_of(dest), old_index);
  EXPECT_EQ(left, std::set<std::wstring>{L"d.raw"});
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

  // Held open, and longer than the output: it ends where the output ends.
  write_file(dest, std::string(expected.size() + 70000, 'x'));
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
