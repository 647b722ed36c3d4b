// Natural-order comparison of list texts, and the typed comparison that
// sorting by a clicked column uses: digit runs compare by their value, so
// "item2" sorts before "item10".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvratools {

// A cell's typed value, as a derived list view supplies it for sorting.
struct CListValue {
  enum Type {
    Empty,
    Null,
    I1,
    UI1,
    I2,
    UI2,
    I4,
    UI4,
    Int,
    UInt,
    I8,
    UI8,
    Bool,
    R4,
    R8,
    Date,
    Cy,
    BStr
  };
  Type type = Empty;
  std::int64_t integer = 0;     // I1 to I8, Int, Bool (0 or 1)
  std::uint64_t unsigned_ = 0;  // UI1 to UI8, UInt
  double real = 0;              // R4, R8, Date (days)
  std::string text;             // BStr
  void Clear() { *this = CListValue(); }
};

// Negative, 0 or positive. White space and leading zeros of a digit run are
// skipped; a longer digit run is the greater number; when the texts are
// otherwise equal the one with fewer skipped zeros at the end sorts first.
int CompareNatural(std::string_view a, std::string_view b, bool caseInsensitive);

// Where CompareItems reads an item's text and value from (the list view).
class CItemTextSource {
 public:
  virtual ~CItemTextSource() = default;
  virtual bool GetItemTextAndValue(std::intptr_t itemData, int column, std::string& text,
                                   CListValue* value) const = 0;
};

// Ascending comparison of two items of a column: by value when both have a
// value of the same type, else by the natural order of their texts.
int CompareItems(std::intptr_t itemData1, std::intptr_t itemData2, const CItemTextSource* view,
                 int column);

}  // namespace nuvratools
