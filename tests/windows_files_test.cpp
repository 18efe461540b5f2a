// Windows only: the command's names, devices and standard streams as a
// Windows user meets them. Every name reaches the very file typed, in any
// code page; the null device works at either end and at both; streams the
// caller left out are never taken for files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "process.h"
#include "process_windows.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD WAIT_LIMIT_MS = 60000;

fs::path path_of(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A handle the child inherits: a file to read, one to write from its start
// (made if missing, emptied), or one to append to.
enum class Use { read, write, append };

struct Inherited {
  HANDLE h = INVALID_HANDLE_VALUE;
  Inherited(const fs::path& path, Use use) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const DWORD access = use == Use::read     ? GENERIC_READ
                         : use == Use::append ? FILE_APPEND_DATA
                                              : GENERIC_WRITE;
    h = CreateFileW(path.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    use == Use::read ? OPEN_EXISTING : use == Use::append ? OPEN_ALWAYS
                                                                          : CREATE_ALWAYS,
                    0, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + utf8_of(path));
  }
  ~Inherited() { CloseHandle(h); }
  Inherited(const Inherited&) = delete;
  Inherited& operator=(const Inherited&) = delete;
};

struct Ending {
  int status;          // -1: it did not end within the limit, and was stopped
  std::string errors;  // what it wrote to standard error, when that was kept
};

// Runs the command with these handles (nullptr: none). Standard error goes
// to `errors_file` when one is given.
Ending run_with(const std::vector<std::wstring>& args, HANDLE input, HANDLE output,
                const fs::path& errors_file = {}) {
  std::optional<Inherited> errors;
  if (!errors_file.empty()) errors.emplace(errors_file, Use::write);
  const HANDLE process = start_vornik(args, input, output, errors ? errors->h : nullptr);
  Ending ending{-1, {}};
  if (WaitForSingleObject(process, WAIT_LIMIT_MS) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    ending.status = static_cast<int>(code);
  } else {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, WAIT_LIMIT_MS);
  }
  CloseHandle(process);
  errors.reset();
  if (!errors_file.empty()) ending.errors = read_file(errors_file);
  return ending;
}

std::vector<std::wstring> with_settings(std::vector<std::wstring> files,
                                        const wchar_t* distort = L"9") {
  for (const wchar_t* word : {L"400", L"14", distort, L"1"}) files.push_back(word);
  return files;
}

// Every file in the folder and below it, as UTF-8 paths relative to it.
std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::u8string name = fs::relative(entry.path(), folder).generic_u8string();
    names.insert(std::string(name.begin(), name.end()));
  }
  return names;
}

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir / "s.raw", source);
    ASSERT_EQ(run_vornik({utf8_of(dir / "s.raw"), utf8_of(dir / "plain-out.raw"), "400", "14",
                          "9", "1"})
                  .status,
              0);
    expected = read_file(dir / "plain-out.raw");
    fs::remove(dir / "plain-out.raw");
    ASSERT_EQ(expected.size(), source.size() + 3000);
  }

  TempDir dir;
  const std::string source = noise(2 * 4096 + 333, 15);
  std::string expected;  // the command's output for `source`
};

