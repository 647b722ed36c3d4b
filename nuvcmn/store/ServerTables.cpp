/*
 * Keeps each survey's agents and semi-open texts in tables on an ODBC server, and reads the parts
 * of an interview that both server stores handle alike. A save first makes sure its table exists,
 * then takes numbers for new rows from one shared counter table and writes the rows in the same
 * transaction, so a number and its row are committed or undone together. Functions that work on
 * the database return false with the reason in `error`. The conversion helpers at the top touch no
 * connection and can be called in isolation.
 */
#include "nuvcmn/store/ServerTables.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/StoreInternal.h"
#include "platform/jet/Value.h"
#include "platform/odbc/Odbc.h"

namespace nuv::store::server {

// The loop test comes first, so a loop question is never classed by the tests below it; a question
// that matches none of them is kept as text.
Kind KindOf(const CQuestion& q) {
  if (q.EstBoucle())
    return q.GetTypeQuestion() == nuv::kLoopCounter ? Kind::loopCounter : Kind::loopItems;
  if (q.EstFermee()) return Kind::closed;
  if (q.GetTypeQuestion() == nuv::kTypeNumeric) return Kind::number;
  if (q.GetTypeQuestion() == nuv::kTypeDate) return Kind::date;
  return Kind::text;
}

// A false result may still have changed `v`: "12,5" is refused but leaves 12 in it, so callers
// must test the result before using the value.
bool ParseNumber(std::string_view t, double& v) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // std::from_chars takes a minus sign but refuses a leading plus.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars stops at the first character it can't use and still reports success, so the end
  // test is what refuses "12,5". It also accepts "inf" and "nan", which isfinite turns away.
  return ec == std::errc() && end == t.data() + t.size() && std::isfinite(v);
}

std::string QuestionName(const CQuestion& q) {
  return q.GetShortcut().empty() ? std::to_string(q.GetCodeQuestion()) : q.GetShortcut();
}

// A status other than `valid` is written as Null, so ReadTime gives a default-built time back for
// it and the exact status is lost.
platform::jet::Value TimeValue(const CInterviewTime& t) {
  return t.m_status == CInterviewTime::valid ? platform::jet::Value::Double(t.m_date)
                                             : platform::jet::Value();
}

CInterviewTime ReadTime(const platform::jet::Value& v) {
  return v.IsNull() ? CInterviewTime{} : CInterviewTime::Valid(v.ToDouble(0));
}

// `head` must hold at least one row: the first is taken without a test, so callers check for an
// unknown interview before coming here.
void ReadInterviewHead(CMasqueSaisie& m, std::int32_t id, const platform::odbc::Result& head,
                       const InterviewColumns& names) {
  const auto& first = head.rows.front();
  auto get = [&](const char* name) {
    const int at = head.ColumnIndex(name);
    return at >= 0 ? first[static_cast<std::size_t>(at)] : platform::jet::Value();
  };
  // The mask is created from its stored seed before the setters run, so their values land on the
  // fresh interview.
  m.Creer(get(names.seed).ToLong(0));
  m.SetInterviewId(id);
  m.SetAgentId(get(names.agent).ToLong(0));
  m.SetStartTime(ReadTime(get(names.start)));
  m.SetEndTime(ReadTime(get(names.end)));
  m.SetCallId(get(names.call).ToLong(0));
  m.SetIPAddress(get(names.address).ToText());
  m.SetCompleted(get(names.completed).ToLong(0) != 0);
  // A Null language leaves the one the mask already has, where the other numeric columns fall back
  // to 0.
  if (const platform::jet::Value language = get(names.language); !language.IsNull())
    m.SetLanguage(static_cast<std::uint32_t>(language.ToLong(0)));
  m.SetVersion(get(names.version).ToLong(0));
}

