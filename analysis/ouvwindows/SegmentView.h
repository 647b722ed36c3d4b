// COuvSegmentView: the inventory of the repeated segments of an open
// question (form 196): frequency and size, a minimum, a sub-population, find,
// the concordance of a segment, "&Read" (detected again), the Word export
// (32800) and the portfolio (32786, a definition of kind 20).
#pragma once

#include <wx/panel.h>

#include <memory>

#include "analysis/ouvwindows/OuvDocument.h"

class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

namespace zizuzoz {

class COuvSegmentView : public wxPanel {
 public:
  enum : int { kList = 1076, kCount = 1078, kMinimum = 1005, kSubPopulationName = 1034, kSubPopulation = 1055,
               kConcordance = 1129, kRead = 1128, kFind = 1010, kFindText = 1077 };
  enum : int { kSendToPortfolio = 32786, kExportWord = 32800, kSubPopulationDialog = 171 };

  COuvSegmentView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc, SOuvServices services);

  void Fill();
  void Sort();
  void Find();
  void Read();
  void ChooseSubPopulation();
  void OpenConcordance();
  std::unique_ptr<CTableau> BuildTable() const;
  bool ExportWord(const std::string& path);
  void SendToPortfolio();
  const std::string& Title() const { return m_title; }
  wxListCtrl& List() { return *m_list; }
  COuvDictionnaireDoc& Doc() { return *m_doc; }

 private:
  bool ReadControls();

  std::unique_ptr<COuvDictionnaireDoc> m_doc;
  SOuvServices m_services;
  std::string m_title;
  int m_minimum = 2;
  int m_sortColumn = 0;
  std::int32_t m_subPopulation = -1;
  wxListCtrl* m_list = nullptr;
  wxStaticText* m_countText = nullptr;
  wxStaticText* m_subName = nullptr;
  wxTextCtrl* m_findText = nullptr;
};

}  // namespace zizuzoz
