// CScreenGroupDlg: "Screen Generation", the generation settings of a screen
// group on 19 tabs (the target environments, the screen, one tab per element
// kind and six web settings tabs), with the named templates of the local and
// global question libraries above them. In group mode it edits a copy of a
// group (its name too); in template mode a library's templates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CGenerationSettings;
class CQuestionnaire;
class CScreenGroup;
class wxBitmapComboBox;
class wxNotebook;

namespace duvodi {

class CDefaultElementPage;
class CDefaultGeneralPage;
class CDefaultTemplatePage;
class CWebPageWnd;

class CScreenGroupDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 311,
    IDC_GROUP_LABEL = 1282,
    IDC_GROUP_NAME = 1103,
    IDC_TEMPLATES = 1279,
    IDC_NEW_DEFAULT = 1093,
    IDC_NEW_FROM_CURRENT = 1094,
    IDC_SAVE = 1186,
    IDC_DELETE = 1010,
    IDC_TABS = 1225,
  };
  enum : int { kPageCount = 19 };

  // Template mode: the templates of both libraries, `templateId` of library
  // `libraryKind` (1 local, 2 global) chosen at the start.
  CScreenGroupDlg(int libraryKind, std::int32_t templateId, std::string localLibrary, std::string globalLibrary,
                  wxWindow* parent);
  // Group mode: `group` is the caller's copy, written on OK.
  CScreenGroupDlg(CScreenGroup* group, CQuestionnaire* questionnaire, std::string localLibrary,
                  std::string globalLibrary, wxWindow* parent);
  ~CScreenGroupDlg() override;

  CGenerationSettings& Current() { return *m_current; }
  wxNotebook* GetTabs() const;
  wxBitmapComboBox* GetTemplateBox() const;
  // The page of a tab (0 to 18).
  platform::ui::CDialog* GetPage(int tab) const;
  int CurrentTemplate() const { return m_currentTemplate; }
  const std::vector<std::unique_ptr<CGenerationSettings>>& Templates() const { return m_templates; }
  const std::vector<int>& TemplateLibraries() const { return m_libraries; }
  // The combo's item data, per item (-1/-2 the headers, else a template's index).
  const std::vector<int>& ItemData() const { return m_itemData; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void LoadTemplates(const std::string& path, bool local);
  void SelectItem(int item);
  void OnTemplateChosen();
  void OnTemplateTyped();
  void ChooseTemplate(int item);
  bool IsModified() const;
  bool ConfirmSave();
  bool SaveTemplate();
  void NewTemplate(bool fromCurrent);
  void DeleteTemplate();
  void GiveSettingsToPages();
  void WritePages();
  void UpdateButtons();
  std::string LibraryPath(int library) const;
  void InsertItem(int at, const std::string& text, int image, int data);

  CScreenGroup* m_group = nullptr;
  CQuestionnaire* m_questionnaire = nullptr;
  bool m_groupMode = false;
  int m_kindToSelect = -1;
  std::int32_t m_idToSelect = -1;
  std::string m_localLibrary, m_globalLibrary;
  std::unique_ptr<CGenerationSettings> m_current;
  std::vector<std::unique_ptr<CGenerationSettings>> m_templates;
  std::vector<int> m_libraries;  // per template: 0 new, 1 local, 2 global
  int m_currentTemplate = -1;
  int m_currentItem = -1;
  bool m_guard = false;
  std::vector<int> m_itemData;
  std::unique_ptr<CDefaultTemplatePage> m_templatePage;
  std::unique_ptr<CDefaultGeneralPage> m_generalPage;
  std::vector<std::unique_ptr<CDefaultElementPage>> m_elementPages;
  std::vector<std::unique_ptr<CWebPageWnd>> m_webPages;
  std::string m_groupName;
};

}  // namespace duvodi
