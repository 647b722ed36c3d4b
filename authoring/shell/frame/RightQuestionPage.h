// CRightQuestionPage: the right-pane page of a question: its long and short
// captions, versions, type, the four flags, and under the type the part of
// its type (for now the import button and the response list, until the
// closed, numeric, open and date pages take their place). Every change is
// written into the questionnaire at once and recorded as one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "authoring/shell/frame/RightPage.h"

class CQuestion;
class CQuestionnaire;
class wxButton;
class wxCheckBox;
class wxPanel;
class wxRadioButton;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

namespace duvodi {

namespace htmledit {
class CHTMLEditCtrl;
}
class CVersionComboBox;
class CScreenAction;
class CResponseList;
class CRightClosedPage;
class CQuestionSubPage;

class CRightQuestionPage : public CRightPage {
 public:
  enum : int {
    IDC_LONG_CAPTION = 1092, IDC_SHORT_CAPTION = 1103, IDC_VERSIONS = 1224, IDC_TYPE_GROUP = 1123,
    IDC_TYPE_CLOSED = 1097, IDC_TYPE_NUMERIC = 1098, IDC_TYPE_OPEN = 1099, IDC_TYPE_DATE = 1100,
    IDC_ALLOW_DK = 1101, IDC_VISIBLE = 1094, IDC_VISIBLE_ANALYSIS = 1045, IDC_ANONYMISE = 1096,
    IDC_IMPORT = 1095
  };
  // Undo detail codes of the page's edits; any other edit records 0.
  enum : std::int32_t { kDetailLongCaption = 2, kDetailShortCaption = 4, kDetailVersions = 19 };
  static constexpr int kShortCaptionMax = 254;
  // The tree's drag messages: the offer and the drop of a question.
  static constexpr unsigned kOfferQuestion = 1125, kDropQuestion = 1126;

  CRightQuestionPage(wxWindow* parent, CQuestionnaireDocument& document);

  void LoadQuestion(int question) override;
  wxString GetCaptionText() const override;
  // Selects and shows the response of that index (closed types only).
  void SelectItem(int item);
  int GetSelectedItem() const;
  CResponseList* GetResponseList() const;
  CRightClosedPage* GetClosedPage() const { return m_closed; }
  CQuestionSubPage* GetNumericPage() const { return m_numeric; }
  CQuestionSubPage* GetOpenPage() const { return m_open; }
  CQuestionSubPage* GetDatePage() const { return m_date; }
  // The sub-page shown under the type group, or null (type 2 and unknown types).
  wxWindow* GetShownSubPage() const;
  // The radio of the type: 0 closed, 1 numeric, 2 open, 3 date, -1 none.
  int GetTypeRadio() const;
  // Whether the caption editor opens on its preview rather than its source.
  bool OpensOnPreview() const { return m_preview; }
  // The long caption's editor (its source view is the edit box 1092).
  htmledit::CHTMLEditCtrl* GetCaptionEditor() const { return m_longEditor; }

  // Called after edits the tree shows (type, visibility at entry).
  std::function<void()> m_repaintTree;
  // The loop that encloses the question in the tree, or null.
  std::function<const CQuestion*(int)> m_findEnclosingLoop;
  // The screen's height for the layout rule (the display's by default).
  std::function<int()> m_screenHeight;

  // Copies the question, applies `change` to the live one and records one
  // kind-4 step with `detail`.
  void EditQuestion(std::int32_t detail, const std::function<void(CQuestion&)>& change);
  const CQuestion* ShownQuestion() const { return Question(); }
  // Records a step the page built itself.
  void AddRecord(std::unique_ptr<CScreenAction> record);
  CQuestionnaire* EditedQuestionnaire() const;
  void OnImport();
  void UpdateImportButton(wxButton& button, const CQuestion& question);
  wxSize GetNeededSize() const override;

 protected:
  void LoadDetails(const CQuestion&) override {}

 private:
  void OnLongCaption();
  void OnShortCaption();
  void OnVersions();
  void OnType(int radio);
  void OnFlag(int id);
  void ShowSubPage(int radio);
  void LayoutPage();
  void BindQuestionDrop(wxTextCtrl* edit);

  htmledit::CHTMLEditCtrl* m_longEditor = nullptr;
  wxTextCtrl* m_long = nullptr;  // its source view
  wxTextCtrl* m_short = nullptr;
  CVersionComboBox* m_versions = nullptr;
  wxStaticBox* m_typeGroup = nullptr;
  wxRadioButton* m_types[4] = {};
  wxRadioButton* m_noType = nullptr;
  wxCheckBox* m_allowDK = nullptr;
  wxCheckBox* m_visible = nullptr;
  wxCheckBox* m_visibleAnalysis = nullptr;
  wxCheckBox* m_anonymise = nullptr;
  wxPanel* m_subPage = nullptr;
  wxButton* m_import = nullptr;
  CRightClosedPage* m_closed = nullptr;
  CQuestionSubPage* m_numeric = nullptr;
  CQuestionSubPage* m_open = nullptr;
  CQuestionSubPage* m_date = nullptr;
  wxStaticText* m_longLabel = nullptr;
  int m_templateLongHeight = 0;
  bool m_preview = false;
  bool m_loading = false;
};

}  // namespace duvodi
