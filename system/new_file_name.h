// The name of the new file that is written beside a destination and renamed
// over it, on every system: ".NAME.vornik-XXXXXX" in the destination's
// folder, NAME being the destination's own name cut to NEW_NAME_KEPT
// characters (so the new name stays within the system's limit wherever the
// old one is), XXXXXX six hex digits that differ from try to try.
#pragma once

#include <cerrno>
#include <cstddef>

// Characters of the destination's name kept in the new one.
inline constexpr std::size_t NEW_NAME_KEPT = 200;
// Characters the new name adds: the dot before it and ".vornik-XXXXXX".
inline constexpr std::size_t NEW_NAME_EXTRA = 15;

// Six hex digits for one try, from the clock, the process and a count of the
// tries so far, so that runs side by side pick different names.
unsigned long new_name_tag(unsigned long clock, unsigned long process);

// Spells the new name into `out` (room for name_at + NEW_NAME_KEPT +
// NEW_NAME_EXTRA + 1 characters): the first `name_at` characters of `target`
// (its folder), ".", the rest of `target` cut to NEW_NAME_KEPT characters,
// ".vornik-" and the six hex digits of `tag`, then a terminating 0.
template <typename Char>
void spell_new_name(const Char* target, std::size_t name_at, unsigned long tag, Char* out) {
  for (std::size_t i = 0; i < name_at; ++i) *out++ = target[i];
  *out++ = '.';
  const Char* name = target + name_at;
  for (std::size_t i = 0; name[i] != 0 && i < NEW_NAME_KEPT; ++i) *out++ = name[i];
  for (const char* c = ".vornik-"; *c != '\0'; ++c) *out++ = static_cast<Char>(*c);
  for (int shift = 20; shift >= 0; shift -= 4) *out++ = "0123456789abcdef"[(tag >> shift) & 0xF];
  *out = 0;
}

// What one try to create the new file under a name gave.
enum class NameTry { made, taken, failed };

// Tries fresh names, each with `try_name(tag)`, until one is made (true) or
// fails for another reason than being taken (false, errno as it left it).
// After 100 names taken: false with errno EEXIST.
template <typename Try>
bool try_fresh_names(unsigned long (*clock)(), unsigned long process, Try try_name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    switch (try_name(new_name_tag(clock(), process))) {
      case NameTry::made: return true;
      case NameTry::failed: return false;
      case NameTry::taken: break;
    }
  }
  errno = EEXIST;
  return false;
}
