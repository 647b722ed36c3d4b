/*
 * Reads survey files, keeps one open as the current document with its data, and runs the
 * operations that concern a whole file: deleting interviews, checking, repairing, compacting,
 * exporting and recovering. Open builds its parts in locals and hands them to the members at the
 * end; the other methods work from those members. Deleting from a survey file resets the inverted
 * copy, and Compact gives up the document's hold on the file while it works. The free functions
 * compare questionnaires and turn the tables a repair reports into labels, then into text for the
 * user.
 */
#include "tools/app/ToolsDocument.h"
#include "platform/ui/FileCases.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>

#include "nuvcmn/Liste.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/strings/StringTable.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/NumberEntryCodes.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {

namespace fs = std::filesystem;

bool IsSurveyFileName(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // Takes unsigned char because tolower is undefined for negative values, which a plain char may
  // hold for an accented letter.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".qes" || ext == ".qex";
}

bool IsSameSurveyFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the files themselves and needs them to exist. When it cannot answer or says no, the
  // spellings decide, so dir/../b.qes and B.QES match even before either is created.
  if (fs::equivalent(a, b, ec) && !ec) return true;
  // Otherwise the spellings, case aside, after `..` and links are resolved.
  auto normal = [](const std::string& p) {
    std::error_code e;
    std::string s = fs::weakly_canonical(fs::absolute(p, e), e).string();
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  return normal(a) == normal(b);
}

bool ReadToolsQuestionnaire(CQuestionnaire& q, const std::string& path, std::string& error) {
  // The reader is a static setting of the class, so it is set before Read is called.
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  CInvertedDB::SettleSurveySwap(path);  // a replacement killed part-way ends before the read
  // A failed Read is an error here only with a code up to 8; with a higher one the questionnaire
  // is accepted as read.
  if (!q.Read(path, true, true, true, true, false, 1, kToolsLanguage, true) && q.GetLastErrorCode() <= 8) {
    error = q.GetLastError().empty() ? path : q.GetLastError();
    return false;
  }
  return true;
}

// Finds parents from the levels alone: the parent is the latest earlier question one level up, and
// -1 means a root. Levels below 1 count as 1. Levels 1, 2, 2, 1, 2 give parents -1, 0, 0, -1, 3.
std::vector<int> TreeParents(const CQuestionnaire& q) {
  std::vector<int> parents, lastAtLevel;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const int level = std::max<int>(1, q.GetQuestion(i).GetLevel());
    int parent = -1;
    if (level >= 2 && static_cast<std::size_t>(level - 2) < lastAtLevel.size()) parent = lastAtLevel[level - 2];
    parents.push_back(parent);
    // Skipped levels are filled with -1: a question at level 3 right after a first one at level 1
    // becomes a root itself and leaves a gap at level 2.
    if (lastAtLevel.size() < static_cast<std::size_t>(level)) lastAtLevel.resize(level, -1);
    lastAtLevel[level - 1] = i;
  }
  return parents;
}

namespace {

std::vector<std::int32_t> LoopsOf(const CQuestionnaire& q, int index) {
  CListe loops;
  q.IsQuestionInLoop(index, loops);
  return std::vector<std::int32_t>(loops.begin(), loops.end());
}

}  // namespace

// Compares by position, not by shortcut, so one inserted question shifts the ones after it and
// they are compared with their neighbours. An empty result means no difference was found.
std::vector<std::string> CompareQuestionnaires(const CQuestionnaire& first, const CQuestionnaire& second) {
  std::vector<std::string> lines;
  // Questions the second has beyond the first show only through this line, since the loop runs
  // over the first.
  if (first.GetNbreQuestion() != second.GetNbreQuestion()) lines.push_back(ToolsText(61502));
  for (int i = 0; i < first.GetNbreQuestion(); ++i) {
    const CQuestion& q1 = first.GetQuestion(i);
    if (i >= second.GetNbreQuestion()) {
      lines.push_back(ToolsText(61555, {q1.GetShortcut()}));
      continue;
    }
    const CQuestion& q2 = second.GetQuestion(i);
    const std::vector<std::string> names{q1.GetShortcut(), q2.GetShortcut()};
    // A pair of different kinds is reported once and left, as comparing their counts would mean
    // little. For chapters the question type is not looked at.
    if (q1.GetTypeElement() != q2.GetTypeElement() ||
        (!q1.EstChapitre() && q1.GetTypeQuestion() != q2.GetTypeQuestion())) {
      lines.push_back(ToolsText(61503, names));
      continue;
    }
    if (q1.GetNbreModalite() > 0) {
      if (q1.GetNbreModalite() != q2.GetNbreModalite()) lines.push_back(ToolsText(61505, names));
      if (q1.GetNbMaxReponse() != q2.GetNbMaxReponse()) lines.push_back(ToolsText(61504, names));
    }
    // The lists are compared in order, so the same loops nested differently count as a difference.
    if (LoopsOf(first, i) != LoopsOf(second, i)) lines.push_back(ToolsText(61875, names));
  }
  return lines;
}

