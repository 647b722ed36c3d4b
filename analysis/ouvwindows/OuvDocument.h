// COuvDictionnaireDoc: the open question and its corpus, shared by the
// dictionary and the other open-ended windows (each has its own); what the
// windows ask of the application (SOuvServices); the concordance request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/mvwindows/ViewServices.h"
#include "analysis/openended/Corpus.h"

class wxListCtrl;
class wxTreeCtrl;
class wxWindow;

namespace zizuzoz {

class CEtude;
class CMapping;
class CQuestionAna;
class CTableau;

struct COuvConcordanceParam {
  CQuestionAna* question = nullptr;
  std::int32_t value = 0;  // an entry identifier (flag 1) or a segment index (flag 0)
  std::int32_t flag = 1;
};

struct SOuvServices : SViewServices {
  // The portfolio keeps its own copy.
  std::function<void(const CTableau& table)> sendToPortfolio;
  std::function<void(CMapping* map)> showMapping;
  std::function<void(const COuvConcordanceParam& request)> openConcordance;
  // One value per interview, set to 0 outside the sub-population; false when
  // it cannot be applied.
  std::function<bool(std::int32_t code, std::vector<double>& values)> subPopulation;
  std::function<void(std::unique_ptr<CQuestionAna> question)> addQuestion;
};

class COuvDictionnaireDoc {
 public:
  // Null with the reason when the question is missing or not open-ended;
  // null without one when `progress` cancelled the corpus's build.
  static std::unique_ptr<COuvDictionnaireDoc> Open(CEtude& study, CQuestionAna* question, std::string& error,
                                                   IRunProgress* progress = nullptr);
  CEtude& GetStudy() const { return m_study; }
  CQuestionAna& GetQuestion() const { return m_question; }
  COuvCorpus& GetCorpus() const { return *m_corpus; }
  // The owner of the result windows opened from this document.
  const void* Owner() const { return this; }

  std::string m_title;

 private:
  COuvDictionnaireDoc(CEtude& study, CQuestionAna& question, std::unique_ptr<COuvCorpus> corpus);
  CEtude& m_study;
  CQuestionAna& m_question;
  std::unique_ptr<COuvCorpus> m_corpus;
};

// The indexes of a list's selected items' data, in list order.
std::vector<long> SelectedData(const wxListCtrl& list);
// Selects, focuses and shows the item of that data; false when none has it.
bool SelectByData(wxListCtrl& list, long data);
// The dialog's range message for an integer edit; false when out of range.
// A spin control's value is taken as it is.
bool ReadInteger(wxWindow& parent, int id, int low, int high, int& value);
// The pictures of the open-ended lists: 0 a lemma, 1 a plain form.
void SetFormImages(wxListCtrl& list);
// The exports' file dialog; empty when cancelled.
std::string AskWordPath();
// The Word export of a table, with the writer's message on failure.
bool ExportTable(const CTableau& table, const std::string& path);

}  // namespace zizuzoz
