// COuvDictionnaireView: the dictionary window of an open question (form
// 195): the forms and lemmas with their counts, association into lemmas and
// back, tool words, a sub-population, find, the concordance of a form, "&Read",
// the Word export (32800) and the portfolio (32786, a definition of kind 19).
#pragma once

#include <wx/panel.h>

#include <memory>
#include <string>

#include "analysis/ouvwindows/OuvDocument.h"

class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

namespace zizuzoz {

// The Find button of the dictionary and segment lists: selects and shows the
// first row whose first column is exactly the text.
void SelectRowWithText(wxListCtrl& list, const std::string& text);

class COuvDictionnaireView : public wxPanel {
 public:
  enum : int { kList = 1076, kShowToolWords = 1126, kMinimum = 1005, kSubPopulationName = 1034,
               kSubPopulation = 1055, kAssociate = 1006, kDissociate = 1011, kToolWords = 1007,
               kConcordance = 1129, kRead = 1128, kFind = 1010, kFindText = 1077, kCount = 1078 };
  enum : int { kSendToPortfolio = 32786, kExportWord = 32800, kSubPopulationDialog = 171 };

  COuvDictionnaireView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc, SOuvServices services);

  void Fill();
  void Sort();
  void Associate();
  void Dissociate();
  void MarkToolWords();
  void Find();
  void Read();
  void ChooseSubPopulation();
  void OpenConcordance();
  // The Word export to that path; the command asks for it.
  bool ExportWord(const std::string& path);
  void SendToPortfolio();
  std::unique_ptr<CTableau> BuildTable() const;

  wxListCtrl& List() { return *m_list; }
  COuvDictionnaireDoc& Doc() { return *m_doc; }
  int ListedCount() const { return m_listed; }

 private:
  void ShowCount();
  void UpdateButtons();
  void OnBeginEdit(wxListEvent& e);
  void OnEndEdit(wxListEvent& e);
  bool ReadControls();

  std::unique_ptr<COuvDictionnaireDoc> m_doc;
  SOuvServices m_services;
  int m_sortColumn = 0;
  int m_listed = 0;
  std::int32_t m_subPopulation = -1;
  int m_minimum = 1;
  bool m_showToolWords = false;
  wxListCtrl* m_list = nullptr;
  wxCheckBox* m_toolCheck = nullptr;
  wxStaticText* m_countText = nullptr;
  wxStaticText* m_subName = nullptr;
  wxTextCtrl* m_findText = nullptr;
};

}  // namespace zizuzoz
