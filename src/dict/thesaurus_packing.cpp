#include "dict/thesaurus_packing.h"

namespace kelvanor::dict {

std::string PackThesaurusText(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    int code = -1;
    std::size_t used = 1;
    for (std::size_t len = 4; len >= 2 && code < 0; --len) {
      if (i + len > text.size()) continue;
      const std::string_view part = text.substr(i, len);
      for (std::size_t g = 0; g < ThesaurusGroups.size(); ++g)
        if (ThesaurusGroups[g] == part) {
          code = static_cast<int>(128 + g);
          used = len;
          break;
        }
    }
    out.push_back(code >= 0 ? static_cast<char>(code) : text[i]);
    i += used;
  }
  return out;
}

std::string UnpackThesaurusText(std::string_view packed) {
  std::string out;
  UnpackThesaurusTextInto(packed, out);
  return out;
}

void UnpackThesaurusTextInto(std::string_view packed, std::string &out) {
  out.clear();
  for (const char c : packed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 128)
      out.push_back(c);
    else if (byte - 128u < ThesaurusGroups.size())
      out += ThesaurusGroups[byte - 128u];
  }
}

}  // namespace kelvanor::dict
