// The planner against the older tools' placement routine written out step by
// step (RepartirChampsReponse over element records, with table definitions
// appended to a database when full or when their level ends), on seeded
// random questionnaires. Where our layout knowingly differs, the routine
// below carries the difference, marked "ours:" (see the store README).
// NUV_SEEDS=<n> runs n seeds (200 in CI); a failure names its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/ResponsePlanner.h"

using namespace nuv;
using platform::jet::FieldType;

namespace {

// One element as the older tools hold it.
struct Record {
  // Joins a record to its element across questionnaire changes, and prefixes the field names, as
  // in "12;0" and "12;1" for code 12.
  std::int32_t code = 0;
  std::int16_t pictureType = 0, typeQuestion = 0, nbMaxReponse = 0, indent = 0;
  bool saved = true, levelLink = false;
  std::int32_t source = 0;
  // Zero means not placed. nroTable holds the element's own fields. For a loop, nroReference is
  // the first table of its inner level and nroBoucle the last one reached, so they differ once
  // that level overflows: opened in table 4 and continued in 5 gives 4 and 5.
  std::int16_t nroTable = 0, nroReference = 0, nroBoucle = 0;
};

struct RefField {
  std::string name;
  FieldType type;
  // Name and type both count, so comparing two field vectors also checks column order.
  bool operator==(const RefField&) const = default;
};
struct RefTable {
  // keys is the nesting depth plus one: 1 for the interview level, 2 inside a loop, 3 inside a
  // loop within a loop.
  int number = 0, keys = 0;
  std::vector<RefField> fields;
};
using Def = std::shared_ptr<RefTable>;

class Reference {
 public:
  // Takes its own copy of the records, because both entry points write the table numbers into
  // them. Read the results back through Records() afterwards.
  explicit Reference(std::vector<Record> records) : m_r(std::move(records)) {}

  // Throws where the routine would stop with the engine's error.
  void CreerTablesReponse() {
    // Table 1 is built by hand rather than by NewDef, since its eight interview columns count
    // towards the limit of 80 fields. The types are all Long here, and OursWithoutLanguage levels
    // our side to match.
    Def t1 = std::make_shared<RefTable>();
    t1->number = 1;
    t1->keys = 1;
    for (const char* f : {"Cle1", "CodeEnqueteur", "DebutInterview", "FinInterview", "Seed",
                          "CallId", "IPAddress", "Completed"})
      t1->fields.push_back({f, FieldType::Long});
    std::int16_t current = 1, last = 1;
    RepartirChampsReponse(0, Count() - 1, t1, current, last, 1, true);
  }

  // Brings the tables of a database holding interviews up to the records
  // (whose numbers are those the tables were made for, 0 for new elements).
  void PreparerTablesReponse() {
    // Counts tables from 1 up to the first gap, so k is the highest number in use and new tables
    // continue from k + 1.
    int k = 0;
    while (m_db.count(k + 1)) ++k;
    // Finds the last table with a single key, the one where the interview level was left off. With
    // tables of keys 1, 2, 1, 2 this stops at 3. An empty database leaves t at 0, and the Lookup
    // below throws.
    int t = k;
    while (t >= 1 && Lookup(t)->keys != 1) --t;
    Def def = Lookup(t);
    std::int16_t current = static_cast<std::int16_t>(t), last = static_cast<std::int16_t>(k);
    CompleterTablesReponse(0, Count() - 1, 0, last, def, current);
  }

  const std::vector<Record>& Records() const { return m_r; }
  std::vector<Record>& Records() { return m_r; }
  const std::map<int, Def>& Tables() const { return m_db; }
  // Another routine's records over this one's tables.
  void TakeTables(const Reference& other) {
    // Each table is copied, not shared, so completing this database leaves the other one's field
    // lists as they were.
    for (const auto& [n, t] : other.m_db) m_db[n] = std::make_shared<RefTable>(*t);
  }

 private:
  int Count() const { return static_cast<int>(m_r.size()); }

