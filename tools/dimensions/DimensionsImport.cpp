/*
 * Imports a Dimensions data source into a new survey file: builds the questionnaire from the
 * metadata document, reads the case data with SQL through the provider, and writes each interview
 * to a temporary file that replaces the target at the end. The questionnaire comes first, because
 * its shortcuts and category table give the column names and decode the answers. The case ids are
 * then listed, and one reader loads them in blocks: flat columns first, then the loop levels, then
 * the write. Chosen loop iterations are gathered while values are stored and applied just before
 * an interview is written. A failure, a cancel or a refused write discards the temporary file and
 * leaves the target alone.
 */
#include "tools/dimensions/DimensionsImport.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>
#include <strings.h>

#include "nuvcmn/Language.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/Progress.h"
#include "tools/dimensions/DimensionsMeasure.h"
#include "tools/dimensions/DimensionsNames.h"
#include "tools/dimensions/DimensionsProvider.h"
#include "tools/dimensions/MdmToQuestionnaire.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools::dimensions {

// The vdata name of a slot: chapters and iterations around it, then its shortcut.
std::string SlotName(const CQuestionnaire& q, const CMasqueSaisie& run, int slot,
                     const CDimensionsCategoryTable& categories) {
  // Climbs from the slot to the root and inserts each part in front, so the outermost container
  // ends up first. Question Q in the item named a of loop L inside chapter C gives "C.L[{a}].Q".
  std::string prefix;
  for (int p = run.GetReponse(slot).GetParent(); p >= 0; p = run.GetReponse(p).GetParent()) {
    const CReponse& up = run.GetReponse(p);
    if (up.GetQuestionIndex() < 0) continue;
    const CQuestion& e = q.GetQuestion(up.GetQuestionIndex());
    if (e.EstChapitre()) {
      prefix.insert(0, e.GetShortcut() + ".");
    } else if (e.EstBoucle() && up.IsIteration()) {
      // An iteration code missing from the category table still gives its brackets, with an empty
      // name between the braces.
      auto it = categories.find(up.m_iterationCode);
      prefix.insert(0, e.GetShortcut() + "[{" + (it == categories.end() ? std::string() : it->second.name) + "}].");
    }
  }
  return prefix + q.GetQuestion(run.GetReponse(slot).GetQuestionIndex()).GetShortcut();
}

// Keeps the directory and prefixes the file name with the process id, so two processes importing
// to one target do not share a file. For process 42, "/data/s.db" gives "/data/~42.s.db" and a
// bare "s.db" gives "./~42.s.db".
std::string TemporaryBeside(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "/~" + std::to_string(::getpid()) + "." + name;
}