bool ReadStoredNumber(CMasqueSaisie& m, int slot, const CQuestion& question, std::int32_t id,
                      const platform::jet::Value& stored, CReponse& r, std::string& error) {
  switch (KindOf(question)) {
    case Kind::number:
    case Kind::date: {
      // Null and kRealNoValue both mean "no answer": the text of `r` is left as it came in and the
      // read still succeeds.
      const double d = stored.ToDouble(nuv::qes::kRealNoValue);
      if (!stored.IsNull() && d != nuv::qes::kRealNoValue) {
        if (KindOf(question) == Kind::date)
          nuv::qes::detail::FormatStoredDate(d, r.m_text);
        else
          r.m_text = CStaticTools::ToString(d);
      }
      return true;
    }
    case Kind::loopCounter: {
      // Bounded before use: the count comes from the server.
      const double d = stored.ToDouble(-1);
      // Iteration slots are probed from 0 until a negative position comes back, so `most` is the
      // number of iterations: slots at k = 0 to 4 give 5.
      int most = 0;
      for (int k = 0; m.DonnerPositionIteration(slot, k) >= 0; ++k) most = k + 1;
      // NaN is neither below 0 nor above `most`, so without the isfinite test it would pass the
      // range check and reach lround.
      if (!std::isfinite(d) || d < 0 || d > most) {
        error = "L'interview " + std::to_string(id) + " a un nombre d'itérations invalide pour la question " +
                QuestionName(question) + ".";
        return false;
      }
      // A count is held as the codes 1 to n, so 3 becomes 1, 2, 3, which FollowLoopAnswers later
      // compares with the iteration codes. Rounding can't pass the limit, as `d` is at most the
      // whole number `most`. The codes are appended, so `r` should arrive without any.
      for (long k = 1; k <= std::lround(d); ++k) r.m_codes.push_back(static_cast<std::int32_t>(k));
      return true;
    }
    default:
      return true;
  }
}

// Call this once the loop answers themselves are read, since the iterations are derived from their
// codes.
void FollowLoopAnswers(CMasqueSaisie& m, const CQuestionnaire& q) {
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& loop = m.GetReponse(s);
    // Iteration slots are skipped here because they are reached through their loop below; the
    // range test protects the GetQuestion call that follows it.
    if (loop.IsIteration() || loop.GetQuestionIndex() < 0 || loop.GetQuestionIndex() >= q.GetNbreQuestion() ||
        !q.GetQuestion(loop.GetQuestionIndex()).EstBoucle())
      continue;
    for (int k = 0;; ++k) {
      const int itSlot = m.DonnerPositionIteration(s, k);
      if (itSlot < 0) break;
      CReponse* r = m.GetAdrReponse(itSlot);
      // A loop whose answer isn't readable chooses nothing, so its iterations all become
      // kNotReached.
      const bool chosen = loop.EstTypeReponseLisible() &&
                          std::find(loop.m_codes.begin(), loop.m_codes.end(), r->m_iterationCode) != loop.m_codes.end();
      r->m_state = chosen ? CReponse::kStored : CReponse::kNotReached;
      // Leaves a chosen iteration with its own code as its single answer, and the others with no
      // code.
      r->m_codes.assign(chosen ? 1 : 0, r->m_iterationCode);
    }
  }
}

using platform::jet::Value;
using platform::odbc::QuoteName;

namespace {

// Short survey numbers are padded to four digits and longer ones kept whole: 12 with "Enqueteur"
// gives "Nuvra0012Enqueteur". Changing the pattern would cut surveys off from their existing
// tables.
std::string Name(const char* kind, std::int32_t surveyId) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Nuvra%04ld%s", static_cast<long>(surveyId), kind);
  return buf;
}