bool WriteComparisonReport(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return platform::files::WriteFileAtomic(path, platform::encoding::Utf8ToUtf16le(text), &error);
}

bool ReadQuestionnaireXmlFile(const std::string& path, CQuestionnaire& q, std::string& error) {
  std::string bytes;
  if (!platform::files::ReadFile(path, bytes, &error)) {
    error = path + ": " + error;
    return false;
  }
  const std::string text = MacroFileText(bytes);
  std::size_t characters = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the others counts
  // characters.
  for (const unsigned char c : text) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  // A whole file with two bytes per character yields about half its byte count, less a margin of
  // 20 here. For 1000 bytes the half is 500: 479 characters are refused, 480 pass. A null
  // character inside the text is refused too.
  const bool tooShort = characters + 20 < bytes.size() / 2 || text.find('\0') != std::string::npos;
  CMarkup xml;
  // Text cut short, text that is not XML and XML that is not a questionnaire all end in the same
  // message.
  if (tooShort || !xml.SetDoc(text) || !q.FromXML(xml)) {
    error = ToolsText(61551);
    return false;
  }
  return true;
}

bool CreateSurveyFile(const std::string& path, CQuestionnaire& q, std::string& error) {
  CDBStructure db(path);
  // The database is created in the questionnaire's own file version and then filled through the
  // same object; a failed creation skips the save.
  if (!db.CreateDatabase(q.GetFileVersion()) || !db.DoSaveQuestionnaire(q)) {
    error = db.GetLastError();
    return false;
  }
  return true;
}

CToolsDocument::CToolsDocument() = default;
CToolsDocument::~CToolsDocument() = default;

bool CToolsDocument::Open(const std::string& path, std::string& error) {
  error.clear();
  // A name with another extension gives false with error empty, unlike a failed read, so the
  // caller can tell the two apart.
  if (!IsSurveyFileName(path)) return false;
  // Taken before the read and kept with the document. If the read fails the local lets it go, and
  // the survey opened earlier is untouched.
  auto hold = std::make_unique<platform::jet::OpenFileHold>(path);
  auto q = std::make_unique<CQuestionnaire>();
  if (!ReadToolsQuestionnaire(*q, path, error)) return false;
  // Surveys imported before numbers kept their entry codes are mended here.
  MendNumberEntryCodes(*q, path);
  q->PreparerSaisie();
  // The name test above leaves .qes and .qex only, so a four-character extension ending in x, in
  // either case, is the exchange form and gives source type 1.
  const bool exchange = fs::path(path).extension().string().size() == 4 &&
                        std::tolower(static_cast<unsigned char>(path.back())) == 'x';
  auto data = std::make_unique<CToolsData>(q.get(), path, exchange ? 1 : 0);
  data->SetCurrentLanguage(kToolsLanguage);
  m_actions.clear();
  m_recording = false;
  // Data is replaced before the questionnaire: the old CToolsData was given a bare pointer to the
  // old questionnaire, which must still be alive while that data is destroyed.
  m_data = std::move(data);
  m_questionnaire = std::move(q);
  m_path = path;
  m_hold = std::move(hold);
  return true;
}

int CToolsDocument::GetSourceType() const { return m_data ? m_data->GetSourceType() : -1; }

