/*
 * Cuts the stream into top-level values by counting brackets outside strings, then has
 * CDataObject::FromJson parse each collected text. Depth, string and escape state live in members,
 * so a piece may end anywhere, even between a backslash and the character it escapes.
 */
#include "nuvcmn/JSONParser.h"

void CJSONParser::Reset() {
  m_buffer.clear();
  m_depth = 0;
  m_inString = m_escape = m_skipping = false;
}

bool CJSONParser::Complete() {
  CDataObject o;
  std::string error;
  bool ok = CDataObject::FromJson(m_buffer, o, &error);
  // The state is cleared before the callback runs, so the parser already stands between objects
  // when m_onObject is called.
  Reset();
  if (!ok) {
    m_lastError = error;
    return false;
  }
  if (m_onObject) m_onObject(o);
  return true;
}

bool CJSONParser::Feed(std::string_view piece) {
  bool ok = true;
  for (char c : piece) {
    if (m_depth == 0) {
      // Between objects: blanks and separators are skipped.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') continue;
      if (c != '{' && c != '[') {
        m_lastError = "unexpected character '";
        m_lastError += c;
        m_lastError += "' between objects";
        ok = false;
        continue;
      }
    }
    if (!m_skipping) m_buffer += c;
    if (m_inString) {
      if (m_escape) m_escape = false;
      else if (c == '\\') m_escape = true;
      else if (c == '"') m_inString = false;
    } else if (c == '"') {
      m_inString = true;
    } else if (c == '{' || c == '[') {
      // Depth goes on being counted while m_skipping is set; that is how the closing bracket of
      // the refused object is still found.
      if (++m_depth > kMaxDepth && !m_skipping) {
        m_lastError = "an object is nested deeper than the parser accepts";
        m_buffer.clear();
        m_skipping = true;
        ok = false;
      }
    } else if (c == '}' || c == ']') {
      if (--m_depth == 0) {
        if (m_skipping) Reset();
        else if (!Complete()) ok = false;
      }
    }
    if (m_buffer.size() > kMaxObjectSize) {
      m_lastError = "an object is larger than the parser accepts";
      Reset();
      ok = false;
    }
  }
  return ok;
}