// Leaves the provider open for the caller, which reads the cases through it, and fills `q` and
// `categories` together: the category table is what later turns the provider's names and values
// into this questionnaire's codes.
bool BuildImportQuestionnaire(const SDimensionsImportArgs& a, CDimensionsProvider& provider, CQuestionnaire& q,
                              CDimensionsCategoryTable& categories, SDimensionsImportResult& out) {
  auto fail = [&](std::string text, std::int32_t code) {
    out.Report(std::move(text), code);
    out.code = code;
    return false;
  };
  const std::string catalog = GetConnectionPropertyValue(a.connection, "Initial Catalog");
  if (catalog.empty()) return false;
  SProviderError perr;
  // A provider error without a code becomes -6, so the failure does not carry a zero code.
  if (!provider.Open(a.connection, perr)) return fail(DatabaseErrorText(perr), perr.code ? perr.code : -6);
  SMdmDocument doc;
  std::string why;
  if (!ReadMdmDocument(catalog, doc, why)) return fail(why, -2);

  // Set before anything is saved: the import creates its database with the file version held by
  // this questionnaire.
  q.SetNewestFileVersion();
  const std::string wanted = GetConnectionPropertyValue(a.connection, "MR Init MDM Language");
  ObArray<CLanguage> windows;
  CLanguage::GetWindowsLanguages(windows);
  for (const std::string& name : doc.languages) {
    // Matched by exact name; a document language with no counterpart in the Windows list is left
    // out of the questionnaire.
    auto it = std::find_if(windows.begin(), windows.end(), [&](const auto& l) { return l->GetName() == name; });
    if (it == windows.end()) continue;
    auto copy = std::make_unique<CLanguage>(**it);
    // With no language asked for, the first one kept is the default. Otherwise the default is the
    // one whose name matches, ignoring case.
    copy->SetDefault(wanted.empty() ? q.GetLanguageCount() == 0 : strcasecmp(wanted.c_str(), name.c_str()) == 0);
    // The first language kept serves as current until the default turns up. With ENU then FRA in
    // the document and FRA wanted, ENU is current for one pass and FRA replaces it. The count is
    // tested before the addition below, and the id is read before `copy` is moved away.
    if (copy->IsDefault() || q.GetLanguageCount() == 0) q.SetCurrentLanguage(copy->GetId());
    q.AddLanguage(std::move(copy));
  }
  SMdmReadOptions options;
  options.context = GetConnectionPropertyValue(a.connection, "MR Init MDM Context");
  std::vector<std::string> dk;
  CStaticTools::LireChaineSeparateurString(a.systemDkNames, ';', dk);
  for (const std::string& d : dk)
    if (!d.empty()) options.noAnswerCaptions.insert(d);
  options.groupNoAnswers = a.groupDk;
  options.maxLoopDepth = a.expandLevel;
  // The reader holds the category table by reference and fills it along with the questions, so the
  // measures below must follow it.
  CMdmReader reader(doc, q, categories, options);
  reader.ReadFields(doc.fields, 1);
  std::vector<std::string> measured;
  // Runs on the finished questionnaire, since the loops to measure are found there. What it
  // returns is reported but does not stop the import.
  MeasureCounterLoops(q, provider, a.idVariable, measured);
  for (std::string& m : measured) out.Report(std::move(m), -6);
  MeasureAnswerCounts(q, provider, true);
  return true;
}

namespace {

// Ids per block of the row reader, bounds included: a block starting at position 0 ends at
// position 1000.
constexpr std::size_t kRowBlock = 1001;
constexpr std::size_t kSliceColumns = 50;
// Up to this many flat columns, a block is read with one query; above it, the import switches to
// slices of kSliceColumns.
constexpr std::size_t kRowReaderColumns = 150;
// The largest number of loop questions asked for in one level query; the rest of the same loop
// goes into further queries.
constexpr std::size_t kLevelGroup = 51;

// A loop item path already contains brackets and must not be wrapped again: "Q1" becomes "[Q1]",
// while "L[{a}].Q1" stays as it is.
std::string Bracketed(const std::string& name) {
  return name.find('[') == std::string::npos ? "[" + name + "]" : name;
}

// The case readers: the flat columns of every interview's layout and the
// questions kept in level tables, stored through the interview engine.
class CCaseReader {
 public:
  // The steps are not owned and must live through the read; null means no progress and no
  // cancelling.
  void SetSteps(CProgressSteps* steps) { m_steps = steps; }
  // Sorts the questions of an empty interview into flat columns and level questions. The reader
  // keeps references to its arguments, the id string included, so they must all outlive it. Slot
  // numbers taken from this layout are used directly on the interviews created later from the same
  // questionnaire.
  CCaseReader(CQuestionnaire& q, const CDimensionsCategoryTable& categories, CDimensionsProvider& provider,
              const std::string& idVariable, bool hierarchical, const std::vector<double>& dk, CDBStructure& db,
              SDimensionsImportResult& out)
      : m_q(q), m_categories(categories), m_provider(provider), m_id(idVariable), m_hierarchical(hierarchical),
        m_dk(dk), m_db(db), m_out(out), m_layout(&q) {
    m_layout.Creer(0, 0, false);
    for (int s = 0; s < m_layout.GetNbreReponse(); ++s) {
      const CReponse& r = m_layout.GetReponse(s);
      // Iterations and slots without a question hold no column; the next test drops chapters,
      // loops and other elements that are not questions.
      if (r.IsIteration() || r.GetQuestionIndex() < 0) continue;
      if (q.GetQuestion(r.GetQuestionIndex()).GetTypeElement() != nuv::kElementQuestion) continue;
      if (!IsFlatVariable(r.GetQuestionIndex(), q, hierarchical, 99, 0)) {
        m_nonFlat.insert(r.GetQuestionIndex());
        // The slot of each question and item path, for the level rows.
        std::vector<std::int32_t> key{r.GetQuestionIndex()};
        for (int p = r.GetParent(); p >= 0; p = m_layout.GetReponse(p).GetParent())
          if (m_layout.GetReponse(p).IsIteration()) key.push_back(m_layout.GetReponse(p).m_iterationCode);
        // The key is the question index followed by the item codes going outwards: question 7 in
        // item 2 of an inner loop, itself in item 5 of the outer one, gives {7, 2, 5}. ReadLevels
        // builds its keys in the same order, and the two must stay in step.
        m_loopSlots.emplace(std::move(key), s);
        continue;
      }
      // m_slots, m_names and m_otherText are parallel, one entry per column, so each push on one
      // needs a push on the others.
      m_slots.push_back(s);
      m_names.push_back(SlotName(q, m_layout, s, categories));
      m_otherText.push_back(false);
      // A semi-open question's typed texts: its helper field, just after it.
      const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
      if (!question.m_semiOpen) continue;
      auto other = categories.find(OtherSpecifyKey(question.GetCodeQuestion()));
      if (other == categories.end()) continue;
      // The helper column shares its question's slot and directly follows it. StoreColumn relies
      // on that order, because it edits the codes the question's column has already stored.
      m_slots.push_back(s);
      m_names.push_back(OtherTextName(m_names.back(), other->second.name));
      m_otherText.push_back(true);
    }
  }

