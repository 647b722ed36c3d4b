// COuvConcordanceView: the keyword-in-context lines of one entry or
// repeated segment of an open question, sorted on a column-header click,
// sent to the portfolio (32786) or exported to Word (32800). The window has
// its own corpus of the question.
#pragma once

#include <wx/panel.h>

#include <memory>

#include "analysis/openended/Concordance.h"
#include "analysis/ouvwindows/OuvDocument.h"

class wxListCtrl;

namespace zizuzoz {

class COuvConcordanceView : public wxPanel {
 public:
  enum : int { kList = 1076, kSendToPortfolio = 32786, kExportWord = 32800 };

  COuvConcordanceView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc, const COuvConcordanceParam& request,
                      SOuvServices services);

  void SortOn(int column);
  std::unique_ptr<CTableau> BuildTable() const;
  bool ExportWord(const std::string& path);
  void SendToPortfolio();
  const std::string& Title() const { return m_title; }
  wxListCtrl& List() { return *m_list; }
  const COuvConcordance& Lines() const { return m_lines; }

 private:
  void FillList();

  std::unique_ptr<COuvDictionnaireDoc> m_doc;
  SOuvServices m_services;
  COuvConcordance m_lines;
  std::string m_title;
  wxListCtrl* m_list = nullptr;
};

}  // namespace zizuzoz
