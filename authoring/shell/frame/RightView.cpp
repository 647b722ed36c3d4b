#include "authoring/shell/frame/RightView.h"

#include <wx/settings.h>

#include <algorithm>

#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/RightChapterPage.h"
#include "authoring/shell/frame/RightLoopPage.h"
#include "authoring/shell/frame/RightQuestionPage.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MultiTree.h"

namespace duvodi {

CRightView::CRightView(wxWindow* parent, CQuestionnaireDocument& document)
    : wxScrolledWindow(parent, wxID_ANY), m_document(document) {
  SetScrollRate(10, 10);
  // GTK's overlay bars show only under a resting pointer: a page wider or
  // taller than the pane shows plain bars.
  platform::ui::KeepScrollbarsStill(*this);
  Bind(wxEVT_SIZE, &CRightView::OnSize, this);
  m_document.Views().AddView(*this);
}

CRightView::~CRightView() { m_document.Views().RemoveView(*this); }

void CRightView::OnUpdate(platform::ui::CDocumentView*, const platform::ui::CViewUpdate& update) {
  if (update.hint == CQuestionnaireDocument::kHintSelectionChanged) ShowQuestion(*static_cast<int*>(update.object));
}

void CRightView::OnInitialUpdate() {
  if (m_chapterPage) return;
  m_chapterPage = new CRightChapterPage(this, m_document);
  m_chapterPage->m_repaintTree = [this] {
    if (m_repaintTree) m_repaintTree();
  };
  m_questionPage = new CRightQuestionPage(this, m_document);
  m_questionPage->m_repaintTree = [this] {
    if (m_repaintTree) m_repaintTree();
  };
  m_questionPage->m_findEnclosingLoop = [this](int question) -> const CQuestion* {
    return m_findEnclosingLoop ? m_findEnclosingLoop(question) : nullptr;
  };
  m_loopPage = new CRightLoopPage(this, m_document);
  m_loopPage->m_repaintTree = [this] {
    if (m_repaintTree) m_repaintTree();
  };
  m_chapterPage->Hide();
  m_questionPage->Hide();
  m_loopPage->Hide();
  ShowQuestion(m_currentQuestion);
}

void CRightView::ShowQuestion(int question) {
  m_currentQuestion = question;
  if (!m_chapterPage) return;
  CRightPage* pages[] = {m_chapterPage, m_questionPage, m_loopPage};
  if (question < 0) {
    for (CRightPage* page : pages) page->Hide();
    return;
  }
  const CQuestionnaire* edited = m_document.GetEditedQuestionnaire();
  if (!edited || question >= edited->GetNbreQuestion()) return;
  const int kind = edited->GetQuestion(question).GetTypeElement();
  if (kind < 0 || kind > 2) return;
  for (int i = 0; i < 3; ++i)
    if (i != kind) pages[i]->Hide();
  CRightPage* page = pages[kind];
  // Another question starts at the top of its page.
  if (!page->IsShown() || page->GetQuestion() != question) Scroll(0, 0);
  page->SetSize(wxRect(CalcScrolledPosition(wxPoint(0, 0)), GetClientSize()));
  page->LoadQuestion(question);
  FitPage(*page);
  page->Show();
}

void CRightView::SelectInPage(int question, int item) {
  if (question != m_currentQuestion || !m_chapterPage || question < 0) return;
  const CQuestionnaire* edited = m_document.GetEditedQuestionnaire();
  if (!edited || question >= edited->GetNbreQuestion()) return;
  const CQuestion& shown = edited->GetQuestion(question);
  if (shown.EstQuestion())
    m_questionPage->SelectItem(item);
  else if (shown.EstBoucle())
    m_loopPage->SelectItem(item);
}

wxWindow* CRightView::GetShownPage() const {
  for (wxWindow* page : {static_cast<wxWindow*>(m_chapterPage), static_cast<wxWindow*>(m_questionPage),
                         static_cast<wxWindow*>(m_loopPage)})
    if (page && page->IsShown()) return page;
  return nullptr;
}

void CRightView::OnSize(wxSizeEvent& event) {
  event.Skip();
  // Showing again fits the visible page to the new size.
  if (m_chapterPage) ShowQuestion(m_currentQuestion);
}

void CRightView::FitPage(CRightPage& page) {
  const wxSize need = page.GetNeededSize();
  // Scroll bars take room of their own: the need is weighed against the
  // pane without them.
  wxSize room = GetSize();
  const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  bool across = false, down = false;
  for (int pass = 0; pass < 2; ++pass) {
    if (!down && need.y > room.y) {
      down = true;
      room.x -= bar;
    }
    if (!across && need.x > room.x) {
      across = true;
      room.y -= bar;
    }
  }
  // Against the room a vertical bar leaves (the horizontal one is what the
  // frame avoids).
  m_widthShortfall = need.x - (GetSize().x - (down ? bar : 0));
  const wxSize size(std::max(room.x, need.x), std::max(room.y, need.y));
  SetVirtualSize(size);
  // The scrolled area is never smaller than the pane: the page fills it.
  page.SetSize(wxRect(CalcScrolledPosition(wxPoint(0, 0)), GetVirtualSize()));
}

}  // namespace duvodi
