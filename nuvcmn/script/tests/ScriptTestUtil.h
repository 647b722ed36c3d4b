/*
 * Gives the script tests a closed world: CTestLanguage answers what the compiler asks about
 * shortcuts, loops and write access, and CTestHost answers what a running script asks for. The two
 * meet through question indexes: the first number of an entry in LookupQuestion is the q the
 * host's methods receive and the key of m_answers, so a change of index on one side needs the same
 * change on the other. Assigned answers and assert results stay in the host for a test to look at.
 */
#pragma once

#include <map>
#include <string>

#include "nuvcmn/script/NuvraLanguage.h"
#include "platform/random/RandomSequence.h"
#include "nuvcmn/script/ScriptHost.h"

// A language over a fixed set of questions, and a host with fixed answers.
class CTestLanguage : public CNuvraLanguage {
 public:
  bool m_readWrite = false;
  std::vector<int> m_contextLoops;

 protected:
  bool LookupQuestion(std::string_view shortcut, SScriptQuestion& info) const override {
    static const std::map<std::string, SScriptQuestion> questions = {
        {"Q1", {0, 1, 1, {}, "Q1"}},  {"N1", {1, 1, 5, {}, "N1"}}, {"O1", {2, 1, 4, {}, "O1"}},
        {"D1", {3, 1, 3, {}, "D1"}},  {"CH", {4, 0, 0, {}, "CH"}}, {"L", {5, 2, 4, {}, "L"}},
        {"LQ", {6, 1, 1, {5}, "LQ"}}, {"L2", {7, 2, 4, {}, "L2"}}, {"X", {8, 1, 2, {}, "X"}},
    };
    auto it = questions.find(std::string(shortcut));
    if (it == questions.end()) return false;
    info = it->second;
    return true;
  }
  std::vector<int> GetContextLoops() const override { return m_contextLoops; }
  bool IsReadWrite() const override { return m_readWrite; }
};

class CTestHost : public IScriptHost {
 public:
  std::map<int, CTokenRunValue> m_answers;
  std::vector<std::pair<int, bool>> m_asserts;
  // The fixed seed gives each new host the same sequence.
  CRandomSequence m_random{7};

  CTestHost() {
    m_answers[0] = CTokenRunValue::Set({1, 3});
    m_answers[1] = CTokenRunValue::Number(42);
    m_answers[2] = CTokenRunValue::String("bonjour");
    m_answers[3] = CTokenRunValue::Date(43831);  // 01/01/2020
  }
  // Question 6 with loop items is answered before the lookup, because the constructor stores no
  // answer for it: item 2 gives {20}. A question without an answer gives an empty value. kValue
  // takes the first element, so Q1, which is {1 ; 3}, gives 1, and an empty answer gives 0.
  CTokenRunValue GetQuestionValue(int q, const LoopItems& items, EForm form) override {
    if (q == 6 && !items.empty()) return CTokenRunValue::Set({static_cast<double>(items[0].second) * 10});
    auto it = m_answers.find(q);
    if (it == m_answers.end()) return {};
    if (form == kValue) return CTokenRunValue::Number(it->second.GetValue().empty() ? 0 : it->second.GetValue()[0]);
    if (form == kEntryCode) return CTokenRunValue::String(it->second.GetValueAsString());
    return it->second;
  }
  bool SetQuestionValue(int q, const LoopItems&, const CTokenRunValue& v) override {
    m_answers[q] = v;
    return true;
  }
  bool GetQuestionProperty(int q, std::string_view p, CTokenRunValue& out) override {
    if (p == "shortcut") { out = CTokenRunValue::String(q == 0 ? "Q1" : "?"); return true; }
    if (p == "count") { out = CTokenRunValue::Number(3); return true; }
    if (p == "order") { out = CTokenRunValue::Number(q + 1); return true; }
    return false;
  }
  CTokenRunValue GetField(std::string_view name) override {
    // std::less<> lets find take the string_view without building a string. The interview's end is
    // 90 seconds after its start, since dates count in days of 86400 seconds.
    static const std::map<std::string, CTokenRunValue, std::less<>> fields = {
        {"AgentName", CTokenRunValue::String("Alice")}, {"Browser", CTokenRunValue::String("Firefox")},
        {"CallID", CTokenRunValue::Number(77)},          {"IntvwId", CTokenRunValue::Number(12)},
        {"IPAddress", CTokenRunValue::String("10.0.0.1")}, {"GUID", CTokenRunValue::String("G-1")},
        {"Mode", CTokenRunValue::Number(1)},               {"PrctDone", CTokenRunValue::Number(50)},
        {"QuotaToDo", CTokenRunValue::Number(9)},          {"Password", CTokenRunValue::String("pw")},
        {"ResolutionX", CTokenRunValue::Number(1024)},     {"ResolutionY", CTokenRunValue::Number(768)},
        {"Seed", CTokenRunValue::Number(5)},
        {"StartInterview", CTokenRunValue::Date(43831.5)}, {"EndInterview", CTokenRunValue::Date(43831.5 + 90.0 / 86400)},
    };
    auto it = fields.find(name);
    return it == fields.end() ? CTokenRunValue() : it->second;
  }
  // Only level 1 has a current item; for another level code is left alone.
  bool GetCurrentItem(int level, long& code) override {
    if (level != 1) return false;
    code = 4;
    return true;
  }
  bool GetParameter(std::string_view name, std::string& v) override {
    if (name != "lang") return false;
    v = "fr";
    return true;
  }
  bool ReadFile(const std::string& path, bool binary, std::string& content) override {
    if (path != "a.txt") return false;
    content = binary ? "AAEC" : "texte";
    return true;
  }
  double AvailableQuota(std::string_view cell) override { return cell == "H" ? 3 : 0; }
  bool IsQuotaFullFor(std::string_view cell) override { return cell == "F"; }
  bool IsQuotaReached() override { return true; }
  double Now() override { return 43831.75; }  // 01/01/2020 18:00
  CRandomSequence& Random() override { return m_random; }
  void RunAssert(int index, bool passed, const std::string&) override { m_asserts.push_back({index, passed}); }
  // These indexes must agree with those in LookupQuestion; -1 means not found.
  int FindQuestion(std::string_view s) override {
    return s == "Q1" ? 0 : s == "N1" ? 1 : s == "O1" ? 2 : -1;
  }
  std::string ResponseCaption(int, double code) override { return "R" + std::to_string(static_cast<int>(code)); }
};
