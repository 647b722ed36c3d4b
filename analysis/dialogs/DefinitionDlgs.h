// The table-definition dialogs built so far: frames that stack their panes
// (title, responses, calculations) and, on OK, validate them in order and
// write a new definition with the table's three kind codes.
//   CCountDlg       143  flat count: kinds 1, 0, 4
//   CCrossedTabDlg  167  cross tab (kind 2) or cross mention rate (16): kinds k, 0, 0
//   CMeanTabDlg     186  cross statistics: kinds 7, 0, 5
#pragma once

#include <memory>
#include <vector>

#include "analysis/dialogs/Panes.h"
#include "analysis/tables/Presentations.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;
class CTraitement;

class CDefinitionDlg : public platform::ui::CDialog {
 public:
  ~CDefinitionDlg() override;
  // After IDOK: the new definition, the caller's.
  std::unique_ptr<CTraitement> GetTraitement() { return std::move(m_result); }
  CTitlePane* TitlePane() const { return m_title; }
  CResponseListPane* ResponsePane(int index) const;
  CCalculationListPane* CalculationPane() const { return m_calculations; }

 protected:
  CDefinitionDlg(int templateId, unsigned caption, CEtude& study, const CTraitement* editing,
                 SDialogServices services, wxWindow* parent);
  bool OnInitDialog() override;
  void OnOK() override;
  // The panes in table order, made as children of the frame.
  virtual void CreatePanes() = 0;
  virtual void WriteKinds(CTraitement& definition) = 0;
  virtual bool ShortTitle() const { return true; }
  CTitlePane* AddTitlePane(int templateId, std::string title);
  CResponseListPane* AddResponsePane(CQuestionAna& question, int totalChoice, int dimension);
  CCalculationListPane* AddCalculationPane(int kind);

  CEtude& m_study;
  const CTraitement* m_editing;
  SDialogServices m_services;
  CPresentationTableau m_presentation;
  int m_level = 0;

 private:
  void Place(platform::ui::CDialog& pane);
  CTitlePane* m_title = nullptr;
  std::vector<std::pair<CResponseListPane*, int>> m_responses;
  CCalculationListPane* m_calculations = nullptr;
  std::vector<std::unique_ptr<platform::ui::CDialog>> m_panes;
  int m_nextY = 10, m_width = 0;
  std::unique_ptr<CTraitement> m_result;
};

class CCountDlg : public CDefinitionDlg {
 public:
  enum { IDD = 143 };
  CCountDlg(CEtude& study, CQuestionAna& question, SDialogServices services, wxWindow* parent);
  CCountDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
            wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;

 private:
  CQuestionAna& m_question;
};

class CCrossedTabDlg : public CDefinitionDlg {
 public:
  enum { IDD = 167 };
  CCrossedTabDlg(CEtude& study, int kind, CQuestionAna& lines, CQuestionAna& columns,
                 SDialogServices services, wxWindow* parent);
  CCrossedTabDlg(CEtude& study, int kind, const CTraitement& definition, SDialogServices services,
                 wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;
  bool ShortTitle() const override { return false; }

 private:
  int m_kind;
  CQuestionAna& m_lines;
  CQuestionAna& m_columns;
};

class CMeanTabDlg : public CDefinitionDlg {
 public:
  enum { IDD = 186 };
  CMeanTabDlg(CEtude& study, CQuestionAna& lines, CQuestionAna& numeric, SDialogServices services,
              wxWindow* parent);
  CMeanTabDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
              wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;

 private:
  CQuestionAna& m_lines;
  CQuestionAna& m_numeric;
};

}  // namespace zizuzoz