  // Helper columns count too, so this can exceed the number of flat questions.
  std::size_t FlatColumns() const { return m_slots.size(); }

  // One query per block of ids holding every flat column.
  bool ReadRows(std::vector<std::int32_t>& ids) {
    // Sorted because a block is requested as a range, from its first id to its last.
    std::sort(ids.begin(), ids.end());
    const std::size_t n = ids.size();
    for (std::size_t start = 0; start < n;) {
      // Without an id column no range can be asked for, so a single block takes every case.
      const std::size_t last = m_id.empty() ? n - 1 : std::min(start + kRowBlock - 1, n - 1);
      std::string list;
      for (const std::string& name : m_names) list += (list.empty() ? "" : ",") + Bracketed(name);
      const std::string sql = BlockQuery(list, ids[start], ids[last]);
      SRecordset rows;
      if (!m_names.empty() && !Query(sql, rows)) return false;
      // With an id, column 0 of the answer is the id and the values start at column 1.
      const std::size_t skip = m_id.empty() ? 0 : 1;
      std::map<std::int32_t, std::unique_ptr<CMasqueSaisie>> block;
      // Each row names its case when there is an id (the provider need not
      // answer in id order); without one the k-th row is the k-th case. A
      // source without flat columns still has its cases.
      const std::size_t count = m_names.empty() ? last - start + 1 : std::min(rows.rows.size(), last - start + 1);
      for (std::size_t r = 0; r < count; ++r) {
        const std::int32_t id = m_names.empty() || m_id.empty() ? ids[start + r] : ProviderValueToLong(rows.rows[r][0]);
        CMasqueSaisie& interview = Interview(block, id);
        if (!m_names.empty())
          for (std::size_t k = 0; k < m_slots.size(); ++k)
            StoreColumn(interview, k, rows.rows[r][k + skip], start + r + 1);
      }
      // Must come after the flat rows and before the write: both add answers to the same
      // interviews, and WriteBlock releases them.
      ReadLevels(block, ids[start], ids[last]);
      if (!WriteBlock(block)) return false;
      // A block that gave no row must not be read again.
      start += std::max<std::size_t>(count, 1);
      if (m_id.empty()) break;
    }
    return true;
  }

