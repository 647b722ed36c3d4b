// The profile panes of the table-definition dialogs: the profile of one axis
// (lines or columns) shown as a tree, changed through the profile dialogs.
//   CProfileResponsesPane 182  questions with their chosen responses (180), "Total" check
//   CProfilePane          185  numeric questions (184)
//   COpenProfilePane      288  open questions (184 on the open questions)
#pragma once

#include <memory>

#include "analysis/dialogs/Panes.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Profil.h"

class wxTreeCtrl;

namespace zizuzoz {

class CUtilArbre;

class CProfilePaneBase : public platform::ui::CDialog {
 public:
  enum { IDC_TREE = 1067, IDC_SELECTION = 1006, IDC_TOTAL = 1157 };
  ~CProfilePaneBase() override;
  virtual void LoadFromDefinition(const CTraitement& definition, int dimension);
  virtual void SaveToDefinition(CTraitement& definition, int dimension);
  bool Validate();
  const CProfil& Profile() const { return m_profile; }
  wxTreeCtrl* Tree() const { return m_tree; }

 protected:
  CProfilePaneBase(int templateId, unsigned buttonText, CEtude& study, int& level,
                   SDialogServices services, wxWindow* parent);
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  virtual int ProfileDialog() const = 0;
  virtual void FillRequest(SProfileRequest& request) const = 0;
  virtual unsigned EmptyMessage() const = 0;
  virtual bool ShowsResponses() const { return false; }
  void Fill();

  CEtude& m_study;
  int& m_level;
  SDialogServices m_services;
  CProfil m_profile;

 private:
  void OnSelection();
  wxTreeCtrl* m_tree = nullptr;
  std::unique_ptr<CUtilArbre> m_images;
};

class CProfileResponsesPane : public CProfilePaneBase {
 public:
  enum { IDD = 182 };
  // lines: the button names the line selection, else the column selection.
  CProfileResponsesPane(CEtude& study, int& level, bool totalVisible, bool lines,
                        SDialogServices services, wxWindow* parent);
  void LoadFromDefinition(const CTraitement& definition, int dimension) override;
  void SaveToDefinition(CTraitement& definition, int dimension) override;
  void SetEqualCountOption(int option) { m_equalCount = option; }
  // Every item's question is numeric; a blank item names no question to refuse.
  bool AllNumeric() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  int ProfileDialog() const override { return 180; }
  void FillRequest(SProfileRequest& request) const override;
  unsigned EmptyMessage() const override;
  bool ShowsResponses() const override { return true; }

 private:
  bool m_totalVisible;
  int m_total = 0;
  int m_equalCount = 0;
};

class CProfilePane : public CProfilePaneBase {
 public:
  enum { IDD = 185 };
  CProfilePane(CEtude& study, int& level, bool lines, SDialogServices services, wxWindow* parent);

 protected:
  int ProfileDialog() const override { return 184; }
  void FillRequest(SProfileRequest& request) const override;
  unsigned EmptyMessage() const override;
};

class COpenProfilePane : public CProfilePaneBase {
 public:
  enum { IDD = 288 };
  COpenProfilePane(CEtude& study, int& level, SDialogServices services, wxWindow* parent);

 protected:
  int ProfileDialog() const override { return 184; }
  void FillRequest(SProfileRequest& request) const override;
  unsigned EmptyMessage() const override;
};

}  // namespace zizuzoz