bool IsSqlite(const platform::odbc::Connection& db) {
  std::string d = db.DriverName();
  // The driver name is compared in lower case; the unsigned char matters because tolower is
  // undefined for negative values.
  std::transform(d.begin(), d.end(), d.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return d.find("sqlite") != std::string::npos;
}

std::string Text(const platform::odbc::Connection& db, int size) {
  return (IsSqlite(db) ? "VARCHAR(" : "NVARCHAR(") + std::to_string(size) + ")";
}

// `affected` may be left out when the number of rows touched doesn't matter.
bool Run(platform::odbc::Connection& db, const std::string& sql, const std::vector<Value>& params,
         std::string& error, long* affected = nullptr) {
  platform::odbc::Error e;
  if (db.Run(sql, params, e, affected)) return true;
  error = e.Text();
  return false;
}

bool Exists(platform::odbc::Connection& db, const std::string& table, bool& exists,
            std::string& error) {
  platform::odbc::Error e;
  if (db.TableExists(table, exists, e)) return true;
  error = e.Text();
  return false;
}

// After a CREATE TABLE failed: whether another program made the table
// meanwhile, as two agents' first saves at once do.
bool MadeMeanwhile(platform::odbc::Connection& db, const std::string& table) {
  bool exists = false;
  std::string again;
  // A failed check counts as "not made", and its message goes to `again`, so the caller's `error`
  // keeps the reason the CREATE failed.
  return Exists(db, table, exists, again) && exists;
}

// Runs `body` in a transaction unless one is open already.
template <class F>
bool InTransaction(platform::odbc::Connection& db, std::string& error, F&& body) {
  platform::odbc::Error e;
  // Only the call that opened the transaction ends it. When one was already open, a false result
  // leaves it open with the partial work inside, and the outer caller must roll back.
  const bool own = !db.InTransaction();
  if (own && !db.BeginTrans(e)) {
    error = e.Text();
    return false;
  }
  if (!body()) {
    // The rollback reports into `e`, so the message that `body` put in `error` survives.
    if (own) db.Rollback(e);
    return false;
  }
  if (own && !db.CommitTrans(e)) {
    // The text is copied before the rollback, which reuses `e`.
    error = e.Text();
    db.Rollback(e);
    return false;
  }
  return true;
}

// Cuts to the width of the [Nom], [Prenom] and [LibelleSO] columns; widen the columns and this
// together.
Value Cut50(std::string_view t) { return Value::Text(CStaticTools::Left(t, 50)); }

// The tables hold one caption per text, so reading and saving must agree on its language: the
// default one, or the current one when the default is 0.
std::uint32_t CaptionLanguage(const CQuestionnaire& q) {
  return q.GetDefaultLanguage() ? q.GetDefaultLanguage() : q.GetCurrentLanguage();
}

}  // namespace

std::string AgentTableName(std::int32_t surveyId) { return Name("Enqueteur", surveyId); }
std::string SemiOpenTableName(std::int32_t surveyId) { return Name("SemiOuverte", surveyId); }

bool EnsureAgentTable(platform::odbc::Connection& db, std::int32_t surveyId, std::string& error) {
  const std::string table = AgentTableName(surveyId);
  bool exists = false;
  if (!Exists(db, table, exists, error)) return false;
  if (exists) return true;
  // When the table was made meanwhile, the result is true although `error` still holds the
  // CREATE's message; `error` has a meaning only after false.
  return Run(db,
             "CREATE TABLE " + QuoteName(table) +
                 " ([CodeEnqueteur] INTEGER NOT NULL PRIMARY KEY, [Nom] " + Text(db, 50) +
                 " NOT NULL, [Prenom] " + Text(db, 50) + " NOT NULL)",
             {}, error) ||
         MadeMeanwhile(db, table);
}

namespace {
const char* const kCounterTable = "NuvInterviewCounter";
}

bool EnsureInterviewCounter(platform::odbc::Connection& db, std::string& error) {
  bool exists = false;
  if (!Exists(db, kCounterTable, exists, error)) return false;
  if (exists) return true;
  // The primary key on [TableName] is what TakeNumbers relies on: of two writers adding the first
  // counter row for one table, the second is refused.
  if (Run(db,
          std::string("CREATE TABLE ") + QuoteName(kCounterTable) + " ([TableName] " +
              Text(db, 128) + " NOT NULL PRIMARY KEY, [LastId] INTEGER NOT NULL)",
          {}, error))
    return true;
  return MadeMeanwhile(db, kCounterTable);
}

