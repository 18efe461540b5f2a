#include "command_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>

namespace {

struct Noted {
  std::string command;
  std::string errors;
};

// The last few commands of the running test: enough to see the failing one.
constexpr std::size_t KEPT = 4;
// Standard error beyond this is cut, so a failure stays readable.
constexpr std::size_t SHOWN_BYTES = 4000;

std::deque<Noted>& noted() {
  static std::deque<Noted> commands;
  return commands;
}

class CommandLog : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { noted().clear(); }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (test.result() != nullptr && test.result()->Failed() && !noted().empty()) {
      std::printf("The last commands this test ran, with their standard error:\n");
      for (const Noted& n : noted()) {
        const bool cut = n.errors.size() > SHOWN_BYTES;
        std::printf("$ %s\n%s%s\n", n.command.c_str(),
                    n.errors.empty() ? "(nothing on standard error)"
                                     : n.errors.substr(0, SHOWN_BYTES).c_str(),
                    cut ? "\n(cut)" : "");
      }
      std::fflush(stdout);
    }
    noted().clear();
  }
};

}  // namespace

void note_command(const std::string& command, int status, const std::string& errors) {
  // A long shell line is cut: its start names the command.
  const std::string shown = command.size() > 400 ? command.substr(0, 400) + "..." : command;
  noted().push_back({shown + "  (status " + std::to_string(status) + ")", errors});
  if (noted().size() > KEPT) noted().pop_front();
}

void show_commands_of_failed_tests() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CommandLog);
}
