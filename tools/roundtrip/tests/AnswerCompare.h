// The sample survey's answers compared interview by interview: a fresh
// walk of a seed, the answers of an interview keyed by question and loop
// items, and the names a survey built anew from a flat file gives them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/files/Files.h"
#include "samples/SampleFieldwork.h"
#include "tools/datamap/DataMap.h"
#include "tools/triples/TripleS.h"

namespace roundtrip {

using namespace nuvratools;

// A fresh walk of a seed's respondent, as the fieldwork walks it.
inline void FreshWalk(CMasqueSaisie& e, int seed) {
  CRandomSequence rng = nuvsample::Respondent(seed);
  e.SetVersion(nuvsample::VersionOfSeed(seed));
  ASSERT_TRUE(e.Creer(seed));
  for (int steps = 0; steps < 1000 && e.Avancer(); ++steps) {
    std::string why;
    ASSERT_TRUE(nuvsample::AnswerAtSlot(e, e.m_currentPosition, rng, why)) << why;
  }
}

// The answers of an interview keyed by question shortcut and loop items:
// response captions (an other-specify answer by its typed text), numbers by
// value, dates to the minute, texts whole. Loops themselves are left out:
// their iterations show in the keys of the answers inside them. A multiple
// answer is a set unless its question ranks, or its shortcut is among
// `ordered` (a survey built anew that keeps the order but not the ranking).
inline std::map<std::string, std::string> Answers(const CMasqueSaisie& m,
                                                  const std::set<std::string>& ordered = {}) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  std::map<std::string, std::string> out;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    // Every slot with an answer: a walk leaves a table loop's own slot empty.
    if (r.m_isIteration || r.m_questionIndex < 0 || !r.EstTypeReponseAvecInformation()) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    if (question.EstBoucle()) continue;
    std::vector<std::int32_t> keys;
    m.GetLoopKeys(s, keys);
    std::string key = question.GetShortcut();
    for (std::int32_t k : keys) key += "/" + std::to_string(k);
    std::string value;
    if (question.EstAModalite()) {
      std::vector<std::string> chosen;
      // A linked question's responses are its source's.
      ObArray<CModalite> responses;
      question.DonnerModalites(responses, true);
      for (std::int32_t c : r.m_codes) {
        std::string caption = c == nuv::kCodeNoAnswer       ? "non-réponse"
                              : c == nuv::kCodeOtherSpecify ? "autre"
                                                            : "#" + std::to_string(c);
        // An imported don't-know grouped into the system response is the
        // system no-answer, whatever its caption.
        for (const auto& response : responses)
          if (response->GetCode() == c && !(c == nuv::kCodeNoAnswer && response->m_systemDkFlag))
            caption = response->GetShortCaption(1036);
        for (const auto& so : question.GetSemiOpens())
          if (so->GetId() == -c) caption = "autre: " + so->GetShortCaption(1036);
        chosen.push_back(caption);
      }
      if (!question.m_ranked && !ordered.count(question.GetShortcut())) std::sort(chosen.begin(), chosen.end());
      for (const std::string& c : chosen) value += c + "|";
    } else if (double v = 0;
               question.EstNumeriqueLibre() && CStaticTools::EstDouble(r.m_text, v, true)) {
      value = CStaticTools::FormatDoubleAsEnglish("%.10g", v);
    } else if (question.EstDate()) {
      value = r.m_text.substr(0, 16);
    } else {
      value = r.m_text;
    }
    out[key] = value;
  }
  return out;
}

inline std::string Diff(const std::map<std::string, std::string>& got,
                        const std::map<std::string, std::string>& want) {
  std::string out;
  int shown = 0;
  for (const auto& [k, v] : want) {
    auto it = got.find(k);
    if (it == got.end()) {
      if (shown++ < 8) out += "  missing " + k + " = " + v.substr(0, 80) + "\n";
    } else if (it->second != v) {
      if (shown++ < 8)
        out += "  " + k + ": " + it->second.substr(0, 80) + " instead of " + v.substr(0, 80) + "\n";
    }
  }
  for (const auto& [k, v] : got)
    if (!want.count(k) && shown++ < 8) out += "  extra " + k + " = " + v.substr(0, 80) + "\n";
  return out;
}

// A survey a file builds anew has one question per variable: each of its
// names stands for a question of the sample and the loop items of one
// occurrence.
struct SFlatName {
  std::string key;  // as Answers() keys the sample's answers
  const CQuestion* question = nullptr;
};

