/*
 * Splits a grid's client width into column widths in whole pixels. Fixed columns are taken off
 * first, the remainder is shared out by percentages that depend on the options shown, and the
 * pixels lost to rounding go to one visible column.
 */
#include "campaign/views/ColumnLayout.h"

#include <algorithm>

namespace tide {

namespace {

template <std::size_t N>
void AddRestToFirstShown(std::array<int, N>& widths, int rest, std::initializer_list<int> columns) {
  // Hidden columns have width 0 and must keep it, so the order of `columns` decides which visible
  // one grows.
  for (int column : columns)
    if (widths[column] > 0) {
      widths[column] += rest;
      return;
    }
}

}  // namespace

std::array<int, kQuestionColumnCount> QuestionColumnWidths(int clientWidth, int margin,
                                                           const SQuestionColumnOptions& options) {
  const int icon = 2 * margin + 16;
  // 8 * margin + 144 is the four icon columns plus the 80 of column 0.
  const int usable = std::max(0, clientWidth - 8 * margin - 144);
  const int code = options.codes ? usable * 15 / 200 : 0;
  const int shown = int(options.shortcut) + int(options.shortCaption) + int(options.longCaption);
  // Dividing by 200 gives each of the two sides half a share. Hidden codes or volume hand their 15
  // or 20 percent to the captions, so the shares still add up to 100.
  const int text =
      shown == 0 ? 0
                 : ((options.codes ? 0 : 15) + (options.volume ? 65 : 85)) * usable / 200 / shown;
  const int volume = options.volume ? usable * 20 / 100 : 0;

  std::array<int, kQuestionColumnCount> w{};
  w[0] = 80;
  w[1] = w[2] = w[7] = w[8] = icon;
  w[3] = w[9] = code;
  w[4] = w[10] = options.shortcut ? text : 0;
  w[5] = w[11] = options.shortCaption ? text : 0;
  w[6] = w[12] = options.longCaption ? text : 0;
  w[13] = volume;
  const int rest = usable - 2 * (code + shown * text) - volume;
  // Width 1000, margin 4, codes and two captions without volume: usable 824, code 61, text 175, so
  // rest is 2 and column 12 gets 177. With no caption shown, rest is the whole unused caption
  // share, which must not land in the volume column.
  if (rest > 0 && shown > 0) AddRestToFirstShown(w, rest, {13, 12, 11, 10, 6, 5, 4});
  return w;
}

std::array<int, kResponseColumnCount> ResponseColumnWidths(int clientWidth, int margin,
                                                           int rowNumberWidth,
                                                           const SResponseColumnOptions& options) {
  const int icon = 2 * margin + 16;
  const int usable = std::max(0, clientWidth - 4 * margin - 112);
  const int each = usable * 15 / 200;
  const int code = options.codes ? each : 0;
  const int entry = options.entryCodes ? each : 0;
  const int share =
      (options.codes ? 0 : 15) + (options.entryCodes ? 50 : 65) + (options.volume ? 0 : 20);
  const int caption = share * usable / 200;
  const int volume = options.volume ? usable * 20 / 100 : 0;

  std::array<int, kResponseColumnCount> w{};
  w[0] = std::max(0, rowNumberWidth);
  w[1] = w[5] = icon;
  w[2] = w[6] = code;
  w[3] = w[7] = entry;
  w[4] = w[8] = caption;
  w[9] = volume;
  const int rest = usable - 2 * (caption + entry + code) - volume;
  if (rest > 0) AddRestToFirstShown(w, rest, {9, 8, 4});
  return w;
}

}  // namespace tide
