/*
 * Mixes in a call counter, so successive tags differ even if the clock stands still.
 */
#include "system/new_file_name.h"

unsigned long new_name_tag(unsigned long clock, unsigned long process) {
  static unsigned counter = 0;
  return (clock ^ (process << 12) ^ ++counter * 2654435761u) & 0xFFFFFFu;
}