bool CToolsDocument::DeleteAllInterviews(std::string& error) {
  const int type = GetSourceType();
  if (type != CToolsData::questionnaireFile && type != CToolsData::inverted) {
    error = ToolsText(61860);
    return false;
  }
  std::string why;
  auto store = m_data->CreateStructure(&why);
  // Only the survey file's store is opened here; the inverted one is used as CreateStructure
  // returns it.
  if (!store || (type == CToolsData::questionnaireFile && !store->Open(false))) {
    // Without a store there is no object to ask, so the reason comes from why.
    error = store ? store->GetLastError() : why;
    return false;
  }
  if (!store->DeleteAllInterviews(*m_questionnaire)) {
    error = store->GetLastError();
    return false;
  }
  // Releases the store before the inverted copy is reset.
  store.reset();
  // The inverted copy would still hold the deleted interviews.
  if (type == CToolsData::questionnaireFile) m_data->ResetInvertedDB();
  return true;
}

bool CToolsDocument::DeleteIncompleteInterviews(int& deleted, int& left, std::string& error) {
  deleted = left = 0;
  if (!m_data) return false;
  std::string why;
  auto store = m_data->CreateStructure(&why);
  if (!store || !store->Open(false)) {
    error = store ? store->GetLastError() : why;
    return false;
  }
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store->GetInterviewIds(ids, seeds, agents, completed)) {
    error = store->GetLastError();
    return false;
  }
  bool ok = true;
  // Stops at the first refusal, yet both counts stay true: with 10 interviews, 4 of them
  // incomplete, a failure on the third deletion gives deleted 2 and left 8.
  for (std::size_t i = 0; i < ids.size() && ok; ++i) {
    if (i < completed.size() && completed[i]) continue;
    ok = store->DeleteInterview(ids[i], *m_questionnaire);
    if (ok) ++deleted;
  }
  // Read before the reset below, which destroys the object holding the text.
  if (!ok) error = store->GetLastError();
  store.reset();
  // The copy beside the file goes stale; the inverted store itself stays.
  if (deleted > 0 && GetSourceType() == CToolsData::questionnaireFile) m_data->ResetInvertedDB();
  left = static_cast<int>(ids.size()) - deleted;
  return ok;
}

// A negative lost means rows are missing in unknown number, as RepairLossText words it, hence the
// test for other than zero. Refused rows count as lost too.
bool RepairLostRows(const std::vector<platform::jet::Database::RepairedTable>& tables) {
  for (const auto& t : tables)
    if (t.lost != 0 || t.refused > 0) return true;
  return false;
}

std::string RepairLossText(const std::vector<platform::jet::Database::RepairedTable>& lost,
                           const std::map<std::string, std::string>& labels) {
  std::string text;
  for (const auto& t : lost) {
    const auto label = labels.find(t.table);
    const std::string name = label == labels.end() ? t.table : label->second;
    // The text is built from the inside out: each message below takes the previous part as its
    // argument, so the order of the steps fixes the wording. A table with 120 rows kept, 3 lost
    // and 2 moved gets 61904 first, then 66700 around it.
    std::string part = !RepairLostRows({t}) ? name
                       : t.lost >= 0    ? ToolsText(61904, {name, std::to_string(t.kept), std::to_string(t.lost)})
                                        : ToolsText(61905, {name, std::to_string(t.kept)});
    if (t.moved > 0) part = ToolsText(66700, {part, std::to_string(t.moved)});
    if (t.recoded > 0) part = ToolsText(66701, {part, std::to_string(t.recoded)});
    if (!t.lostKeys.empty()) {
      std::string ids;
      for (const auto& k : t.lostKeys) ids += (ids.empty() ? "" : " ") + k;
      part = ToolsText(61906, {part, ids});
    }
    text += (text.empty() ? "" : "; ") + part;
  }
  return text;
}

