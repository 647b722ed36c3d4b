// The small list and sizing dialogs: CSelectCalculationDlg (197) picks one
// calculation of a table, CSelectItemDlg (279) one element of a list of codes
// and names (shown sorted by name), CSizingDlg (240) edits how the points of a
// factorial map are sized.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/dialogs/Panes.h"
#include "analysis/mvresults/Mapping.h"
#include "platform/ui/Dialog.h"

namespace zizuzoz {

// Forward declarations are enough because the classes hold a reference and plain pointers; a
// vector of unique_ptr held by value would need the complete CCalcul where the dialog is
// destroyed.
class CCalcul;
struct CIdName;

class CSelectCalculationDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 197, IDC_LIST = 1007 };
  CSelectCalculationDlg(const std::vector<std::unique_ptr<CCalcul>>& calculations,
                        wxWindow* parent);
  std::int32_t GetCalculationCode() const { return m_code; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // A reference, not a copy: the caller's vector must outlive the dialog and must not change while
  // it is open.
  const std::vector<std::unique_ptr<CCalcul>>& m_calculations;
  // A caller that reads the code before one has been stored gets -1.
  std::int32_t m_code = -1;
};

class CSelectItemDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 279, IDC_LIST = 1192 };
  CSelectItemDlg(const std::vector<const CIdName*>& items, wxWindow* parent);
  std::int32_t GetSelectedCode() const { return m_code; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // The vector is the dialog's own and can be reordered without touching the caller's, but the
  // CIdName objects are not owned and must outlive the dialog.
  std::vector<const CIdName*> m_items;
  std::int32_t m_code = -1;
};

class CSizingDlg : public platform::ui::CDialog {
 public:
  // Ids are unique within one dialog only: 1007 is IDC_LOW here and the list in
  // CSelectCalculationDlg.
  enum {
    IDD = 240,
    IDC_NONE = 1093,
    IDC_COORDINATES = 1094,
    IDC_QUALITIES = 1095,
    IDC_CONTRIBUTIONS = 1096,
    IDC_QUESTION = 1097,
    IDC_AXIS_LABEL = 1147,
    IDC_AXIS = 1005,
    IDC_QUESTION_LABEL = 1150,
    IDC_QUESTION_NAME = 1080,
    IDC_CHOOSE = 1006,
    IDC_LOW = 1007,
    IDC_HIGH = 1008
  };
  enum { kQuestionDialog = 166 };
  CSizingDlg(const CMappingSizing& sizing, bool questionSizing, bool qualitySizing,
             bool contributionSizing, int axisCount, SDialogServices services, wxWindow* parent);
  // The reference points into the dialog, so copy the sizing before the dialog is destroyed.
  const CMappingSizing& GetSizing() const { return m_sizing; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void ApplyVisibility();
  void ChooseQuestion();
  void ShowQuestionName();

  CMappingSizing m_sizing;
  bool m_questionSizing, m_qualitySizing, m_contributionSizing;
  int m_axisCount;
  SDialogServices m_services;
  int m_mode = 0, m_axis = 1, m_low = 2, m_high = 15;
  bool m_validating = false;
};

}  // namespace zizuzoz
