// A whole portfolio, in the order of its tree, to one file: Word (RTF, a
// heading style per depth, tables and chart pictures), text (tab-separated,
// with the "Tableau" markers) and a workbook (tables only). DossierElements not
// computed on the open study give their heading and nothing more.
#pragma once

#include <functional>
#include <string>

#include "analysis/portfolio/DossierFile.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

// The PNG picture of a chart element's table; empty when there is none.
using ChartPicture = std::function<std::string(const CTableau&)>;

struct STextExportSettings {
  std::string before, after;
  bool afterOnLine = false;
  int linesAfterTable = 1;
  int linesAfterTitle = 1;
};
STextExportSettings ReadTextExportSettings();

std::string BuildPortfolioText(const DossierRefs& treeOrder, const STextExportSettings& settings);
// Beside the target and renamed; false with the reason.
bool WritePortfolioText(const std::string& path, const DossierRefs& treeOrder, SMessage& error);
// False when the writer could not create the file (it said why) or could not finish it;
// on success `error` holds the notice of a word broken at its column's edge, if any.
bool WritePortfolioRtf(const std::string& path, const DossierRefs& treeOrder, const ChartPicture& chartPicture,
                       SMessage& error);
// The settings' one sheet per table and fast export.
bool WritePortfolioWorkbook(const std::string& path, const DossierRefs& treeOrder, SMessage& error);

}  // namespace zizuzoz
