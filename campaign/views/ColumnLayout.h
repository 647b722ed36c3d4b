// The column widths of the reconciliation page's two grids, from the
// grid's client width, its cell margin and the display options.
#pragma once

#include <array>

namespace tide {

struct SQuestionColumnOptions {
  bool codes = true;
  bool shortcut = true;
  bool shortCaption = false;
  bool longCaption = false;
  bool volume = false;
};

struct SResponseColumnOptions {
  bool codes = true;
  bool entryCodes = true;
  bool volume = false;
};

inline constexpr int kQuestionColumnCount = 14;
inline constexpr int kResponseColumnCount = 10;

// A grid narrower than its fixed columns shares nothing: every width is at
// least 0 (a negative width would reach the toolkit).
std::array<int, kQuestionColumnCount> QuestionColumnWidths(int clientWidth, int margin,
                                                           const SQuestionColumnOptions& options);
// `rowNumberWidth`: the questions grid's column 0, which both grids share.
std::array<int, kResponseColumnCount> ResponseColumnWidths(int clientWidth, int margin,
                                                           int rowNumberWidth,
                                                           const SResponseColumnOptions& options);

}  // namespace tide