// Each name is used as the source, then as the destination, beside a decoy
// that the code page's nearest spelling of it would name: reading or writing
// the decoy instead fails the row. A source missing under the name is
// reported with the name's own UTF-8 bytes. Registered under several LANG
// values, which set the code page the names must not depend on.
TEST_F(WindowsFiles, EveryNameOpensThatVeryFile) {
  if (const char* code_page = std::getenv("VORNIK_EXPECT_CODE_PAGE")) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(code_page)))
        << "LANG=" << (std::getenv("LANG") ? std::getenv("LANG") : "") << " set no such code page";
  }
  const struct {
    const char* what;
    const char* name;
    const char* decoy;  // a file the name could be mistaken for, or none
  } rows[] = {
      {"Cyrillic", "звук.raw", nullptr},
      {"Greek", "φωνή.raw", nullptr},
      {"CJK", "音声.raw", nullptr},
      {"emoji, beyond 16 bits", "🎤 take 2.raw", nullptr},
      {"accented Latin", "café.raw", "cafe.raw"},
      {"fullwidth x", "ｘ.raw", "x.raw"},
      {"division slash", "a∕b.raw", "a/b.raw"},
  };
  const std::string decoy_bytes = noise(4096, 99);
  for (const auto& row : rows) {
    const fs::path name = dir.path() / path_of(row.name);
    std::set<std::string> present{"s.raw", row.name};
    if (row.decoy) {
      fs::create_directories((dir.path() / path_of(row.decoy)).parent_path());
      write_file(dir.path() / path_of(row.decoy), decoy_bytes);
      present.insert(row.decoy);
    }

    write_file(name, source);
    Outcome outcome = run_vornik({utf8_of(name), utf8_of(dir / "out.raw"), "400", "14", "9", "1"});
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_EQ(read_file(dir / "out.raw"), expected) << row.what << ", read as the source";
    fs::remove(dir / "out.raw");

    write_file(name, "old bytes");
    outcome = run_vornik({utf8_of(dir / "s.raw"), utf8_of(name), "400", "14", "9", "1"});
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_EQ(read_file(name), expected) << row.what << ", written as the destination";
    if (row.decoy) {
      EXPECT_EQ(read_file(dir.path() / path_of(row.decoy)), decoy_bytes) << row.what;
    }
    EXPECT_EQ(files_in(dir.path()), present) << row.what;

    // Redirected, the message carries the name's UTF-8 bytes as they are.
    const std::string missing = std::string("no ") + row.name;
    outcome = run_vornik({utf8_of(dir.path() / path_of(missing)), utf8_of(dir / "out.raw"), "400",
                          "14", "9", "1"});
    EXPECT_EQ(outcome.status, 255) << row.what;
    EXPECT_EQ(outcome.errors.rfind("vornik: cannot open source \"", 0), 0u) << outcome.errors;
    EXPECT_NE(outcome.errors.find(missing + "\": " + reason_words(ENOENT, 2) + "\n"), std::string::npos)
        << row.what << ": " << outcome.errors;

    fs::remove_all(dir.path() / path_of(row.name));
    if (row.decoy) fs::remove_all(dir.path() / path_of(row.decoy).begin()->string());
  }
}

// UTF-16 can hold half of a surrogate pair alone; no UTF-8 name can, and the
// command must not open some neighbour in its place.
TEST_F(WindowsFiles, UnpairedSurrogateIsRefused) {
  const std::wstring folder = dir.path().wstring() + L"\\";
  const std::wstring half = folder + L"o\xD800.raw";
  const struct {
    const char* what;
    std::vector<std::wstring> args;
    const char* says;
  } rows[] = {
      {"as the destination", with_settings({folder + L"s.raw", half}), "cannot open destination"},
      {"as the source", with_settings({half, folder + L"o.raw"}), "cannot open source"},
      {"a low half alone", with_settings({folder + L"s.raw", folder + L"\xDC00"}),
       "cannot open destination"},
      // The names of the other form, wherever they stand among the options.
      {"two names alone", {folder + L"s.raw", half}, "cannot open destination"},
      {"after options", {L"--click=off", L"--distort", L"4", half, folder + L"o.raw"},
       "cannot open source"},
      {"after --", {L"--", folder + L"s.raw", half}, "cannot open destination"},
  };
  for (const auto& row : rows) {
    const Ending ending = run_with(row.args, nullptr, nullptr, dir.path() / "errors.txt");
    EXPECT_EQ(ending.status, 255) << row.what;
    EXPECT_EQ(ending.errors.rfind(std::string("vornik: ") + row.says, 0), 0u)
        << row.what << ": " << ending.errors;
    EXPECT_NE(ending.errors.find("unpaired UTF-16 surrogate"), std::string::npos) << row.what;
    fs::remove(dir / "errors.txt");
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"s.raw"}) << row.what;
  }
}

// Standard error as a pipe takes the same UTF-8 bytes as a file does.
TEST_F(WindowsFiles, MessagesInAPipeAreUtf8) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  const std::string name = "no звук ｘ 🎤.raw";
  // One short line: the pipe holds it whole until the command has ended.
  const HANDLE process = start_vornik(
      with_settings({(dir.path() / path_of(name)).wstring(), (dir / "o.raw").wstring()}), nullptr,
      nullptr, write_end);
  CloseHandle(write_end);
  std::string errors;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    errors.append(chunk, got);
  }
  CloseHandle(read_end);
  ASSERT_EQ(WaitForSingleObject(process, WAIT_LIMIT_MS), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  EXPECT_EQ(code, 255u);
  EXPECT_EQ(errors.rfind("vornik: cannot open source \"", 0), 0u) << errors;
  EXPECT_NE(errors.find(name + "\": " + reason_words(ENOENT, 2) + "\n"), std::string::npos)
      << errors;
}

