// What the window tests share: a small survey file keyed with the keyboard
// (closed S, number N, open O, closed E), its agents and interviews, and
// the main dialog run modally with a driver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

class wxWindow;

namespace nuvraentry {
class CNuvraEntryDlg;
}

namespace entrygui {

enum : int { kS = 1, kN = 2, kO = 3, kE = 4 };

struct Stored {
  std::int32_t s = 1;  // response index (0-based) of S
  std::string n = "5", o = "Tea";
  std::int32_t e = 0;
  bool completed = true;
};

class CSurveyFile {
 public:
  CSurveyFile();
  std::unique_ptr<CQuestionnaire> q;
  std::string path;
  std::vector<std::int32_t> agents;  // Smith Jane, Ray Bob
  std::int32_t Write(std::int32_t agent, const Stored& answers);
  std::int32_t Code(int question, int k) const;
  // A fresh store's interview, or none.
  std::unique_ptr<CMasqueSaisie> Read(std::int32_t id) const;
  int Slot(const CMasqueSaisie& m, int question) const { return m.TrouverCodeQuestion(question, 2, 0); }
  std::vector<std::int32_t> StoredIds(std::vector<std::uint8_t>* completed = nullptr) const;

 private:
  nuvtest::CTempFolder m_dir;
};

// Another process holding the write lock of the survey file at `path`
// (hold_write_lock.py) from its construction until Release, at most 30 s.
class CLockHolder {
 public:
  explicit CLockHolder(const std::string& path);
  ~CLockHolder() { Release(); }
  bool Holds() const { return m_pid > 0; }
  void Release();

 private:
  int m_pid = -1;
  int m_input = -1;
};

// Every text a window and its children show: titles, labels, tab names,
// column headers, list entries and tool tips.
std::vector<std::string> WindowTexts(wxWindow& window);
// Those of `texts` that are the French of the suite's shared windows (the
// designer's and the tools' French string tables, where they differ from
// their English) or the toolkit's French buttons.
std::vector<std::string> FrenchAmong(const std::vector<std::string>& texts);

void PrepareProfile();

// The tests on the bundled sample share these.
// A copy of the bundled sample at `path` with its fieldwork's interviews;
// `adjust` changes its questionnaire before it is saved. Under
// ASSERT_NO_FATAL_FAILURE: a copy that cannot be made fails the test.
void MakeSampleCopy(const std::string& path, const std::function<void(CQuestionnaire&)>& adjust = {});
// The sample's interviewer as the clerk of the program's settings.
void BeTheSampleInterviewer();
// What a command prints on its standard output.
std::string PrintedBy(const std::string& command);
// A file's bytes, to compare it before and after.
std::string FileBytes(const std::string& path);
// Answers the next "Version of the interview" (a new interview on a survey
// with versions) as a clerk: the version at `index` in the list, or Cancel (-1).
void AnswerVersion(int index);
// Runs the main dialog over `path`; `drive` works it, then it is closed.
void RunMain(const std::string& path, const std::function<void(nuvtest::CDialogUser&, nuvraentry::CNuvraEntryDlg&)>& drive);

}  // namespace entrygui
