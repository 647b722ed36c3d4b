// Each question's time per interview, and every interview as an interview
// data file in a folder.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <unistd.h>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {

namespace {

// UTF-8 text in the ANSI code page; a character it lacks becomes "?".
std::string ToAnsi(std::string_view utf8) {
  std::string out;
  // The loop below runs only for text this call refuses as a whole.
  if (platform::encoding::Utf8ToAnsi(utf8, out)) return out;
  out.clear();
  const std::string clean = platform::encoding::SanitiseUtf8(utf8);
  std::size_t pos = 0;
  char32_t cp = 0;
  while (pos < clean.size()) {
    // start and pos cut out the bytes of one character at a time. Of three characters whose middle
    // one cannot be converted, the first and third are kept with "?" between them.
    const std::size_t start = pos;
    if (!platform::encoding::NextCodePoint(clean, pos, cp)) break;
    std::string one;
    out += platform::encoding::Utf8ToAnsi(std::string_view(clean).substr(start, pos - start), one) ? one : "?";
  }
  return out;
}

}  // namespace

// Writes a header and one tab-separated row per id, in the order of ids. An interview that cannot
// be read ends the export with an error, whereas ExportInterviewFiles counts it and goes on.
bool CMergeSurvey::ExportTiming(const CToolsData& source, const std::string& path,
                                const std::vector<std::int32_t>& ids, const std::string& idShortcut) {
  CQuestionnaire& q = *source.GetQuestionnaire();
  std::string why;
  auto store = source.CreateStructure(&why);
  if (!store || !store->Open(true)) return Fail(store ? store->GetLastError() : why);
  ReadEachInterviewOnce(*store);
  // A negative index means no identifying question: the first column is then headed "Seed" and
  // holds each interview's seed.
  const int idIndex = idShortcut.empty() ? -1 : q.FindQuestionByShortcut(idShortcut);
  const int count = q.GetNbreQuestion();
  // Written beside the chosen name and renamed once whole: a failure leaves
  // no half file under it.
  const std::string beside = path + "." + std::to_string(getpid()) + ".tmp";
  std::ofstream out(beside, std::ios::binary | std::ios::trunc);
  if (!out) return Fail("Ne peut pas créer le fichier " + path);
  // Deletes the temporary file on each early return below, cancel included, unless keep was set.
  // Its path member is the temporary name, not the export's own path.
  struct SRemove {
    const std::string& path;
    bool keep = false;
    ~SRemove() {
      if (!keep) platform::files::RemoveFile(path);
    }
  } removeBeside{beside};
  // The header waits in text and is written together with the first row.
  std::string text = idIndex >= 0 ? ToAnsi(idShortcut) : std::string("Seed");
  text += "\tInterviewTiming";
  for (int i = 0; i < count; ++i) text += "\t" + ToAnsi(q.GetQuestion(i).GetShortcut()) + ".tim";
  text += "\r\n";
  if (m_progress) {
    m_progress->SetText("Question timing");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  std::vector<std::int64_t> times(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(&q);
    if (!store->ReadMasque(m, ids[i], false))
      return Fail(ToolsText(64310, {std::to_string(ids[i]), store->GetLastError()}));
    // The vector is reused for each interview, so the sums of the one before must be cleared.
    std::fill(times.begin(), times.end(), 0);
    std::int64_t total = 0;
    for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
      const CReponse& r = m.GetReponse(slot);
      const int qi = r.GetQuestionIndex();
      // Skipped answers count neither in their question's column nor in the total, so the total
      // equals the sum of the columns.
      if (qi < 0 || qi >= count || r.GetDuration() <= 0) continue;
      // Answers to the same question add up. With three questions, durations 12 and 8 on the first
      // and 5 on the last give a total of 25 and the columns 20, 0 and 5.
      times[static_cast<std::size_t>(qi)] += r.GetDuration();
      total += r.GetDuration();
    }
    if (idIndex >= 0) {
      const int slot = m.TrouverCodeQuestion(q.GetQuestion(idIndex).GetCodeQuestion(), 2, -1);
      // An interview without this answer leaves its first column empty; the tab written before the
      // total keeps the other columns in place.
      if (slot >= 0) {
        // A tab or line end in the answer would shift the columns.
        std::string id = ToAnsi(m.GetReponse(slot).GetReponse());
        for (char& c : id)
          if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        text += id;
      }
    } else {
      text += std::to_string(m.GetSeed());
    }
    text += "\t" + std::to_string(total);
    for (const std::int64_t t : times) text += "\t" + std::to_string(t);
    text += "\r\n";
    out << text;
    text.clear();
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(i));
      if (m_progress->IsCancelRequested()) return Fail("Export annulé.");
    }
    if (i % 20 == 0) PumpMessages();
  }
  // With no ids the loop never ran and the header is still held here; otherwise text is already
  // empty.
  out << text;
  out.flush();
  out.close();
  std::string error;
  // A stream keeps its failed state, so this one test after closing covers the writes, the flush
  // and the close. A failure skips the rename and leaves the chosen name as it was.
  if (!out || !platform::files::ReplaceFile(beside, path, &error))
    return Fail("Ne peut pas créer le fichier " + path + (error.empty() ? std::string() : ": " + error));
  // Set only after the rename, so that a failed one still has its temporary file deleted.
  removeBeside.keep = true;
  return true;
}