// NUL reads as empty and takes anything, at either end or at both, as
// /dev/null does; being one device at both ends is no aliasing.
TEST_F(WindowsFiles, NullDeviceWorksAtEitherEndAndBoth) {
  const std::wstring folder = dir.path().wstring() + L"\\";
  const std::string empty_source_output = [&] {
    write_file(dir / "empty.raw", "");
    EXPECT_EQ(run_vornik({utf8_of(dir / "empty.raw"), utf8_of(dir / "e.raw"), "400", "14", "9",
                          "1"})
                  .status,
              0);
    return read_file(dir / "e.raw");
  }();
  const struct {
    const char* what;
    std::vector<std::wstring> args;
    const char* written;  // the file that must hold the output, if any
    std::string holds;
  } rows[] = {
      {"NUL at both ends", with_settings({L"NUL", L"NUL"}), nullptr, ""},
      {"a file into NUL", with_settings({folder + L"s.raw", L"NUL"}), nullptr, ""},
      {"NUL in any case", with_settings({folder + L"s.raw", L"nul"}), nullptr, ""},
      {"NUL as the source", with_settings({L"NUL", folder + L"o.raw"}), "o.raw",
       empty_source_output},
  };
  for (const auto& row : rows) {
    const Ending ending = run_with(row.args, nullptr, nullptr, dir.path() / "errors.txt");
    EXPECT_EQ(ending.status, 0) << row.what << ": " << ending.errors;
    EXPECT_EQ(ending.errors, "") << row.what;
    if (row.written) {
      EXPECT_EQ(read_file(dir / row.written), row.holds) << row.what;
    }
    EXPECT_EQ(read_file(dir / "s.raw"), source) << row.what;
    fs::remove(dir / "o.raw");
  }
}

// "-" through the handles a caller passes: read from where standard input
// stands, appended where standard output appends; and the same file reached
// through a handle and by its name is refused, the source untouched.
TEST_F(WindowsFiles, StandardStreamsAreUsedAsTheyStandAndNeverAliasTheSource) {
  const std::wstring folder = dir.path().wstring() + L"\\";
  {
    Inherited input(dir / "s.raw", Use::read);
    write_file(dir / "o.raw", "HEADER");
    Inherited output(dir / "o.raw", Use::append);
    const Ending ending =
        run_with(with_settings({L"-", L"-"}), input.h, output.h, dir.path() / "errors.txt");
    EXPECT_EQ(ending.status, 0) << ending.errors;
  }
  EXPECT_EQ(read_file(dir / "o.raw"), "HEADER" + expected);
  const struct {
    const char* what;
    std::vector<std::wstring> args;
    bool source_on_input;   // standard input reads the source file
    bool source_on_output;  // standard output appends to it
  } rows[] = {
      {"standard input and the path", with_settings({L"-", folder + L"s.raw"}), true, false},
      {"the source on standard output", with_settings({folder + L"s.raw", L"-"}), false, true},
      {"one file on both streams", with_settings({L"-", L"-"}), true, true},
  };
  for (const auto& row : rows) {
    std::optional<Inherited> input;
    std::optional<Inherited> output;
    if (row.source_on_input) input.emplace(dir / "s.raw", Use::read);
    if (row.source_on_output) output.emplace(dir / "s.raw", Use::append);
    const Ending ending = run_with(row.args, input ? input->h : nullptr,
                                   output ? output->h : nullptr, dir.path() / "errors.txt");
    EXPECT_EQ(ending.status, 255) << row.what;
    EXPECT_NE(ending.errors.find("is the source"), std::string::npos)
        << row.what << ": " << ending.errors;
    input.reset();
    output.reset();
    EXPECT_EQ(read_file(dir / "s.raw"), source) << row.what;
  }
}

