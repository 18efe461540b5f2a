// A live source through pipes: each block's output must leave the command
// before it waits for the next block, not after sixteen of them. The test
// writes one block, then waits for that block's output before it writes the
// next; output held back in a buffer makes it wait until its (generous)
// time limit, and it fails.
#include <gtest/gtest.h>

#include <string>

#include "core/shared/buffers.h"
#include "process.h"

namespace {

constexpr int WAIT_LIMIT_MS = 60000;

TEST(LiveStream, EachBlockComesOutBeforeTheNextIsSent) {
  const std::string source = noise(6 * BLOCK_BYTES + 321, 21);
  TempDir dir;
  write_file(dir / "s.raw", source);
  ASSERT_EQ(run_vornik({(dir / "s.raw").string(), (dir / "o.raw").string(), "400", "14", "9",
                        "1"})
                .status,
            0);
  const std::string from_file = read_file(dir / "o.raw");

  PipedCommand command({"-", "-", "400", "14", "9", "1"});
  for (std::size_t block = 0; block < 6; ++block) {
    ASSERT_TRUE(command.send(source.substr(block * BLOCK_BYTES, BLOCK_BYTES)));
    ASSERT_TRUE(command.receive_until(BURST_BYTES + (block + 1) * BLOCK_BYTES, WAIT_LIMIT_MS))
        << "block " << block << "'s output did not come while the command waited for more";
  }
  ASSERT_TRUE(command.send(source.substr(6 * BLOCK_BYTES)));
  command.end_input();
  EXPECT_TRUE(command.receive_until(source.size() + 2 * BURST_BYTES, WAIT_LIMIT_MS));
  EXPECT_EQ(command.wait(), 0);
  EXPECT_EQ(command.received(), from_file);
}

}  // namespace