  // Blocks held in memory, filled fifty columns per query.
  bool ReadSlices(std::vector<std::int32_t>& ids) {
    std::sort(ids.begin(), ids.end());
    const std::size_t n = ids.size();
    // The block size is added to `start` to give an inclusive end, so 50 reads up to 51 ids. It is
    // then adjusted after each block.
    std::int32_t b = m_id.empty() ? 500 : 50;
    for (std::size_t start = 0; start < n;) {
      const std::size_t last = std::min(start + static_cast<std::size_t>(b), n - 1);
      // Declared outside the column loop, so the slices of a case meet in one interview. A helper
      // column that falls in the next slice still finds its question's codes there.
      std::map<std::int32_t, std::unique_ptr<CMasqueSaisie>> block;
      // 120 flat columns make three queries: columns 0 to 49, 50 to 99 and 100 to 119.
      for (std::size_t c0 = 0; c0 < m_slots.size(); c0 += kSliceColumns) {
        const std::size_t c1 = std::min(c0 + kSliceColumns, m_slots.size());
        std::string list;
        for (std::size_t c = c0; c < c1; ++c) list += (c == c0 ? "" : ",") + Bracketed(m_names[c]);
        const std::string sql = BlockQuery(list, ids[start], ids[last]);
        SRecordset rows;
        if (!Query(sql, rows)) return false;
        const std::size_t skip = m_id.empty() ? 0 : 1;
        for (std::size_t r = 0; r < rows.rows.size(); ++r) {
          // Without an id every case comes back: this block's are rows start+1 .. last+1.
          if (m_id.empty() && r < start) continue;
          if (m_id.empty() && r > last) break;
          const std::int32_t id = m_id.empty() ? static_cast<std::int32_t>(r + 1) : ProviderValueToLong(rows.rows[r][0]);
          CMasqueSaisie& interview = Interview(block, id);
          for (std::size_t c = c0; c < c1; ++c) StoreColumn(interview, c, rows.rows[r][c - c0 + skip], start + r + 1);
        }
      }
      ReadLevels(block, ids[start], ids[last]);
      // Measured before the write, which empties the block's pointers. The maximum is kept across
      // blocks, so one large interview goes on influencing the sizes that follow.
      for (const auto& [id, interview] : block) m_largest = std::max(m_largest, EstimateInterviewMemory(*interview));
      if (!WriteBlock(block)) return false;
      b = NextBlockSize(GetAvailablePhysicalMemory(), m_largest, b);
      start = last + 1;
    }
    return true;
  }

 private:
  // The flat columns of a block of ids. Loop items are columns of the case
  // view only, so a list holding one is read from vdata by the id variable.
  std::string BlockQuery(const std::string& list, std::int32_t first, std::int32_t last) const {
    // Both bounds are inclusive. For the id Serial and the list "[Q1]", ids 1 to 50 give SELECT
    // Serial,[Q1] FROM hdata WHERE (Serial >= 1) and (Serial <= 50).
    const std::string from = std::to_string(first), to = std::to_string(last);
    if (m_hierarchical && list.find("[{") == std::string::npos)
      return m_id.empty() ? "SELECT " + list + " FROM hdata"
                          : "SELECT " + m_id + "," + list + " FROM hdata WHERE (" + m_id + " >= " + from + ") and (" +
                                m_id + " <= " + to + ") ";
    // Outside the hierarchical case the ids came from vdata's ID column, so the range must be
    // tested on that same column.
    const std::string key = m_hierarchical ? m_id : "ID";
    return m_id.empty() ? "SELECT " + list + " FROM vdata"
                        : "SELECT " + key + "," + list + " FROM vdata WHERE ((" + key + " >= " + from + ") and (" + key +
                              " <= " + to + "))";
  }

  bool Query(const std::string& sql, SRecordset& rows) {
    // Logged before it runs, so a failing query also appears in the result. The failure sets the
    // result's code here, and the import returns false without adding another.
    m_out.queries.push_back(sql);
    SProviderError error;
    if (m_provider.Execute(sql, rows, error)) return true;
    m_out.Report(DatabaseErrorText(error), -6);
    m_out.code = -6;
    return false;
  }

  // Creates the interview on the first mention of its id and returns the same one afterwards,
  // which lets slices and level rows arrive separately. The reference holds until WriteBlock
  // releases the interview.
  CMasqueSaisie& Interview(std::map<std::int32_t, std::unique_ptr<CMasqueSaisie>>& block, std::int32_t id) {
    auto& slot = block[id];
    if (!slot) {
      slot = std::make_unique<CMasqueSaisie>(&m_q);
      slot->Creer(id, 0, false);
    }
    return *slot;
  }

