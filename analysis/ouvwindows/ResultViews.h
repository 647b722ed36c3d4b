// The open-ended windows whose results are one table per response of a
// question to explain, listed in a tree: the specific forms (form 200) and
// segments (form 246), and the characteristic answers (form 199). A double
// click opens a table in its own window; results close with the window.
#pragma once

#include <wx/panel.h>

#include <memory>
#include <vector>

#include "analysis/ouvwindows/OuvDocument.h"

class wxRadioButton;
class wxStaticText;
class wxTreeCtrl;

namespace zizuzoz {

class COuvResultTreeView : public wxPanel {
 public:
  enum : int { kQuestionCaption = 1080, kChoose = 1006, kCount = 1005, kRecalculate = 1084,
               kTree = 1036, kRaw = 1085, kLemmatised = 1086 };
  enum : int { kQuestionDialog = 166 };

  ~COuvResultTreeView() override;
  void ChooseQuestion();
  void SetQuestionToExplain(CQuestionAna* question);
  void Recalculate();
  void OpenResult(int index);
  const std::vector<std::unique_ptr<CTableau>>& Results() const { return m_results; }
  wxTreeCtrl& Tree() { return *m_tree; }
  COuvDictionnaireDoc& Doc() { return *m_doc; }

 protected:
  COuvResultTreeView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc, SOuvServices services,
                     const char* name);
  // Reads the window's own controls; false after the range message.
  virtual bool ReadControls() = 0;
  // One table per response; false when the question cannot be read.
  virtual bool Compute(CQuestionAna& question, std::vector<std::unique_ptr<CTableau>>& tables) = 0;
  void ClearResults();
  bool Lemmatised() const;
  void AddRadios(int y);

  std::unique_ptr<COuvDictionnaireDoc> m_doc;
  SOuvServices m_services;
  CQuestionAna* m_question = nullptr;
  int m_count = 5;
  wxTreeCtrl* m_tree = nullptr;
  wxRadioButton* m_raw = nullptr;
  wxRadioButton* m_lemmatised = nullptr;

 private:
  std::vector<std::unique_ptr<CTableau>> m_results;
};

// Specific forms, or with `segments` the specific repeated segments.
class COuvFormeSpecifiqueView : public COuvResultTreeView {
 public:
  enum : int { kMinimum = 1007 };
  COuvFormeSpecifiqueView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc, SOuvServices services,
                          bool segments = false);

 private:
  bool ReadControls() override;
  bool Compute(CQuestionAna& question, std::vector<std::unique_ptr<CTableau>>& tables) override;
  bool m_segments;
  int m_minimum = 2;
};

class COuvCaracteristiqueView : public COuvResultTreeView {
 public:
  enum : int { kLong = 1087, kShort = 1088 };
  COuvCaracteristiqueView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc, SOuvServices services);

 private:
  bool ReadControls() override;
  bool Compute(CQuestionAna& question, std::vector<std::unique_ptr<CTableau>>& tables) override;
  wxRadioButton* m_long = nullptr;
};

}  // namespace zizuzoz
