// The records that the dialogs of later parts get from the windows, through
// the application's modal factories by dialog id.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zizuzoz {

class CCalcul;
struct CIdName;
class CModaliteAna;
class CProfil;
class CQuestionAna;

// A choice by code: a level, a sub-population (171), a weighting (176), a total type.
struct SChoiceRequest {
  std::int32_t id = -1;
  std::string name;
  std::string path;  // the export's target, for the sub-population export
};

// Dialog 252 "Responses selection": the list comes back with the question's
// responses and the side's Total, each ticked or not.
struct SResponseSelection {
  CQuestionAna* question = nullptr;
  std::vector<std::unique_ptr<CModaliteAna>>* responses = nullptr;
  int totalChoice = 0;  // the study's Total of the lines (0) or of the columns (1)
};

// Dialog 180 "Profiles" (closed) and its numeric form: the profile edited in place.
struct SProfileRequest {
  CProfil* profile = nullptr;
  CProfil* illustrative = nullptr;  // the analysis profiles' second list (217, 229)
  bool numeric = false;
  bool open = false;  // 184 on the open questions
  std::int32_t level = 0;
  bool equalCount = false;  // 180 refuses unequal counts of chosen responses
};

// The interview selection: the active and illustrative interviews (indexes among the study's).
struct SInterviewRequest {
  std::vector<std::int32_t>* active = nullptr;
  std::vector<std::int32_t>* illustrative = nullptr;
};

// Dialog 207 "Selection of the number of axis": from 2 to `maximum`, over
// the eigenvalues of the axes the run's eigenvalue table shows.
struct SAxisCountRequest {
  const std::vector<double>* eigenvalues = nullptr;
  std::int32_t maximum = 0, count = 2;
};

// The request for a run's axes: at least two are always asked for.
template <typename Run>
SAxisCountRequest AxisRequest(const Run& run, const std::vector<double>& eigenvalues) {
  SAxisCountRequest axes;
  axes.eigenvalues = &eigenvalues;
  axes.maximum = std::min<std::int32_t>(run.AxisLimit(),
                                        std::max<std::int32_t>(2, static_cast<std::int32_t>(eigenvalues.size())));
  return axes;
}

// Dialog 254 "Generate a new variable": caption, output (0 coordinates,
// 1 quality, 2 contribution) and 1-based axis up to `largestAxis`.
struct SGenerateRequest {
  std::vector<std::string> outputs;
  std::int32_t largestAxis = 0;
  std::string caption;
  std::int32_t output = 0, axis = 1;
};

// Dialog 166, opened by the main window and the analysis windows: the mode (2 numeric questions, 4 for a map) and
// the question, preselected and chosen.
struct SQuestionChoice {
  std::int32_t mode = 0;
  CQuestionAna* question = nullptr;
  bool allowNone = false;  // "None" offered: OK with a null question
  std::string title;       // in place of the dialog's caption when not empty
  bool multiple = false;   // several questions chosen, given in `questions`
  std::vector<CQuestionAna*> questions;
};

// Dialog 232 "Selection of the number of groups": the class count kc
// (2 to elements - 1) and the drawn group count kd (kc + 1 to elements).
struct SGroupCountRequest {
  const std::vector<double>* shares = nullptr;
  std::int32_t elements = 0;
  double startShare = 100;
  std::int32_t classes = 5, groups = 30;
};

// Dialog 231 "Classification options".
struct SClassificationOptions {
  bool closed = true;
  std::int16_t mode = 0;
  std::int32_t seed = 0, groups = 10;
  bool useTypology = false;
};

// Dialog 245 "Selection of lines" (or of columns) of a direct analysis.
struct SLineSelection {
  const std::vector<std::string>* captions = nullptr;
  std::vector<std::int32_t>* active = nullptr;
  std::vector<std::int32_t>* illustrative = nullptr;
};

// Dialog 250 "Question list" and the export of a set of questions (-250): the
// questions chosen (indexes among the study's), the version-number question and the target.
struct SQuestionSetRequest {
  std::vector<std::int32_t> questions;
  bool version = false;
  std::int32_t number = 1;
  std::string path;
};

// Dialog 197 "Select a calculation": the calculation to chart, by code.
struct SCalculationChoice {
  const std::vector<std::unique_ptr<CCalcul>>* calculations = nullptr;
  std::int32_t code = -1;
};

// Dialog 279 "Select": a stored style, weighting or regrouping, by code.
struct SItemChoice {
  std::vector<const CIdName*> items;
  std::int32_t code = -1;
};

}  // namespace zizuzoz
