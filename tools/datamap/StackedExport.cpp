/*
 * Turns a survey with loops into a flat one in which each record stands for one iteration of a
 * chosen loop, and reads and writes the definition of such an export. RunStackedExport cuts the
 * questionnaire down to what is needed and hands it to CStackedRun. That class first builds the
 * target questionnaire with its alignment tables, then walks the interviews, forming records and
 * copying answers through those tables. The result is built in a temporary store beside the
 * target, then renamed over it or exported to SPSS. Loops go by "chain" position: 0 is the chosen
 * level, the last its outermost loop.
 */
#include "tools/datamap/StackedExport.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "nuvcmn/Language.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/XMLTool.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datamap/DataMap.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

namespace {

using Pair = std::pair<std::int32_t, int>;  // item code, loop index

// The loops around a question, innermost first; the question itself is not among them.
// StackedLevelChain and the tail comparison in WriteInto both rest on this order.
std::vector<int> LoopsAround(const CQuestionnaire& q, int question) {
  CListe loops;
  q.IsQuestionInLoop(question, loops);
  std::vector<int> out;
  for (int i = 0; i < loops.GetSize(); ++i) out.push_back(loops.GetAt(i));
  return out;
}

bool EndsWithSav(const std::string& path) {
  if (path.size() < 3) return false;
  std::string tail = path.substr(path.size() - 3);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == "sav";
}

// Letters are folded byte by byte, so in the C locale only ASCII case is ignored: "Oui" equals
// "OUI", but an accented capital in UTF-8 differs from its small letter.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A loop's items as responses: its own, or 1..n for a counter loop.
struct SItem {
  std::int32_t code;
  std::string caption, entry;
};
// Entry codes are paired with the items by position. When there are fewer codes than items, the
// remaining items take their own code as text, so item 7 without an entry code gets "7".
std::vector<SItem> ItemsOf(const CQuestion& loop, std::uint32_t language) {
  std::vector<SItem> out;
  std::vector<std::string> entries;
  loop.GetStandardEntryCodes(entries, {}, {}, true);
  std::size_t k = 0;
  for (const auto& item : CDataMap::LoopItems(loop, language)) {
    out.push_back({item.code, item.caption, k < entries.size() ? entries[k] : std::to_string(item.code)});
    ++k;
  }
  return out;
}

// How a loop's items land on a chain loop's copy, and which position they feed.
struct STable {
  int position = 0;
  std::map<std::int32_t, std::int32_t> target;  // source item code -> response id of the chain copy
};

struct SSelected {
  int question = -1;
  int first = -1;  // its first copy in the target
  // Starts with one empty combination, not with none: a question under no expanded loop still gets
  // one copy, and BuildTarget has something to multiply by the first loop's items.
  std::vector<std::vector<Pair>> combinations{{}};
  std::vector<std::map<std::int32_t, std::int32_t>> translate;  // per copy: source code -> copy's code
};

// One output record of an interview. The key holds a target response id per chain position, 0
// where nothing is known. The entries are the iteration paths that led to this key, and answers
// are matched against them later.
struct SRecord {
  std::vector<std::int32_t> key;
  std::vector<std::vector<Pair>> entries;  // innermost first
};

class CStackedRun {
 public:
  CStackedRun(const CQuestionnaire& w, const SStackedDefinition& d) : m_w(w), m_def(d) {}
  int Run(const CToolsData& source, const std::string& target, std::string& error, IProgress* progress);

 private:
  void BuildTarget();
  void Align(int loop, int position);
  int WriteInto(const CToolsData& source, const std::string& path, std::string& error, IProgress* progress,
                std::vector<std::int32_t>* written);