  // Flat column k: a value, or the typed text of the other (specify)
  // answer its question's column (read before it) gave.
  void StoreColumn(CMasqueSaisie& interview, std::size_t k, const SProviderValue& v, std::size_t position) {
    if (!m_otherText[k]) return Store(interview, m_slots[k], v, position);
    if (v.kind != SProviderValue::Kind::Text || v.text.empty()) return;
    const int slot = m_slots[k];
    // Works on a copy of the stored codes: the generic other code is replaced by the one
    // AddSemiOpen returns for the text, and the other codes stay. If the answer does not contain
    // the generic code, the text is dropped.
    std::vector<std::int32_t> codes = interview.GetReponse(slot).GetCodes();
    auto other = std::find(codes.begin(), codes.end(), nuv::kCodeOtherSpecify);
    if (other == codes.end()) return;
    *other = interview.AddSemiOpen(interview.GetReponse(slot).GetQuestionIndex(), v.text);
    CMasqueSaisie::ErrorPtr error;
    interview.StockerReponseModalite(slot, false, codes, error);
  }

  // One value into its slot; the iterations holding an answer are chosen.
  void Store(CMasqueSaisie& interview, int slot, const SProviderValue& v, std::size_t position) {
    // A null leaves the slot unanswered and chooses no iteration.
    if (v.kind == SProviderValue::Kind::Null) return;
    const CQuestion& question = m_q.GetQuestion(interview.GetReponse(slot).GetQuestionIndex());
    CMasqueSaisie::ErrorPtr error;
    bool stored = false;
    if (question.EstAModalite()) {
      std::vector<std::int32_t> codes;
      // A list that cannot be parsed, or is empty, stores nothing and is not reported.
      if (ParseCategoryList(v.text, codes, question, m_categories) && !codes.empty())
        stored = interview.StockerReponseModalite(slot, false, codes, error);
    } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
      stored = interview.StockerReponseDate(slot, CMasqueSaisie::FormatDate(v.number), false, error);
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      const double d = v.kind == SProviderValue::Kind::Integer ? static_cast<double>(v.integer) : v.number;
      // Values listed as "don't know" are compared exactly and leave the question unanswered, as
      // does text in a numeric column.
      if (v.kind == SProviderValue::Kind::Text || std::find(m_dk.begin(), m_dk.end(), d) != m_dk.end()) return;
      char buf[64];
      // Gives the shortest text that reads back as the same number, with a point whatever the
      // locale: 3.0 becomes "3". The longest double fits well within 64 characters.
      auto r = std::to_chars(buf, buf + sizeof buf, d);
      stored = interview.StockerReponseNumerique(slot, std::string(buf, r.ptr), false, error);
      // Each refusal is counted but only the first is reported, so one bad column does not flood
      // the messages.
      if (!stored && ++m_valueErrors == 1)
        m_out.Report("Reponse invalide interview " + std::to_string(position) + " - question " + question.GetShortcut() +
                         " - erreurr " + (error ? error->m_message : std::string()),
                     -4);
    } else if (question.GetTypeQuestion() == nuv::kTypeOpen && !v.text.empty()) {
      stored = interview.StockerReponseOuverte(slot, v.text, false, error);
    }
    // A refused value must not select the iterations around it.
    if (!stored) return;
    for (int p = interview.GetReponse(slot).GetParent(); p >= 0; p = interview.GetReponse(p).GetParent()) {
      const CReponse& up = interview.GetReponse(p);
      if (!up.IsIteration()) continue;
      // Filed under the interview and the slot of the loop, which is the iteration's parent. The
      // climb goes on to the root, so an answer in a nested loop also chooses the outer items.
      auto& chosen = m_chosen[&interview][up.GetParent()];
      if (std::find(chosen.begin(), chosen.end(), up.m_iterationCode) == chosen.end()) chosen.push_back(up.m_iterationCode);
    }
  }

