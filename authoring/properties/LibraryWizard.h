// The "Bibliothèque interactive" wizard: a library fragment with parameters
// asks for each value on a page of its own when it is pasted or dropped. A
// text (typed or chosen among fixed values) or a media file on a caption
// page; a list of responses, each with an optional picture file, on a
// response page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/library/TemplateParameters.h"
#include "authoring/properties/ResponseList.h"
#include "platform/ui/PropertySheet.h"

class CQuestion;
class CQuestionnaire;
class wxWindow;

namespace duvodi {

// The open-file filter of a media type: "bitmap", "video", "audio", or
// extensions separated by ";" (each offered as "*.ext").
std::string LibraryFileFilter(const std::string& mediaType);

// The response list of the wizard: new responses only, numbered from 0 in
// a question of its own; its "Resource" column holds each response's
// picture file, typed or chosen by a double click in its edit box.
class CCustomLibraryResponseList : public CResponseList {
 public:
  CCustomLibraryResponseList(wxWindow* parent, int id, CQuestionnaire* current);
  ~CCustomLibraryResponseList() override;

 private:
  std::unique_ptr<CQuestion> m_question;
};

// Both pages: the parameter they fill in, and their place in the wizard.
class CCustomLibraryPage : public platform::ui::CPropertyPage {
 public:
  enum : int { IDC_LABEL = 1111 };
  CCustomLibraryPage(platform::ui::CDialogTemplate pageTemplate, nuv::library::TemplateParameter& parameter, bool first,
                     bool last);
  bool OnSetActive() override;
  // The last page is checked before the wizard ends.
  bool OnWizardFinish() override { return OnKillActive(); }
  nuv::library::TemplateParameter& Parameter() const { return m_parameter; }

 protected:
  void SetWizardButtons();
  // The page's text: the parameter's prompt, else its name.
  std::string Label() const;
  nuv::library::TemplateParameter& m_parameter;
  bool m_first, m_last;
};

// One value: a typed text, one of the parameter's choices, or a media file
// chosen with "...".
class CCustomLibraryCaptionPage : public CCustomLibraryPage {
 public:
  enum : int { IDD = 370, IDC_VALUE = 1103, IDC_CHOICES = 1002, IDC_BROWSE = 1093 };
  CCustomLibraryCaptionPage(nuv::library::TemplateParameter& parameter, bool first, bool last);
  bool OnKillActive() override;
  bool IsChoiceMode() const { return m_choiceMode; }

 protected:
  bool OnInitDialog() override;

 private:
  void OnBrowse();
  std::string Value() const;
  bool m_choiceMode = false;
};

// A list of responses.
class CCustomLibraryResponsePage : public CCustomLibraryPage {
 public:
  enum : int {
    IDD = 371,
    IDC_CAPTION = 1069,
    IDC_LIST = 1102,
    IDC_UP = 1005,
    IDC_DOWN = 1006,
    IDC_INSERT = 1009,
    IDC_DELETE = 1010,
    IDC_SORT = 1097,
    IDC_INSTRUCTION = 1352
  };
  CCustomLibraryResponsePage(nuv::library::TemplateParameter& parameter, bool first, bool last, CQuestionnaire* current);
  bool OnKillActive() override;
  CCustomLibraryResponseList* GetList() const { return m_list; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void OnCaption();
  void OnSelectionChanged();
  bool FilterKey(const wxKeyEvent& event);
  void MoveUp();
  void MoveDown();

  CQuestionnaire* m_current;
  CCustomLibraryResponseList* m_list = nullptr;
  bool m_loading = false;
  bool m_editingCaption = false;
};

// The designer's side of a paste with parameters: the wizard, one page per
// parameter in order; false when the user cancels.
class CLibraryTemplateWizard : public nuv::library::TemplateAnswers {
 public:
  CLibraryTemplateWizard(std::function<wxWindow*()> parent, std::function<CQuestionnaire*()> current);
  bool Answer(std::vector<nuv::library::TemplateParameter>& parameters) override;

 private:
  std::function<wxWindow*()> m_parent;
  std::function<CQuestionnaire*()> m_current;
};

}  // namespace duvodi
