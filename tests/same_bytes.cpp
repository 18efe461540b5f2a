/*
 * Both comparisons test for plain equality first and only on a mismatch build the message, which
 * finds the first differing offset and dumps a short hex window of each string from the same
 * start.
 */
#include "same_bytes.h"

#include <algorithm>
#include <cstdio>

namespace {

// Bytes from..from+count of `bytes` (as many as there are) in hex.
std::string hex_at(const std::string& bytes, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t i = from; i < bytes.size() && i < from + count; ++i) {
    char three[4];
    // A space, two digits and the terminator fill the four chars; without the cast, a negative
    // char would widen to eight digits and be cut.
    std::snprintf(three, sizeof three, " %02x", static_cast<unsigned char>(bytes[i]));
    out.append(three + (i == from ? 1 : 0));
  }
  return out.empty() ? "(nothing)" : out;
}

std::string difference(const std::string& got, const std::string& expected) {
  const std::size_t shorter = std::min(got.size(), expected.size());
  // Only the shared length is scanned, so when one string begins the other, the offset is the
  // shorter length: "ab" against "abc" gives 2.
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(shorter),
                    expected.begin())
          .first -
      got.begin());
  // Up to four matching bytes lead in: a difference at 10 shows bytes 6 to 17.
  const std::size_t from = at < 4 ? 0 : at - 4;
  return std::to_string(got.size()) + " bytes where " + std::to_string(expected.size()) +
         " were expected; first difference at byte " + std::to_string(at) + "; from byte " +
         std::to_string(from) + ", got " + hex_at(got, from, 12) + ", expected " +
         hex_at(expected, from, 12);
}

}  // namespace

::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << difference(got, expected);
}

::testing::AssertionResult same_bytes_format(const char* got_text, const char* expected_text,
                                             const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << got_text << " is not " << expected_text << ": " << difference(got, expected);
}
