// The string-table texts of the definition and selection dialogs.
#pragma once

#include <string>

namespace zizuzoz {

// Names the string-table ids of the dialogs' texts and declares the one function that turns an id
// into text. The enum has no name and unsigned values, so an id passes straight to DlgStr or to a
// message box call. The values are keys into the string table, so a changed number fetches another
// text. They are not in increasing order, so a new id has to be compared with the whole list.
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
  // CCalEntryDurationPage::CheckDefinition shows this text when its profile holds no filled item.
  kStrAtLeastOneQuestion = 63141,
  kStrSelectOperation = 63160,
  kStrSelectAQuestion = 63161,
  kStrActiveColumn = 63239,
  kStrIllustrativeColumn = 63240,
  kStrNonSelectedColumn = 63241,
  kStrAtLeastThreeInterviews = 63242,
  kStrSelectedColumn = 63353,
  kStrSelectItem = 63392,
  kStrInterviewsCaption = 63901,
  kStrLinesCaption = 63902,
  kStrQuestionListCaption = 63903,
  kStrVersionQuestion = 63904,
  kStrNumberLabel = 63905,
  kStrSelectCalculationCaption = 63906,
  kStrSelectItemCaption = 63907,
  kStrSizingCaption = 63908,
  kStrSizeNone = 63909,
  kStrSizeCoordinates = 63910,
  kStrSizeQualities = 63911,
  kStrSizeContributions = 63912,
  kStrSizeQuestion = 63913,
  kStrAxisLabel = 63914,
  kStrQuestionLabel = 63915,
  kStrLowValues = 63916,
  kStrHighValues = 63917,
};

// Takes a plain number, not the enum above, so pages can also pass ids they declare for
// themselves, as DictionaryPage.cpp does with kStrTotal.
std::string DlgStr(unsigned id);

}  // namespace zizuzoz