  // A number can be added once. The map keeps the pointer itself, so fields added later through
  // the same Def show up in the stored table.
  void Append(const Def& d) {
    if (!m_db.emplace(d->number, d).second) throw std::runtime_error("table exists");
  }
  // Throws for an absent number, and 0 is always absent because numbering starts at 1. The link
  // handling in RepartirChampsReponse depends on this.
  Def Lookup(int n) const {
    auto it = m_db.find(n);
    if (it == m_db.end()) throw std::runtime_error("no table " + std::to_string(n));
    return it->second;
  }
  // Key columns come first and count towards the field limit: two keys give Cle1, Cle2 and Ordre,
  // so such a table starts with 3 fields. A single-key table has no Ordre.
  static Def NewDef(int number, int keys) {
    Def d = std::make_shared<RefTable>();
    d->number = number;
    d->keys = keys;
    for (int k = 1; k <= keys; ++k) d->fields.push_back({"Cle" + std::to_string(k), FieldType::Long});
    if (keys > 1) d->fields.push_back({"Ordre", FieldType::Integer});
    return d;
  }
  // Names must be unique within a table, and a repeat throws, which ends the whole run for that
  // questionnaire.
  static void Add(RefTable& t, std::int32_t code, int k, FieldType type) {
    std::string name = std::to_string(code) + ";" + std::to_string(k);
    for (const auto& f : t.fields)
      if (f.name == name) throw std::runtime_error("field " + name + " twice");
    t.fields.push_back({name, type});
  }
  // Field 0 is present for every type. The multi-answer types then get one Long per answer: code
  // 12 with nbMaxReponse 3 yields 12;0, 12;1, 12;2 and 12;3.
  static void QuestionFields(const Record& r, RefTable& t) {
    Add(t, r.code, 0, FieldType::Long);
    switch (r.typeQuestion) {
      case 1:
      case 6:
      case 7:
        for (int k = 1; k <= r.nbMaxReponse; ++k) Add(t, r.code, k, FieldType::Long);
        break;
      case 5:
      case 3:  // ours: dates are stored as OLE dates, like numbers
        Add(t, r.code, 1, FieldType::Double);
        break;
      default:
        Add(t, r.code, 1, FieldType::Memo);
    }
  }
  // Returns false for loop types outside 1 to 4, which have no fields of their own. The caller
  // then leaves nroTable at 0 but still places the elements inside the loop.
  static bool LoopFields(const Record& r, RefTable& t) {
    if (r.typeQuestion >= 1 && r.typeQuestion <= 3) {
      Add(t, r.code, 0, FieldType::Long);
      for (int k = 1; k <= r.nbMaxReponse; ++k) Add(t, r.code, k, FieldType::Long);
      return true;
    }
    if (r.typeQuestion == 4) {
      Add(t, r.code, 0, FieldType::Long);
      Add(t, r.code, 1, FieldType::Double);
      return true;
    }
    return false;
  }
  // Counts the whole subtree, not just direct children, by walking until the indent falls back to
  // the loop's own or less. Indents 1, 2, 3, 2, 1 give 3 for the first element. The count lets
  // callers skip what the recursion has already placed.
  int DonnerNbElementsBoucle(int index) const {
    int n = 0;
    for (int k = index + 1; k < Count() && m_r[static_cast<std::size_t>(k)].indent >
                                               m_r[static_cast<std::size_t>(index)].indent;
         ++k)
      ++n;
    return n;
  }
  // On failure position is left at Count(), one past the end, so it may be used as an index only
  // when the result is true.
  bool TrouverQuestionParCode(std::int32_t code, int& position) const {
    for (position = 0; position < Count(); ++position)
      if (m_r[static_cast<std::size_t>(position)].code == code) return true;
    return false;
  }

