// Where incomplete interviews stopped: the drop-out rule and its report.
#include <algorithm>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/files/Files.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {
namespace {

// UTF-16LE without a signature.
std::string Utf16(const std::string& text) {
  // Encoding an empty text yields just the frame in front of the content, so its size is where
  // real text starts. It is worked out once.
  static const std::size_t frame = CQuestionnaire::EncodeXMLFile("").size();
  return CQuestionnaire::EncodeXMLFile(text).substr(frame);
}

// A time that is not valid gives an empty cell, which keeps the columns of the row in place.
std::string Time(const CInterviewTime& t) {
  return t.m_status == CInterviewTime::valid ? CMasqueSaisie::FormatDate(t.m_date) : std::string();
}

bool EndsWithCsv(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // accented letters can have. "Report.CSV" counts as csv.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".csv";
}

}  // namespace

// Returns the position of the question where the interview stopped, or the number of questions
// when no stop is found. The slots are walked in order, and a doubtful stop is only remembered
// until later slots confirm or cancel it.
int CMergeSurvey::FindDropOutQuestion(const CMasqueSaisie& interview) {
  const CQuestionnaire& q = *interview.GetQuestionnaire();
  int remembered = -1;
  for (int s = 0; s < interview.GetNbreReponse(); ++s) {
    const CReponse& r = interview.GetReponse(s);
    const int index = r.m_questionIndex;
    if (index < 0 || index >= q.GetNbreQuestion()) continue;
    const CQuestion& question = q.GetQuestion(index);
    if (!question.m_visible) {
      // Skips the hidden question's children too. From slot 5 with three children, s becomes 8 and
      // the loop goes on at slot 9.
      s += r.m_childCount;
      continue;
    }
    if (r.m_state == CReponse::kNotReached) {
      if (question.EstQuestion()) {
        // An unreached question that is not open settles the matter: the stop is here, or at the
        // earlier candidate if there is one.
        if (question.GetTypeQuestion() != nuv::kTypeOpen)
          return remembered >= 0 ? remembered : index;
        // An unreached open question is only a candidate, since a later answer with time spent on
        // it shows that the interview went on.
        if (r.m_duration == 0 && remembered < 0) remembered = index;
      } else if (question.EstChapitre() && question.m_display) {
        // Time spent on a displayed chapter proves it was passed, so earlier candidates are
        // dropped.
        if (r.m_duration != 0)
          remembered = -1;
        else if (remembered < 0)
          remembered = index;
      }
    } else if ((r.m_state == CReponse::kAnswered || r.m_state == CReponse::kStored) &&
               r.m_duration > 0) {
      // If question 4 is an unreached open one and question 5 was answered with a duration of 12,
      // the candidate 4 is dropped here.
      remembered = -1;
    }
  }
  return remembered >= 0 ? remembered : q.GetNbreQuestion();
}

