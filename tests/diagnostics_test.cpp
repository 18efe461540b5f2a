// How names and arguments are quoted in messages: two different texts never
// print alike, and nothing that could act on a terminal prints raw.
#include <gtest/gtest.h>

#include <string>

#include "app/diagnostics.h"

namespace {

TEST(Quoted, EscapesWhatCouldBreakTheLineOrActOnATerminal) {
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } rows[] = {
      {"plain text", "in.raw", R"("in.raw")"},
      {"a quote", "a\"b", R"("a\"b")"},
#ifdef _WIN32
      // The separator, shown as typed; no Windows name holds a C0 control,
      // so none prints as one of its escapes.
      {"a path as typed", R"(C:\Samples\Stimme Männer.raw)", R"("C:\Samples\Stimme Männer.raw")"},
      {"a long-form path", R"(\\?\C:\x.raw)", R"("\\?\C:\x.raw")"},
#else
      {"a backslash", R"(C:\x0a)", R"("C:\\x0a")"},
      {"a newline, as the backslash row would print without its escape", "C:\n",
       R"("C:\x0a")"},
#endif
      {"C0 at both ends", std::string("\x00\x1f", 2), R"("\x00\x1f")"},
      {"DEL", "\x7f", R"("\x7f")"},
      {"C1 as UTF-8 (CSI)", "\xc2\x9b", R"("\xc2\x9b")"},
      {"the first and last C1", "\xc2\x80\xc2\x9f", R"("\xc2\x80\xc2\x9f")"},
      {"the first character past C1", "\xc2\xa0", "\"\xc2\xa0\""},
      {"UTF-8 of two, three and four bytes", "\xc3\xa9\xe2\x95\x94\xf0\x9f\x8e\xb5",
       "\"\xc3\xa9\xe2\x95\x94\xf0\x9f\x8e\xb5\""},
      {"a lone continuation byte", "\x80", R"("\x80")"},
      {"a byte never in UTF-8", "\xff", R"("\xff")"},
      {"an overlong slash", "\xc0\xaf", R"("\xc0\xaf")"},
      {"an overlong three-byte form", "\xe0\x80\xaf", R"("\xe0\x80\xaf")"},
      {"a surrogate", "\xed\xa0\x80", R"("\xed\xa0\x80")"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
      {"a sequence cut short at the end", "a\xe2\x95", R"("a\xe2\x95")"},
      {"a sequence cut short by ASCII", "\xe2\x95x", R"("\xe2\x95x")"},
      // Characters that print as nothing or turn the text: a<U+200B>.raw
      // must not look like a.raw. Each range's ends, and its neighbours.
      {"a zero-width space", "a\xe2\x80\x8b.raw", R"("a\xe2\x80\x8b.raw")"},
      {"the right-to-left mark", "\xe2\x80\x8f", R"("\xe2\x80\x8f")"},
      {"the left-to-right embedding and the right-to-left override",
       "\xe2\x80\xaa\xe2\x80\xae", R"("\xe2\x80\xaa\xe2\x80\xae")"},
      {"the word joiner and the invisible plus", "\xe2\x81\xa0\xe2\x81\xa4",
       R"("\xe2\x81\xa0\xe2\x81\xa4")"},
      {"the first and last isolate", "\xe2\x81\xa6\xe2\x81\xa9",
       R"("\xe2\x81\xa6\xe2\x81\xa9")"},
      {"the byte order mark", "\xef\xbb\xbf", R"("\xef\xbb\xbf")"},
      {"the soft hyphen", "\xc2\xad", R"("\xc2\xad")"},
      {"their printing neighbours", "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f"
       "\xe2\x81\xa5\xe2\x81\xaa\xef\xbb\xbe\xc2\xac\xc2\xae",
       "\"\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f\xe2\x81\xa5\xe2\x81\xaa"
       "\xef\xbb\xbe\xc2\xac\xc2\xae\""},
  };
  for (const auto& row : rows) EXPECT_EQ(::quoted(row.text), row.shown) << row.what;
}

}  // namespace