  // Both references point at locals of RunStackedExport, which must outlive the run.
  const CQuestionnaire& m_w;
  const SStackedDefinition& m_def;
  std::vector<int> m_chain;
  CQuestionnaire m_target;
  // Response ids run on through the whole target and do not restart per question, so an id belongs
  // to one response of one copy.
  std::int32_t m_nextQuestion = 1, m_nextResponse = 1;
  CShortcutSet m_used;
  std::vector<int> m_chainCopy;                     // per chain position: target index
  std::map<int, std::map<std::int32_t, std::int32_t>> m_links;  // target index -> response id -> source code
  std::map<int, STable> m_tables;                   // loop index -> its alignment
  // Loops whose iterations open records: the level itself, plus aligned loops that may hold items
  // the level lacks.
  std::set<int> m_recordLoops;
  std::vector<SSelected> m_selected;
  std::map<int, int> m_selectedOf;                  // question index -> m_selected position
};

// Builds the target in two passes. The chain's copies come first, because Align looks them up
// through m_chainCopy and may add responses to them. Then each selected question is copied once
// per combination of the items of its expanded loops, while its aligned loops get a table. A
// question that is itself in the chain is passed over, being there already.
void CStackedRun::BuildTarget() {
  const std::uint32_t language = m_w.GetCurrentLanguage();
  m_target.AddLanguage(std::make_unique<CLanguage>(language, true));
  m_target.SetCurrentLanguage(language);
  m_target.SetNewestFileVersion();
  m_chain = StackedLevelChain(m_w, m_def.level);
  const int d = static_cast<int>(m_chain.size());
  m_chainCopy.assign(static_cast<std::size_t>(d), -1);
  // The chain's copies, outermost first, closed questions over the items.
  for (int p = d - 1; p >= 0; --p) {
    const CQuestion& loop = m_w.GetQuestion(m_chain[static_cast<std::size_t>(p)]);
    auto copy = std::make_unique<CQuestion>(loop);
    copy->SetCodeQuestion(m_nextQuestion++);
    copy->SetTypeElement(nuv::kElementQuestion);
    copy->SetTypeQuestion(nuv::kTypeClosed);
    copy->SetLevel(1);
    copy->m_multiple = false;
    copy->m_maxResponses = 1;
    copy->m_minResponses = 0;
    copy->m_allowDK = false;
    copy->m_semiOpen = false;
    copy->DeleteSemiOpens();
    // With the link cleared and the old responses destroyed, the copy carries only the items added
    // below, under new ids. Their order is that of ItemsOf, which Align relies on when it matches
    // by position.
    copy->m_linkType = 0;  // the copy holds its items itself
    copy->m_linkSource = 0;
    copy->DetruireModalites();
    STable table;
    table.position = p;
    std::map<std::int32_t, std::int32_t> links;
    for (const SItem& item : ItemsOf(loop, language)) {
      auto r = std::make_unique<CModalite>(m_nextResponse, item.caption);
      r->SetShortCaption(language, item.caption);
      r->SetEntryCode(item.entry);
      table.target[item.code] = m_nextResponse;
      links[m_nextResponse] = item.code;
      ++m_nextResponse;
      copy->AddModalite(std::move(r));
    }
    m_used.insert(copy->GetShortcut());
    const int at = m_target.AddQuestion(std::move(copy));
    m_chainCopy[static_cast<std::size_t>(p)] = at;
    m_links[at] = std::move(links);
    m_tables[m_chain[static_cast<std::size_t>(p)]] = std::move(table);
  }
  m_recordLoops.insert(m_def.level);
  for (const int question : m_def.selected) {
    if (question < 0 || question >= m_w.GetNbreQuestion()) continue;
    if (std::find(m_chain.begin(), m_chain.end(), question) != m_chain.end()) continue;
    SSelected s;
    s.question = question;
    const std::vector<int> loops = LoopsAround(m_w, question);
    std::set<int> alignedHere;
    bool aligned = false;
    for (const int loop : loops) {
      const std::int16_t t = GetStackingType(m_w, loop, m_chain, m_def.stacking);
      // Type 1 expands the loop: each combination so far is repeated for each item. A question
      // inside a loop of 2 items within one of 3 goes from 1 combination to 2, then to 6, and so
      // gets 6 copies in the target.
      if (t == 1) {
        std::vector<std::vector<Pair>> grown;
        for (const auto& c : s.combinations)
          for (const SItem& item : ItemsOf(m_w.GetQuestion(loop), language)) {
            grown.push_back(c);
            grown.back().push_back({item.code, loop});
          }
        s.combinations = std::move(grown);
      } else if (t >= 2) {
        // A type of 2 or more aligns the loop with chain position type - 2, held to the outermost
        // one. A loop that already has a table, from the chain or from an earlier selected
        // question, keeps it. Type 0 needs nothing here.
        aligned = true;
        if (!m_tables.count(loop)) {
          Align(loop, std::min(t - 2, d - 1));
          alignedHere.insert(loop);
        }
      }
    }
    // Of the loops aligned for this question, only the innermost opens records. Its iterations
    // carry the outer ones with them through their parents, so the outer loops still count in the
    // key.
    if (aligned)
      for (const int loop : loops)
        if (alignedHere.count(loop)) {
          m_recordLoops.insert(loop);
          break;
        }
    // The copies are added one after another, so the copy for combination k sits at first + k.
    // WriteInto finds it by that sum.
    s.first = m_target.GetNbreQuestion();
    const CQuestion& from = m_w.GetQuestion(question);
    for (std::size_t k = 0; k < s.combinations.size(); ++k) {
      auto copy = std::make_unique<CQuestion>(from);
      copy->SetCodeQuestion(m_nextQuestion++);
      std::string shortcut = from.GetShortcut();
      CQuestionnaire::MakeShortcutUnique(shortcut, m_used, 50);
      copy->SetShortcut(shortcut);
      copy->SetLevel(1);
      // A selected loop is exported as its own answer, the list of chosen items, so its copy
      // becomes a closed question with multiple replies and room for each item.
      if (copy->EstBoucle()) {
        copy->SetTypeElement(nuv::kElementQuestion);
        copy->SetTypeQuestion(nuv::kTypeClosed);
        copy->m_multiple = true;
        copy->m_maxResponses = static_cast<std::int16_t>(std::max(1, copy->GetNbreModalite()));
      }
      // Responses are taken from the source question before the link is cleared and the copy's
      // list destroyed. Each copy gets new ids, and its own translation keeps the way from the
      // source codes to them.
      std::map<std::int32_t, std::int32_t> translate;
      ObArray<CModalite> responses;
      from.DonnerModalites(responses, true);
      copy->m_linkType = 0;
      copy->m_linkSource = 0;
      copy->DetruireModalites();
      for (const auto& r : responses) {
        auto c = std::make_unique<CModalite>(*r);
        translate[r->GetCode()] = m_nextResponse;
        c->SetCode(m_nextResponse++);
        copy->AddModalite(std::move(c));
      }
      copy->SetAdditionalTables("");
      s.translate.push_back(std::move(translate));
      m_target.AddQuestion(std::move(copy));
    }
    m_selectedOf[question] = static_cast<int>(m_selected.size());
    m_selected.push_back(std::move(s));
  }
}

// Maps the items of a loop onto the responses of the chain copy at `position`. Mode 0 matches by
// entry code, 1 by short caption without case, 2 by source item code, and 3 matches nothing. An
// unmatched item is appended to the copy as a new response. Outside 0 to 3 the table stays empty,
// and the loop's items then give 0 in a record's key.
void CStackedRun::Align(int loop, int position) {
  const std::uint32_t language = m_w.GetCurrentLanguage();
  const int mode = GetAlignmentType(m_w, loop, m_def.alignment, m_def.aligning);
  STable table;
  table.position = position;
  const int chainQuestion = m_chain[static_cast<std::size_t>(position)];
  const int copyIndex = m_chainCopy[static_cast<std::size_t>(position)];
  CQuestion& copy = *m_target.GetAdrQuestion(copyIndex);
  auto& links = m_links[copyIndex];
  if (mode >= 0 && mode <= 3) {
    const std::vector<SItem> chainItems = ItemsOf(m_w.GetQuestion(chainQuestion), language);
    for (const SItem& r : ItemsOf(m_w.GetQuestion(loop), language)) {
      std::int32_t found = 0;
      if (mode == 0) {
        // The k-th chain item is the k-th response of the copy, since BuildTarget added them in
        // that order. Codes that both read as numbers are compared by value, so "01" matches "1".
        for (std::size_t k = 0; k < chainItems.size() && !found; ++k) {
          const std::string& other = chainItems[k].entry;
          const bool same = other == r.entry || (CStaticTools::EstLong(other) && CStaticTools::EstLong(r.entry) &&
                                                 CStaticTools::ToLong(other) == CStaticTools::ToLong(r.entry));
          if (same && static_cast<int>(k) < copy.GetNbreModalite()) found = copy.GetModalite(static_cast<int>(k)).GetCode();
        }
      } else if (mode == 1) {
        for (int k = 0; k < copy.GetNbreModalite() && !found; ++k)
          if (SameIgnoringCase(copy.GetModalite(k).GetShortCaption(language), r.caption))
            found = copy.GetModalite(k).GetCode();
      } else if (mode == 2) {
        for (const auto& [id, code] : links)
          if (code == r.code) {
            found = id;
            break;
          }
      }
      if (!found) {
        auto added = std::make_unique<CModalite>(m_nextResponse, r.caption);
        added->SetShortCaption(language, r.caption);
        added->SetEntryCode(r.entry);
        found = m_nextResponse++;
        // Recording the source code here lets a loop aligned later in mode 2 find this added
        // response too, instead of adding a second one.
        links[found] = r.code;
        copy.AddModalite(std::move(added));
      }
      table.target[r.code] = found;
    }
  }
  m_tables[loop] = std::move(table);
}

// BuildTarget must come first, as WriteInto needs the questionnaire and the tables. The store is
// built under a hidden name beside the target, with the process id in it: for /x/y.db and process
// 12 that is /x/.y.db.12.building. An existing target is therefore left alone until the store is
// complete.
int CStackedRun::Run(const CToolsData& source, const std::string& target, std::string& error, IProgress* progress) {
  BuildTarget();
  const std::string folder = platform::files::FolderOf(target);
  const std::string building = platform::files::WithSeparator(folder.empty() ? "." : folder) + "." +
                               target.substr(folder.empty() ? 0 : platform::files::WithSeparator(folder).size()) +
                               "." + std::to_string(::getpid()) + ".building";
  // Removes the temporary store on each way out, failures included. After a successful rename
  // nothing is left under that name. Being declared before `stacked`, it runs after that object is
  // gone.
  struct SRemove {
    std::string path;
    ~SRemove() { platform::files::RemoveFile(path); }
  } removeBuilding{building};
  platform::files::RemoveFile(building);
  std::vector<std::int32_t> written;
  const int result = WriteInto(source, building, error, progress, &written);
  if (result != kStackedOk) return result;
  if (EndsWithSav(target)) {
    // The SPSS file is written from the stacked survey, beside and renamed.
    CToolsData stacked(&m_target, building, 0);
    CSPSSTools spss;
    spss.SetSilent(true);
    SSavExportOptions o;
    o.useEntryCodes = true;
    o.keepUnderscores = true;
    o.language = m_target.GetCurrentLanguage();
    o.silent = true;
    o.numericNonResponse = -1;
    std::set<std::string> shortcuts;
    for (int i = 0; i < m_target.GetNbreQuestion(); ++i) shortcuts.insert(m_target.GetQuestion(i).GetShortcut());
    // `written` holds the record ids in the order they were stored, and names the records to
    // export. WriteInto has returned by now, so its store object is closed and its transaction
    // committed before this reading starts.
    if (!spss.ExportSav(target, stacked, m_target, shortcuts, written, o)) {
      error = spss.GetMessages().empty() ? "Impossible d'ouvrir le fichier '" + target + "'" : spss.GetMessages().back();
      return kStackedTargetNotCreated;
    }
    return kStackedOk;
  }
  if (!platform::files::ReplaceFile(building, target, &error)) return kStackedTargetNotCreated;
  return kStackedOk;
}

// Creates the store, then turns each interview into records in three steps: find the records from
// the chosen iterations, create them with their chain answers, and copy the selected answers into
// those that match. The ids go to `written`. An early return leaves before the Commit at the end.
int CStackedRun::WriteInto(const CToolsData& source, const std::string& path, std::string& error,
                           IProgress* progress, std::vector<std::int32_t>* written) {
  CDBStructure out(path);
  if (!out.CreateDatabase(m_target.GetFileVersion()) || !out.DoSaveQuestionnaire(m_target) ||
      !out.VerifyResponseStructure(m_target) || !out.Open(false)) {
    error = out.GetLastError();
    return kStackedTargetNotCreated;
  }
  m_target.PreparerSaisie();
  // The survey is built beside its target: one transaction of its store.
  dataops::COuterTransaction transaction(out);
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  if (!store || !store->Open(false)) {
    error = store ? store->GetLastError() : why;
    return kStackedSourceNotOpened;
  }
  ReadEachInterviewOnce(*store);
  std::vector<std::int32_t> ids;
  if (!store->GetInterviewIds(ids)) {
    error = store->GetLastError();
    return kStackedIdsNotRead;
  }
  if (progress) {
    progress->SetText("");
    // The upper bound is held to at least 1, so a survey without interviews still has a valid
    // range.
    progress->SetRange(1, std::max<int>(1, static_cast<int>(ids.size())));
  }
  const int d = static_cast<int>(m_chain.size());
  // CMasqueSaisie is given a pointer that is not const. The object behind m_w is the `working`
  // local of RunStackedExport, which is not const itself, so the cast is well defined.
  CQuestionnaire& w = const_cast<CQuestionnaire&>(m_w);
  std::int32_t recordNumber = 0;
  for (std::size_t n = 0; n < ids.size(); ++n) {
    CMasqueSaisie m(&w);
    if (!store->ReadMasque(m, ids[n], false)) {
      error = store->GetLastError();
      return kStackedInterviewNotRead;
    }
    // The item codes of the iterations around a slot, each with its loop, innermost first.
    const auto chainOf = [&](int slot) {
      // Climbs the parents up to the root and keeps only iterations; the loops' own answers
      // between them are passed over.
      std::vector<Pair> out;
      for (int x = m.GetReponse(slot).m_parent; x >= 0; x = m.GetReponse(x).m_parent) {
        const CReponse& r = m.GetReponse(x);
        if (r.m_isIteration) out.push_back({r.m_iterationCode, r.m_questionIndex});
      }
      return out;
    };
    std::vector<SRecord> records;
    for (const int loop : m_recordLoops) {
      for (int s = 0; s < m.GetNbreReponse(); ++s) {
        const CReponse& it = m.GetReponse(s);
        if (!it.m_isIteration || it.m_questionIndex != loop || it.m_parent < 0) continue;
        // An iteration counts once its item is chosen in the loop's answer.
        const CReponse& owner = m.GetReponse(it.m_parent);
        if (!owner.EstTypeReponseLisible() ||
            std::find(owner.m_codes.begin(), owner.m_codes.end(), it.m_iterationCode) == owner.m_codes.end())
          continue;
        // The path starts with the iteration itself, which chainOf leaves out, followed by the
        // iterations around it.
        std::vector<Pair> walk{{it.m_iterationCode, loop}};
        for (const Pair& p : chainOf(s)) walk.push_back(p);
        SRecord probe;
        probe.key.assign(static_cast<std::size_t>(d), 0);
        std::vector<Pair> entry;
        for (const Pair& p : walk) {
          const auto table = m_tables.find(p.second);
          // Only chain loops and aligned loops have a table. An expanded loop is no part of the
          // record's identity, as it chooses the copy of the question instead.
          if (table == m_tables.end()) continue;
          entry.push_back(p);
          const auto t = table->second.target.find(p.first);
          probe.key[static_cast<std::size_t>(table->second.position)] = t == table->second.target.end() ? 0 : t->second;
        }
        // Paths with the same key share a record. Say the level has items 1, 2, 3 under ids 1 to
        // 3, and a second loop has items 2 and 4 aligned to ids 2 and 4. An interview that chose 1
        // and 2 in the first and 2 and 4 in the second gives three records, with keys 1, 2 and 4;
        // the middle one holds two entries.
        auto found = std::find_if(records.begin(), records.end(), [&](const SRecord& r) { return r.key == probe.key; });
        if (found == records.end()) {
          records.push_back(std::move(probe));
          // push_back may move the vector's storage, so the iterator is taken again before the
          // entry is added.
          found = records.end() - 1;
        }
        found->entries.push_back(std::move(entry));
      }
    }
    std::vector<std::unique_ptr<CMasqueSaisie>> outs;
    std::vector<std::vector<int>> slotOf;
    for (const SRecord& record : records) {
      auto rec = std::make_unique<CMasqueSaisie>(&m_target);
      // The number runs on over all interviews, so records of different interviews do not share
      // one.
      rec->Creer(++recordNumber, -1, false);
      std::vector<int> slots(static_cast<std::size_t>(m_target.GetNbreQuestion()), -1);
      // Keeps the first slot of each question that is not an iteration; -1 stays for a question
      // without a slot, and both copying steps skip it.
      for (int s = 0; s < rec->GetNbreReponse(); ++s) {
        const CReponse& r = rec->GetReponse(s);
        if (!r.m_isIteration && r.m_questionIndex >= 0 && slots[static_cast<std::size_t>(r.m_questionIndex)] < 0)
          slots[static_cast<std::size_t>(r.m_questionIndex)] = s;
      }
      for (int p = 0; p < d; ++p) {
        const int at = slots[static_cast<std::size_t>(m_chainCopy[static_cast<std::size_t>(p)])];
        if (at < 0) continue;
        CReponse& r = *rec->GetAdrReponse(at);
        r.SetReponseAModalite(record.key[static_cast<std::size_t>(p)]);
        r.m_state = CReponse::kAnswered;
      }
      outs.push_back(std::move(rec));
      slotOf.push_back(std::move(slots));
    }
    // An interview without a chosen iteration has no records, so none of its answers are copied
    // and nothing is written for it.
    for (int s = 0; s < m.GetNbreReponse() && !records.empty(); ++s) {
      const CReponse& a = m.GetReponse(s);
      if (a.m_isIteration || a.m_questionIndex < 0 || !a.EstTypeReponseLisible()) continue;
      const auto sel = m_selectedOf.find(a.m_questionIndex);
      if (sel == m_selectedOf.end()) continue;
      const SSelected& q = m_selected[static_cast<std::size_t>(sel->second)];
      if (!a.EstTypeReponseAvecInformation()) continue;
      std::vector<Pair> aligned, expanded;
      // Splits the iterations around the answer by their role: the aligned ones decide which
      // records receive it, the expanded ones which copy of the question.
      for (const Pair& p : chainOf(s)) (m_tables.count(p.second) ? aligned : expanded).push_back(p);
      int combination = -1;
      // The copy is the one whose pairs all surround this slot. The empty combination of a
      // question without expanded loops fits at once and gives copy 0.
      for (std::size_t c = 0; c < q.combinations.size() && combination < 0; ++c) {
        bool all = true;
        for (const Pair& p : q.combinations[c])
          all = all && std::find(expanded.begin(), expanded.end(), p) != expanded.end();
        if (all) combination = static_cast<int>(c);
      }
      if (combination < 0) continue;
      const int copyIndex = q.first + combination;
      const CQuestion& from = m_w.GetQuestion(q.question);
      for (std::size_t r = 0; r < records.size(); ++r) {
        // An answer outside any aligned loop goes to every record of the interview, so a
        // respondent's age is repeated on each.
        bool matches = aligned.empty();
        for (const auto& entry : records[r].entries) {
          if (matches) break;
          // Paths are innermost first, so they are compared from their ends, the outermost loops.
          // An answer under item 2 of loop A thus reaches both records with paths (5, B), (2, A)
          // and (6, B), (2, A). A path shorter than the answer's cannot contain it and is skipped.
          if (entry.size() < aligned.size()) continue;
          bool same = true;
          for (std::size_t i = 0; i < aligned.size() && same; ++i)
            same = entry[entry.size() - 1 - i] == aligned[aligned.size() - 1 - i];
          matches = same;
        }
        if (!matches) continue;
        const int at = slotOf[r][static_cast<std::size_t>(copyIndex)];
        if (at < 0) continue;
        CReponse& to = *outs[r]->GetAdrReponse(at);
        if (from.EstAModalite()) {
          const auto& translate = q.translate[static_cast<std::size_t>(combination)];
          std::vector<std::int32_t> codes;
          for (const std::int32_t c : a.m_codes) {
            if (c <= 0) {
              codes.push_back(c);  // no reply and other (specify) keep their codes
              continue;
            }
            // A source code without a translation is dropped, as the copy has no response for it.
            const auto t = translate.find(c);
            if (t != translate.end()) codes.push_back(t->second);
          }
          to.SetReponseAModalite(codes);
          to.m_text = a.m_text;
        } else {
          to.m_text = a.m_text;
        }
        to.m_state = CReponse::kAnswered;
      }
    }
    for (auto& rec : outs) {
      std::int32_t id = 0;
      // Each record takes over the completion state of the interview it comes from.
      if (!out.WriteMasque(m_target, *rec, id, 1, -1, m.IsCompleted(), true)) {
        error = out.GetLastError();
        return kStackedRecordNotWritten;
      }
      if (written) written->push_back(id);
    }
    if (progress) {
      progress->SetPos(static_cast<int>(n + 1));
      // Cancelling is looked at after each whole interview and returns before Commit. The code is
      // the same as for a failed write; only the text of `error` tells them apart.
      if (progress->IsCancelRequested()) {
        error = "Exportation arrêtée";
        return kStackedRecordNotWritten;
      }
    }
  }
  return transaction.Commit(error) ? kStackedOk : kStackedRecordNotWritten;
}

}  // namespace

