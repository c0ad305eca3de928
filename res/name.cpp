/*
 * Orders two names by their first differing folded byte.
 */
#include "res/name.h"

int NameCompare(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    const unsigned char ca = NameFold(static_cast<unsigned char>(*a));
    const unsigned char cb = NameFold(static_cast<unsigned char>(*b));
    // 'a' folds to 65, so '_' (95) sorts after it.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}
