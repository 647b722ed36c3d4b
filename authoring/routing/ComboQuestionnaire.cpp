#include "authoring/routing/ComboQuestionnaire.h"

#include <wx/dc.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

#include <algorithm>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi::routing {

namespace {

constexpr int kIndent = 10;  // pixels per level below the first
constexpr int kIcon = 16;

}  // namespace

CComboQuestionnaire::CComboQuestionnaire(wxWindow* parent, wxWindowID id, const wxPoint& at, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxString(), at, size, 0, nullptr, 0),
      m_images(CUtilArbre::InitQuestionImages()) {}

CComboQuestionnaire::~CComboQuestionnaire() = default;

void CComboQuestionnaire::FillQuestions(const CQuestionnaire* q, bool withFirst, bool withLast) {
  const int count = q ? q->GetNbreQuestion() : 0;
  const std::uint64_t revision = q ? q->GetNamesRevision() : 0;
  if (q && q == m_filledFrom && revision == m_filledRevision && count == m_filledCount && withFirst == m_withFirst &&
      withLast == m_withLast)
    return;
  // What the field shows stays: a refill is no choice of the user's.
  const wxString shown = GetValue();
  m_rows.clear();
  m_rows.reserve(static_cast<std::size_t>(count) + 2);
  wxArrayString items;
  items.reserve(static_cast<std::size_t>(count) + 2);
  if (withFirst) {
    items.Add("{Début}");
    m_rows.push_back({-1, kFrameImage, 1});
  }
  for (int i = 0; i < count; ++i) {
    const CQuestion& question = q->GetQuestion(i);
    items.Add(wxString::FromUTF8(question.GetShortcut()));
    m_rows.push_back({i, GetQuestionImageIndex(question), std::max<int>(1, question.GetLevel())});
  }
  if (withLast) {
    items.Add("{Fin}");
    m_rows.push_back({-1, kFrameImage, 1});
  }
  Set(items);
  ChangeValue(shown);
  m_filledFrom = q;
  m_filledRevision = revision;
  m_filledCount = count;
  m_withFirst = withFirst;
  m_withLast = withLast;
}

int CComboQuestionnaire::QuestionOfItem(int item) const {
  return item >= 0 && static_cast<std::size_t>(item) < m_rows.size() ? m_rows[static_cast<std::size_t>(item)].question
                                                                       : -1;
}

int CComboQuestionnaire::ImageOfItem(int item) const {
  return item >= 0 && static_cast<std::size_t>(item) < m_rows.size() ? m_rows[static_cast<std::size_t>(item)].image : -1;
}

void CComboQuestionnaire::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (item < 0 || static_cast<std::size_t>(item) >= m_rows.size()) return;
  const SRow& row = m_rows[static_cast<std::size_t>(item)];
  // In the field itself no indent: the text lines up with what is typed.
  const int indent = (flags & wxODCB_PAINTING_CONTROL) ? 0 : kIndent * (row.level - 1);
  int x = rect.x + 2 + indent;
  if (m_images && row.image >= 0 && row.image < m_images->GetImageCount()) {
    m_images->Draw(row.image, dc, x, rect.y + (rect.height - kIcon) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
    x += kIcon + 4;
  }
  const wxString text = GetString(static_cast<unsigned>(item));
  dc.DrawText(text, x, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

wxCoord CComboQuestionnaire::OnMeasureItem(size_t) const { return std::max(kIcon + 2, GetCharHeight() + 4); }

// The popup as wide as the control: measuring thousands of items at every drop costs more than it gives.
wxCoord CComboQuestionnaire::OnMeasureItemWidth(size_t) const { return -1; }

}  // namespace duvodi::routing
