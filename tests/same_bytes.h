// Byte strings compared so that a failure says where they part, not every
// byte of both: the lengths, the offset of the first difference and a few
// bytes of each around it, in hex.
#pragma once

#include <gtest/gtest.h>

#include <string>

::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected);

// EXPECT_TRUE(same_bytes(...)) with the two expressions named.
#define EXPECT_SAME_BYTES(got, expected) EXPECT_PRED_FORMAT2(same_bytes_format, got, expected)
#define ASSERT_SAME_BYTES(got, expected) ASSERT_PRED_FORMAT2(same_bytes_format, got, expected)

::testing::AssertionResult same_bytes_format(const char* got_text, const char* expected_text,
                                             const std::string& got, const std::string& expected);