std::map<std::string, std::string> RepairLossLabels(
    const CQuestionnaire& q, const std::string& path,
    const std::vector<platform::jet::Database::RepairedTable>& lost) {
  std::map<std::string, std::string> labels;
  if (lost.empty()) return labels;
  try {
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    for (const auto& t : lost) {
      if (!db.TableExists(t.table)) continue;
      int keys = 0;
      std::set<int> questions;
      for (const auto& f : db.GetTableDef(t.table).fields) {
        std::int32_t id = 0;
        int k = 0, index = -1;
        // Fields whose names do not parse, or whose question is not in this questionnaire, add
        // nothing.
        if (nuv::qes::ParseFieldName(f.name, id, k) && q.FindQuestionById(id, index) && index >= 0)
          questions.insert(index);
        // Leaves in keys the highest numbered key field of the table: with KeyName(1) and
        // KeyName(2) present it is 2, and more than one key is what marks a loop's table below.
        for (int i = 1; i <= 16; ++i)
          if (platform::jet::SameName(f.name, nuv::qes::KeyName(i))) keys = std::max(keys, i);
      }
      // With no known question the table gets no label, and RepairLossText falls back on its own
      // name.
      if (questions.empty()) continue;
      // A loop's table: its rows are the loop's turns, named by the loop.
      int loop = -1;
      if (keys > 1)
        for (int index : questions) {
          // The first question that lies in a loop decides, and the first loop in its list names
          // the table.
          CListe loops;
          if (q.IsQuestionInLoop(index, loops)) {
            loop = loops.front();
            break;
          }
        }
      if (loop >= 0) {
        labels[t.table] = ToolsText(61909, {t.table, q.GetQuestion(loop).GetShortcut()});
      } else {
        std::string names;
        for (int index : questions) names += (names.empty() ? "" : " ") + q.GetQuestion(index).GetShortcut();
        labels[t.table] = ToolsText(61908, {t.table, names});
      }
    }
  } catch (const platform::jet::JetError&) {
    // The tables' own names then.
  }
  return labels;
}

// Gives the first free name beside the file: enquete.endommage.qes, then enquete.endommage2.qes,
// and so on. Nothing is created, so the name is only free at the moment of the call.
std::string DamagedCopyName(const std::string& path) {
  const fs::path p(path);
  const std::string stem = (p.parent_path() / p.stem()).string(), ext = p.extension().string();
  std::string name = stem + ".endommage" + ext;
  std::error_code ec;
  for (int n = 2; fs::exists(name, ec); ++n) name = stem + ".endommage" + std::to_string(n) + ext;
  return name;
}

std::string CompactionReport(const std::vector<platform::jet::Database::RepairedTable>& lost,
                             const std::map<std::string, std::string>& labels, const std::string& keptAs) {
  // The tests go from nothing to report, through a copy kept with no table named and tables
  // changed without losing rows, to rows lost. Each relies on the ones before it.
  if (keptAs.empty() && lost.empty()) return ToolsText(61506);
  if (lost.empty()) return ToolsText(61910, {keptAs});
  if (!RepairLostRows(lost)) return ToolsText(66702, {RepairLossText(lost, labels), keptAs});
  return ToolsText(61903, {RepairLossText(lost, labels), keptAs});
}

std::string DamageWords(const std::string& finding) {
  // A text that is not UTF-8 is the check's own finding; the rest are
  // SQLite's lines about the file's pages.
  const std::string text = "text not UTF-8 in ";
  // Searching backwards from position 0 can only match at the start, so this is a prefix test;
  // what follows the prefix goes into the message.
  if (finding.rfind(text, 0) == 0) return ToolsText(66705, {finding.substr(text.size())});
  return ToolsText(66704);
}

platform::jet::Database::RepairProgressHook RepairProgressOn(nuvratools::IProgress* progress) {
  // No progress gives an empty hook. Otherwise the hook keeps the bare pointer, which must stay
  // valid until the repair ends.
  if (!progress) return {};
  return [progress](const platform::jet::Database::RepairProgress& p) {
    const std::string read = std::to_string(p.pagesRead);
    progress->SetText(p.compacting       ? ToolsText(66708, {read})
                      : p.table.empty() ? ToolsText(66706, {read})
                                        : ToolsText(66707, {p.table, read}));
    progress->AllowCancel(p.stoppable);
    // (The reads the work is expected to take are a guess: the bar stops
    // short of its end until the work ends.)
    const std::int64_t expected = std::max<std::int64_t>(p.expected, 1);
    progress->SetRange(0, 1000);
    // 50 pages read of 200 expected give 250 on the scale of 1000. The minimum of 1 above avoids a
    // division by zero, and a low guess stops at 990.
    progress->SetPos(static_cast<int>(std::min<std::int64_t>(p.pagesRead * 1000 / expected, 990)));
    // False asks the repair to stop; RepairFailure recognises the resulting kCancelled by asking
    // progress again.
    return !progress->IsCancelRequested();
  };
}