  // Places the records from debut to fin at one key depth. tableCourante and derniereTable are
  // references: the first tells the caller in which table this level ended, the second is the
  // counter shared by all depths. aAjouter says that tableDef is not yet in the database, and is
  // false when a linked loop continues a stored table.
  void RepartirChampsReponse(int debut, int fin, Def tableDef, std::int16_t& tableCourante,
                             std::int16_t& derniereTable, int nbCles, bool aAjouter) {
    const int end = fin;
    for (int i = debut; i <= end; ++i) {
      Record& r = m_r[static_cast<std::size_t>(i)];
      // Only the element itself is skipped, not its subtree. The contents of an unsaved loop are
      // visited next at the current depth, so a question inside an unsaved top-level loop lands in
      // a table with one key.
      if (!r.saved) continue;
      if (r.pictureType == kElementQuestion) {
        QuestionFields(r, *tableDef);
        // Recorded before the size check below, so the element keeps the number of the table its
        // fields went into even when it is the one that fills it.
        r.nroTable = tableCourante;
      } else if (r.pictureType == kElementLoop) {
        if (LoopFields(r, *tableDef)) r.nroTable = tableCourante;
        int n = DonnerNbElementsBoucle(i);
        int s = 0;
        Def inner;
        std::int16_t t;
        bool isNew;
        // ours: a link to a loop whose inner level has other keys (an
        // unsaved loop moved one of them) opens tables of its own.
        if (r.levelLink && TrouverQuestionParCode(r.source, s) &&
            (m_r[static_cast<std::size_t>(s)].nroBoucle == 0 ||
             Lookup(m_r[static_cast<std::size_t>(s)].nroBoucle)->keys == nbCles + 1)) {
          // Starts from the source's last table, not its first, as that is where there is still
          // room.
          t = m_r[static_cast<std::size_t>(s)].nroBoucle;
          r.nroReference = m_r[static_cast<std::size_t>(s)].nroReference;
          // A source that is not placed has number 0, which the condition above lets through on
          // purpose: this Lookup then throws, and the test on links expects that.
          inner = Lookup(t);
          isNew = false;
        } else {
          // The number is taken before the inner level is walked, so inner tables are numbered
          // ahead of any continuation of the outer one. If table 1 holds a loop and fills up
          // afterwards, the loop has table 2 and the outer level goes on in 3.
          t = ++derniereTable;
          r.nroReference = t;
          inner = NewDef(t, nbCles + 1);
          isNew = true;
        }
        // t is passed by reference and comes back as the last table of the inner level, which is
        // why nroBoucle is set only after the call while nroReference was set before it.
        RepartirChampsReponse(i + 1, i + n, inner, t, derniereTable, nbCles + 1, isNew);
        r.nroBoucle = t;
        // ours: the source follows where its level went on, so a later loop
        // linked to it starts in that table rather than in a full one.
        if (!isNew) m_r[static_cast<std::size_t>(s)].nroBoucle = t;
        i += n;
      }
      // Tested only after a whole element, so an element's fields are never split over two tables
      // and a table can exceed 80. Table 1 starts with 8: a question with 71 answers adds 72 and
      // leaves it open at 80, while one with 72 answers closes it at 81. When the last element of
      // a level fills the table, the next one is still created and holds only its key columns.
      if (tableDef->fields.size() > 80) {
        if (aAjouter) Append(tableDef);
        ++derniereTable;
        tableDef = NewDef(derniereTable, nbCles);
        tableCourante = derniereTable;
        aAjouter = true;
      }
    }
    // A level's last table is stored only here, so an inner level is in the database before the
    // outer table that contains its loop. A later link can therefore find it.
    if (aAjouter) Append(tableDef);
  }

  static const RefField* FindField(const RefTable& t, const std::string& name) {
    for (const auto& f : t.fields)
      if (f.name == name) return &f;
    return nullptr;
  }
  static std::string Name(std::int32_t code, int k) { return std::to_string(code) + ";" + std::to_string(k); }
  // Field 1 stands for the element's presence in the table. An unknown table counts as not having
  // it.
  bool HasField1(int table, std::int32_t code) const {
    auto it = m_db.find(table);
    return it != m_db.end() && FindField(*it->second, Name(code, 1));
  }
  // Levels count from 0, one less than the keys. The -1 for an unknown table matches no real
  // level, so callers treat it like a table at the wrong depth.
  int LevelOf(int table) const {
    auto it = m_db.find(table);
    return it == m_db.end() ? -1 : it->second->keys - 1;
  }
  // Field k of the element in table t: appended when missing; re-made (at
  // the end) with the type when it has another.
  static void Keep(RefTable& t, std::int32_t code, int k, FieldType type, bool retype = true) {
    std::string name = Name(code, k);
    for (auto it = t.fields.begin(); it != t.fields.end(); ++it)
      if (it->name == name) {
        if (!retype || it->type == type) return;
        t.fields.erase(it);
        break;
      }
    t.fields.push_back({name, type});
  }