// The level first, then its enclosing loops outwards, so index 0 is the level and the last index
// its outermost loop. A level out of range gives an empty chain.
std::vector<int> StackedLevelChain(const CQuestionnaire& q, int level) {
  std::vector<int> chain;
  if (level < 0 || level >= q.GetNbreQuestion()) return chain;
  chain.push_back(level);
  for (const int loop : LoopsAround(q, level)) chain.push_back(loop);
  return chain;
}

// The default by nesting depth: 0 for a loop of the chain, 1 (expand) for one deeper than the
// chain, otherwise 2 plus the chain position at the same depth. With a chain of 2, an outermost
// loop has s = 1 and gets 3, position 1; a loop nested once gets 2, position 0; one nested twice
// gets 1.
std::int16_t ComputeStackingType(const CQuestionnaire& q, int question, const std::vector<int>& chain) {
  if (std::find(chain.begin(), chain.end(), question) != chain.end()) return 0;
  const int s = 1 + static_cast<int>(LoopsAround(q, question).size());
  const int d = static_cast<int>(chain.size());
  return static_cast<std::int16_t>(d < s ? 1 : d - s + 2);
}

// An override cannot change a loop of the chain, whose 0 is returned before the overrides are
// looked at.
std::int16_t GetStackingType(const CQuestionnaire& q, int question, const std::vector<int>& chain,
                             const std::map<std::int32_t, std::int16_t>& overrides) {
  const std::int16_t computed = ComputeStackingType(q, question, chain);
  if (computed == 0) return 0;
  const auto it = overrides.find(q.GetQuestion(question).GetCodeQuestion());
  return it == overrides.end() ? computed : it->second;
}