bool TakeNumbers(platform::odbc::Connection& db, const std::string& table,
                 const std::string& keyColumn, std::int32_t count, std::int32_t reserved,
                 std::int32_t& first, bool& busy, std::string& error) {
  busy = false;
  const std::string counter = QuoteName(kCounterTable);
  platform::odbc::Error e;
  long affected = 0;
  // `affected` tells whether this table already has its counter row, which decides between the two
  // ways below.
  if (!db.Run("UPDATE " + counter + " SET [LastId] = [LastId] + ? WHERE [TableName] = ?",
              {Value::Long(count), Value::Text(table)}, e, &affected)) {
    error = e.Text();
    busy = true;  // the first write of the transaction: nothing to undo but the wait
    return false;
  }
  platform::odbc::Result r;
  // From here on a failure leaves `busy` false, except on the counter's first INSERT, so
  // BeginNumberedWrite gives up instead of retrying.
  if (!db.Query("SELECT MAX(" + QuoteName(keyColumn) + ") FROM " + QuoteName(table), {}, r, e)) {
    error = e.Text();
    return false;
  }
  // The numbers must start above both the table's highest key and `reserved`: a top key of 4 with
  // 10 reserved gives 10.
  const std::int32_t highest = std::max(r.rows.empty() ? 0 : r.rows[0][0].ToLong(0), reserved);
  if (affected <= 0) {
    // The table's first numbers from the counter: a second writer doing the
    // same meets the key and retries.
    if (!db.Run("INSERT INTO " + counter + " ([TableName],[LastId]) VALUES (?,?)",
                {Value::Text(table), Value::Long(highest + count)}, e)) {
      error = e.Text();
      busy = true;
      return false;
    }
    // With `highest` 40 and `count` 3 the new counter row holds 43 and the caller gets 41 to 43.
    first = highest + 1;
    return true;
  }
  if (!db.Query("SELECT [LastId] FROM " + counter + " WHERE [TableName] = ?", {Value::Text(table)},
                r, e) ||
      r.rows.empty()) {
    error = e.Text();
    return false;
  }
  // [LastId] already includes this call's share: 43 raised by 2 reads 45, so the numbers are 44
  // and 45.
  first = r.rows[0][0].ToLong(0) - count + 1;
  // The table has keys the counter doesn't know of. With `first` 44 and `highest` 50, `first`
  // becomes 51 and, for two numbers, the counter is set to 52.
  if (first <= highest) {
    first = highest + 1;
    if (!db.Run("UPDATE " + counter + " SET [LastId] = ? WHERE [TableName] = ?",
                {Value::Long(highest + count), Value::Text(table)}, e)) {
      error = e.Text();
      return false;
    }
  }
  return true;
}

bool BeginNumberedWrite(platform::odbc::Connection& db, const std::string& table,
                        const std::string& keyColumn, std::int32_t count, std::int32_t reserved,
                        std::int32_t& first, std::string& error) {
  // The counter table is made before the transaction begins, so the rollback of a retry can't take
  // it away again.
  if (count > 0 && !EnsureInterviewCounter(db, error)) return false;
  platform::odbc::Error e;
  for (int attempt = 0;; ++attempt) {
    if (!db.BeginTrans(e)) {
      error = e.Text();
      return false;
    }
    // With no number to take, the transaction is open and `first` stays untouched.
    if (count <= 0) return true;
    bool busy = false;
    if (TakeNumbers(db, table, keyColumn, count, reserved, first, busy, error)) return true;
    // A separate error object is used because `error` already holds the reason to report if this
    // was the last attempt.
    platform::odbc::Error ignored;
    db.Rollback(ignored);
    // Only a busy counter is worth another try; other failures end here with the transaction
    // rolled back.
    if (!busy || attempt >= 1500) return false;
    // The pauses run from 2 to 31 ms and start over, so the 1500 of them add up to about 25 s,
    // besides the time spent in the driver. The varying length helps keep competing writers out of
    // step.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + attempt % 30));
  }
}

