// CJSONParser: splits a stream of JSON objects that arrives in pieces. Text
// is fed as it comes; an incomplete object is kept across feeds, and the
// callback runs once per complete top-level object (or array), on the
// feeding thread, before Feed returns.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "nuvcmn/DataObject.h"

class CJSONParser {
 public:
  using Callback = std::function<void(const CDataObject&)>;
  // An object larger than this is refused (a peer that never closes one).
  static constexpr std::size_t kMaxObjectSize = 64u << 20;
  // An object nested deeper is refused and skipped (CDataObject::kMaxDepth).
  static constexpr int kMaxDepth = CDataObject::kMaxDepth;

  explicit CJSONParser(Callback onObject = {}) : m_onObject(std::move(onObject)) {}
  void SetCallback(Callback onObject) { m_onObject = std::move(onObject); }

  // False when the piece held text that is not a JSON object (that text is
  // dropped and the parser goes on after it) or an object that does not parse.
  bool Feed(std::string_view piece);
  // Drops the incomplete object.
  void Reset();
  bool HasPendingText() const { return !m_buffer.empty(); }
  const std::string& GetLastError() const { return m_lastError; }

 private:
  bool Complete();
  Callback m_onObject;
  std::string m_buffer;
  int m_depth = 0;
  bool m_inString = false, m_escape = false;
  bool m_skipping = false;  // inside a refused object: its text is dropped
  std::string m_lastError;
};
