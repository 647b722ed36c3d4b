#include "platform/jet/Salvage.h"

#include <cctype>

namespace platform::jet::repair {

std::string ColumnText(sqlite3_stmt* s, int i) {
  auto p = sqlite3_column_text(s, i);
  return p ? reinterpret_cast<const char*>(p) : "";
}

// Whether bytes are UTF-8 as every client reads it (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    unsigned v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      v = (v << 6) | (t & 0x3F);
    }
    static const unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kLeast[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// Bytes that are not UTF-8 read as the Windows code page the suite's older
// files were written in.
std::string FromWindows1252(std::string_view s) {
  std::string out;
  for (const char c : s) AppendUtf8(out, FromCodePage(static_cast<unsigned char>(c)));
  return out;
}

// The page numbers a line of SQLite's check names ("page 12", "Page 12").
void PagesNamed(const std::string& line, std::set<std::uint32_t>& pages) {
  for (std::size_t at = 0; (at = line.find("age ", at)) != std::string::npos;) {
    at += 4;
    if (at < 5 || (line[at - 5] != 'p' && line[at - 5] != 'P')) continue;
    std::uint64_t n = 0;
    std::size_t k = at;
    for (; k < line.size() && std::isdigit(static_cast<unsigned char>(line[k])) && n <= UINT32_MAX; ++k)
      n = n * 10 + static_cast<unsigned>(line[k] - '0');
    if (k > at && n > 0 && n <= UINT32_MAX) pages.insert(static_cast<std::uint32_t>(n));
  }
}

// The first table holding a text that is not UTF-8, as a finding of the
// check; "" when every text reads. (SQLite's check does not read texts;
// other clients fail on them.)
std::string InvalidTextFinding(sqlite3* db) {
  std::vector<std::string> tables;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'", -1,
                         &s, nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW) tables.push_back(ColumnText(s, 0));
  sqlite3_finalize(s);
  for (const auto& t : tables) {
    sqlite3_stmt* q = nullptr;
    bool bad = false;
    if (sqlite3_prepare_v2(db, ("SELECT * FROM " + QuoteId(t)).c_str(), -1, &q, nullptr) == SQLITE_OK)
      while (!bad && sqlite3_step(q) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(q) && !bad; ++c)
          if (sqlite3_column_type(q, c) == SQLITE_TEXT) {
            const auto* b = reinterpret_cast<const char*>(sqlite3_column_text(q, c));
            bad = !ValidUtf8(std::string_view(b, static_cast<std::size_t>(sqlite3_column_bytes(q, c))));
          }
    sqlite3_finalize(q);
    if (bad) return "text not UTF-8 in " + t;
  }
  return {};
}

// The rows the damaged file's indexes of `table` still name, with their
// value of `keyField` where the index holds it (read from the index alone).
void RowsNamedByIndexes(sqlite3* src, const std::string& table, const std::vector<std::string>& indexes,
                        std::string_view keyField, RowSet* rows,
                        const std::function<bool(std::int64_t)>& want, std::map<std::int64_t, std::string>& keys) {
  for (const std::string& index : indexes) {
    bool hasKey = false;
    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(src, ("PRAGMA index_info(" + SqlQuote(index) + ")").c_str(), -1, &info, nullptr) ==
        SQLITE_OK)
      while (sqlite3_step(info) == SQLITE_ROW)
        if (!keyField.empty() && SameName(ColumnText(info, 2), std::string(keyField))) hasKey = true;
    sqlite3_finalize(info);
    const std::string sql = std::string("SELECT rowid") + (hasKey ? "," + QuoteId(std::string(keyField)) : "") +
                            " FROM " + QuoteId(table) + " INDEXED BY " + QuoteId(index);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(src, sql.c_str(), -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) {
        const std::int64_t rowid = sqlite3_column_int64(s, 0);
        if (rows) rows->Insert(rowid);
        if (!want || !want(rowid)) continue;
        std::string& key = keys[rowid];
        if (hasKey && key.empty()) key = ColumnText(s, 1);
      }
    sqlite3_finalize(s);
  }
}

}  // namespace platform::jet::repair