std::int16_t GetAlignmentType(const CQuestionnaire& q, int question, int defaultAlignment,
                              const std::map<std::int32_t, std::int16_t>& overrides) {
  const auto it = overrides.find(q.GetQuestion(question).GetCodeQuestion());
  return it == overrides.end() ? static_cast<std::int16_t>(defaultAlignment) : it->second;
}

// Refuses a level that is not a loop, then works on a reduced questionnaire holding the level, the
// selected questions, the questions their responses are linked to and the loops around them.
// Linked questions are brought in only as sources and are not exported unless selected.
int RunStackedExport(const CToolsData& source, const std::string& target, const SStackedDefinition& definition,
                     std::string& error, IProgress* progress) {
  const CQuestionnaire& full = *source.GetQuestionnaire();
  if (definition.level < 0 || definition.level >= full.GetNbreQuestion() ||
      !full.GetQuestion(definition.level).EstBoucle()) {
    error = "Veuillez sélectionner une boucle!";
    return kStackedTargetNotCreated;
  }
  std::vector<int> positions{definition.level};
  for (const int s : definition.selected)
    if (s >= 0 && s < full.GetNbreQuestion()) positions.push_back(s);
  // A question or loop over another question's responses needs that question.
  for (std::size_t k = 0; k < positions.size(); ++k)
    for (const int loop : [&] {
           std::vector<int> around = LoopsAround(full, positions[k]);
           around.push_back(positions[k]);
           return around;
         }()) {
      const CQuestion& l = full.GetQuestion(loop);
      int source = -1;
      if (l.m_linkType != 0 && l.m_linkSource != 0 && full.FindQuestionById(l.m_linkSource, source) &&
          std::find(positions.begin(), positions.end(), source) == positions.end())
        positions.push_back(source);
    }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  CQuestionnaire working;
  std::vector<int> back;
  full.CreateWorkingSubQuestionnaire(WithEnclosingLoops(full, positions), working, back);
  working.PreparerSaisie();
  // The definition's indexes, moved onto the working questionnaire by id.
  SStackedDefinition onWorking = definition;
  onWorking.selected.clear();
  const auto moved = [&](int index) {
    int at = -1;
    working.FindQuestionById(full.GetQuestion(index).GetCodeQuestion(), at);
    return at;
  };
  onWorking.level = moved(definition.level);
  for (const int s : definition.selected)
    if (s >= 0 && s < full.GetNbreQuestion())
      if (const int at = moved(s); at >= 0) onWorking.selected.push_back(at);
  CToolsData onSub(&working, source);
  CStackedRun run(working, onWorking);
  return run.Run(onSub, target, error, progress);
}

