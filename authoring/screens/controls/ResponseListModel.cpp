/*
 * Keeps the responses, their ticks and the displayed rows apart. Ticks run parallel to the
 * responses and rows hold response indexes, so a refill can rebuild the rows without losing a
 * tick. Refills list ticked responses whatever the filter, and ticking a response without a row
 * gives it one; a ticked response therefore has a row at all times, which lets unticking and
 * clearing walk the rows alone. A row number can go stale at the next refill, sort or insertion,
 * while a response index lasts because responses are only appended.
 */
#include "authoring/screens/controls/ResponseListModel.h"

#include <algorithm>
#include <cctype>

#include "nuvcmn/Modalite.h"

namespace duvodi {

namespace {
std::string Lower(std::string text) {
  // The cast matters: `tolower` is undefined for most negative values, and a byte above 127 can be
  // a negative char. Bytes are lowered one at a time, so a letter stored in several bytes is not
  // folded as a whole.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

SListResponse CResponseListModel::From(const CModalite& response) {
  return {response.GetCode(), response.GetShortCaption(), response.IsExclusive()};
}

// Codes 5, -3, -8, 0 and -1 give the classes 0 to 4, in that order.
int CResponseListModel::SortClass(std::int32_t code) {
  if (code > 0) return 0;
  if (code == -3) return 1;
  if (code < -3) return 2;
  if (code == 0) return 3;
  return 4;
}

void CResponseListModel::AddRow(int index, std::string text) {
  SRow row{index, std::move(text), false};
  // Tested on the row because `text` has been moved from. An empty text makes RowText fall back on
  // the response's caption.
  row.m_ownText = !row.m_text.empty();
  m_rows.push_back(std::move(row));
}

void CResponseListModel::Sort() {
  if (!m_sorted) return;
  // Compares the responses' own captions, not the texts that filtered rows display; rows with
  // equal keys keep the order they were added in.
  std::stable_sort(m_rows.begin(), m_rows.end(), [this](const SRow& a, const SRow& b) {
    const SListResponse& ra = GetResponse(a.m_index);
    const SListResponse& rb = GetResponse(b.m_index);
    const int ca = SortClass(ra.m_code), cb = SortClass(rb.m_code);
    if (ca != cb) return ca < cb;
    return Lower(ra.m_caption) < Lower(rb.m_caption);
  });
}

void CResponseListModel::SetResponses(const std::vector<SListResponse>& responses) {
  // Appends to the responses already held, so a second call extends the list.
  for (const SListResponse& r : responses) {
    m_responses.push_back(r);
    m_checked.push_back(0);
    AddRow(static_cast<int>(m_responses.size()) - 1);
  }
  Sort();
}

int CResponseListModel::AddResponse(const SListResponse& response) {
  m_responses.push_back(response);
  m_checked.push_back(0);
  const int index = static_cast<int>(m_responses.size()) - 1;
  // Before the last item, as the new-response entry is last; an empty list appends.
  const int at = m_rows.empty() ? 0 : static_cast<int>(m_rows.size()) - 1;
  // With rows A, B and New, `at` is 2 and the result is A, B, the response, New. No sort follows,
  // as it could move the last entry and make the returned row wrong.
  m_rows.insert(m_rows.begin() + at, SRow{index, {}, false});
  m_focused = at;
  return at;
}

bool CResponseListModel::CheckResponse(std::int32_t code) {
  for (const SRow& row : m_rows)
    if (GetResponse(row.m_index).m_code == code) {
      m_checked[static_cast<std::size_t>(row.m_index)] = 1;
      return true;
    }
  for (int i = 0; i < GetResponseCount(); ++i)
    if (GetResponse(i).m_code == code) {
      // Hidden by a filter: shown again at the end.
      m_checked[static_cast<std::size_t>(i)] = 1;
      AddRow(i);
      return true;
    }
  return false;
}

bool CResponseListModel::UncheckResponse(std::int32_t code) {
  for (const SRow& row : m_rows)
    if (GetResponse(row.m_index).m_code == code) {
      m_checked[static_cast<std::size_t>(row.m_index)] = 0;
      return true;
    }
  return false;
}

void CResponseListModel::ClearChecks() {
  for (const SRow& row : m_rows) m_checked[static_cast<std::size_t>(row.m_index)] = 0;
}

std::vector<CResponseListModel::SMessage> CResponseListModel::ToggleRow(int row) {
  std::vector<SMessage> messages;
  if (row < 0 || row >= GetRowCount()) return messages;
  m_focused = row;
  const int index = m_rows[static_cast<std::size_t>(row)].m_index;
  const SListResponse& r = GetResponse(index);
  if (IsChecked(index)) {
    // The only use of `m_multiple`: in a single-choice list a click on a ticked row moves the
    // focus and nothing else.
    if (!m_multiple) return messages;
    m_checked[static_cast<std::size_t>(index)] = 0;
    messages.push_back({kMsgRemoved, r.m_code});
    return messages;
  }
  if (r.m_exclusive) {
    // No kMsgRemoved goes out for the ticks cleared here; the one kMsgChosen stands for the whole
    // change.
    for (const SRow& other : m_rows) m_checked[static_cast<std::size_t>(other.m_index)] = 0;
    m_checked[static_cast<std::size_t>(index)] = 1;
    messages.push_back({kMsgChosen, r.m_code});
    return messages;
  }
  // Only exclusive ticks give way. With exclusive code 9 ticked, a click on code 2 reports 9
  // removed, then 2 added.
  for (const SRow& other : m_rows) {
    const SListResponse& o = GetResponse(other.m_index);
    if (other.m_index != index && IsChecked(other.m_index) && o.m_exclusive) {
      m_checked[static_cast<std::size_t>(other.m_index)] = 0;
      messages.push_back({kMsgRemoved, o.m_code});
    }
  }
  m_checked[static_cast<std::size_t>(index)] = 1;
  messages.push_back({kMsgAdded, r.m_code});
  return messages;
}

void CResponseListModel::FillFiltered(const std::vector<std::int32_t>& allowed, char separator,
                                      const std::vector<std::vector<std::string>>& levelCaptions, bool levelMode,
                                      int limit) {
  m_rows.clear();
  m_focused = -1;
  auto caption = [&](int i) {
    if (levelMode) {
      // The deepest level with a text wins: a response with "Fruit" and "Pomme" shows "Pomme".
      for (auto level = levelCaptions.rbegin(); level != levelCaptions.rend(); ++level)
        if (i < static_cast<int>(level->size()) && !(*level)[static_cast<std::size_t>(i)].empty())
          return (*level)[static_cast<std::size_t>(i)];
    }
    // Full mode, and a response without any level caption.
    std::string text = GetResponse(i).m_caption;
    if (separator) std::replace(text.begin(), text.end(), separator, ' ');
    return text;
  };
  // Ticked responses do not count towards `limit`: with one ticked and a limit of 2, up to three
  // rows appear.
  for (int i = 0; i < GetResponseCount(); ++i)
    if (IsChecked(i)) AddRow(i, caption(i));
  int listed = 0;
  for (int i = 0; i < GetResponseCount() && (limit <= 0 || listed < limit); ++i) {
    if (IsChecked(i) || std::find(allowed.begin(), allowed.end(), GetResponse(i).m_code) == allowed.end()) continue;
    AddRow(i, caption(i));
    ++listed;
  }
  // Sorting comes after the limit, which therefore keeps the first matches in response order, not
  // in caption order.
  Sort();
}

void CResponseListModel::FilterByText(const std::string& text, int limit) {
  const std::string search = Lower(text);
  m_rows.clear();
  m_focused = -1;
  for (int i = 0; i < GetResponseCount(); ++i) {
    if (!IsChecked(i)) continue;
    // The responses before `i` gave at most `i` rows, so `at` is the current row count and this
    // appends.
    const auto at = std::min(static_cast<std::size_t>(i), m_rows.size());
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), SRow{i, {}, false});
  }
  int listed = 0;
  for (int i = 0; i < GetResponseCount() && (limit <= 0 || listed < limit); ++i) {
    if (IsChecked(i)) continue;
    if (!search.empty() && Lower(GetResponse(i).m_caption).find(search) == std::string::npos) continue;
    AddRow(i);
    ++listed;
  }
  Sort();
}

int CResponseListModel::ResponseOfRow(int row) const {
  return row < 0 || row >= GetRowCount() ? -1 : m_rows[static_cast<std::size_t>(row)].m_index;
}

std::string CResponseListModel::RowText(int row) const {
  const int index = ResponseOfRow(row);
  if (index < 0) return {};
  const SRow& r = m_rows[static_cast<std::size_t>(row)];
  return r.m_ownText ? r.m_text : GetResponse(index).m_caption;
}

int CResponseListModel::RowImage(int row) const {
  const int index = ResponseOfRow(row);
  return index >= 0 && IsChecked(index) ? 1 : 0;
}

void CFilterListModel::SetTexts(const std::vector<std::string>& texts, const std::string& marked) {
  m_texts = texts;
  m_marked = -1;
  // Among equal texts the last one gets the mark; an empty `marked`, or one not in the list,
  // leaves none.
  for (std::size_t i = 0; i < m_texts.size() && !marked.empty(); ++i)
    if (m_texts[i] == marked) m_marked = static_cast<int>(i);
}

CResponseListModel::SMessage CFilterListModel::ToggleRow(int row) {
  // With row 2 marked, a click on 2 gives -1 and a click on 4 gives 4. The message does not tell
  // marking from unmarking; GetMarked does.
  if (row >= 0 && row < static_cast<int>(m_texts.size())) m_marked = m_marked == row ? -1 : row;
  return {CResponseListModel::kMsgChosen, row};
}

}  // namespace duvodi
