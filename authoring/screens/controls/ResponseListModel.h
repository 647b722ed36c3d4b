// What the screen's response list shows and reports, apart from its window:
// the responses it can show, their checked states, the items shown (each an
// index into the responses), ticking by click or space with the messages it
// sends its screen, sorting, and the refills of the hierarchical filter and
// the typed search. The list window asks it for its items' texts and images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CModalite;

namespace duvodi {

struct SListResponse {
  std::int32_t m_code = 0;
  std::string m_caption;  // the short caption
  bool m_exclusive = false;
};

class CResponseListModel {
 public:
  // Messages to the screen window.
  enum : int { kMsgChosen = 1039, kMsgAdded = 1040, kMsgRemoved = 1041 };
  struct SMessage {
    int m_id;
    std::int32_t m_value;  // a response code, or an item index in a filter list
    bool operator==(const SMessage&) const = default;
  };

  explicit CResponseListModel(bool multiple, bool sorted = false) : m_multiple(multiple), m_sorted(sorted) {}

  static SListResponse From(const CModalite& response);
  void SetResponses(const std::vector<SListResponse>& responses);
  // A response typed during the interview: shown before the last item (at
  // the end of an empty list), focused. Its row.
  int AddResponse(const SListResponse& response);
  bool CheckResponse(std::int32_t code);
  bool UncheckResponse(std::int32_t code);
  void ClearChecks();
  // A click or the space bar on the row that has the focus.
  std::vector<SMessage> ToggleRow(int row);

  // The responses left by the hierarchical filter: the checked ones, then
  // the allowed unchecked ones up to `limit` (0: no limit). `levelCaptions`
  // (one array per level, by response index) gives level captions when
  // `levelMode`, else the full caption with the separator shown as a space.
  void FillFiltered(const std::vector<std::int32_t>& allowed, char separator,
                    const std::vector<std::vector<std::string>>& levelCaptions, bool levelMode, int limit);
  // The typed search (case ignored): the checked responses, then the
  // unchecked ones whose caption holds the text, up to `limit`.
  void FilterByText(const std::string& text, int limit);

  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int ResponseOfRow(int row) const;
  const SListResponse& GetResponse(int index) const { return m_responses[static_cast<std::size_t>(index)]; }
  int GetResponseCount() const { return static_cast<int>(m_responses.size()); }
  bool IsChecked(int index) const { return m_checked[static_cast<std::size_t>(index)] != 0; }
  // What the list window draws for a row: image 1 checked, 0 unchecked.
  std::string RowText(int row) const;
  int RowImage(int row) const;
  int GetFocusedRow() const { return m_focused; }

  // The order of sorted lists: positive codes, -3, below -3, 0, then -1
  // and -2; by caption without case within each.
  static int SortClass(std::int32_t code);

 private:
  void AddRow(int index, std::string text = {});
  void Sort();
  bool m_multiple;
  bool m_sorted;
  std::vector<SListResponse> m_responses;
  std::vector<std::uint8_t> m_checked;
  struct SRow {
    int m_index;
    std::string m_text;  // own text of a filtered row ("" asks the response)
    bool m_ownText = false;
  };
  std::vector<SRow> m_rows;
  int m_focused = -1;
};

// The hierarchical filter list: captions of one level, at most one marked.
class CFilterListModel {
 public:
  void SetTexts(const std::vector<std::string>& texts, const std::string& marked);
  // A click or space: the row's mark flips, the others cleared; the message
  // (1039 with the row) either way.
  CResponseListModel::SMessage ToggleRow(int row);
  const std::vector<std::string>& GetTexts() const { return m_texts; }
  int GetMarked() const { return m_marked; }
  std::string GetMarkedText() const { return m_marked >= 0 ? m_texts[static_cast<std::size_t>(m_marked)] : std::string(); }

 private:
  std::vector<std::string> m_texts;
  int m_marked = -1;
};

}  // namespace duvodi