// ---- The definition file ----

std::string StackedExportDefinitionBytes(const CQuestionnaire& q, const SStackedDefinition& def) {
  const std::vector<int> chain = StackedLevelChain(q, def.level);
  CMarkup xml;
  xml.AddElem("StackedExport");
  xml.IntoElem();
  xml.AddElem("Output");
  xml.SetAttrib("Level", def.level >= 0 && def.level < q.GetNbreQuestion() ? q.GetQuestion(def.level).GetShortcut() : "");
  xml.SetAttrib("Match", std::to_string(def.alignment));
  xml.AddElem("Questions");
  xml.IntoElem();
  std::set<int> written;
  const auto write = [&](int index, bool chosen) {
    const CQuestion& question = q.GetQuestion(index);
    xml.AddElem("Question");
    CXMLTool::XMLWriteAttrib(xml, "S", question.GetShortcut());
    CXMLTool::XMLWriteAttrib(xml, "E", chosen);
    if (!question.EstBoucle()) return;
    const int type = GetStackingType(q, index, chain, def.stacking);
    xml.SetAttrib("type", std::to_string(type));
    if (type != 0 && type != 1) xml.SetAttrib("how", std::to_string(GetAlignmentType(q, index, def.alignment, def.aligning)));
  };
  for (const int s : def.selected) {
    if (s < 0 || s >= q.GetNbreQuestion()) continue;
    if (!q.GetQuestion(s).EstBoucle()) {
      std::vector<int> loops = LoopsAround(q, s);
      // The enclosing loops go out from the outermost inwards, marked as not chosen, so that their
      // stacking and alignment are kept. `written` holds back a loop that an earlier question
      // already brought in.
      for (auto it = loops.rbegin(); it != loops.rend(); ++it)
        if (written.insert(*it).second) write(*it, false);
    }
    written.insert(s);
    write(s, true);
  }
  return "\xFF\xFE" +
         platform::encoding::Utf8ToUtf16le("<?xml version=\"1.0\" encoding=\"Unicode\" ?>\r\n" + xml.GetDoc());
}

