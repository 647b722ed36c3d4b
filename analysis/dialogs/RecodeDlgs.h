// The dialogs that turn a numeric or date question into a closed one:
// CRegroupIntervalsDlg (209, classes between boundaries, percentiles) and
// CRegroupValuesDlg (212, listed values, the nearest when asked). Both show
// the classes with their counts as the definition changes; OK checks the
// list and the caption and hands the recode to the store, which writes it
// and adds or updates the recoded questions. A failed write keeps the dialog
// open with the writer's message.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class wxListCtrl;
class wxListEvent;

namespace zizuzoz {

class CEtude;
class CQuestionAna;
class CRecodage;
class CRecodageDiscrete;
class CRecodageIntervalle;

// Writes a recode and adds (new) or updates (code other than 0) its
// questions; false with the writer's message, nothing changed.
using RecodeStore = std::function<bool(const CRecodage& recode, CQuestionAna& source, std::string& error)>;

class CRegroupNumbersDlg : public platform::ui::CDialog {
 public:
  enum {
    IDC_CAPTION = 1005,
    IDC_UNIT = 1007,
    IDC_ADD = 1006,
    IDC_DELETE = 1008,
    IDC_VALUES = 1102,
    IDC_RESULT = 1103,
    IDC_FIND = 1108,
  };
  ~CRegroupNumbersDlg() override;

  const std::vector<double>& Values() const { return m_values; }
  const std::vector<double>& Data() const { return m_data; }
  // Adds a value as the Add button does, without the label edit.
  void AddValue(double value);
  // The result list's lines, "caption\tcount".
  std::vector<std::string> ResultLines() const;

 protected:
  CRegroupNumbersDlg(platform::ui::CDialogTemplate t, CEtude& study, CQuestionAna& source,
                     std::unique_ptr<CRecodage> recode, RecodeStore store, wxWindow* parent);
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

  virtual bool IsDiscrete() const = 0;
  virtual int DateType() const { return -1; }
  virtual void ComputeResult() = 0;
  // Writes the dialog's fields into the recode, values included.
  virtual void FillRecode() = 0;
  void ReadData();
  void ShowValues();
  void ShowResult(const std::vector<std::pair<std::string, long>>& lines);
  void SortValues();
  void OnKey(wxListEvent& event);
  void OnEndEdit(wxListEvent& event);
  void DeleteSelected();
  wxListCtrl* ValueList() const;

  CEtude& m_study;
  CQuestionAna& m_source;
  std::unique_ptr<CRecodage> m_recode;
  RecodeStore m_store;
  std::vector<double> m_data;
  std::vector<double> m_values;
  std::string m_caption, m_unit;
  bool m_unitChanged = false;
};

class CRegroupIntervalsDlg : public CRegroupNumbersDlg {
 public:
  enum {
    IDD = 209,
    IDC_LESS = 1104,
    IDC_MORE = 1105,
    IDC_SIDE = 1106,  // then 1107
    IDC_INTEGER = 1110,
    IDC_DATE_TIME = 1203,
    IDC_DATE_ONLY = 1201,
    IDC_TIME_ONLY = 1202,
  };
  // A new recode of `source`, or (`recode` given) an edit of a copy of it.
  CRegroupIntervalsDlg(CEtude& study, CQuestionAna& source, const CRecodageIntervalle* recode,
                       RecodeStore store, wxWindow* parent);
  CRecodageIntervalle& Recode() const;
  // "&Percentiles...": k classes of about equal counts.
  void MakePercentiles(int k);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool IsDiscrete() const override { return false; }
  int DateType() const override;
  void ComputeResult() override;
  void FillRecode() override;

 private:
  void OnPercentiles();
  void OnDateType(int type);
  int m_less = 0, m_more = 0, m_side = 0, m_integer = 0;
};

class CRegroupValuesDlg : public CRegroupNumbersDlg {
 public:
  enum { IDD = 212, IDC_NEAREST = 1111 };
  CRegroupValuesDlg(CEtude& study, CQuestionAna& source, const CRecodageDiscrete* recode,
                    RecodeStore store, wxWindow* parent);
  CRecodageDiscrete& Recode() const;
  // "&Find all values...": every distinct value, the nearest flag cleared.
  void FindAllValues();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool IsDiscrete() const override { return true; }
  void ComputeResult() override;
  void FillRecode() override;

 private:
  int m_nearest = 0;
};

}  // namespace zizuzoz