  // Walks the records as RepartirChampsReponse does, but keeps earlier placements where they still
  // hold. niveau is the key count minus one, and tableDef and tableCourante are the open table of
  // the level, where new fields go.
  void CompleterTablesReponse(int debut, int fin, int niveau, std::int16_t& derniereTable, Def& tableDef,
                              std::int16_t& tableCourante) {
    const int end = fin;
    bool nouvelle = false;
    for (int i = debut; i <= end; ++i) {
      Record& r = m_r[static_cast<std::size_t>(i)];
      if (r.saved) {
        // These are the elements that own fields. Other loops are skipped by the placement check
        // but still have their inner level completed further down.
        const bool placed = r.pictureType == kElementQuestion ||
                            (r.pictureType == kElementLoop && r.typeQuestion >= 1 && r.typeQuestion <= 4);
        bool create = false;
        if (placed) {
          // Three cases: no number means a new element; a table of this level must still contain
          // the element; a table of another level is ignored, and the element counts as placed
          // only if the open table already has its field 1.
          int p = r.nroTable;
          if (p == 0) {
            create = true;
          } else if (LevelOf(p) == niveau) {
            create = !HasField1(p, r.code);
          } else if (!FindField(*tableDef, Name(r.code, 1))) {
            create = true;
          } else {
            r.nroTable = tableCourante;
          }
        }
        if (r.pictureType == kElementQuestion) {
          if (create) {
            // The fields are built in an empty table first, because Add would throw on a name the
            // open table already has. Only the missing ones are then copied over.
            RefTable probe;
            QuestionFields(r, probe);
            for (const auto& f : probe.fields)
              if (!FindField(*tableDef, f.name)) tableDef->fields.push_back(f);  // errors ignored
            r.nroTable = tableCourante;
          } else {
            // An element already placed grows in its own table, even when that is an earlier, full
            // one. The size check at the end of the loop looks at the open table only, so such
            // growth opens a new table only if the two are the same.
            RefTable& t = *Lookup(r.nroTable);
            switch (r.typeQuestion) {
              case 1:
              case 6:
              case 7:
                Keep(t, r.code, 0, FieldType::Long, false);
                for (int k = 1; k <= r.nbMaxReponse; ++k) Keep(t, r.code, k, FieldType::Long);
                break;
              case 5:
              case 3:  // ours: dates are stored as OLE dates, like numbers
                Keep(t, r.code, 0, FieldType::Long, false);
                Keep(t, r.code, 1, FieldType::Double);
                break;
              case 4:
                Keep(t, r.code, 0, FieldType::Long, false);
                Keep(t, r.code, 1, FieldType::Memo);
                break;
              default:
                break;
            }
          }
        } else if (r.pictureType == kElementLoop) {
          if (r.typeQuestion >= 1 && r.typeQuestion <= 4) {
            if (create) {
              LoopFields(r, *tableDef);
              r.nroTable = tableCourante;
            } else {
              RefTable& t = *Lookup(r.nroTable);
              if (r.typeQuestion == 4) {
                Keep(t, r.code, 1, FieldType::Double);
              } else {
                Keep(t, r.code, 0, FieldType::Long, false);
                for (int k = 1; k <= r.nbMaxReponse; ++k) Keep(t, r.code, k, FieldType::Long);
              }
            }
          }
          int n = DonnerNbElementsBoucle(i);
          int b = r.nroBoucle;
          // The recorded inner table is reused only if it exists and is exactly one level deeper.
          // A new loop has 0 here and gets its tables from RepartirChampsReponse, which needs
          // niveau + 2 keys: a loop at level 0 opens a table with two.
          if (b > derniereTable || b <= 0 || LevelOf(b) != niveau + 1) {
            std::int16_t t = ++derniereTable;
            Def inner = NewDef(t, niveau + 2);
            r.nroReference = t;
            RepartirChampsReponse(i + 1, i + n, inner, t, derniereTable, niveau + 2, true);
            r.nroBoucle = t;
          } else {
            Def inner = Lookup(b);
            // nroBoucle itself is passed as the current table, so it moves on by itself when the
            // inner level fills its table. nroReference stays at the first one.
            CompleterTablesReponse(i + 1, i + n, niveau + 1, derniereTable, inner, r.nroBoucle);
          }
          i += n;
        }
      }
      if (tableDef->fields.size() > 80) {
        // The table the level started with is already stored, and only those opened during this
        // walk need adding.
        if (nouvelle) Append(tableDef);
        ++derniereTable;
        tableDef = NewDef(derniereTable, niveau + 1);
        tableCourante = derniereTable;
        nouvelle = true;
      }
    }
    if (nouvelle) Append(tableDef);
  }

  std::vector<Record> m_r;
  std::map<int, Def> m_db;
};

// Records from a questionnaire, with the field count the file holds as
// NbMaxReponse (for item loops the larger of NbMaxReponse and their items).
std::vector<Record> RecordsOf(const CQuestionnaire& q) {
  // Records keep the questionnaire's order, so index i in this list, in the questionnaire and in a
  // plan's elements is the same element. Table numbers start at 0.
  std::vector<Record> records;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& e = q.GetQuestion(i);
    Record r;
    r.code = e.GetCodeQuestion();
    r.pictureType = e.GetTypeElement();
    r.typeQuestion = e.GetTypeQuestion();
    r.nbMaxReponse = static_cast<std::int16_t>(nuv::qes::CodeFieldCount(e));
    r.indent = e.GetLevel();
    r.saved = e.m_storageFlag;
    r.levelLink = e.m_levelLink;
    r.source = e.m_linkSource;
    records.push_back(r);
  }
  return records;
}

