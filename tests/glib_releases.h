// The GLib releases the gate (glib_rule_known()) is pinned against, in the
// one table that tests/other_glib_test.cpp checks the gate by, entry by
// entry, that tests/glib_calls_test.cpp reads its expectation from, and
// the canary a release the gate knows. Moving the gate's bounds means
// moving them here.
#pragma once

namespace glib_releases {

struct Release {
  unsigned int major, minor;
  bool known;
};

// Each bound of the range the library knows with the release beyond it,
// the releases the suite runs under (Debian 11, 12, 13 and unstable), and
// the releases of other major versions.
inline constexpr Release kReleases[] = {
    {2, 58, false}, {2, 59, false}, {2, 60, true}, {2, 66, true},
    {2, 74, true},  {2, 84, true},  {2, 90, true}, {2, 91, false},
    {2, 92, false}, {1, 74, false}, {3, 0, false}, {3, 74, false},
};

// Whether the gate knows major.minor: as the table says for a release it
// lists; for any other, whether known releases of the same major version
// lie on both sides of it.
constexpr bool Known(unsigned int major, unsigned int minor) {
  bool below = false, above = false;
  for (const Release &r : kReleases) {
    if (r.major != major)
      continue;
    if (r.minor == minor)
      return r.known;
    below = below || (r.known && r.minor < minor);
    above = above || (r.known && r.minor > minor);
  }
  return below && above;
}

// A release the gate knows, for a program that stands in for the version
// the library reads and wants the library's own escaping.
constexpr Release FirstKnown() {
  for (const Release &r : kReleases)
    if (r.known)
      return r;
  return {0, 0, false};
}

} // namespace glib_releases
