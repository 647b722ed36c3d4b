#include "tools/app/QuestionList.h"

#include <algorithm>
#include <regex>

#include "nuvcmn/Questionnaire.h"

namespace nuvratools {

namespace {

constexpr const char* kAllOpen = "open*";

void AppendOpen(const CQuestionnaire& q, std::vector<std::int32_t>& indexes) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).EstOuverte()) indexes.push_back(i);
}

bool IsExportable(const CQuestion& question) {
  return question.EstAModalite() || question.EstNumeriqueLibre() || question.EstOuverte() ||
         question.EstDate();
}

bool Compile(const std::string& pattern, const char* name, std::regex& re, std::string& error) {
  try {
    re = std::regex(pattern, std::regex::ECMAScript);
    return true;
  } catch (const std::regex_error&) {
    error = std::string("The switch ") + name + " is not a valid regular expression: " + pattern;
    return false;
  }
}

}  // namespace

void ParseQuestionList(const std::string& list, const CQuestionnaire& q,
                       std::vector<std::int32_t>& indexes) {
  if (list.find(';') == std::string::npos) {
    if (list == kAllOpen) {
      AppendOpen(q, indexes);
      return;
    }
    for (int i = 0; i < q.GetNbreQuestion(); ++i)
      if (q.GetQuestion(i).GetShortcut().compare(0, list.size(), list) == 0) indexes.push_back(i);
    return;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = list.find(';', start);
    const std::string item =
        list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (item == kAllOpen) {
      AppendOpen(q, indexes);
    } else if (!item.empty()) {
      if (const int found = q.FindQuestionByShortcut(item); found >= 0) indexes.push_back(found);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

bool ExpandQuestionList(const CQuestionnaire& q, const std::string& questions,
                        const std::string& excludeQuestions, const std::string& regex,
                        const std::string& excludeRegex, std::vector<std::int32_t>& indexes,
                        std::set<std::string>& shortcuts, std::string& error) {
  auto choose = [&](std::int32_t i) {
    const CQuestion& question = q.GetQuestion(i);
    if (!IsExportable(question)) return;
    indexes.push_back(i);
    shortcuts.insert(question.GetShortcut());
  };
  if (!questions.empty()) {
    std::vector<std::int32_t> named;
    ParseQuestionList(questions, q, named);
    for (const auto i : named) choose(i);
  } else if (!regex.empty()) {
    std::regex re;
    if (!Compile(regex, "regex", re, error)) return false;
    for (int i = 0; i < q.GetNbreQuestion(); ++i)
      if (std::regex_match(q.GetQuestion(i).GetShortcut(), re)) choose(i);
  } else {
    for (int i = 0; i < q.GetNbreQuestion(); ++i) choose(i);
  }

  auto drop = [&](auto&& excluded) {
    std::vector<std::int32_t> kept;
    for (const auto i : indexes) {
      if (excluded(i)) {
        shortcuts.erase(q.GetQuestion(i).GetShortcut());
      } else {
        kept.push_back(i);
      }
    }
    indexes = std::move(kept);
  };
  if (!excludeQuestions.empty()) {
    std::vector<std::int32_t> named;
    ParseQuestionList(excludeQuestions, q, named);
    drop([&](std::int32_t i) { return std::find(named.begin(), named.end(), i) != named.end(); });
  } else if (!excludeRegex.empty()) {
    std::regex re;
    if (!Compile(excludeRegex, "excluderegex", re, error)) return false;
    drop([&](std::int32_t i) { return std::regex_match(q.GetQuestion(i).GetShortcut(), re); });
  }
  return true;
}

}  // namespace nuvratools
