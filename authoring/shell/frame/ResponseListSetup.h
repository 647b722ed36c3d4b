// The response list and the column of icons that edit it, as the closed
// question's page and the loop's page both show them.
#pragma once

#include <functional>

class wxBitmapButton;
class wxWindow;

namespace duvodi {

class CResponseList;

// The list `id` on `page`: its changes call `changed`, a new selection
// `selected`; the list's editing notices need no answer.
CResponseList* MakeResponseList(wxWindow& page, int id, std::function<void()> changed, std::function<void()> selected);

// The five icons (up, down, insert, delete, sort) with the page's ids.
void MakeResponseIcons(wxWindow& page, const int (&ids)[5], wxBitmapButton* (&icons)[5]);

}  // namespace duvodi
