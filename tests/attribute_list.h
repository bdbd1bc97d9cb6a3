// Calls a variadic function with the strings of a vector as its arguments,
// for the attribute list of xml_tag_start_element(): CallWithList(list,
// call) is call(list[0], ..., list[n - 1]). The call adds the closing NULL
// itself, where the compiler's sentinel check sees it.

#ifndef XMLTAG_ATTRIBUTE_LIST_H
#define XMLTAG_ATTRIBUTE_LIST_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace attribute_list {

// The longest list that can be passed.
constexpr std::size_t kMaxStrings = 16;

template <typename Call, std::size_t... I>
auto Spread(Call &call, const std::vector<const char *> &list,
            std::index_sequence<I...>) {
  return call(list[I]...);
}

template <std::size_t N = 0, typename Call>
auto CallWithList(const std::vector<const char *> &list, Call &&call) {
  if (list.size() == N)
    return Spread(call, list, std::make_index_sequence<N>{});
  if constexpr (N < kMaxStrings) {
    return CallWithList<N + 1>(list, call);
  } else {
    std::fprintf(stderr, "attribute list of %zu strings, more than %zu\n",
                 list.size(), kMaxStrings);
    std::abort();
  }
}

} // namespace attribute_list

#endif // XMLTAG_ATTRIBUTE_LIST_H
