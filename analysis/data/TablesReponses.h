// The answers of a survey database's response tables ("NUV Reponse<n>"): one
// record per interview or loop iteration, keys "Cle1".."Cle<k>", one field
// "<question>;<position>" per answer. Records come in "PrimaryKey" order and
// land in the row their key has in the level's key map.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "analysis/study/CleReponse.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/study/Vecteur.h"
#include "platform/jet/Columns.h"
#include "platform/jet/Value.h"

namespace platform::jet {
class Database;
}

namespace zizuzoz {

class CMatriceReponses;
class CQuestionAna;

using KeyMap = std::map<CCleReponse, std::int32_t>;

class CTablesReponses {
 public:
  explicit CTablesReponses(platform::jet::Database& db) : m_db(db) {}

  // Tests set this to read every table by a Recordset walk, a Value per cell,
  // and so check the typed read against the way the tables were read before it.
  static inline bool s_walkRecordsets = false;

  static std::string ResponseTableName(int n) { return "NUV Reponse" + std::to_string(n); }
  static std::string KeyFieldName(int i) { return "Cle" + std::to_string(i); }
  static std::string FieldName(std::int32_t question, int position) {
    return std::to_string(question) + ";" + std::to_string(position);
  }
  // Consecutive response tables from 1.
  int CountResponseTables() const;
  // Propriete's DateModifSaisie, which every answer writer moves later in its
  // transaction; false when the survey has none.
  bool ReadAnswersMark(double& mark) const;

  // The records of `table` with `depth` + 1 keys; with `completedOnly` the
  // interview table's records whose "Completed" is 0 are left out.
  bool BuildKeyMap(int table, int depth, bool completedOnly, KeyMap& keys);
  // The records BuildKeyMap(table, 0, completedOnly) would map, without the map.
  bool CountKeys(int table, bool completedOnly, std::int32_t& count);
  // Reads in one pass the fields of `table` that the questions' reads below
  // want (questions at `depth`); those reads take them from it until
  // DropPreloaded.
  bool Preload(int table, int depth, const std::vector<const CQuestionAna*>& questions);
  void DropPreloaded() { m_preloaded.clear(); }
  // The connection's reads go through SQLite's page cache, the file unmapped:
  // a read of every table then does not hold the whole file in memory.
  void ReadThroughCache();
  // Frees the preloaded fields of `question`: a later read of them goes to the table.
  void ReleasePreloaded(const CQuestionAna& question);
  // A question's answers at its level (`depth`, `keys`): closed answers as
  // response positions, the no-answer response for a record without any.
  bool ReadClosed(const CQuestionAna& question, int depth, const KeyMap& keys,
                  CMatriceReponses& answers);
  bool ReadNumeric(const CQuestionAna& question, int depth, const KeyMap& keys, CVecteur& answers);
  bool ReadOpen(const CQuestionAna& question, int depth, const KeyMap& keys,
                std::vector<std::string>& answers);
  // One system field of table 1 per interview of `interviews` (selectors: 0
  // interviewer, 1 start, 2 end, 4 Cle1, 6 language, 7 Completed; any other
  // gives the record's place among all records of table 1, from 1), as the
  // database gives it.
  bool ReadSystemField(int selector, const KeyMap& interviews,
                       std::vector<platform::jet::Value>& values);
  // Adds each interview's whole number of field (q, 0) to its entry (which
  // starts at 0).
  bool AddFieldZeroValues(const CQuestionAna& question, const KeyMap& interviews, CVecteur& values);

  // The write side, for computed variables: one record per key of `keys`
  // (interview tables: only the first key value addresses the record), the
  // n-th key taking row n. Each write is one transaction: a failure leaves
  // the table as it was and gives false with the reason.
  // Closed cells: -2 or -5 store -2, `dontKnow` stores -1, `noAnswer` -2
  // (-1 for none), any other position its response's code.
  bool WriteClosedMatrix(const CQuestionAna& question, const CMatriceReponses& answers,
                         const KeyMap& keys, int dontKnow, int noAnswer);
  // A missing value or an empty text stores null.
  bool WriteNumericVector(const CQuestionAna& question, const CVecteur& answers,
                          const KeyMap& keys);
  bool WriteOpenTexts(const CQuestionAna& question, const std::vector<std::string>& answers,
                      const KeyMap& keys);
  // Blocks the computing code filled, in the order of `keys`: per record the
  // question's maximum number of positions (-2 or -5 for none, the response
  // count for don't know), or one double. A block shorter than that is refused.
  bool WriteClosedBlock(const CQuestionAna& question, std::span<const std::int16_t> block,
                        const KeyMap& keys);
  bool WriteNumericBlock(const CQuestionAna& question, std::span<const double> block,
                         const KeyMap& keys);

  // Makes fields "<question>;1".."<question>;<count>" exist with the kind's
  // type (5: double, other kinds: 32-bit integer; a field of another type is
  // made anew, losing its values). `table` names the table to use; 0, or a
  // loop table, asks for the last interview table with fewer than 81 fields,
  // or a new one after the last table. Gives the table used.
  bool CreateResponseFields(std::int32_t question, int count, int kind, int& table);
  // Table n with key fields 1..keyCount, "Ordre" past one key, index "PrimaryKey".
  bool CreateResponseTable(int n, int keyCount);
  // The key fields "Cle<i>" of table n less one: 0 for an interview table
  // (-1 when the table cannot be read).
  int KeyDepth(int table) const;

  // Why the last call failed, for the window to word.
  const SMessage& GetError() const { return m_error; }
  std::string GetErrorText() const { return Tx(m_error); }
  // Told after a closed read that met answer codes no response of the
  // question carries (left out of the answers): the first few distinct codes.
  std::function<void(const CQuestionAna&, const std::vector<std::int32_t>&)> m_onUnknownCodes;
  static constexpr std::size_t kReportedCodes = 5;

 private:
  template <class Set>
  bool WriteRows(const CQuestionAna& question, const KeyMap& keys, const char* where, Set&& set);
  bool Fail(const std::exception& e, const char* where);
  platform::jet::ColumnSet Read(int table, int depth,
                                std::vector<platform::jet::ColumnRequest> fields);
  platform::jet::Database& m_db;
  SMessage m_error;
  struct Preloaded {
    int table = 0, depth = 0;
    platform::jet::ColumnSet read;  // the keys 1 .. depth + 1, then `fields`
    std::vector<platform::jet::ColumnRequest> fields;
    std::vector<const CQuestionAna*> owners;  // the question of each field
  };
  std::vector<Preloaded> m_preloaded;
};

}  // namespace zizuzoz
