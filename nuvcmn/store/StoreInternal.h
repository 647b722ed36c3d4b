// Internal to the store: the transaction wrapper and small row helpers.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/jet/Error.h"

namespace nuv::qes::detail {

// A store message in the library's message language (French unless the
// program asked for English).
inline std::string StoreText(const char* french, const char* english) {
  return CQuestionnaire::InMessageLanguage(french, english);
}
inline std::string NoSuchInterview(const std::string& id) {
  return StoreText("L'interview ", "The interview ") + id +
         StoreText(" n'existe pas.", " does not exist.");
}
inline std::string NoAnswerField(const std::string& question) {
  return StoreText("La question ", "The question ") + question +
         StoreText(
             " n'a pas de champ pour sa réponse : lancez la vérification de la structure des "
             "réponses.",
             " has no field for its answer: run the check of the response structure.");
}

using platform::jet::Database;
using platform::jet::FieldType;
using platform::jet::Recordset;
using platform::jet::Value;

inline Value Flag(bool b) { return Value::Int16(b ? kTrue : 0); }
inline Value Int16(int v) { return Value::Int16(static_cast<std::int16_t>(v)); }
inline Value Bool(bool b) { return Value::Bool(b); }
inline bool ReadFlag(const Recordset& rs, const char* name, bool dflt) {
  const Value& v = rs.GetField(name);
  return v.IsNull() ? dflt : v.ToLong(0) != 0;
}

// Creates a catalogue table when the file lacks it.
inline void EnsureTable(Database& db, const char* name) {
  if (!db.TableExists(name)) db.CreateTable(*FindTable(name));
}

// Empties a table (all rows).
inline void ClearTable(Database& db, const char* name) {
  db.Execute("DELETE FROM " + platform::jet::Bracket(name), platform::jet::dbFailOnError);
}

// A date as CMasqueSaisie::FormatDate writes it ("yyyy-mm-dd hh:mm:ss"), into `out`.
void FormatStoredDate(double oleDate, std::string& out);
// A date answer's text as a day number, as CMasqueSaisie::ParseDate reads it;
// the form above, the one a stored answer holds, read without its general rule.
bool ParseStoredDate(std::string_view text, double& oleDate);

// One stored answer value in a field of another type, without loss: false
// when it has no faithful form there. `date`: the new field holds dates.
bool ConvertAnswer(const Value& v, FieldType to, bool date, Value& out);

}  // namespace nuv::qes::detail

template <class F>
bool CDBStructure::Transaction(const char* operation, F&& body) {
  if (!RequireOpen(true)) return false;
  // The begin waits for another program's write lock and may fail on it: a
  // failure like any other, and nothing of this transaction to roll back.
  bool begun = false;
  try {
    m_db.BeginTrans();
    begun = true;
    body();
    m_db.CommitTrans();
    return true;
  } catch (const std::exception& e) {
    if (begun) RollbackQuietly();
    return Report(operation, e);
  } catch (...) {
    if (begun) RollbackQuietly();
    return FailWithCase(platform::jet::FailCase::kOther, m_path, {}, {});
  }
}

template <class F>
bool CDBStructure::Guarded(const char* operation, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return Report(operation, e);
  } catch (...) {
    return FailWithCase(platform::jet::FailCase::kOther, m_path, {}, {});
  }
}
