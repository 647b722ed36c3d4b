// The map and dendrogram windows print through the shared preview and print
// job of the table window.
#pragma once

#include "analysis/tablewindow/PrintPreview.h"

namespace zizuzoz {

using CMvPreviewFrame = CPreviewFrame;
inline PrintJob& MvPrintJob() { return CurrentPrintJob(); }

}  // namespace zizuzoz