// On true the transaction is left open, and the caller must commit it or roll it back. For an
// interview already stored, `number` isn't changed.
bool BeginInterviewWrite(platform::odbc::Connection& db, bool fresh, const std::string& table,
                         const std::string& keyColumn, std::int32_t& number, std::string& error) {
  return BeginNumberedWrite(db, table, keyColumn, fresh ? 1 : 0, 0, number, error);
}

namespace {

// Runs `body` after taking `count` numbers for new rows of `table` (from
// `first` on), in a transaction of its own, retried while another writer
// holds the counter; inside the caller's open transaction, taken once there.
template <class F>
bool NumberedWrite(platform::odbc::Connection& db, const std::string& table,
                   const std::string& keyColumn, std::int32_t count, std::int32_t reserved,
                   std::int32_t& first, std::string& error, F&& body) {
  // No retry here: it would need a rollback, which would also discard what the caller has already
  // written. On false the caller's transaction is still open.
  if (db.InTransaction()) {
    bool busy = false;
    return (count <= 0 ||
            (EnsureInterviewCounter(db, error) &&
             TakeNumbers(db, table, keyColumn, count, reserved, first, busy, error))) &&
           body();
  }
  if (!BeginNumberedWrite(db, table, keyColumn, count, reserved, first, error)) return false;
  platform::odbc::Error e;
  // `first` is set before `body` runs, so `body` can capture it by reference. `body` must fill
  // `error` itself when it returns false.
  if (!body()) {
    db.Rollback(e);
    return false;
  }
  if (!db.CommitTrans(e)) {
    error = e.Text();
    db.Rollback(e);
    return false;
  }
  return true;
}

}  // namespace

// The three lists run in parallel: the same index means the same agent in each.
bool GetAgentList(platform::odbc::Connection& db, std::int32_t surveyId,
                  std::vector<std::int32_t>& ids, std::vector<std::string>& firstNames,
                  std::vector<std::string>& surnames, std::string& error) {
  ids.clear();
  firstNames.clear();
  surnames.clear();
  bool exists = false;
  if (!Exists(db, AgentTableName(surveyId), exists, error)) return false;
  // A survey without an agent table has no agents, which is a success with empty lists.
  if (!exists) return true;
  platform::odbc::Result r;
  platform::odbc::Error e;
  if (!db.Query("SELECT [CodeEnqueteur],[Nom],[Prenom] FROM " +
                    QuoteName(AgentTableName(surveyId)) + " ORDER BY [CodeEnqueteur]",
                {}, r, e)) {
    error = e.Text();
    return false;
  }
  for (const auto& row : r.rows) {
    ids.push_back(row[0].ToLong(0));
    // The query gives [Nom] before [Prenom], while the parameters take first names before
    // surnames; keep the two orders apart when editing.
    surnames.push_back(row[1].ToText());
    firstNames.push_back(row[2].ToText());
  }
  return true;
}

bool AddAgent(platform::odbc::Connection& db, std::int32_t surveyId, std::int32_t& newId,
              std::string_view surname, std::string_view firstName, std::string& error) {
  if (!EnsureAgentTable(db, surveyId, error)) return false;
  const std::string name = AgentTableName(surveyId);
  std::int32_t id = 0;
  // `id` is captured by reference because its value is known only once the number has been taken,
  // just before the INSERT.
  bool ok = NumberedWrite(db, name, "CodeEnqueteur", 1, 0, id, error, [&] {
    return Run(
        db, "INSERT INTO " + QuoteName(name) + " ([CodeEnqueteur],[Nom],[Prenom]) VALUES (?,?,?)",
        {Value::Long(id), Cut50(surname), Cut50(firstName)}, error);
  });
  // `newId` keeps its old value on failure. Inside a caller's transaction it is set before the
  // commit, so it holds good only if that transaction is committed.
  if (ok) newId = id;
  return ok;
}