// Saves each interview under a name made from its number and completed state. Interviews that fail
// are counted and noted in ExportReport.txt, and the method still returns true.
bool CMergeSurvey::ExportInterviewFiles(const CToolsData& source, const std::string& folder, std::string& summary) {
  CQuestionnaire& q = *source.GetQuestionnaire();
  std::string why;
  auto store = source.CreateStructure(&why);
  if (!store || !store->Open(true)) return Fail(store ? store->GetLastError() : why);
  ReadEachInterviewOnce(*store);
  if (!platform::files::FolderExists(folder)) return Fail("Le répertoire n'existe pas : " + folder);
  q.SetTemporaryPath(folder);
  // Parallel lists: the same position in all four describes the same interview.
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  // An id list that cannot be read is said, not taken for an empty survey.
  if (!store->GetInterviewIds(ids, seeds, agents, completed))
    return Fail("Les interviews ne peuvent pas être lues : " + store->GetLastError());
  // A copy is sorted because seeds must stay in step with ids and completed.
  std::vector<std::int32_t> sorted = seeds;
  std::sort(sorted.begin(), sorted.end());
  // Seeds serve as file numbers only when no two are equal, since a repeated one would give two
  // interviews the same name. Seeds 7, 9, 7 sort to 7, 7, 9, so the files are numbered 1, 2, 3
  // instead.
  const bool bySeed = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  if (m_progress) {
    m_progress->SetText("Exportation des interviews");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  std::string report;
  int exported = 0, errors = 0;
  // Each file is written beside and renamed under its final name at once:
  // a kill never leaves a completed interview under the plain name, and the
  // plain file an earlier export left goes once the completed one is whole.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::int32_t number = bySeed ? seeds[i] : static_cast<std::int32_t>(i) + 1;
    CMasqueSaisie m(&q);
    m.SetDirectory(folder);
    if (!store->ReadMasque(m, ids[i], true)) {
      report += "Impossible de lire l'interview " + std::to_string(ids[i]);
      ++errors;
    } else if (!m.Save(platform::files::WithSeparator(folder) + CMasqueSaisie::DataFileName(number, completed[i] != 0))) {
      report += "Impossible d'écrire l'interview " + std::to_string(ids[i]);
      ++errors;
    } else {
      // Reached only after Save succeeded, so the plain file is not removed before its replacement
      // exists.
      if (completed[i])
        platform::files::RemoveFile(platform::files::WithSeparator(folder) + CMasqueSaisie::DataFileName(number, false));
      ++exported;
    }
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(i) + 1);
      // A cancel stops the loop but keeps the files already saved; the summary and the report then
      // cover the interviews handled so far.
      if (m_progress->IsCancelRequested()) break;
    }
  }
  summary = "Export terminé. " + std::to_string(exported) + " interviews - " + std::to_string(errors) + " erreurs";
  std::string error;
  if (!platform::files::WriteFileAtomic(platform::files::WithSeparator(folder) + "ExportReport.txt", report, &error))
    return Fail("Ne peut pas créer le fichier ExportReport.txt: " + error);
  return true;
}

}  // namespace nuvratools
