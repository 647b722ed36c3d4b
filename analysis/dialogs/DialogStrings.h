// The string-table texts of the definition and selection dialogs.
#pragma once

#include <string>

namespace zizuzoz {

enum : unsigned {
  kStrNotAuthorised = 63114,  // "You have to select an authorized question..."
  kStrNoCalculation = 63115,  // "You have to select at least a count..."
  kStrNoItem = 63116,         // "You have to select at least one item..."
  kStrNone = 63117,
  kStrOtherLevel = 63436,
  kStrCaptionColumn = 63100,
  kStrCountColumn = 63101,
  kStrOrderColumn = 63102,
  kStrAllInterviews = 63111,
  kStrNoWeighting = 63112,
  kStrSelectQuestionCaption = 63870,
  kStrCountCaption = 63871,
  kStrCrossedTabCaption = 63872,
  kStrMeanTabCaption = 63873,
  kStrTitleLabel = 63874,
  kStrPresentationButton = 63875,
  kStrMergingButton = 63876,
  kStrBold = 63877,
  kStrItalic = 63878,
  kStrUnderline = 63879,
  kStrShaded = 63880,
  kStrUp = 63881,
  kStrDown = 63882,
  kStrOk = 63883,
  kStrCancel = 63884,
  kStrSubPopulationLabel = 63885,
  kStrWeightingLabel = 63886,
  kStrAxisCountCaption = 63887,
  kStrAxisCountLabel = 63888,
  kStrGroupCountCaption = 63889,
  kStrGroupCountLabel = 63890,
  kStrDendrogramGroupsLabel = 63891,
  kStrThresholdsCaption = 63892,
  kStrThresholdType = 63893,
  kStrHighThreshold = 63894,
  kStrMediumThreshold = 63895,
  kStrLowThreshold = 63896,
  kStrConfidenceGroup = 63897,
  kStrIntervalLabel = 63898,
  kStrThresholdsDecrease = 63899,
  kStrCompareCells = 63860,
  kStrCompareColumns = 63861,
  kStrCompareLines = 63862,
};

std::string DlgStr(unsigned id);

}  // namespace zizuzoz