// The number comes from the caller and the counter isn't told. AddAgent still can't collide with
// it, since TakeNumbers looks at the highest key: after agent 500 is created here, the next number
// is at least 501.
bool CreateAgent(platform::odbc::Connection& db, std::int32_t surveyId, std::int32_t id,
                 std::string_view surname, std::string_view firstName, std::string& error) {
  if (!EnsureAgentTable(db, surveyId, error)) return false;
  const std::string table = QuoteName(AgentTableName(surveyId));
  return InTransaction(db, error, [&] {
    long n = 0;
    if (!Run(db, "UPDATE " + table + " SET [Nom] = ?, [Prenom] = ? WHERE [CodeEnqueteur] = ?",
             {Cut50(surname), Cut50(firstName), Value::Long(id)}, error, &n))
      return false;
    // No row updated means the agent doesn't exist yet, so it is inserted within the same
    // transaction.
    return n > 0 ||
           Run(db, "INSERT INTO " + table + " ([CodeEnqueteur],[Nom],[Prenom]) VALUES (?,?,?)",
               {Value::Long(id), Cut50(surname), Cut50(firstName)}, error);
  });
}

bool EnsureSemiOpenTable(platform::odbc::Connection& db, std::int32_t surveyId,
                         std::string& error) {
  const std::string name = SemiOpenTableName(surveyId);
  bool exists = false;
  if (!Exists(db, name, exists, error)) return false;
  if (exists) return true;
  const std::string table = QuoteName(name);
  const std::string create =
      "CREATE TABLE " + table +
      " ([CodeReponseSO] INTEGER NOT NULL PRIMARY KEY, [CodeQuestion] INTEGER NOT NULL, "
      "[LibelleSO] " +
      Text(db, 50) + " NOT NULL, [DateCreation] " + (IsSqlite(db) ? "DOUBLE" : "FLOAT") +
      ", [Confirmed] SMALLINT, [CodeInto] INTEGER)";
  // Tells a failed CREATE from a failed INSERT: only the first can mean that another program made
  // the table, so a failed placeholder row is reported as an error.
  bool made = false;
  const bool ok = InTransaction(db, error, [&] {
    made = Run(db, create, {}, error);
    return made && Run(db,
                       "INSERT INTO " + table +
                           " ([CodeReponseSO],[CodeQuestion],[LibelleSO],[Confirmed],[CodeInto]) "
                           "VALUES (?,0,?,0,0)",
                       {Value::Long(nuv::qes::kSemiOpenPlaceholder),
                        Value::Text(nuv::qes::kSemiOpenPlaceholderText)},
                       error);
  });
  return ok || (!made && MadeMeanwhile(db, name));
}

bool ReadSemiOpens(platform::odbc::Connection& db, std::int32_t surveyId, CQuestionnaire& q,
                   std::string& error) {
  // The old texts go before the server is asked, so after a failure, or when the table is missing,
  // the questions have none.
  for (int i = 0; i < q.GetNbreQuestion(); ++i) q.GetAdrQuestion(i)->DeleteSemiOpens();
  bool exists = false;
  if (!Exists(db, SemiOpenTableName(surveyId), exists, error)) return false;
  if (!exists) return true;
  platform::odbc::Result r;
  platform::odbc::Error e;
  if (!db.Query("SELECT [CodeReponseSO],[CodeQuestion],[LibelleSO],[Confirmed],[CodeInto] FROM " +
                    QuoteName(SemiOpenTableName(surveyId)) +
                    " WHERE [CodeReponseSO] >= ? ORDER BY [CodeReponseSO]",
                {Value::Long(nuv::qes::kFirstSemiOpenCode)}, r, e)) {
    error = e.Text();
    return false;
  }
  const std::uint32_t lang = CaptionLanguage(q);
  for (const auto& row : r.rows) {
    CQuestion* question = nullptr;
    // A row whose question is no longer in the questionnaire is passed over without an error.
    if (!q.FindQuestionById(row[1].ToLong(0), question) || !question) continue;
    auto so = std::make_unique<CSemiOpen>();
    so->SetId(row[0].ToLong(0));
    so->SetShortCaption(lang, row[2].ToText());
    so->SetState(static_cast<std::int16_t>(row[3].ToLong(0)));
    so->m_recodeTarget = row[4].ToLong(0);
    question->AddSemiOpen(std::move(so));
  }
  return true;
}