class Generator {
 public:
  explicit Generator(unsigned seed) : m_rng(seed) {}
  // Plain modulo rather than a standard distribution: the engine's output is fixed by the C++
  // standard while a distribution's is not, so a seed names the same questionnaire with every
  // library. n must be above zero.
  int Below(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

  std::unique_ptr<CQuestionnaire> Make() {
    auto q = std::make_unique<CQuestionnaire>();
    q->AddLanguage(std::make_unique<CLanguage>(1036, true));
    m_loops.clear();
    // A third of the seeds draw 3 to 72 top-level elements, the others 3 to 22. The long ones are
    // needed for the first level to outgrow table 1.
    Level(*q, 1, 3 + Below(Below(3) == 0 ? 70 : 20));
    return q;
  }

 private:
  void Level(CQuestionnaire& q, int level, int count) {
    for (int i = 0; i < count; ++i) {
      // From level 3 on, loops and chapters are half as likely (loops fall from 2 in 10 to 2 in
      // 20), which makes the recursion die out.
      int kind = Below(level < 3 ? 10 : 20);
      std::int32_t id = ++m_id;
      std::string name = "E" + std::to_string(id);
      if (kind == 0 || kind == 1) {
        std::int16_t type = kind == 0 ? kLoopTable : kLoopCounter;
        if (Below(6) == 0) type = static_cast<std::int16_t>(Below(2) ? kLoopIteration : kLoopPreliminary);
        CQuestion* l = nuvtest::AddElement(q, id, kElementLoop, type, level, name,
                                           type == kLoopCounter ? 0 : 1 + Below(12));
        // A quarter of the loops allow 20 to 79 responses, enough for a few of them to fill a
        // table.
        l->m_maxResponses = static_cast<std::int16_t>(Below(4) == 0 ? 20 + Below(60) : 1 + Below(4));
        if (Below(6) == 0) l->m_storageFlag = false;
        // Links to an earlier saved loop of the same level; now and then to
        // a code no element has, which opens tables of its own.
        std::vector<std::int32_t>& same = m_loops[level];
        if (Below(3) == 0 && (!same.empty() || Below(4) == 0)) {
          l->m_levelLink = true;
          l->m_linkSource = same.empty() ? 999999 : same[static_cast<std::size_t>(Below(static_cast<int>(same.size())))];
        }
        // Registered after its own link was drawn, so a loop cannot name itself. Unsaved loops are
        // left out because they never get a table number, and a link to one stops the routine.
        if (l->m_storageFlag) same.push_back(id);
        // A quarter of the loops stay empty, so inner tables with nothing but keys are covered
        // too.
        Level(q, level + 1, Below(4) == 0 ? 0 : 1 + Below(Below(4) == 0 ? 30 : 5));
      } else if (kind == 2) {
        nuvtest::AddElement(q, id, kElementChapter, kTypeUnknown, level, name);
      } else {
        static constexpr std::int16_t kTypes[] = {kTypeClosed, kTypeClosed, kTypeNumeric, kTypeOpen,
                                                  kTypeDate,   kTypeNoData, kTypeClosedNumbers};
        std::int16_t type = kTypes[Below(static_cast<int>(std::size(kTypes)))];
        CQuestion* e = nuvtest::AddElement(q, id, kElementQuestion, type, level, name,
                                           type == kTypeClosed ? 2 + Below(5) : 0);
        if (type == kTypeClosed || type == kTypeClosedNumbers) {
          e->m_multiple = Below(2) == 0;
          // One multiple question in eight takes 60 to 119 answers and can overflow a table alone.
          // The others take 2 to 7.
          e->m_maxResponses = static_cast<std::int16_t>(
              e->m_multiple ? (Below(8) == 0 ? 60 + Below(60) : 2 + Below(6)) : 1);
        }
        if (Below(10) == 0) e->m_storageFlag = false;
      }
    }
  }

  std::mt19937 m_rng;
  std::int32_t m_id = 0;
  std::map<int, std::vector<std::int32_t>> m_loops;  // saved loops by level
};

// Our table as the routine would have made it: table 1 without our LanguageId and VersionId.
std::vector<RefField> OursWithoutLanguage(const platform::jet::TableDef& t, int number) {
  std::vector<RefField> fields;
  for (const auto& f : t.fields) {
    if (number == 1 && (f.name == "LanguageId" || f.name == "VersionId")) continue;
    // The routine's interview columns are listed without their own types.
    FieldType type = f.type;
    if (number == 1 && f.name.find(';') == std::string::npos) type = FieldType::Long;
    fields.push_back({f.name, type});
  }
  return fields;
}

}  // namespace

