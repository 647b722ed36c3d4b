// The engine side of response blocks: panes laid out for the slots they
// answer. Lives with the engine because the slots come from an interview.
#include <algorithm>

#include "nuvcmn/Element.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace {

constexpr int kDefaultRowHeight = 20;  // pixels, when the block sets none

struct SItem {
  std::int32_t code;
  std::string caption;
};

// The items of a loop: its responses, or 1..n for a counter loop.
std::vector<SItem> LoopItems(const CQuestion& loop, std::uint32_t language) {
  std::vector<SItem> items;
  for (int k = 0; k < loop.GetNbreModalite(); ++k)
    items.push_back({loop.GetModalite(k).GetCode(), loop.GetModalite(k).GetShortCaption(language)});
  if (items.empty())
    for (int n = 1; n <= loop.m_maxResponses; ++n) items.push_back({n, std::to_string(n)});
  return items;
}

}  // namespace

bool CElement::PrepareBlock(const CQuestionnaire& questionnaire, const CMasqueSaisie* engine, int) {
  ClearPanes();
  int qi = -1;
  if (GetType() != kElemResponseBlock || !questionnaire.FindQuestionById(GetCodeQuestion(), qi)) return false;
  const CQuestion& q = questionnaire.GetQuestion(qi);
  const std::uint32_t language = engine && engine->GetLanguage() ? engine->GetLanguage() : questionnaire.GetCurrentLanguage();
  // The loop of the vertical level, counted in the enclosing loops innermost first.
  CListe loops;
  const CQuestion* loop = nullptr;
  int level = -1;
  if (GetRBVerticalLoop() > 0 && questionnaire.IsQuestionInLoop(qi, loops) && GetRBVerticalLoop() <= loops.GetSize()) {
    level = GetRBVerticalLoop() - 1;
    loop = &questionnaire.GetQuestion(loops.GetAt(level));
  }
  std::vector<SItem> rows = loop ? LoopItems(*loop, language) : std::vector<SItem>{{0, q.GetShortCaption(language)}};
  const bool closed = q.EstFermee();
  // A closed question shows a response per column, one combo per row (the
  // block's control type 1), or a rank entry per response when it is ranked.
  const bool combo = closed && GetRBControlType() == 1;
  const bool ranked = closed && !combo && q.m_ranked;
  const int columns = closed && !combo ? q.GetNbreModalite() : 1;
  auto addPane = [&](int row, int column, std::string html, std::unique_ptr<CElement> element) {
    auto pane = std::make_unique<CResponseBlockPane>();
    pane->m_row = row;
    pane->m_column = column;
    pane->m_hasText = !html.empty();
    pane->m_html = std::move(html);
    pane->m_hasControl = element != nullptr;
    pane->m_element = std::move(element);
    AddPane(std::move(pane));
  };
  addPane(0, 0, GetRBTopLeft(), nullptr);
  for (int c = 0; c < columns; ++c)
    addPane(0, c + 1, closed && !combo ? q.GetModalite(c).GetShortCaption(language) : std::string(), nullptr);
  // The slots: the block's own one, or one per item of the loop in the
  // iterations of the engine's current position.
  std::vector<std::int32_t> keys;
  if (engine && engine->m_currentPosition >= 0 && engine->m_currentPosition < engine->GetNbreReponse())
    engine->GetLoopKeys(engine->m_currentPosition, keys);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int slot = m_interviewPosition;
    if (engine && loop) {
      // GetLoopKeys lists the outermost first; levels count innermost first.
      std::vector<std::int32_t> at = keys;
      at.resize(static_cast<std::size_t>(loops.GetSize()), 0);
      at[static_cast<std::size_t>(loops.GetSize() - 1 - level)] = rows[r].code;
      slot = engine->FindResponse(GetCodeQuestion(), at);
    }
    addPane(static_cast<int>(r) + 1, 0, rows[r].caption, nullptr);
    for (int c = 0; c < columns; ++c) {
      const std::int16_t kind = combo    ? kElemResponseCombo
                                : ranked ? kElemRank
                                : closed ? (q.EstCommeUneMultiple() ? kElemMultiple : kElemSingle)
                                         : (q.EstNumerique() ? kElemNumeric : kElemOpen);
      auto e = std::make_unique<CElement>(kind);
      e->SetCodeQuestion(GetCodeQuestion());
      if (closed && !combo) e->SetCodeModalite(q.GetModalite(c).GetCode());
      e->m_interviewPosition = slot;
      if (engine && slot >= 0 && closed && !combo && !ranked) {
        const CReponse& answer = engine->GetReponse(slot);
        e->m_ticked = answer.EstTypeReponseLisible() &&
                      std::find(answer.GetCodes().begin(), answer.GetCodes().end(), e->GetCodeModalite()) != answer.GetCodes().end();
      }
      if (engine && slot >= 0) e->m_hidden = engine->GetReponse(slot).EstTypeReponseSautee();
      addPane(static_cast<int>(r) + 1, c + 1, std::string(), std::move(e));
    }
  }
  // A plain grid: the block's widths and heights where it sets them, else
  // its width shared between the columns.
  const CRectPixels block = m_rect.ToRect();
  const int count = columns + 1;
  const int defaultWidth = std::max(1, block.Width() / count);
  std::vector<int> x(1, 0), y(1, 0);
  for (int c = 0; c < count; ++c) x.push_back(x.back() + (GetRBColumnWidth(c) > 0 ? GetRBColumnWidth(c) : defaultWidth));
  for (std::size_t r = 0; r <= rows.size(); ++r)
    y.push_back(y.back() + (GetRBRowHeight(static_cast<int>(r)) > 0 ? GetRBRowHeight(static_cast<int>(r)) : kDefaultRowHeight));
  for (int i = 0; i < GetPaneCount(); ++i) {
    CResponseBlockPane& p = *GetPane(i);
    p.m_rect = {x[static_cast<std::size_t>(p.m_column)], y[static_cast<std::size_t>(p.m_row)],
                x[static_cast<std::size_t>(p.m_column) + 1], y[static_cast<std::size_t>(p.m_row) + 1]};
    if (p.m_element)
      p.m_element->m_rect = CRectDouble::FromPixels(
          {block.left + p.m_rect.left, block.top + p.m_rect.top, block.left + p.m_rect.right, block.top + p.m_rect.bottom});
  }
  return true;
}

