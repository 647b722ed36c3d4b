// The dialogs of the open-ended windows: the choice of the typology's active
// and illustrative words (206 "Form Selection") and the tool-word library
// (222 "Toolwords library", the main frame's command 32858).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/openended/Corpus.h"
#include "platform/ui/Dialog.h"

class wxListCtrl;

namespace zizuzoz {

class COuvFormSelectionDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 206, IDC_FORMS = 1119, IDC_ACTIVE = 1120, IDC_INACTIVE = 1121, IDC_TO_ACTIVE = 1007,
         IDC_ALL_TO_ACTIVE = 1009, IDC_BACK = 1010, IDC_ALL_BACK = 1012, IDC_TO_INACTIVE = 1008,
         IDC_ALL_TO_INACTIVE = 1011, IDC_FROM_INACTIVE = 1013, IDC_ALL_FROM_INACTIVE = 1014,
         IDC_ACTIVE_TOOL_WORDS = 1006, IDC_INACTIVE_TOOL_WORDS = 1015 };

  // The lists are the caller's: OK replaces them, Cancel leaves them.
  COuvFormSelectionDlg(wxWindow* parent, const COuvCorpus& corpus, std::vector<std::int32_t>& active,
                       std::vector<std::int32_t>& illustrative);
  wxListCtrl& List(int id) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Move(int from, int to, bool all);
  void Add(wxListCtrl& list, std::int32_t entry);
  void Sort(wxListCtrl& list);
  void RemoveToolWords();

  const COuvCorpus& m_corpus;
  std::vector<std::int32_t>& m_active;
  std::vector<std::int32_t>& m_illustrative;
};

class COuvToolWordsDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 222, IDC_LIST = 1076, IDC_ADD = 1006, IDC_REMOVE = 1008 };

  COuvToolWordsDlg(wxWindow* parent, std::string libraryPath);
  wxListCtrl& List() const;
  void Add();
  void Remove();
  const std::vector<std::string>& Added() const { return m_added; }
  const std::vector<std::string>& Removed() const { return m_removed; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  std::string m_library;
  std::vector<std::string> m_words, m_added, m_removed;
};

}  // namespace zizuzoz