// detail 1 lists the interviews under each question, 2 lists them in one table at the end. An
// empty logPath means no routing log. completed runs parallel to ids and may be shorter.
bool CMergeSurvey::AnalyseIncompletes(const CToolsData& source, const std::string& reportPath,
                                      const std::string& logPath,
                                      const std::vector<std::int32_t>& ids,
                                      const std::vector<std::uint8_t>& completed, int detail,
                                      bool completesSummary, bool checkCompleted) {
  std::string why;
  auto store = source.CreateStructure(&why);
  if (!store) return Fail(why);
  if (!store->Open(true)) return Fail(store->GetLastError());
  CQuestionnaire& q = *source.GetQuestionnaire();
  const int questions = q.GetNbreQuestion();
  const char separator = EndsWithCsv(reportPath) ? ',' : '\t';
  // Headers are written with tabs and converted here, so they match the separator of the data
  // rows.
  const auto header = [separator](std::string text) {
    if (separator != '\t') std::replace(text.begin(), text.end(), '\t', separator);
    return text;
  };
  const auto join = [separator](const std::vector<std::string>& pieces) {
    return CStaticTools::WriteStringSeparatorString(pieces, separator) + "\r\n";
  };
  if (m_progress) {
    m_progress->SetText("Analyse des incomplets");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  // The extra last entry counts interviews with no stop, which is the index FindDropOutQuestion
  // returns for them.
  std::vector<int> counts(static_cast<std::size_t>(questions) + 1, 0);
  std::vector<std::string> details(detail == 1 ? static_cast<std::size_t>(questions) : 0);
  std::string incompleteList, log;
  const bool inverted = source.GetSourceType() == CToolsData::inverted;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // An interview flagged as completed is counted without being read, and gets no log row, unless
    // the store is inverted or checkCompleted asks for a real check.
    if (i < completed.size() && completed[i] && !inverted && !checkCompleted) {
      ++counts.back();
      continue;
    }
    CMasqueSaisie interview(&q);
    if (!store->ReadMasque(interview, ids[i], false))
      return Fail("Interview " + std::to_string(ids[i]) + ": " + store->GetLastError());
    const int p = FindDropOutQuestion(interview);
    ++counts[static_cast<std::size_t>(p)];
    const std::string id = std::to_string(ids[i]);
    if (detail == 1 && p < questions)
      details[static_cast<std::size_t>(p)] +=
          join({id, Time(interview.GetStartTime()), Time(interview.GetEndTime())});
    if (detail == 2 && p < questions)
      incompleteList += join({id, Time(interview.GetStartTime()), Time(interview.GetEndTime()),
                              q.GetQuestion(p).GetShortcut()});
    if (!logPath.empty()) {
      log += id + separator;
      // The log runs up to and including the stop. With 10 questions, a stop at 3 gives four
      // columns, and an interview without a stop gives ten, hence the cap.
      for (int k = 0; k <= std::min(p, questions - 1); ++k) {
        const int slot = interview.TrouverCodeQuestion(q.GetQuestion(k).GetCodeQuestion(), 2, -1);
        if (slot >= 0 && interview.GetReponse(slot).m_routingLog > 0)
          log += std::to_string(interview.GetReponse(slot).m_routingLog);
        // Written even when there is no value, so that each column stays under its question.
        log += separator;
      }
      log += "\r\n";
    }
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(i) + 1);
      // Cancelling returns before any file is written.
      if (m_progress->IsCancelRequested()) return Fail(ToolsText(64366));
    }
  }
  std::string report = header("Question\tNbr d'abandon\r\n");
  for (int k = 0; k < questions; ++k) {
    if (counts[static_cast<std::size_t>(k)] == 0) continue;
    report +=
        join({q.GetQuestion(k).GetShortcut(), std::to_string(counts[static_cast<std::size_t>(k)])});
    if (detail == 1) report += details[static_cast<std::size_t>(k)];
  }
  report += header("Completés\t" + std::to_string(counts.back()) + "\r\n");
  if (detail == 2)
    report += "\r\n" + header("ID\tDébut\tFin\tQuestion abandon\r\n") + incompleteList;
  if (completesSummary) {
    report += "\r\n" + header("Question\tCompleted\r\n");
    int remaining = static_cast<int>(ids.size());
    for (int k = 0; k < questions; ++k) {
      // Stops at hidden questions and chapters are subtracted too, although they get no row. With
      // 100 interviews, 5 stops at the first question and 3 at the second, the rows show 95 and
      // 92.
      remaining -= counts[static_cast<std::size_t>(k)];
      const CQuestion& question = q.GetQuestion(k);
      if (question.EstQuestion() && question.m_visible)
        report += join({question.GetShortcut(), std::to_string(remaining)});
    }
  }
  std::string logText;
  if (!logPath.empty()) {
    // The leading separator leaves the heading of the id column empty.
    logText += separator;
    for (int k = 0; k < questions; ++k) {
      std::string shortcut = q.GetQuestion(k).GetShortcut();
      // A separator inside a shortcut would shift the columns after it.
      std::replace(shortcut.begin(), shortcut.end(), separator, ' ');
      logText += shortcut + separator;
    }
    logText += "\r\n" + log;
    // With one path for both, the log goes at the end of the report, and the second write below is
    // skipped.
    if (logPath == reportPath) report += logText;
  }
  // Each file is written beside and renamed: a report is whole or absent.
  if (!platform::files::WriteFileAtomic(reportPath, Utf16(report), &why))
    return Fail(ToolsText(64321, {reportPath, why}));
  if (!logPath.empty() && logPath != reportPath &&
      !platform::files::WriteFileAtomic(logPath, Utf16(logText), &why))
    return Fail(ToolsText(64321, {logPath, why}));
  return true;
}

}  // namespace nuvratools