// What a failed repair or compaction tells the user.
static std::string RepairFailure(const platform::jet::JetError& e, const std::string& path,
                                 nuvratools::IProgress* progress) {
  // Annuler: the survey is as it was.
  if (e.Case() == platform::jet::FailCase::kCancelled && progress && progress->IsCancelRequested())
    return ToolsText(66709, {path});
  // Cases with a more precise cause, such as a file held by another program, get the message that
  // can name the holder. The plain failed-repair text is left for kOther and kDamaged.
  if (e.Case() != platform::jet::FailCase::kOther && e.Case() != platform::jet::FailCase::kDamaged) {
    const bool french = platform::ui::ProgramSpeaksFrench();
    return platform::ui::FileFailureMessage(french, e.Case(), path, e.Holder(),
                                            french ? platform::jet::texts::FrenchDescription(e) : e.Description());
  }
  return ToolsText(61901, {platform::jet::texts::FrenchDescription(e)});
}

bool RepairUnopenedSurvey(const std::string& path, std::string& report, std::string& error,
                          nuvratools::IProgress* progress) {
  const std::string keep = DamagedCopyName(path);
  try {
    const auto lost = platform::jet::Database::RepairAndCompactReporting(path, nuv::qes::KeyName(1), keep,
                                                                         RepairProgressOn(progress));
    std::map<std::string, std::string> labels;
    CQuestionnaire q;
    std::string why;
    // The repaired survey is read only to name the tables. If that fails the labels stay empty,
    // the report uses the tables' own names, and the repair still counts as done.
    if (!lost.empty() && ReadToolsQuestionnaire(q, path, why)) labels = RepairLossLabels(q, path, lost);
    std::error_code ec;
    // The name was free before the repair, so a file found there now is the damaged copy it kept.
    report = CompactionReport(lost, labels, fs::exists(keep, ec) ? keep : std::string());
  } catch (const platform::jet::JetError& e) {
    error = RepairFailure(e, path, progress);
    return false;
  }
  return true;
}

// False also covers the cases where nothing could be checked: no open document, another source
// type, or a file held elsewhere. In the last, refused receives the reason if the caller passed
// it.
bool CToolsDocument::FindDamage(std::string& finding, bool quick, std::string* refused) const {
  finding.clear();
  if (!IsOpen() || GetSourceType() != CToolsData::questionnaireFile) return false;
  try {
    // (The full check reads a copy: another program's commit need not wait for it.)
    finding = quick ? platform::jet::Database::CheckIntegrity(m_path, true)
                    : platform::jet::Database::CheckIntegrityOfCopy(m_path);
  } catch (const platform::jet::JetError& e) {
    // Another program's lock is no damage; the caller names it.
    if (e.Case() == platform::jet::FailCase::kHeld || e.Case() == platform::jet::FailCase::kCancelled) {
      if (refused) *refused = RepairFailure(e, m_path, nullptr);
      return false;
    }
    // Any other failure of the check is itself the finding, so a file too damaged to be checked
    // returns true.
    finding = platform::jet::texts::FrenchDescription(e);
  }
  return !finding.empty();
}