  // The loop questions of the block, a group of questions per query over the
  // block's ids; each row goes to its case's interview and the iteration its
  // level path names.
  void ReadLevels(std::map<std::int32_t, std::unique_ptr<CMasqueSaisie>>& block, std::int32_t first,
                  std::int32_t last) {
    // Questions already placed in a query. A group stops at kLevelGroup, and those left over start
    // a new one when the outer loop reaches them.
    std::set<int> handled;
    for (int i : m_nonFlat) {
      if (handled.count(i)) continue;
      const int loop = FindEnclosingLoop(i, m_q);
      if (loop < 0) continue;
      std::vector<int> group;
      // Starts at `i` because earlier questions of this loop have been handled; the questions of a
      // group must share their innermost loop, since one row stands for one iteration.
      for (auto it = m_nonFlat.find(i); it != m_nonFlat.end() && group.size() < kLevelGroup; ++it)
        if (!handled.count(*it) && FindEnclosingLoop(*it, m_q) == loop) {
          group.push_back(*it);
          handled.insert(*it);
        }
      CListe chain;
      m_q.IsQuestionInLoop(i, chain);
      const std::string sql = BuildLevelSelect(m_id, group, chain, m_q, first, last);
      m_out.queries.push_back(sql);
      SRecordset rows;
      SProviderError error;
      if (!m_provider.Execute(sql, rows, error)) {
        // Reported once; the group's answers are left out.
        if (m_levelFailures++ == 0) m_out.Report(DatabaseErrorText(error), -8);
        // Other groups still run and the import can succeed; only the counter remembers further
        // failures.
        continue;
      }
      // A row holds the respondent, then `u` item codes from the outermost loop inwards, then the
      // answers in group order. With two loops the answers start at column 3.
      const std::size_t u = static_cast<std::size_t>(chain.GetSize());
      std::vector<std::int32_t> key;
      for (const auto& row : rows.rows) {
        if (row.size() < u + 1 + group.size()) continue;
        const std::int32_t respondent = ProviderValueToLong(row[0]);
        // A respondent outside the range would otherwise get an interview in this block, holding
        // nothing but its loop answers.
        if (respondent < first || respondent > last) continue;
        // The item codes, innermost first as the loop list.
        key.assign(1, 0);
        bool usable = true;
        // Walks the level columns backwards to get the innermost item first: with u = 2, column 2
        // goes with loop 0 of the chain, then column 1 with loop 1.
        for (std::size_t j = u; j >= 1 && usable; --j) {
          const CQuestion& lq = m_q.GetQuestion(chain.GetAt(static_cast<int>(u - j)));
          const SProviderValue& v = row[j];
          std::int32_t code = -1;
          if (v.kind == SProviderValue::Kind::Integer || v.kind == SProviderValue::Kind::Double) {
            // A number is first looked up among the provider values of the loop's categories. If
            // none matches, the number itself is kept as the item code.
            code = ProviderValueToLong(v);
            for (int r = 0; r < lq.GetNbreModalite(); ++r) {
              auto it = m_categories.find(lq.GetModalite(r).GetCode());
              if (it != m_categories.end() && it->second.value == code) {
                code = lq.GetModalite(r).GetCode();
                break;
              }
            }
          } else if (v.kind == SProviderValue::Kind::Text) {
            std::vector<std::int32_t> codes;
            if (ParseCategoryList(v.text, codes, lq, m_categories) && !codes.empty()) code = codes.front();
          }
          // One unresolved level makes the path useless, so the whole row is skipped.
          usable = code >= 0;
          key.push_back(code);
        }
        if (!usable) continue;
        CMasqueSaisie& interview = Interview(block, respondent);
        for (std::size_t g = 0; g < group.size(); ++g) {
          // Entry 0 was reserved for the question: the item codes stay the same along the row and
          // only this entry changes. A path absent from the layout is ignored.
          key[0] = group[g];
          auto it = m_loopSlots.find(key);
          if (it != m_loopSlots.end()) Store(interview, it->second, row[u + 1 + g], 0);
        }
      }
    }
  }

  // Goes through the block in id order. Interviews are released as they are written, so the block
  // cannot be used afterwards.
  bool WriteBlock(std::map<std::int32_t, std::unique_ptr<CMasqueSaisie>>& block) {
    for (auto& [id, interview] : block) {
      for (auto& [loopSlot, codes] : m_chosen[interview.get()]) {
        CMasqueSaisie::ErrorPtr error;
        std::sort(codes.begin(), codes.end());
        // A counter loop runs its first n iterations, answered or not.
        const int loop = interview->GetReponse(loopSlot).GetQuestionIndex();
        // The codes are sorted, so the last is the highest: answers in iterations 2 and 4 give n =
        // 4, and iterations 1 to 4 are stored.
        if (loop >= 0 && m_q.GetQuestion(loop).GetTypeQuestion() == nuv::kLoopCounter && !codes.empty()) {
          const std::int32_t n = codes.back();
          codes.clear();
          for (std::int32_t k = 1; k <= n; ++k) codes.push_back(k);
        }
        interview->StockerBoucle(loopSlot, codes, error);
      }
      // Erased before the interview is freed: the map is keyed by address, and a later interview
      // at the same address would inherit these iterations.
      m_chosen.erase(interview.get());
      std::int32_t written = 0;
      // A refused interview does not stop the block, but any refusal makes the import discard the
      // file at the end.
      if (!m_db.WriteMasque(m_q, *interview, written, id, 1, true, false)) {
        if (++m_out.writeErrors == 1) m_out.Report(m_db.GetLastError(), -4);
      } else {
        ++m_out.imported;
      }
      interview.reset();
      // Progress counts refused interviews as well, so the bar still reaches its end. False here
      // stops the reader, and the cancelled flag tells the caller it was not an error.
      if (m_steps && !m_steps->At(m_out.imported + m_out.writeErrors)) {
        m_out.cancelled = true;
        return false;
      }
    }
    return true;
  }

