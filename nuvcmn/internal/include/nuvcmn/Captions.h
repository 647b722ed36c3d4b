// Internal: caption lookups shared by the model classes.
#pragma once

#include <string>
#include <string_view>

#include "nuvcmn/Types.h"

namespace nuv::detail {

inline const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// Exact language, "" when absent.
inline const std::string& Localised(const CCaptionMap& m, std::uint32_t language) {
  auto it = m.find(language);
  return it == m.end() ? EmptyText() : it->second;
}

// Exact language, then the neutral slot 0, then the default language, then the first.
inline const std::string& WithFallback(const CCaptionMap& m, std::uint32_t language, std::uint32_t defaultLanguage) {
  if (m.empty()) return EmptyText();
  auto it = m.find(language);
  if (it != m.end()) return it->second;
  if ((it = m.find(0)) != m.end()) return it->second;
  if ((it = m.find(defaultLanguage)) != m.end()) return it->second;
  return m.begin()->second;
}

// An empty text removes the language's caption, so that equal models have equal maps.
inline void SetCaption(CCaptionMap& m, std::uint32_t language, std::string_view text) {
  if (text.empty())
    m.erase(language);
  else
    m[language] = std::string(text);
}

}  // namespace nuv::detail