// The sample's answers as a flat survey gives them: dates read back from
// their text, other (specify) and no answer by their captions, a ranking as
// the set it ranks (the file's multiple keeps no order).
inline std::map<std::string, std::string> Unflatten(const std::map<std::string, std::string>& flat,
                                                    const std::map<std::string, SFlatName>& names,
                                                    const CQuestionnaire& sample) {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : flat) {
    auto it = names.find(name);
    if (it == names.end()) {
      out["?" + name] = value;
      continue;
    }
    const CQuestion& q = *it->second.question;
    if (q.EstBoucle()) continue;
    std::string v = value;
    if (q.EstDate()) {
      double ole = 0;
      if (CMasqueSaisie::ParseDate(value, 1036, ole))
        v = CMasqueSaisie::FormatDate(ole).substr(0, 16);
    } else if (q.EstAModalite()) {
      std::vector<std::string> parts;
      for (std::size_t at = 0, bar; (bar = v.find('|', at)) != std::string::npos; at = bar + 1) {
        std::string part = v.substr(at, bar - at);
        if (part == sample.GetOtherSpecifyCaption(1036) || part == "Autre (Spécifier)")
          part = "autre";
        if (part == sample.GetDKCaption(1036)) part = "non-réponse";
        parts.push_back(part);
      }
      std::sort(parts.begin(), parts.end());
      v.clear();
      for (const std::string& part : parts) v += part + "|";
    }
    out[it->second.key] = v;
  }
  return out;
}

// Other (specify) without its text, and rankings as sets, as Unflatten gives them.
inline std::map<std::string, std::string> AsFlatFilesKeepThem(
    std::map<std::string, std::string> answers, const CQuestionnaire& sample) {
  for (auto& [key, value] : answers) {
    for (std::size_t at; (at = value.find("autre: ")) != std::string::npos;)
      value.replace(at, value.find('|', at) - at, "autre");
    const std::string shortcut = key.substr(0, key.find('/'));
    if (!sample.GetQuestion(sample.FindQuestionByShortcut(shortcut)).m_ranked) continue;
    std::vector<std::string> parts;
    for (std::size_t at = 0, bar; (bar = value.find('|', at)) != std::string::npos; at = bar + 1)
      parts.push_back(value.substr(at, bar - at));
    std::sort(parts.begin(), parts.end());
    value.clear();
    for (const std::string& part : parts) value += part + "|";
  }
  return answers;
}

// The names a Triple-S export gives the map's columns and occurrences.
inline std::map<std::string, SFlatName> FlatNames(const CDataMap& map) {
  std::map<std::string, SFlatName> names;
  for (int i = 0; i < map.GetColumnCount(); ++i) {
    const CDataMapCol& c = map.GetColumn(i);
    if (!c.exported || !c.question) continue;
    for (int k = 0; k < std::max(1, c.occurrences); ++k) {
      std::vector<std::int32_t> codes;
      map.OccurrenceCodes(c, k, codes);
      std::string key = c.question->GetShortcut();
      for (std::int32_t code : codes) key += "/" + std::to_string(code);
      const std::string name = CTripleSTools::MakeValidName(
          c.question->GetShortcut() +
          (c.loops.empty() ? std::string() : map.GetOccurrenceSuffix(c, k, false)));
      names[name] = {key, c.question};
    }
  }
  return names;
}

inline bool HavePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// What a reader script printed: per record (from 1), variable name -> value.
inline std::map<int, std::map<std::string, std::string>> ReadScriptOutput(const std::string& path) {
  std::string text;
  platform::files::ReadFile(path, text);
  std::map<int, std::map<std::string, std::string>> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    std::string value;
    for (std::size_t i = b + 1; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      const char c = line[++i];
      value += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    out[std::atoi(line.substr(0, a).c_str())][line.substr(a + 1, b - a - 1)] = value;
  }
  return out;
}

// The .sav's variables in order, each tied to the sample's question, its
// loop items and its part: the value, a response of a multiple (0/1), a
// rank, the other (specify) text, or a loop's own item (left out).
struct SSavVariable {
  enum Kind { kValue, kResponse, kRank, kOtherText, kLoopItem } kind = kValue;
  const CQuestion* question = nullptr;
  std::string key;
  std::int32_t code = 0;  // kResponse: the closed code
};