  CProgressSteps* m_steps = nullptr;

  CQuestionnaire& m_q;
  const CDimensionsCategoryTable& m_categories;
  CDimensionsProvider& m_provider;
  // A reference to the caller's string. Empty means the source has no case id and rows are matched
  // by position.
  const std::string& m_id;
  bool m_hierarchical;
  const std::vector<double>& m_dk;
  CDBStructure& m_db;
  SDimensionsImportResult& m_out;
  CMasqueSaisie m_layout;
  std::vector<int> m_slots;
  std::vector<bool> m_otherText;  // by flat column: the helper field of an other (specify) text
  std::vector<std::string> m_names;
  std::set<int> m_nonFlat;
  std::map<std::vector<std::int32_t>, int> m_loopSlots;  // question and item codes (innermost first) -> slot
  // Interview, then loop slot, then the item codes that hold an answer; filled by Store and
  // consumed by WriteBlock.
  std::map<const CMasqueSaisie*, std::map<int, std::vector<std::int32_t>>> m_chosen;
  std::uint32_t m_largest = 0;
  int m_valueErrors = 0;
  int m_levelFailures = 0;
};

}  // namespace

// An estimate in bytes: a fixed part, a part per slot, and two bytes per character of answer plus
// four more characters. Ten slots with three-character answers give 460 + 520 + 140 = 1120. The
// sum is made in 64 bits and capped, so it cannot wrap round to a small value.
std::uint32_t EstimateInterviewMemory(const CMasqueSaisie& interview) {
  std::uint64_t total = 460 + 52 * static_cast<std::uint64_t>(interview.GetNbreReponse());
  for (int s = 0; s < interview.GetNbreReponse(); ++s) total += 2 * (interview.GetReponse(s).GetReponse().size() + 4);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX));
}

