// The open-ended windows over the multivariate engines: the correspondence
// analysis of chosen words by the responses of a closed question (form 204;
// eight tables and a map per pair of axes), and the typology of answers by
// the words they hold (form 248), whose partition can be saved as a new
// closed question.
#pragma once

#include <wx/panel.h>

#include <memory>
#include <vector>

#include "analysis/mvresults/DirectRun.h"
#include "analysis/mvresults/TableauFactoriel.h"
#include "analysis/ouvwindows/OuvDocument.h"

class wxListCtrl;
class wxSpinCtrl;
class wxTextCtrl;
class wxTreeCtrl;

namespace zizuzoz {

class COuvCorrespondanceView : public wxPanel {
 public:
  enum : int { kQuestionCaption = 1080, kChoose = 1006, kCandidates = 1076, kChosen = 1100, kAdd = 1007,
               kRemove = 1010, kRecalculate = 1084, kTree = 1036 };
  enum : int { kQuestionDialog = 166, kAxisDialog = 207 };

  COuvCorrespondanceView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc, SOuvServices services);
  ~COuvCorrespondanceView() override;

  void ChooseQuestion();
  void SetQuestionToExplain(CQuestionAna* question);
  void Move(bool toChosen);
  void Recalculate();
  void OpenResult(int index);
  wxListCtrl& Candidates() { return *m_candidates; }
  wxListCtrl& Chosen() { return *m_chosen; }
  wxTreeCtrl& Tree() { return *m_tree; }
  const std::vector<std::unique_ptr<CTableau>>& Tables() const { return m_tables; }
  const CDirectRun* Run() const { return m_run.get(); }

 private:
  void Clear();
  void SortList(wxListCtrl& list, int column);
  void AddItem(wxListCtrl& list, int entry);

  std::unique_ptr<COuvDictionnaireDoc> m_doc;
  SOuvServices m_services;
  CQuestionAna* m_question = nullptr;
  int m_candidateSort = 1, m_chosenSort = 0;
  std::unique_ptr<CDirectRun> m_run;
  std::vector<std::unique_ptr<CTableau>> m_tables;
  wxListCtrl* m_candidates = nullptr;
  wxListCtrl* m_chosen = nullptr;
  wxTreeCtrl* m_tree = nullptr;
};

// Dialog 206's record: the word lists it edits (entry indexes) over the corpus.
struct SOuvFormSelection {
  std::vector<std::int32_t>* active = nullptr;
  std::vector<std::int32_t>* illustrative = nullptr;
  const COuvCorpus* corpus = nullptr;
};

class COuvTypologieView : public wxPanel {
 public:
  enum : int { kForms = 1161, kActiveCount = 1162, kIllustrativeCount = 1163, kGroups = 1005,
               kRecalculate = 1084, kOptions = 1136, kGenerate = 1159, kTree = 1036 };
  enum : int { kFormDialog = 206, kOptionsDialog = 230 };

  COuvTypologieView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc, SOuvServices services);
  ~COuvTypologieView() override;

  void ChooseForms();
  void ChooseOptions();
  void Recalculate();
  void Generate();
  void OpenResult(int index);
  wxTreeCtrl& Tree() { return *m_tree; }
  const std::vector<std::unique_ptr<CTableau>>& Tables() const { return m_tables; }
  // Per interview, its group from 1.
  const std::vector<std::int32_t>& Partition() const { return m_partition; }

 private:
  void Clear();

  std::unique_ptr<COuvDictionnaireDoc> m_doc;
  SOuvServices m_services;
  std::vector<std::int32_t> m_active, m_illustrative;
  bool m_stability = false;
  std::int32_t m_number = 0;
  std::int16_t m_mode = 0;
  int m_groups = 5;
  std::vector<std::int32_t> m_partition;
  CResultCaptions m_captions;  // the tables ask their captions here
  std::vector<std::unique_ptr<CTableau>> m_tables;
  wxSpinCtrl* m_groupsSpin = nullptr;
  wxTreeCtrl* m_tree = nullptr;
};

}  // namespace zizuzoz
