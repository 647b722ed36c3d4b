// CRightView: the right-hand pane of the design frame. It holds the chapter,
// question and loop pages and shows the one that fits the question the tree
// selects.
#pragma once

#include "authoring/views/PageWidth.h"

#include <functional>

#include <wx/scrolwin.h>

#include "platform/ui/DocumentViews.h"

namespace duvodi {

class CQuestionnaireDocument;
}  // namespace duvodi
class CQuestion;
namespace duvodi {
class CRightChapterPage;
class CRightPage;
class CRightLoopPage;
class CRightQuestionPage;

// It scrolls when the shown page needs more room than the pane has.
class CRightView : public wxScrolledWindow, public platform::ui::CDocumentView, public CPageWidth {
 public:
  CRightView(wxWindow* parent, CQuestionnaireDocument& document);
  ~CRightView() override;
  // Shows the question the tree selects.
  void OnUpdate(platform::ui::CDocumentView* sender, const platform::ui::CViewUpdate& update) override;

  // Creates the pages and shows the remembered question (the view's first update).
  void OnInitialUpdate();
  // -1 hides every page; before the first update the index is only remembered.
  void ShowQuestion(int question);
  // For the current question: a question page selects the response, a loop page the row.
  void SelectInPage(int question, int item);

  int GetCurrentQuestion() const { return m_currentQuestion; }
  CRightChapterPage* GetChapterPage() const { return m_chapterPage; }
  CRightQuestionPage* GetQuestionPage() const { return m_questionPage; }
  CRightLoopPage* GetLoopPage() const { return m_loopPage; }
  // The page shown, or null.
  wxWindow* GetShownPage() const;
  int GetWidthShortfall() const override { return m_widthShortfall; }

  // What the pages ask of the tree: a repaint after edits it shows, and the
  // loop enclosing a question.
  std::function<void()> m_repaintTree;
  std::function<const CQuestion*(int)> m_findEnclosingLoop;

 private:
  void OnSize(wxSizeEvent& event);
  // Gives the page the pane's size, or the size it needs where larger.
  void FitPage(CRightPage& page);

  CQuestionnaireDocument& m_document;
  int m_currentQuestion = -1;
  CRightChapterPage* m_chapterPage = nullptr;
  CRightQuestionPage* m_questionPage = nullptr;
  CRightLoopPage* m_loopPage = nullptr;
  int m_widthShortfall = 0;  // the shown page's need beyond the pane, bars aside
};

}  // namespace duvodi
