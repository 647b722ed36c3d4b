#include "tools/lists/CompareNatural.h"

#include <algorithm>

namespace nuvratools {

namespace {

// The texts are UTF-8; a character is one code point, 0 past the end.
class CCursor {
 public:
  explicit CCursor(std::string_view text) : m_text(text) {}
  char32_t Current() const {
    if (m_pos >= m_text.size()) return 0;
    const auto c = static_cast<unsigned char>(m_text[m_pos]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    for (int k = 1; k <= extra; ++k) {
      if (m_pos + k >= m_text.size()) return c;  // cut sequence: the byte itself
      cp = (cp << 6) | (static_cast<unsigned char>(m_text[m_pos + k]) & 0x3F);
    }
    return cp;
  }
  void Advance() {
    if (m_pos >= m_text.size()) return;
    const auto c = static_cast<unsigned char>(m_text[m_pos]);
    std::size_t step = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    m_pos = std::min(m_text.size(), m_pos + step);
  }
  CCursor Ahead(std::size_t steps) const {
    CCursor c = *this;
    for (std::size_t k = 0; k < steps; ++k) c.Advance();
    return c;
  }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0; }

// Upper case of ASCII and Latin-1 letters: enough for the suite's French and
// English texts, and independent of the user's locale.
char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  return c;
}

// Both cursors stand on a digit. A longer run is greater; runs of the same
// length are decided by their first differing digit.
int CompareDigitRuns(CCursor a, CCursor b) {
  int bias = 0;
  for (;; a.Advance(), b.Advance()) {
    const bool da = IsDigit(a.Current());
    const bool db = IsDigit(b.Current());
    if (!da && !db) return bias;
    if (!da) return -1;
    if (!db) return 1;
    if (bias == 0 && a.Current() != b.Current()) bias = a.Current() < b.Current() ? -1 : 1;
  }
}

int Sign(std::int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

int CompareNatural(std::string_view a, std::string_view b, bool caseInsensitive) {
  CCursor ca(a), cb(b);
  for (;;) {
    int za = 0, zb = 0;
    while (IsSpace(ca.Current()) || ca.Current() == '0') {
      za = ca.Current() == '0' ? za + 1 : 0;
      ca.Advance();
    }
    while (IsSpace(cb.Current()) || cb.Current() == '0') {
      zb = cb.Current() == '0' ? zb + 1 : 0;
      cb.Advance();
    }
    char32_t x = ca.Current(), y = cb.Current();
    if (IsDigit(x) && IsDigit(y)) {
      if (const int r = CompareDigitRuns(ca, cb); r != 0) return r;
    }
    if (x == 0 && y == 0) return za - zb;
    if (caseInsensitive) {
      x = Upper(x);
      y = Upper(y);
    }
    if (x != y) return Sign(static_cast<std::int64_t>(x) - static_cast<std::int64_t>(y));
    ca.Advance();
    cb.Advance();
  }
}

namespace {

template <typename T>
int Compare3(T x, T y) {
  return x < y ? -1 : y < x ? 1 : 0;
}

// Same-typed values: integers at their own width; reals and dates by the
// sign of their difference, so values closer than 1 (or dates closer than a
// second) still order, and no difference overflows into a wrong sign.
int CompareValues(const CListValue& x, const CListValue& y) {
  switch (x.type) {
    case CListValue::I1:
      return Compare3(static_cast<std::int8_t>(x.integer), static_cast<std::int8_t>(y.integer));
    case CListValue::I2:
      return Compare3(static_cast<std::int16_t>(x.integer), static_cast<std::int16_t>(y.integer));
    case CListValue::I4:
    case CListValue::Int:
      return Compare3(static_cast<std::int32_t>(x.integer), static_cast<std::int32_t>(y.integer));
    case CListValue::Bool:
      return Compare3(x.integer != 0 ? -1 : 0, y.integer != 0 ? -1 : 0);  // VARIANT_TRUE is -1
    case CListValue::UI1:
      return Compare3(static_cast<std::uint8_t>(x.unsigned_),
                      static_cast<std::uint8_t>(y.unsigned_));
    case CListValue::UI4:
    case CListValue::UInt:
      return Compare3(static_cast<std::uint32_t>(x.unsigned_),
                      static_cast<std::uint32_t>(y.unsigned_));
    case CListValue::UI8:
      return Compare3(x.unsigned_, y.unsigned_);
    case CListValue::R4:
      return Compare3(static_cast<float>(x.real), static_cast<float>(y.real));
    case CListValue::R8:
    case CListValue::Date:
      return Compare3(x.real, y.real);
    case CListValue::BStr:
      return CompareNatural(x.text, y.text, true);
    default:  // UI2, I8, Cy and the rest: not compared
      return 0;
  }
}

}  // namespace

int CompareItems(std::intptr_t itemData1, std::intptr_t itemData2, const CItemTextSource* view,
                 int column) {
  if (!view) return 0;
  std::string text1, text2;
  CListValue value1, value2;
  view->GetItemTextAndValue(itemData1, column, text1, &value1);
  view->GetItemTextAndValue(itemData2, column, text2, &value2);
  if (value1.type != CListValue::Empty && value1.type != CListValue::Null &&
      value1.type == value2.type)
    return CompareValues(value1, value2);
  return CompareNatural(text1, text2, true);
}

}  // namespace nuvratools