// A destination another program holds open for reading only cannot be
// opened for writing: refused, untouched, and not taken for the source.
TEST_F(WindowsFiles, DestinationHeldOpenElsewhereIsRefusedUntouched) {
  write_file(dir / "held.raw", "old bytes");
  const HANDLE held = CreateFileW((dir / "held.raw").wstring().c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Outcome outcome =
      run_vornik({utf8_of(dir / "s.raw"), utf8_of(dir / "held.raw"), "400", "14", "9", "1"});
  CloseHandle(held);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.errors.rfind("vornik: cannot open destination", 0), 0u) << outcome.errors;
  EXPECT_EQ(outcome.errors.find("is the source"), std::string::npos) << outcome.errors;
  EXPECT_EQ(read_file(dir / "held.raw"), "old bytes");
  EXPECT_EQ(read_file(dir / "s.raw"), source);
}

// A program started without standard handles (from a service, or a GUI
// program) has none on descriptors 0 to 2: "-" there is refused, and no
// sample file takes their place, so a warning never lands in a sample.
TEST_F(WindowsFiles, StandardStreamsLeftOutAreNeverUsed) {
  const std::wstring folder = dir.path().wstring() + L"\\";
  const fs::path errors = dir.path() / "errors.txt";
  {
    Inherited output(dir / "stdout.raw", Use::write);
    const Ending ending = run_with(with_settings({L"-", folder + L"o.raw"}), nullptr, output.h,
                                   errors);
    EXPECT_EQ(ending.status, 255);
    EXPECT_NE(ending.errors.find("cannot use source standard input: descriptor 0 is closed"),
              std::string::npos)
        << ending.errors;
    EXPECT_FALSE(fs::exists(dir / "o.raw"));
  }
  {
    const Ending ending = run_with(with_settings({folder + L"s.raw", L"-"}), nullptr, nullptr,
                                   errors);
    EXPECT_EQ(ending.status, 255);
    EXPECT_NE(ending.errors.find("cannot use destination \"-\": descriptor 1 is closed"),
              std::string::npos)
        << ending.errors;
  }
  // distort 99 makes the command warn, with nowhere to write it.
  ASSERT_EQ(run_vornik({utf8_of(dir / "s.raw"), utf8_of(dir / "at-32.raw"), "400", "14", "32", "1"})
                .status,
            0);
  const std::string at_32 = read_file(dir / "at-32.raw");
  for (const bool with_output : {false, true}) {
    std::optional<Inherited> output;
    if (with_output) output.emplace(dir / "stdout.raw", Use::write);
    const Ending ending = run_with(with_settings({folder + L"s.raw", folder + L"o.raw"}, L"99"),
                                   nullptr, output ? output->h : nullptr);
    EXPECT_EQ(ending.status, 0) << with_output;
    output.reset();
    EXPECT_EQ(read_file(dir / "o.raw"), at_32) << with_output;
    EXPECT_EQ(read_file(dir / "s.raw"), source) << with_output;
    if (with_output) {
      EXPECT_EQ(read_file(dir / "stdout.raw"), "");
    }
  }
}

// Names show as typed, backslashes and all, and the sox command the message
// advises is one cmd.exe runs as it stands: the name in double quotes, a %
// outside them as ^% so that no variable is expanded into it.
TEST_F(WindowsFiles, NamesShowAsTypedAndTheAdviceIsForCmdExe) {
  const std::string folder = utf8_of(dir.path());
  const struct {
    const char* name;
    std::string word;  // the source as the advice writes it
  } rows[] = {
      {"Stimme Männer.flac", "\"" + folder + "\\Stimme Männer.flac\""},
      {"100%PATH%.flac", "\"" + folder + "\\100\"^%\"PATH\"^%\".flac\""},
  };
  for (const auto& row : rows) {
    const std::string name = folder + "\\" + row.name;
    write_file(path_of(name), "fLaC" + noise(100, 3));
    const Outcome outcome = run_vornik({name, utf8_of(dir / "o.raw"), "400", "14", "9", "1"});
    EXPECT_EQ(outcome.status, 255) << row.name;
    EXPECT_EQ(outcome.errors, "vornik: cannot read source \"" + name +
                                  "\": a FLAC file, not a WAV or raw samples; convert it with sox "
                                  "first: sox -t flac " +
                                  row.word + " -e signed-integer -b 16 converted.wav\n")
        << row.name;
    EXPECT_FALSE(fs::exists(dir / "o.raw")) << row.name;
  }
}

}  // namespace
