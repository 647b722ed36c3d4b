/*
 * Keeps texts by language and number in one process-wide store and looks them up with French as
 * the fallback. RegisterTable and ParseTable share one line reader and differ in where its
 * callback puts the entries. Lookups use the language set at the time of the call, and a prompt
 * and its tooltip are two parts of one looked-up text.
 */
#include "platform/strings/StringTable.h"

#include <charconv>
#include <unordered_map>

namespace platform::strings {

namespace {

struct Tables {
  std::unordered_map<int, std::unordered_map<unsigned, std::string>> byLanguage;
  int language = kLangFrench;
};

Tables& Get() {
  static Tables tables;
  return tables;
}

std::string Unescape(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      r += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
    } else {
      r += s[i];
    }
  }
  return r;
}

}  // namespace

namespace {

// Calls `add` for each good line and returns how many there were; an id given twice counts twice.
template <class Add>
int ReadLines(std::string_view table, std::string* error, Add add) {
  int count = 0;
  int lineNo = 0;
  size_t start = 0;
  while (start < table.size()) {
    size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view line = table.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    size_t tab = line.find('\t');
    unsigned id = 0;
    auto [ptr, ec] = std::from_chars(line.data(), line.data() + (tab == std::string_view::npos ? line.size() : tab), id);
    // The number must reach right up to the tab: "12x" stops at the x, and an empty id doesn't
    // parse.
    if (tab == std::string_view::npos || ec != std::errc() || ptr != line.data() + tab) {
      // Appended, so one call can report several lines, and reading goes on after a bad one.
      if (error) *error += "line " + std::to_string(lineNo) + ": no \"<id><TAB><text>\"\n";
      continue;
    }
    add(id, Unescape(line.substr(tab + 1)));
    ++count;
  }
  return count;
}

}  // namespace

int RegisterTable(int language, std::string_view table, std::string* error) {
  auto& entries = Get().byLanguage[language];
  return ReadLines(table, error, [&](unsigned id, std::string text) { entries[id] = std::move(text); });
}

std::unordered_map<unsigned, std::string> ParseTable(std::string_view table) {
  std::unordered_map<unsigned, std::string> entries;
  ReadLines(table, nullptr, [&](unsigned id, std::string text) { entries[id] = std::move(text); });
  return entries;
}

void SetLanguage(int language) { Get().language = language; }
int GetLanguage() { return Get().language; }
void ClearTables() { Get().byLanguage.clear(); }

bool LoadString(unsigned id, std::string& text) {
  const auto& tables = Get();
  // When the language is French already, the second round repeats the first and changes nothing.
  for (int lang : {tables.language, kLangFrench}) {
    auto t = tables.byLanguage.find(lang);
    if (t == tables.byLanguage.end()) continue;
    auto e = t->second.find(id);
    if (e != t->second.end()) {
      text = e->second;
      return true;
    }
  }
  text.clear();
  return false;
}

std::string LoadString(unsigned id) {
  std::string text;
  LoadString(id, text);
  return text;
}

std::string StatusPrompt(unsigned id) {
  std::string text = LoadString(id);
  // Without a line feed find gives npos, and substr then returns the whole text.
  return text.substr(0, text.find('\n'));
}

std::string Tooltip(unsigned id) {
  std::string text = LoadString(id);
  size_t lf = text.find('\n');
  return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

}  // namespace platform::strings
