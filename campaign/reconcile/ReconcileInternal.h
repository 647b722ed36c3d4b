// Helpers shared by the engine's files: text formatting, report pieces and
// the failure that ends a run without a user.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "campaign/shell/FileUtils.h"

namespace tide::detail {

// Fills %s, %d and %f in order with the given texts ("%%" stays "%").
std::string Fill(const std::string& pattern, std::initializer_list<std::string> args);
std::string Num(long value);
std::string Real(double value);  // "%f"
std::string Text(unsigned id);   // the string table's text

bool EqualNoCase(const std::string& a, const std::string& b);
std::string Upper(const std::string& text);
std::string Trim(const std::string& text);

// "<td>text</td>" with the text escaped; header cells with "th".
std::string Cell(const std::string& text, bool header = false, int span = 1);
std::string Row(std::initializer_list<std::string> cells);
// A "full_container" table of class dataTable, not paged.
std::string FullTable(const std::string& head, const std::string& rows);
// A half-width two-column table with Shortcut/ID style headers.
std::string HalfTable(const std::string& first, const std::string& second,
                      const std::string& rows);

// Thrown by the steps of a run without a user; caught by the driver only.
struct SRunFailure {
  std::string message;
};

}  // namespace tide::detail