TEST(PlannerReference, SeededQuestionnairesPlaceAsTheOlderRoutine) {
  const char* many = std::getenv("NUV_SEEDS");
  unsigned count = many ? static_cast<unsigned>(std::strtoul(many, nullptr, 10)) : 200;
  int compared = 0, wide = 0, linked = 0;
  for (unsigned seed = 1; seed <= count; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator g(seed);
    auto q = g.Make();
    Reference ref(RecordsOf(*q));
    try {
      ref.CreerTablesReponse();
    } catch (const std::exception&) {
      continue;  // a case the routine stops on (two fields of one name...)
    }
    // Counted only when the routine finished, so the check after the loop can tell whether too
    // many seeds were passed over.
    ++compared;
    nuv::qes::CResponsePlan plan = nuv::qes::PlanResponseTables(*q);
    // Must stop the test on a mismatch, since the tables are indexed by number - 1 below.
    ASSERT_EQ(plan.tables.size(), ref.Tables().size());
    for (const auto& [number, table] : ref.Tables()) {
      SCOPED_TRACE("table " + std::to_string(number));
      const auto& ours = plan.tables[static_cast<std::size_t>(number - 1)];
      ASSERT_EQ(OursWithoutLanguage(ours, number), table->fields);
      EXPECT_EQ(plan.levels[static_cast<std::size_t>(number - 1)] + 1, table->keys);
    }
    // More than one table at level 0 means the interview level overflowed table 1.
    wide += std::count(plan.levels.begin(), plan.levels.end(), 0) > 1 ? 1 : 0;
    for (std::size_t i = 0; i < ref.Records().size(); ++i) {
      const Record& r = ref.Records()[i];
      const auto& p = plan.elements[i];
      SCOPED_TRACE("element " + std::to_string(r.code));
      EXPECT_EQ(p.table, r.nroTable);
      EXPECT_EQ(p.reference, r.nroReference);
      EXPECT_EQ(p.loopTable, r.nroBoucle);
      int s = 0;
      // Counts links whose source exists. Links to the unused code 999999 do not add to it.
      linked += r.levelLink && q->FindQuestionById(r.source, s) ? 1 : 0;
    }
    // Ends at the first failing seed, so the report is about one questionnaire.
    if (HasFailure()) return;
  }
  // These guard against a run that passes without having met the hard cases. A run with fewer
  // seeds may miss them by chance, so it is not held to them.
  if (count >= 200) {
    EXPECT_GT(compared, 150);
    EXPECT_GT(wide, 10);
    EXPECT_GT(linked, 20);
  }
}

