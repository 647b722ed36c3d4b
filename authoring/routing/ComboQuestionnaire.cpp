#include "authoring/routing/ComboQuestionnaire.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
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
  m_widths.clear();
  m_rowHeight = 0;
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

// Every entry is one line high: the font's height is asked once a fill (each
// ask builds a toolkit widget for the default font).
wxCoord CComboQuestionnaire::OnMeasureItem(size_t) const {
  if (m_rowHeight <= 0) m_rowHeight = std::max(kIcon + 2, GetCharHeight() + 4);
  return m_rowHeight;
}

// Asked by the toolkit for every entry at the first drop after a fill; all of
// them are measured then, with one device context.
wxCoord CComboQuestionnaire::OnMeasureItemWidth(size_t item) const {
  if (item >= m_rows.size()) return -1;
  if (m_widths.size() != m_rows.size()) {
    m_widths.clear();
    m_widths.reserve(m_rows.size());
    wxClientDC dc(const_cast<CComboQuestionnaire*>(this));
    dc.SetFont(GetFont());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
      const SRow& row = m_rows[i];
      wxCoord width = 0, height = 0;
      dc.GetTextExtent(GetString(static_cast<unsigned>(i)), &width, &height);
      const bool icon = m_images && row.image >= 0 && row.image < m_images->GetImageCount();
      // As OnDrawItem lays the entry out, with a margin on the right.
      m_widths.push_back(2 + kIndent * (row.level - 1) + (icon ? kIcon + 4 : 0) + width + 4);
    }
  }
  return m_widths[item];
}

// The toolkit's combo asks its best size at every resize, for the height of
// its button; its own answer measures every entry. The height stays the
// font's, the width what was measured, if anything was.
wxSize CComboQuestionnaire::DoGetBestSize() const {
  if (m_widths.empty() || m_widths.size() != m_rows.size()) return wxComboCtrlBase::DoGetBestSize();
  return GetSizeFromTextSize(*std::max_element(m_widths.begin(), m_widths.end()));
}

}  // namespace duvodi::routing