int CElement::GetRealHeight(const CQuestionnaire& questionnaire, const CMasqueSaisie* engine) {
  if (GetType() != kElemResponseBlock || !PrepareBlock(questionnaire, engine, 1)) return m_rect.ToRect().Height();
  int bottom = 0;
  for (int i = 0; i < GetPaneCount(); ++i) bottom = std::max(bottom, GetPane(i)->m_rect.bottom);
  ClearPanes();
  return bottom;
}

void CResponseBlockPane::ApplyPaneSettings(const CElement& block, bool, bool, CPolice& font, std::uint32_t& background,
                                           std::uint32_t& text, std::int16_t& format) const {
  font = block.m_police;
  background = block.m_transparent ? 0xFF000000u : block.m_backColour;
  text = block.m_textColour;
  format = block.m_alignment;
  int index = CResponseBlock::kDefault;
  if (m_row == 0) index = m_column % 2 ? CResponseBlock::kColumnHeader : CResponseBlock::kAltColumnHeader;
  else if (m_column == 0) index = m_row % 2 ? CResponseBlock::kRowHeader : CResponseBlock::kAltRowHeader;
  else if (m_row % 2 == 0) index = CResponseBlock::kAltRow;
  auto apply = [&](const CRBStyle* s) {
    if (!s) return;
    if (!s->m_font.empty()) font.SetFaceName(s->m_font);
    if (s->m_size > 0) font.SetSize(s->m_size);
    if (s->m_bold) font.SetBold(true);
    if (s->m_italic) font.SetItalic(true);
    if (s->m_underline) font.SetUnderline(true);
    if (s->m_foreColor >= 0) text = static_cast<std::uint32_t>(s->m_foreColor);
    if (s->m_backColor >= 0) background = static_cast<std::uint32_t>(s->m_backColor);
    if (s->m_alignment >= 0) format = s->m_alignment;
  };
  // Alternate styles fall back on their plain form when the block sets none.
  const CRBStyle* style = block.FindRBStyle(CResponseBlock::kStyles, index);
  if (!style && index == CResponseBlock::kAltRow) index = CResponseBlock::kDefault;
  if (!style && index == CResponseBlock::kAltColumnHeader) index = CResponseBlock::kColumnHeader;
  if (!style && index == CResponseBlock::kAltRowHeader) index = CResponseBlock::kRowHeader;
  apply(style ? style : block.FindRBStyle(CResponseBlock::kStyles, index));
  if (m_element && m_element->GetCodeModalite() != 0)
    apply(block.FindRBStyle(CResponseBlock::kResponses, m_element->GetCodeModalite()));
}