inline std::vector<SSavVariable> SavPlan(const CQuestionnaire& q, const CDataMap& map) {
  std::vector<SSavVariable> plan;
  for (int i = 0; i < map.GetColumnCount(); ++i) {
    const CDataMapCol& c = map.GetColumn(i);
    if (!c.question) continue;
    const CQuestion& question = *c.question;
    for (int k = 0; k < std::max(1, c.occurrences); ++k) {
      std::vector<std::int32_t> codes;
      map.OccurrenceCodes(c, k, codes);
      std::string key = question.GetShortcut();
      for (std::int32_t code : codes) key += "/" + std::to_string(code);
      auto add = [&](SSavVariable::Kind kind, std::int32_t code = 0) {
        plan.push_back({kind, &question, key, code});
      };
      if (question.EstBoucle()) {
        if (question.GetTypeQuestion() == nuv::kLoopCounter) {
          add(SSavVariable::kLoopItem);
        } else {
          for (std::int32_t code : ClosedCodeList(question)) add(SSavVariable::kLoopItem, code);
        }
      } else if (question.EstAModalite() && question.m_multiple && !question.m_ranked) {
        for (std::int32_t code : ClosedCodeList(question)) add(SSavVariable::kResponse, code);
      } else if (question.EstAModalite() && question.m_ranked) {
        for (int r = 0; r < std::max<int>(1, question.GetNbMaxReponse()); ++r)
          add(SSavVariable::kRank);
      } else {
        add(SSavVariable::kValue);
      }
      if (question.EstAModalite() && question.m_semiOpen) add(SSavVariable::kOtherText);
    }
  }
  (void)q;
  return plan;
}

// The sample's answers from one case's values by variable name (closed
// values by their labels, as Answers() words them without the "|").
inline std::map<std::string, std::string> FromSav(const std::map<std::string, std::string>& values,
                                                  const std::vector<std::string>& names,
                                                  const std::vector<SSavVariable>& plan,
                                                  const CQuestionnaire& sample) {
  struct SBuilt {
    const CQuestion* question = nullptr;
    std::vector<std::string> parts;
    bool other = false;
    std::string otherText, value;
  };
  std::map<std::string, SBuilt> built;
  const std::string otherCaption = sample.GetOtherSpecifyCaption(1036),
                    dk = sample.GetDKCaption(1036);
  auto caption = [&](const CQuestion& q, std::int32_t code) {
    if (code == nuv::kCodeOtherSpecify) return otherCaption;
    if (code == nuv::kCodeNoAnswer) return dk;
    ObArray<CModalite> responses;
    q.DonnerModalites(responses, true);
    for (const auto& r : responses)
      if (r->GetCode() == code) return r->GetShortCaption(1036);
    return std::string("?");
  };
  for (std::size_t i = 0; i < plan.size() && i < names.size(); ++i) {
    const SSavVariable& v = plan[i];
    auto it = values.find(names[i]);
    if (v.kind == SSavVariable::kLoopItem || it == values.end()) continue;
    std::string text = it->second;
    if (!text.empty() && text.back() == '|') text.pop_back();
    SBuilt& b = built[v.key];
    b.question = v.question;
    switch (v.kind) {
      case SSavVariable::kResponse:
        if (text == "Oui" || text == "1") b.parts.push_back(caption(*v.question, v.code));
        break;
      case SSavVariable::kOtherText:
        b.otherText = text;
        break;
      case SSavVariable::kRank:
      case SSavVariable::kValue:
        if (v.question->EstAModalite())
          b.parts.push_back(text);
        else
          b.value = text;
        break;
      default:
        break;
    }
  }
  std::map<std::string, std::string> out;
  for (auto& [key, b] : built) {
    if (!b.question->EstAModalite()) {
      if (!b.value.empty()) out[key] = b.value;
      continue;
    }
    std::vector<std::string> parts;
    for (const std::string& part : b.parts)
      parts.push_back(part == otherCaption
                          ? (b.otherText.empty() ? "autre" : "autre: " + b.otherText)
                      : part == dk ? "non-réponse"
                                   : part);
    if (parts.empty()) continue;
    if (!b.question->m_ranked) std::sort(parts.begin(), parts.end());
    std::string v;
    for (const std::string& part : parts) v += part + "|";
    out[key] = v;
  }
  return out;
}

}  // namespace roundtrip