// The routine stops where a link names a loop placed later, one not saved,
// or not a loop: ours opens the linked loop's own tables there.
TEST(PlannerReference, LinksTheRoutineStopsOnOpenTablesOfTheirOwn) {
  struct Case {
    const char* name;
    std::function<void(CQuestionnaire&)> build;
  };
  // Builds a loop with one open question inside, the question directly after its loop. A source of
  // 0 means no link.
  auto loop = [](CQuestionnaire& q, int id, int level, std::int32_t source) {
    CQuestion* l = nuvtest::AddElement(q, id, kElementLoop, kLoopTable, level, "L" + std::to_string(id), 2);
    l->m_levelLink = source != 0;
    l->m_linkSource = source;
    nuvtest::AddElement(q, id + 100, kElementQuestion, kTypeOpen, level + 1, "Q" + std::to_string(id));
    return l;
  };
  const Case cases[] = {
      {"source later", [&](CQuestionnaire& q) { loop(q, 1, 1, 2); loop(q, 2, 1, 0); }},
      {"source not saved",
       [&](CQuestionnaire& q) {
         // The flag is cleared after building, so the question inside stays saved and is placed at
         // the interview level.
         loop(q, 1, 1, 0)->m_storageFlag = false;
         loop(q, 2, 1, 1);
       }},
      {"source a question",
       [&](CQuestionnaire& q) {
         nuvtest::AddElement(q, 1, kElementQuestion, kTypeOpen, 1, "Q");
         loop(q, 2, 1, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CQuestionnaire q;
    c.build(q);
    Reference ref(RecordsOf(q));
    EXPECT_THROW(ref.CreerTablesReponse(), std::runtime_error);
    nuv::qes::CResponsePlan plan = nuv::qes::PlanResponseTables(q);
    // Each case has exactly one linked loop, and this finds its position.
    int linked = -1;
    for (int i = 0; i < q.GetNbreQuestion(); ++i)
      if (q.GetQuestion(i).m_levelLink) linked = i;
    ASSERT_GE(linked, 0);
    const auto& p = plan.elements[static_cast<std::size_t>(linked)];
    // First and last inner table are equal because a single question cannot overflow a table. The
    // question after the loop must be in it, and no other element may refer to it, which shows the
    // tables are not shared with the source.
    EXPECT_EQ(p.reference, p.loopTable);
    EXPECT_EQ(plan.elements[static_cast<std::size_t>(linked + 1)].table, p.reference);
    int own = 0;
    for (const auto& e : plan.elements) own += e.reference == p.reference ? 1 : 0;
    EXPECT_EQ(own, 1);
  }
}

namespace {

// Random changes a questionnaire goes through over interviews: questions
// added (at the end, inside loops), more answers, kind changes, new loops,
// new items.
void Change(CQuestionnaire& q, std::mt19937& g, std::int32_t& nextId) {
  auto below = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  auto question = [&](int at, int level) {
    static constexpr std::int16_t kTypes[] = {kTypeClosed, kTypeOpen, kTypeNumeric, kTypeDate};
    std::int16_t type = kTypes[below(4)];
    auto e = std::make_unique<CQuestion>(kElementQuestion, type, "N" + std::to_string(nextId));
    e->SetCodeQuestion(++nextId);
    e->SetLevel(static_cast<std::int16_t>(level));
    if (type == kTypeClosed) {
      e->m_multiple = below(2) == 0;
      e->m_maxResponses = static_cast<std::int16_t>(e->m_multiple ? 2 + below(30) : 1);
    }
    q.InsertQuestion(at, std::move(e));
  };
  for (int step = 1 + below(6); step > 0; --step) {
    int n = q.GetNbreQuestion();
    // An empty questionnaire gives 0 without drawing, as below(0) would divide by zero. The cases
    // that use i test n first.
    int i = n ? below(n) : 0;
    switch (below(6)) {
      case 0:
        question(n, 1);
        break;
      case 1:
        // Inserted behind the loop's sub-questions and one level deeper, so it ends up as the last
        // element of that loop.
        if (n && q.GetQuestion(i).EstBoucle()) question(i + 1 + q.DonnerNbreSousQuestion(i), q.GetQuestion(i).GetLevel() + 1);
        break;
      case 2:
        if (n && q.GetQuestion(i).EstFermee() && q.GetQuestion(i).m_multiple)
          q.GetAdrQuestion(i)->m_maxResponses = static_cast<std::int16_t>(q.GetQuestion(i).m_maxResponses + 1 + below(5));
        break;
      case 3:
        if (n && q.GetQuestion(i).EstQuestion()) {
          static constexpr std::int16_t kTypes[] = {kTypeClosed, kTypeOpen, kTypeNumeric, kTypeDate};
          CQuestion* e = q.GetAdrQuestion(i);
          // The code stays the same, so a field of the same name may now need another type, the
          // case Keep handles by re-making it.
          e->SetTypeQuestion(kTypes[below(4)]);
        }
        break;
      case 4: {
        auto l = std::make_unique<CQuestion>(kElementLoop, below(2) ? kLoopTable : kLoopCounter, "NL");
        l->SetCodeQuestion(++nextId);
        l->SetLevel(1);
        l->m_maxResponses = 3;
        q.InsertQuestion(n, std::move(l));
        // Runs 1 to 3 times, so a new loop is never empty.
        for (int k = below(3); k >= 0; --k) question(q.GetNbreQuestion(), 2);
        break;
      }
      default:
        if (n && q.GetQuestion(i).EstBoucle() && q.GetQuestion(i).GetTypeQuestion() != kLoopCounter)
          for (int k = 1 + below(8); k > 0; --k)
            q.GetAdrQuestion(i)->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), "item"));
        break;
    }
  }
}

// Drops the column order, because a re-typed field moves to the end in Keep but stays in place on
// our side.
std::map<std::string, FieldType> FieldMap(const std::vector<RefField>& fields) {
  std::map<std::string, FieldType> m;
  for (const auto& f : fields) m[f.name] = f.type;
  return m;
}

}  // namespace

