// "Recode question into other level": a new question that carries a loop
// question's answers up to another level. CLevelRecodeClosedDlg (259) makes
// a closed one (answers added, without repeat, first or last), the numeric
// dialog (274) a number (sum, minimum, maximum, counts, average, median,
// standard deviation, variance), the open dialog (282) a text. The recode
// goes through the same store as the regroupings.
#pragma once

#include <memory>
#include <string>

#include "analysis/dialogs/RecodeDlgs.h"
#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CRecodageLevel;

class CLevelRecodeDlg : public platform::ui::CDialog {
 public:
  enum {
    IDC_SOURCE = 1007,
    IDC_SOURCE_LEVEL = 1175,
    IDC_CAPTION = 1005,
    IDC_TARGET_LEVEL = 1149,
    IDC_CHOOSE_LEVEL = 1006,
    IDC_METHOD = 1093,  // the first of the method buttons
  };
  enum class Kind { kClosed = 259, kNumeric = 274, kOpen = 282 };
  // `recoded` null: a new recode of `source`; else an edit of a copy of its recode.
  CLevelRecodeDlg(Kind kind, CEtude& study, CQuestionAna& source, const CQuestionAna* recoded,
                  RecodeStore store, wxWindow* parent);
  ~CLevelRecodeDlg() override;
  CRecodageLevel& Recode() const { return *m_recode; }
  int Method() const { return m_method; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  bool CaptionTaken() const;
  void ChooseTargetLevel();
  Kind m_kind;
  CEtude& m_study;
  CQuestionAna& m_source;
  std::unique_ptr<CRecodageLevel> m_recode;
  RecodeStore m_store;
  std::string m_caption;
  int m_method = 0;
  bool m_methodChosen = false;
};

class CLevelRecodeClosedDlg : public CLevelRecodeDlg {
 public:
  enum { IDD = 259 };
  CLevelRecodeClosedDlg(CEtude& study, CQuestionAna& source, const CQuestionAna* recoded, RecodeStore store,
                        wxWindow* parent)
      : CLevelRecodeDlg(Kind::kClosed, study, source, recoded, std::move(store), parent) {}
};

class CLevelRecodeNumericDlg : public CLevelRecodeDlg {
 public:
  enum { IDD = 274 };
  CLevelRecodeNumericDlg(CEtude& study, CQuestionAna& source, const CQuestionAna* recoded, RecodeStore store,
                         wxWindow* parent)
      : CLevelRecodeDlg(Kind::kNumeric, study, source, recoded, std::move(store), parent) {}
};

class CLevelRecodeOpenDlg : public CLevelRecodeDlg {
 public:
  enum { IDD = 282 };
  CLevelRecodeOpenDlg(CEtude& study, CQuestionAna& source, const CQuestionAna* recoded, RecodeStore store,
                      wxWindow* parent)
      : CLevelRecodeDlg(Kind::kOpen, study, source, recoded, std::move(store), parent) {}
};

}  // namespace zizuzoz