bool SaveStackedExportDefinition(const std::string& path, const CQuestionnaire& q, const SStackedDefinition& def,
                                 std::string& error) {
  if (platform::files::WriteFileAtomic(path, StackedExportDefinitionBytes(q, def))) return true;
  error = "Ne peut pas écrire le fichier " + path;
  return false;
}

// Reads into a local definition and assigns `def` only at the end, so a failure leaves the
// caller's definition as it was. Shortcuts the questionnaire lacks are no failure: they are
// skipped and gathered in `unknown`, if given.
bool ParseStackedExportDefinition(const std::string& bytes, const CQuestionnaire& q, SStackedDefinition& def,
                                  std::string& error, std::vector<std::string>* unknown) {
  constexpr const char* kInvalid = "Fichier XML invalide";
  std::string text;
  std::size_t characters = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text = platform::encoding::Utf16leToUtf8(std::string_view(bytes).substr(2));
    // Counts characters by leaving out UTF-8 continuation bytes.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  } else {
    // 8-bit text ends at its first zero byte.
    platform::encoding::StreamDecoder decoder(platform::encoding::Source::Windows1252);
    for (unsigned char b : bytes) {
      if (b == 0) break;
      char32_t cp = 0;
      if (decoder.Push(b, cp) != platform::encoding::StreamDecoder::Step::Char) continue;
      platform::encoding::AppendUtf8(text, cp);
      ++characters;
    }
  }
  // Refuses text that ended far too early. UTF-16 without its mark stops at the second byte: 1000
  // bytes give 1 character where at least 480 are needed. The sum is signed because a short file
  // goes below zero, 10 bytes giving -15, and would wrap round if unsigned.
  if (static_cast<long long>(characters) < static_cast<long long>(bytes.size() / 2) - 20) {
    error = kInvalid;
    return false;
  }
  CMarkup xml;
  if (!xml.SetDoc(text) || !xml.FindElem("StackedExport") || !xml.IntoElem() || !xml.FindElem("Output")) {
    error = kInvalid;
    return false;
  }
  const std::string level = xml.GetAttrib("Level");
  std::int16_t match = 0;
  if (xml.HasAttrib("Match") && (!CXMLTool::XMLReadAttrib(xml, "Match", match) || match < 0 || match > 2)) {
    error = kInvalid;
    return false;
  }
  const int levelIndex = q.FindQuestionByShortcut(level);
  if (levelIndex < 0 || !q.GetQuestion(levelIndex).EstBoucle()) {
    error = "Niveau \u2018" + level + "\u2019 pas trouvé dans la base!";
    return false;
  }
  SStackedDefinition read;
  read.level = levelIndex;
  read.alignment = match;
  const std::vector<int> chain = StackedLevelChain(q, levelIndex);
  // Goes back before the first child, so "Questions" is found even when it stands ahead of
  // "Output".
  xml.ResetMainPos();
  if (xml.FindElem("Questions") && xml.IntoElem()) {
    while (xml.FindElem("Question")) {
      const std::string shortcut = xml.GetAttrib("S");
      bool chosen = false;
      CXMLTool::XMLReadAttrib(xml, "E", chosen);
      const int index = q.FindQuestionByShortcut(shortcut);
      if (index < 0) {
        if (unknown) unknown->push_back(shortcut);
        continue;
      }
      if (chosen) read.selected.push_back(index);
      if (!q.GetQuestion(index).EstBoucle()) continue;
      std::int16_t type = 0, how = -1;
      if (xml.HasAttrib("type") && !CXMLTool::XMLReadAttrib(xml, "type", type)) {
        error = kInvalid;
        return false;
      }
      if (xml.HasAttrib("how") && !CXMLTool::XMLReadAttrib(xml, "how", how)) {
        error = kInvalid;
        return false;
      }
      // A position beyond the chain is its outermost loop.
      if (type >= 2 && type - 2 >= static_cast<int>(chain.size())) type = static_cast<std::int16_t>(chain.size() + 1);
      if (type < 0) type = 1;
      const std::int32_t id = q.GetQuestion(index).GetCodeQuestion();
      // A type equal to the computed one is not stored, so the overrides hold only real departures
      // from the default.
      if (type != ComputeStackingType(q, index, chain)) read.stacking[id] = type;
      read.aligning[id] = how;
    }
  }
  def = std::move(read);
  return true;
}

// The size is checked before reading, so an oversized file is never loaded into memory.
bool LoadStackedExportDefinition(const std::string& path, const CQuestionnaire& q, SStackedDefinition& def,
                                 std::string& error, std::vector<std::string>* unknown) {
  std::string bytes;
  // A definition is a few kilobytes; a file past 16 MB is no definition.
  if (platform::files::FileSize(path) > (16 << 20)) {
    error = "Fichier XML invalide";
    return false;
  }
  if (!platform::files::ReadFile(path, bytes)) {
    error = "Impossible d'ouvrir le fichier '" + path + "'";
    return false;
  }
  return ParseStackedExportDefinition(bytes, q, def, error, unknown);
}

}  // namespace nuvratools
