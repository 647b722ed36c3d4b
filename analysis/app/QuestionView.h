// CQuestionView: the question window (form 238) that a double click in the
// question tree opens: the entry's captions, type, number of responses and
// level, and its response list for the types that have one. Ticks and
// captions changed in the list go back to the entry's responses.
#pragma once

#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

namespace zizuzoz {

class CEtude;
class CListeModalites;
class CModaliteAna;
class CQuestionAna;
class CResponseListPane;

class CQuestionView : public wxPanel {
 public:
  enum {
    IDD = 238,
    IDC_SHORT = 1145,
    IDC_LONG = 1146,
    IDC_TYPE = 1147,
    IDC_COUNT = 1148,
    IDC_LEVEL = 1149
  };

  CQuestionView(wxWindow* parent, CEtude& study, CQuestionAna& question);
  ~CQuestionView() override;

  CQuestionAna& Question() const { return m_question; }
  // The five texts in the form's order.
  std::vector<std::string> Texts() const;
  // Sent by its response list when the user changed it.
  enum : unsigned { kMessageResponsesChanged = 1124 };
  CListeModalites* ResponseList() const;
  CResponseListPane* ResponsePane() const { return m_pane.get(); }
  // The window title: the entry's display caption, at most 255 bytes.
  static std::string TitleOf(const CQuestionAna& question);

 private:
  void CopyBackResponses();

  CEtude& m_study;
  CQuestionAna& m_question;
  std::unique_ptr<CResponseListPane> m_pane;
};

}  // namespace zizuzoz
