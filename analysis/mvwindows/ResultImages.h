// The pictures of the analysis windows' result trees, one per kind of
// result element: 0 chapter, 1 table, 2 chart, 3 factorial map, 4
// dendrogram. The resources carry no bitmaps, so they are drawn here.
#pragma once

#include <wx/imaglist.h>

#include <memory>

class wxTreeCtrl;

namespace zizuzoz {

enum EResultKind : int { kResultChapter = 0, kResultTable = 1, kResultChart = 2, kResultMap = 3, kResultDendrogram = 4 };

// The first `count` pictures, 16 x 16.
std::unique_ptr<wxImageList> MakeResultImages(int count);
// Gives `tree` the first `count` pictures; the tree owns them.
void SetResultImages(wxTreeCtrl& tree, int count);

}  // namespace zizuzoz
