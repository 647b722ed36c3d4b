/*
 * Turns a list of texts into a sorted, case-folded index and answers prefix and whole-text lookups
 * from it. The texts come from an ODBC query that Load reads on a worker thread, or are collected
 * inside a constructor; on both paths SortAndSearch orders them and Publish hands the list over
 * through an atomic pointer. After that the list is not changed, so it is read without a lock, and
 * m_current belongs to the calling thread. The latch tells waiting calls that loading has ended,
 * with or without a list.
 */
#include "authoring/fastentry/FastFinder.h"

#include <algorithm>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "platform/odbc/Odbc.h"

namespace duvodi {

std::atomic<int> CFastFinder::s_running{0};

namespace {

// UTF-8 to code points; a broken sequence reads as its bytes.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of bytes that follow, and 0x3F >> extra keeps its payload
    // bits. For C3 A9, extra is 1, C3 & 0x1F gives 3, and (3 << 6) | 0x29 gives E9.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && c < 0xC0) extra = 0;
    // A lead byte whose sequence would run past the end is taken as one character, which also
    // keeps text[i + k] below in range.
    if (i + extra >= text.size() + (extra ? 0 : 1) || extra == 0) {
      out += static_cast<char32_t>(c);
      ++i;
      continue;
    }
    char32_t cp = c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out += static_cast<char32_t>(c);
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// One character becomes one character, so a caret position counted in the plain text also holds in
// the folded one. D7 is left out because adding 32 would turn the multiplication sign into the
// division sign, F7.
char32_t Fold(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

// The first n characters of a folded text compared with a key of up to n.
int ComparePrefix(const std::u32string& folded, const std::u32string& key, std::size_t n) {
  // A text shorter than n sorts before a longer key it begins: "p" is less than "pa" for n = 2.
  // With n = 0 every text equals the key.
  const std::u32string_view a = std::u32string_view(folded).substr(0, n);
  const std::u32string_view b = std::u32string_view(key).substr(0, n);
  return a.compare(b);
}

}  // namespace

std::u32string FoldForFinder(std::string_view text) {
  std::u32string out = Decode(text);
  for (char32_t& c : out) c = Fold(c);
  return out;
}

struct CFastFinder::SList {
  std::vector<std::string> texts;
  std::vector<std::u32string> folded;  // by index of texts
};

CFastFinder::CFastFinder(std::string source, std::string query, std::vector<SOdbcParameter> parameters,
                         std::string initialText)
    : m_source(std::move(source)), m_query(std::move(query)), m_parameters(std::move(parameters)),
      m_lastText(initialText), m_initialText(std::move(initialText)) {
  // Counted before the thread starts, so that Load's decrement cannot come first. When no thread
  // can be started, the handler does what the end of Load would do; with the latch left closed,
  // GetError would wait forever.
  ++s_running;
  try {
    m_worker = std::thread([this] { Load(); });
  } catch (const std::system_error& e) {
    m_error = e.what();
    --s_running;
    m_loaded.count_down();
  }
}

CFastFinder::CFastFinder(const CQuestion& question, std::uint32_t language, std::string initialText)
    : m_lastText(initialText), m_initialText(std::move(initialText)) {
  auto list = std::make_unique<SList>();
  for (const auto& response : question.GetModalites()) list->texts.push_back(response->GetShortCaption(language));
  SortAndSearch(*list);
  Publish(std::move(list));
  m_loaded.count_down();
}

CFastFinder::CFastFinder(std::vector<std::string> candidates, std::string initialText)
    : m_lastText(initialText), m_initialText(std::move(initialText)) {
  auto list = std::make_unique<SList>();
  list->texts = std::move(candidates);
  SortAndSearch(*list);
  Publish(std::move(list));
  m_loaded.count_down();
}

CFastFinder::~CFastFinder() {
  // Load looks at m_stop between rows, so a query still executing is waited for. The join has to
  // come before the members are destroyed, since the worker uses them.
  m_stop = true;
  if (m_worker.joinable()) m_worker.join();
}

void CFastFinder::Load() {
  auto list = std::make_unique<SList>();
  std::string error;
  try {
    namespace odbc = platform::odbc;
    odbc::Connection connection;
    odbc::Error e;
    odbc::Cursor cursor;
    std::vector<platform::jet::Value> values;
    for (const SOdbcParameter& p : m_parameters)
      values.push_back(p.isNumber ? platform::jet::Value::Double(p.number) : platform::jet::Value::Text(p.text));
    if (!connection.Open(m_source, true, e)) {
      error = e.Text();
    } else if (!connection.Execute(m_query, values, cursor, e)) {
      error = e.Text();
    } else {
      std::vector<platform::jet::Value> row;
      while (!m_stop && cursor.Next(row, e)) list->texts.push_back(row.empty() ? std::string() : row[0].ToText());
      if (e.number != 0) error = e.Text();
      else if (cursor.Columns().empty()) error = "the query gives no column";
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  // A list cut short by an error or a stop is dropped whole, so FindExact does not judge an answer
  // against part of the candidates.
  if (error.empty() && !m_stop) {
    SortAndSearch(*list);
    Publish(std::move(list));
  } else {
    m_error = error.empty() ? std::string("loading stopped") : error;
  }
  --s_running;
  m_loaded.count_down();
}

void CFastFinder::SortAndSearch(SList& list) {
  list.folded.clear();
  list.folded.reserve(list.texts.size());
  for (const std::string& t : list.texts) list.folded.push_back(FoldForFinder(t));
  // An index sort keeps equal texts in their order and stays O(n log n)
  // however many texts are equal.
  std::vector<std::size_t> order(list.texts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return list.folded[a] < list.folded[b]; });
  SList sorted;
  sorted.texts.reserve(order.size());
  sorted.folded.reserve(order.size());
  for (std::size_t i : order) {
    sorted.texts.push_back(std::move(list.texts[i]));
    sorted.folded.push_back(std::move(list.folded[i]));
  }
  list = std::move(sorted);
  // The initial search runs before publication, on the list itself.
  const std::u32string key = FoldForFinder(m_initialText);
  const std::size_t n = key.size();
  // An empty initial text makes n 0, everything compares equal and the index is 0. With "par" over
  // Lyon, Paris, Parme it is 1.
  auto it = std::lower_bound(list.folded.begin(), list.folded.end(), key,
                             [n](const std::u32string& c, const std::u32string& k) { return ComparePrefix(c, k, n) < 0; });
  m_current = static_cast<int>(it - list.folded.begin());
}

void CFastFinder::Publish(std::unique_ptr<SList> list) {
  // Ownership comes first, then the release store. The store makes the list, and the m_current set
  // by SortAndSearch, visible to a thread that reads the pointer with acquire.
  m_owned = std::move(list);
  m_published.store(m_owned.get(), std::memory_order_release);
}

bool CFastFinder::Search(const std::string& text, std::size_t n) {
  // Before publication the worker owns the search state.
  const SList* list = List();
  if (!list) return false;
  m_lastText = text;
  const std::u32string key = FoldForFinder(text);
  // A sort by whole folded texts also orders their prefixes, so the binary search holds for any n.
  // After a miss m_current may equal the list size, which is no valid index.
  auto it = std::lower_bound(list->folded.begin(), list->folded.end(), key,
                             [n](const std::u32string& c, const std::u32string& k) { return ComparePrefix(c, k, n) < 0; });
  m_current = static_cast<int>(it - list->folded.begin());
  return it != list->folded.end() && ComparePrefix(*it, key, n) == 0;
}

void CFastFinder::Complete(IFinderEdit& edit) {
  const SList* list = List();
  if (!list || list->texts.empty()) return;
  const long s = std::max(0L, edit.GetSelectionStart());
  const std::u32string text = Decode(edit.GetText());
  const std::size_t n = std::min(static_cast<std::size_t>(s), text.size());
  const std::u32string prefix = text.substr(0, n);
  const std::string prefix8 = Encode(prefix);
  // The same prefix again means the user deleted the proposed rest.
  if (prefix.empty() || FoldForFinder(prefix8) == FoldForFinder(m_lastText)) return;
  // Typing "pa" over Lyon, Paris, Parme finds Paris: "pa" is kept, "ris" is appended and selected
  // from 2. Search has stored "pa" in m_lastText, so deleting the selection does not propose it
  // again.
  std::u32string proposal = prefix;
  if (Search(prefix8, n)) proposal = Decode(list->texts[static_cast<std::size_t>(m_current)]);
  std::u32string result = prefix;
  if (proposal.size() > n) result += proposal.substr(n);
  edit.SetTextSelectFrom(Encode(result), static_cast<long>(n));
}

void CFastFinder::NextMatch(IFinderEdit& edit) {
  const SList* list = List();
  // The last test also stops an m_current that a miss left at the list size. The step follows the
  // sorted list, not the typed prefix, so it can reach a candidate that begins differently.
  if (!list || list->texts.empty() || m_current >= static_cast<int>(list->texts.size()) - 1) return;
  ++m_current;
  edit.SetTextSelectFrom(list->texts[static_cast<std::size_t>(m_current)], edit.GetSelectionStart());
}

void CFastFinder::PreviousMatch(IFinderEdit& edit) {
  const SList* list = List();
  if (!list || list->texts.empty() || m_current <= 0) return;
  --m_current;
  if (m_current >= static_cast<int>(list->texts.size())) m_current = static_cast<int>(list->texts.size()) - 1;
  edit.SetTextSelectFrom(list->texts[static_cast<std::size_t>(m_current)], edit.GetSelectionStart());
}

bool CFastFinder::FindExact(const std::string& text) {
  m_loaded.wait();
  const SList* list = List();
  if (!list) return false;
  // Whole folded texts are compared, so "LYON" matches "Lyon" but "Ly" does not.
  const std::u32string key = FoldForFinder(text);
  return std::binary_search(list->folded.begin(), list->folded.end(), key);
}

const std::string& CFastFinder::GetError() {
  m_loaded.wait();
  return m_error;
}

std::string CFastFinder::GetShownSource() const { return platform::odbc::HidePasswords(m_source); }

const std::vector<std::string>& CFastFinder::Candidates() {
  m_loaded.wait();
  static const std::vector<std::string> kNone;
  const SList* list = List();
  return list ? list->texts : kNone;
}

}  // namespace duvodi