bool CToolsDocument::Compact(std::string& error,
                             std::vector<platform::jet::Database::RepairedTable>* lost,
                             std::string* keptAs, nuvratools::IProgress* progress,
                             const std::function<bool(const std::string& finding)>& askRepair) {
  if (keptAs) keptAs->clear();
  if (!IsOpen()) return false;
  if (GetSourceType() != CToolsData::questionnaireFile || !platform::files::FileExists(m_path)) {
    error = ToolsText(61860);
    return false;
  }
  bool declined = false;
  try {
    // The check runs first: damage is repaired before the compaction, and a
    // file the check still fails is reported, never passed for repaired.
    // Written beside the survey, which is replaced only by a whole copy.
    // The interview a lost row belonged to: its first key, where an index
    // of the damaged file still holds it.
    // The damaged file is kept beside, as it was.
    const std::string keep = DamagedCopyName(m_path);
    // The compaction needs the file alone; the tab holds it again after.
    m_hold.reset();
    // The destructor takes the hold again however the block is left. On an exception it runs
    // before the catch below, so the document holds its file again while the failure is worded.
    struct SHoldAgain {
      CToolsDocument& doc;
      ~SHoldAgain() { doc.m_hold = std::make_unique<platform::jet::OpenFileHold>(doc.m_path); }
    } holdAgain{*this};
    // The user is asked as FindDamage finds: a check that fails, other than
    // by a lock, is told as damage.
    platform::jet::Database::RepairQuestion ask;
    // Without askRepair the question stays empty, and the user is not consulted.
    if (askRepair)
      ask = [&](const std::string& finding, const platform::jet::JetError* failure) {
        // A lock or a cancel is no sign of damage, so the user is not asked and declined stays
        // false; the answer lets the work go on.
        if (failure &&
            (failure->Case() == platform::jet::FailCase::kHeld || failure->Case() == platform::jet::FailCase::kCancelled))
          return true;
        declined = !askRepair(failure ? platform::jet::texts::FrenchDescription(*failure) : finding);
        return !declined;
      };
    auto tables = platform::jet::Database::RepairAndCompactReporting(m_path, nuv::qes::KeyName(1), keep,
                                                                     RepairProgressOn(progress), ask);
    std::error_code ec;
    if (keptAs && fs::exists(keep, ec)) *keptAs = keep;
    if (lost) *lost = std::move(tables);
  } catch (const platform::jet::JetError& e) {
    // The user's refusal also arrives as an exception. It returns false without setting error,
    // since there is no failure to tell.
    if (declined) return false;
    // A survey another program holds (or one that cannot be written) is
    // not a failed repair: it says so, and the repair can be run again.
    error = RepairFailure(e, m_path, progress);
    return false;
  }
  return true;
}

bool CToolsDocument::ExportQuestionnaireXml(const std::string& path, std::string& error) const {
  if (!IsOpen()) return false;
  const std::string text =
      m_questionnaire->GetQuestionsAsXMLText(true, false, CQuestionnaire::kXmlDeclaration);
  std::string why;
  // The two leading bytes are the UTF-16LE byte-order mark, added here because the conversion is
  // given only the text.
  if (!platform::files::WriteFileAtomic(path, "\xFF\xFE" + platform::encoding::Utf8ToUtf16le(text), &why)) {
    error = ToolsText(61900, {path, why});
    return false;
  }
  return true;
}

bool CToolsDocument::RecoverInterview(const std::string& path, std::string& error) const {
  if (!IsOpen()) return false;
  CMasqueSaisie engine(m_questionnaire.get());
  if (!engine.Read(path)) {
    error = engine.GetLastError().empty() ? path : engine.GetLastError();
    return false;
  }
  const int n = engine.GetNbreReponse();
  const int p = engine.m_currentPosition;
  // Goes to the recorded position when it lies strictly inside the answers, else to their end:
  // with 12 answers, position 7 gives 7, while 0, 12 or 15 gives 12.
  engine.Reculer(p > 0 && p < n ? p : n);
  // Beside the file read, not wherever the program was started.
  engine.SetDirectory(fs::path(path).parent_path().string());
  // Must follow SetDirectory, which decides where the recovered interview is written.
  if (!engine.Save(0)) {
    error = engine.GetLastError().empty() ? path : engine.GetLastError();
    return false;
  }
  return true;
}

bool CToolsDocument::CheckOtherSurvey(const std::string& other, std::string& error) const {
  // Refuses the open survey under any spelling IsSameSurveyFile recognises; whether the other file
  // exists or can be read is not checked here.
  if (IsSameSurveyFile(other, m_path)) {
    error = ToolsText(61446);
    return false;
  }
  return true;
}

void CToolsDocument::AddMacroAction(std::unique_ptr<CToolsMacroAction> action) {
  // Takes ownership and drops a null, so m_actions gains no empty entry. The recording flag is not
  // tested: that is left to the caller.
  if (action) m_actions.push_back(std::move(action));
}

}  // namespace nuvratools