// Over a file holding interviews, the incremental planner against the older
// upkeep routine (CompleterTablesReponse, with RepartirChampsReponse for new
// loops) on seeded questionnaires and changes, the file's own numbers kept.
// Ours re-types a field in place (the routine re-made it, last, losing its
// values) and follows links where the routine gave a linked loop's new
// level tables of its own: compared here without links.
TEST(PlannerReference, SeededChangesCompleteAsTheOlderRoutine) {
  const char* many = std::getenv("NUV_SEEDS");
  unsigned count = many ? static_cast<unsigned>(std::strtoul(many, nullptr, 10)) : 200;
  int compared = 0, grown = 0;
  for (unsigned seed = 1; seed <= count; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator gen(seed);
    auto q = gen.Make();
    // Links play no part in the older upkeep (a linked loop's new level gets
    // tables of its own) while ours follows them: compared without links.
    for (int i = 0; i < q->GetNbreQuestion(); ++i) q->GetAdrQuestion(i)->m_levelLink = false;
    Reference before(RecordsOf(*q));
    try {
      before.CreerTablesReponse();
    } catch (const std::exception&) {
      continue;
    }
    nuv::qes::CResponsePlan whole = nuv::qes::PlanResponseTables(*q);
    std::vector<nuv::qes::CFileTable> file;
    for (std::size_t t = 0; t < whole.tables.size(); ++t)
      file.push_back({static_cast<int>(t + 1), whole.levels[t] + 1, whole.tables[t].fields});
    // The plan's elements follow the questionnaire's positions, so the placement has to be applied
    // before Change inserts anything.
    nuv::qes::ApplyPlacement(whole, *q);
    std::map<std::int32_t, Record> placed;
    for (const Record& r : before.Records()) placed[r.code] = r;

    // A second engine with its own seed keeps the changes independent of how many draws the
    // generator made.
    std::mt19937 g(seed * 7919u);
    // Far above the generator's codes, which count up from 1, so an added element is not mistaken
    // for a placed one.
    std::int32_t nextId = 100000;
    Change(*q, g, nextId);
    std::vector<Record> records = RecordsOf(*q);
    // Elements added by Change are not in the map and keep 0, which CompleterTablesReponse reads
    // as new.
    for (Record& r : records)
      if (auto it = placed.find(r.code); it != placed.end()) {
        r.nroTable = it->second.nroTable;
        r.nroReference = it->second.nroReference;
        r.nroBoucle = it->second.nroBoucle;
      }
    Reference after(records);
    after.TakeTables(before);
    try {
      after.PreparerTablesReponse();
    } catch (const std::exception&) {
      continue;
    }
    ++compared;
    nuv::qes::CIncrementalPlan inc = nuv::qes::PlanIncrementalPlacement(file, *q);
    ASSERT_EQ(file.size() + inc.newTables.size(), after.Tables().size());
    grown += inc.newTables.empty() ? 0 : 1;
    for (const auto& [number, table] : after.Tables()) {
      SCOPED_TRACE("table " + std::to_string(number));
      // Rebuilds our table as it would be after the upkeep: the file's fields or those of the new
      // table, with the planned additions and type changes applied. With 4 tables in the file,
      // number 6 is entry 1 of newTables.
      platform::jet::TableDef ours;
      ours.name = nuv::qes::ResponseTableName(number);
      if (number <= static_cast<int>(file.size()))
        ours.fields = file[static_cast<std::size_t>(number - 1)].fields;
      else
        ours.fields = inc.newTables[static_cast<std::size_t>(number - 1) - file.size()].fields;
      for (const auto& f : inc.fields) {
        if (f.table != number) continue;
        auto have = std::find_if(ours.fields.begin(), ours.fields.end(),
                                 [&](const platform::jet::FieldDef& d) { return d.name == f.def.name; });
        if (have == ours.fields.end()) ours.fields.push_back(f.def);
        else have->type = f.def.type;
      }
      ASSERT_EQ(FieldMap(OursWithoutLanguage(ours, number)), FieldMap(table->fields));
    }
    for (std::size_t i = 0; i < after.Records().size(); ++i) {
      const Record& r = after.Records()[i];
      const auto& p = inc.elements[i];
      SCOPED_TRACE("element " + std::to_string(r.code));
      if (!r.saved) continue;
      // Where our plan lists no fields for an element, its table number has no meaning to compare.
      if (!p.fields.empty()) {
        EXPECT_EQ(p.table, r.nroTable);
      }
      if (r.pictureType == kElementLoop) {
        EXPECT_EQ(p.loopTable, r.nroBoucle);
      }
    }
    if (HasFailure()) return;
  }
  // grown counts the seeds whose changes needed at least one new table. Without enough of them,
  // only growth inside existing tables would have been tested.
  if (count >= 200) {
    EXPECT_GT(compared, 150);
    EXPECT_GT(grown, 20);
  }
}