// `responses` may mix semi-open texts and plain modalities but must hold no null pointer, as each
// entry is dereferenced.
bool SaveSemiOpens(platform::odbc::Connection& db, std::int32_t surveyId,
                   const std::vector<CModalite*>& responses, CQuestionnaire& q,
                   std::string& error) {
  if (!EnsureSemiOpenTable(db, surveyId, error)) return false;
  const std::string name = SemiOpenTableName(surveyId);
  const std::string table = QuoteName(name);
  const std::uint32_t lang = CaptionLanguage(q);
  // A semi-open text carries its stored code in its id, a plain modality in its code. The count
  // below and the loop must both use this helper, or they would disagree on what is new.
  auto storedCode = [](const CModalite* m) {
    const auto* so = dynamic_cast<const CSemiOpen*>(m);
    return so ? so->GetId() : m->GetCode();
  };
  // Counts the numbers to take with the same limit the loop tests, so `next` uses exactly the
  // numbers taken.
  const auto fresh = static_cast<std::int32_t>(std::count_if(
      responses.begin(), responses.end(),
      [&](const CModalite* m) { return storedCode(m) < nuv::qes::kFirstSemiOpenCode; }));
  std::vector<std::int32_t> given;
  std::int32_t next = 0;
  const auto reserved = nuv::qes::kSemiOpenPlaceholder;
  bool ok = NumberedWrite(db, name, "CodeReponseSO", fresh, reserved, next, error, [&] {
    for (CModalite* m : responses) {
      auto* so = dynamic_cast<CSemiOpen*>(m);
      std::int32_t code = storedCode(m);
      if (code >= nuv::qes::kFirstSemiOpenCode) {
        // The row is deleted and written again under its code, so [DateCreation] becomes the time
        // of this save.
        if (!Run(db, "DELETE FROM " + table + " WHERE [CodeReponseSO] = ?", {Value::Long(code)},
                 error))
          return false;
      } else {
        // With stored codes 0, 25 and 3 and `next` starting at 41, the rows get 41, 25 and 42.
        code = next++;
      }
      // The text's own question id wins when it isn't 0; otherwise the owning question's code is
      // used, or 0 when there is none.
      std::int32_t question = so && so->m_questionId ? so->m_questionId
                              : m->GetQuestion()     ? m->GetQuestion()->GetCodeQuestion()
                                                     : 0;
      std::string caption = so && !so->GetLocalisedShortCaption(lang).empty()
                                ? so->GetLocalisedShortCaption(lang)
                                : m->GetShortCaption();
      if (!Run(db,
               "INSERT INTO " + table +
                   " ([CodeReponseSO],[CodeQuestion],[LibelleSO],[DateCreation],[Confirmed],["
                   "CodeInto]) VALUES "
                   "(?,?,?,?,?,?)",
               {Value::Long(code), Value::Long(question), Cut50(caption),
                Value::Double(platform::jet::Now().days), Value::Int16(so ? so->GetState() : 0),
                Value::Long(so ? so->m_recodeTarget : 0)},
               error))
        return false;
      given.push_back(code);
    }
    return true;
  });
  if (!ok) return false;
  // The codes reach the objects only after the write succeeded, so a failed save leaves new texts
  // without a stored code and they are numbered afresh next time. `given` follows the order of
  // `responses`.
  for (std::size_t i = 0; i < responses.size(); ++i) {
    if (auto* so = dynamic_cast<CSemiOpen*>(responses[i])) so->SetId(given[i]);
    responses[i]->SetCode(given[i]);
  }
  return true;
}

}  // namespace nuv::store::server