bool ImportDimensionsInterviews(const SDimensionsImportArgs& a, SDimensionsImportResult& out) {
  out = {};
  auto fail = [&](std::string text, std::int32_t code) {
    out.Report(std::move(text), code);
    out.code = code;
    return false;
  };
  CDimensionsProvider provider;
  CQuestionnaire q;
  CDimensionsCategoryTable categories;
  if (!BuildImportQuestionnaire(a, provider, q, categories, out)) return false;
  SProviderError perr;

  // The case ids: the id variable from hdata, then vdata, then vdata's ID
  // (the readers then read vdata).
  std::vector<std::int32_t> ids;
  bool hierarchical = true;
  {
    // Tried in order until one succeeds. Without an id variable the first query serves to count
    // the cases: its values are ignored and the ids are 1, 2, 3 and so on.
    const std::vector<std::string> queries = {
        a.idVariable.empty() ? "SELECT " + GetDefaultIdExpression(q) + " FROM vdata" : "SELECT " + a.idVariable + " FROM hdata",
        "SELECT " + a.idVariable + " FROM vdata", "SELECT ID FROM vdata"};
    bool done = false;
    for (std::size_t k = 0; k < queries.size() && !done; ++k) {
      ids.clear();  // a fallback starts from an empty list
      SRecordset rows;
      // Cleared for each attempt, so the error reported is that of the last query tried.
      perr = {};
      out.queries.push_back(queries[k]);
      if (!provider.Execute(queries[k], rows, perr)) continue;
      const bool numbered = a.idVariable.empty() && k == 0;
      for (std::size_t r = 0; r < rows.rows.size(); ++r)
        ids.push_back(numbered ? static_cast<std::int32_t>(r + 1) : ProviderValueToLong(rows.rows[r][0]));
      hierarchical = k < 2;
      done = true;
    }
    if (!done) return fail(DatabaseErrorText(perr), -6);
  }
  std::vector<double> dk;
  {
    std::vector<std::string> parts;
    CStaticTools::LireChaineSeparateurString(a.numericDk, ';', parts);
    for (const std::string& t : parts) {
      double d = 0;
      // The whole piece must be a number: "98.5" is kept, "98x" is dropped.
      const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      if (ec == std::errc() && p == t.data() + t.size()) dk.push_back(d);
    }
  }

  const std::string temporary = TemporaryBeside(a.target);
  // Removes a leftover of the same name, so the database starts from nothing.
  platform::files::RemoveFile(temporary);
  {
    CDBStructure db(temporary);
    // The order matters: the file must exist before the questionnaire is saved, and the response
    // structure is checked against that questionnaire before the database is opened for the
    // interviews.
    if (!db.CreateDatabase(q.GetFileVersion()) || !db.DoSaveQuestionnaire(q) || !db.VerifyResponseStructure(q) ||
        !db.Open(false)) {
      const std::string text = db.GetLastError();
      platform::files::RemoveFile(temporary);
      return fail(text, -3);
    }
    // The column the readers filter on must be the one the ids came from: the id variable if one
    // of the first two queries answered, otherwise ID.
    const std::string id = a.idVariable.empty() ? std::string() : hierarchical ? a.idVariable : "ID";
    CCaseReader reader(q, categories, provider, id, hierarchical, dk, db, out);
    CProgressSteps steps(a.progress, static_cast<int>(ids.size()));
    reader.SetSteps(&steps);
    out.rowReader = reader.FlatColumns() <= kRowReaderColumns;
    if (!(out.rowReader ? reader.ReadRows(ids) : reader.ReadSlices(ids))) {
      platform::files::RemoveFile(temporary);
      if (out.cancelled) return fail("Opération annulée", 1);
      return false;
    }
    // The typed other (specify) texts, which the answers name.
    if (!db.DoSaveSemiOpens(q)) {
      const std::string text = db.GetLastError();
      platform::files::RemoveFile(temporary);
      return fail(text, -5);
    }
    // Renaming waits until the cases are read: column names are built from the shortcuts, and a
    // changed one would no longer match the source. The questionnaire is saved again only if
    // something changed.
    if (MakeQuestionShortcutsUnique(q, a.prefixSubQuestions) && !db.DoSaveQuestionnaire(q)) {
      const std::string text = db.GetLastError();
      platform::files::RemoveFile(temporary);
      return fail(text, -5);
    }
  }
  // All or nothing: a single refused interview keeps the target as it was.
  if (out.writeErrors) {
    platform::files::RemoveFile(temporary);
    return fail(std::to_string(out.writeErrors) + " interview(s) n'ont pas pu être écrites", -4);
  }
  std::string error;
  // The first step that touches the target. The database object has gone out of scope by now, so
  // the file is no longer in use by it.
  if (!platform::files::ReplaceFile(temporary, a.target, &error)) {
    platform::files::RemoveFile(temporary);
    return fail(error, -3);
  }
  // An import with no interview still succeeds, but its closing message carries code 1 instead of
  // 0.
  out.Report(std::to_string(out.imported) + " interview(s) importée(s)", out.imported == 0 ? 1 : 0);
  return true;
}

// The progress may be null: nothing is displayed then, but At still pumps messages and can still
// stop the work.
CProgressSteps::CProgressSteps(IProgress* progress, int count, const std::string& text) : m_progress(progress) {
  if (!m_progress) return;
  m_progress->SetText(text);
  m_progress->SetRange(0, count);
  m_progress->SetPos(0);
}

bool CProgressSteps::At(int step) {
  if (m_progress) m_progress->SetPos(step);
  const auto now = std::chrono::steady_clock::now();
  // Messages are pumped at most once every 40 ms, so calling this for each interview costs little.
  if (now - m_pumpedAt >= std::chrono::milliseconds(40)) {
    m_pumpedAt = now;
    // A zero from the pump stops the work just as a cancel does.
    if (AppServices().Pump() == 0) return false;
  }
  return !(m_progress && m_progress->IsCancelRequested());
}

}  // namespace nuvratools::dimensions
