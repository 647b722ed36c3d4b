// The program's 16 x 16 PNG icons as wxWidgets bitmaps and icons, and the
// icon sets the lists and panes load.
#pragma once

#include <array>
#include <cstdint>

class wxBitmap;
class wxIcon;
class wxImage;
class wxImageList;

namespace duvodi {

// In the order the lists add them.
inline constexpr std::array<std::int32_t, 25> kQuestionTypeIconIds = {
    398, 395, 415, 400, 401, 412, 407, 405, 411, 410, 409, 393, 414,
    403, 416, 397, 408, 404, 413, 417, 402, 396, 399, 394, 406};
inline constexpr std::array<std::int32_t, 24> kQuestionTreeIconIds = {
    386, 385, 374, 366, 379, 387, 376, 1107, 382, 372, 371, 370,
    388, 367, 375, 381, 380, 373, 377, 368, 389, 391, 390, 392};

// The icon with its alpha; invalid (IsOk false) when the resource is missing or unreadable.
wxBitmap LoadPngBitmap(std::int32_t id);
// The icon with a one-bit mask: alpha 192 or less is transparent.
wxIcon LoadPngIcon(std::int32_t id);
// The picture without alpha, masked where the alpha is 192 or less.
wxImage MaskByAlpha(const wxImage& image);

// Append the question-type (25) or question-tree (24) icons; the count added.
int AddQuestionTypeIcons(wxImageList& list);
int AddQuestionTreeIcons(wxImageList& list);

}  // namespace duvodi
