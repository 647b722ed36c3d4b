/*
 * Stores a survey's interviews in two tables: one row per interview, and one row per answer or
 * chosen code in a data table shared by all questions. VerifyResponseStructure creates or extends
 * the tables, WriteMasque replaces an interview inside a transaction with WriteRows filling the
 * data table, and ReadMasque puts the rows back into the slots of a questionnaire. Writing and
 * reading must agree on three things: the loop key text, the meaning of Position, and which
 * encryption key belongs to a question. The prepared insert is tied to the connection and lasts
 * until the next Open.
 */
#include "nuvcmn/store/DBStructureSingle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "nuvcmn/Encryption.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/ServerTables.h"
#include "nuvcmn/store/StoreInternal.h"
#include "platform/odbc/Odbc.h"

using nuv::qes::detail::NoSuchInterview;
using nuv::qes::detail::StoreText;
using nuv::store::server::Kind;
using nuv::store::server::KindOf;
using nuv::store::server::ParseNumber;
using nuv::store::server::QuestionName;
using nuv::store::server::ReadTime;
using nuv::store::server::TimeValue;
using platform::jet::Value;
using platform::odbc::QuoteName;

namespace {

// The iteration codes around a slot, outermost first, as "3.1" ("" outside loops).
std::string KeysText(const std::vector<std::int32_t>& keys) {
  // Keys {3, 1} give "3" and then "3.1". The text is part of the data table's primary key and is
  // compared as is when reading, so changing its form would detach the answers already stored.
  std::string out;
  for (std::int32_t k : keys) out += (out.empty() ? "" : ".") + std::to_string(k);
  return out;
}

// The interview table's own columns.
const nuv::store::server::InterviewColumns kSingleInterviewColumns = {
    "Seed", "AgentID", "StartTime", "EndTime", "CallID", "IPAddress", "Completed", "LanguageID", "VersionID"};
std::string IdText(std::int32_t id) { return std::to_string(id); }

}  // namespace

CDBStructureSingle::CDBStructureSingle(std::string connection, std::int32_t surveyId)
    : CDBStructureServer(std::move(connection), surveyId) {}

CDBStructureSingle::~CDBStructureSingle() = default;

// The anonymised key serves questions marked m_anonymise, the regular key the other text
// questions. With both null, text is written in clear; with either one set, every text answer must
// be encrypted. Set them before writing, and before reading encrypted answers.
void CDBStructureSingle::SetEncryptionKeys(std::shared_ptr<CEncryptionKey> regular,
                                           std::shared_ptr<CEncryptionKey> anonymised) {
  m_regularKey = std::move(regular);
  m_anonymisedKey = std::move(anonymised);
}

// The id is padded to at least four digits: survey 42 gives "Nuvra0042Data", survey 12345
// "Nuvra12345Data". These names locate existing tables, so the format must stay stable.
std::string CDBStructureSingle::GetDataTableName(std::int32_t surveyId) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Nuvra%04ldData", static_cast<long>(surveyId));
  return buf;
}

std::string CDBStructureSingle::GetInterviewTableName(std::int32_t surveyId) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "Nuvra%04dInterview", static_cast<int>(surveyId));
  return buf;
}

bool CDBStructureSingle::Open(bool readOnly) {
  // The insert was prepared on the previous connection, which OpenServer is about to replace. It
  // has to go first; WriteRows prepares a new one when needed.
  m_insertData.reset();
  return OpenServer(readOnly);
}

// Can be called again on an existing database, since it creates only what is lacking. The
// questionnaire is not consulted: questions are rows, not columns, so a new question needs no
// change of structure.
bool CDBStructureSingle::VerifyResponseStructure(CQuestionnaire&) {
  if (!RequireOpen(true)) return false;
  const std::string interviews = GetInterviewTableName(m_surveyId),
                    data = GetDataTableName(m_surveyId);
  const bool sqlite = IsSqlite();
  // The same columns on both servers; only the type names differ.
  const char* text = sqlite ? "TEXT" : "NVARCHAR(MAX)";
  const char* bytes = sqlite ? "BLOB" : "VARBINARY(MAX)";
  const char* real = sqlite ? "DOUBLE" : "FLOAT";
  // Bounded in length because LoopKeys belongs to the primary key, where SQL Server does not
  // accept a MAX type.
  const char* keys = sqlite ? "VARCHAR(200)" : "VARCHAR(200)";
  const char* ip = sqlite ? "VARCHAR(64)" : "NVARCHAR(64)";
  if (!IsExistingTable(interviews)) {
    if (!m_lastError.empty() && !m_db->IsOpen()) return false;
    if (!Run("CREATE TABLE " + QuoteName(interviews) +
                 " ([InterviewID] INTEGER NOT NULL PRIMARY KEY, [Seed] INTEGER, "
                 "[AgentID] INTEGER, [StartTime] " +
                 real + ", [EndTime] " + real + ", [CallID] INTEGER, [IPAddress] " + ip +
                 ", [Completed] INTEGER NOT NULL DEFAULT 0, [LanguageID] INTEGER, [VersionID] INTEGER)",
             {}))
      return false;
  } else {
    // A table from before interviews kept their version.
    platform::odbc::Result r;
    platform::odbc::Error e;
    // The condition is never true, so no row comes back, but the result still carries the column
    // names that ColumnIndex searches.
    if (!m_db->Query("SELECT * FROM " + QuoteName(interviews) + " WHERE 1 = 0", {}, r, e))
      return Fail(e.Text());
    if (r.ColumnIndex("VersionID") < 0 &&
        !Run("ALTER TABLE " + QuoteName(interviews) + " ADD [VersionID] INTEGER", {}))
      return false;
  }
  // The primary key allows one row per interview, question, iteration and position. LoopKeys is
  // NOT NULL, so a slot outside loops stores an empty text.
  if (!IsExistingTable(data)) {
    if (!Run("CREATE TABLE " + QuoteName(data) +
                 " ([InterviewID] INTEGER NOT NULL, [QuestionID] INTEGER NOT NULL, "
                 "[LoopKeys] " +
                 keys +
                 " NOT NULL, [Position] INTEGER NOT NULL, [ClosedData] INTEGER, [NumericData] " +
                 real + ", [Duration] INTEGER, [OpenValue] " + text + ", [OpenCipher] " + bytes +
                 ", PRIMARY KEY ([InterviewID], [QuestionID], [LoopKeys], [Position]))",
             {}))
      return false;
    // The primary key starts with the interview, so it does not help a search by question and code
    // across interviews; this index does.
    if (!Run("CREATE INDEX " + QuoteName(data + "_Question") + " ON " + QuoteName(data) +
                 " ([QuestionID], [ClosedData])",
             {}))
      return false;
  }
  return true;
}

bool CDBStructureSingle::GetInterviewIds(std::vector<std::int32_t>& ids,
                                         std::vector<std::int32_t>& seeds,
                                         std::vector<std::int32_t>& agents,
                                         std::vector<std::uint8_t>& completed) {
  std::vector<CInterviewTime> starts, ends;
  return GetInterviewDetails(ids, seeds, agents, completed, starts, ends);
}

// Fills six parallel lists: the same index in each describes the same interview, in id order. If
// reading fails midway, they keep the rows read so far, so use them only when the result is true.
bool CDBStructureSingle::GetInterviewDetails(std::vector<std::int32_t>& ids,
                                             std::vector<std::int32_t>& seeds,
                                             std::vector<std::int32_t>& agents,
                                             std::vector<std::uint8_t>& completed,
                                             std::vector<CInterviewTime>& starts,
                                             std::vector<CInterviewTime>& ends) {
  ids.clear();
  seeds.clear();
  agents.clear();
  completed.clear();
  starts.clear();
  ends.clear();
  if (!RequireOpen(false)) return false;
  platform::odbc::Cursor c;
  platform::odbc::Error e;
  if (!m_db->Execute(
          "SELECT [InterviewID],[Seed],[AgentID],[Completed],[StartTime],[EndTime] FROM " +
              QuoteName(GetInterviewTableName(m_surveyId)) + " ORDER BY [InterviewID]",
          {}, c, e))
    return Fail(e.Text());
  std::vector<Value> row;
  while (c.Next(row, e)) {
    ids.push_back(row[0].ToLong(0));
    seeds.push_back(row[1].ToLong(0));
    agents.push_back(row[2].ToLong(0));
    // Any non-zero value counts as completed and is brought to 1.
    completed.push_back(row[3].ToLong(0) != 0 ? 1 : 0);
    starts.push_back(ReadTime(row[4]));
    ends.push_back(ReadTime(row[5]));
  }
  if (!e.description.empty()) return Fail(e.Text());
  return true;
}

bool CDBStructureSingle::WriteMasque(CQuestionnaire& q, CMasqueSaisie& m, std::int32_t& id,
                                     std::int32_t seed, std::int32_t agent, bool completed, bool,
                                     const std::vector<CObjet*>&, const CResponseTableList*) {
  if (!RequireOpen(true)) return false;
  platform::odbc::Error e;
  // Rollback gets its own error object, so the failure already recorded remains the one reported.
  auto rollback = [&] {
    platform::odbc::Error ignored;
    m_db->Rollback(ignored);
    return false;
  };
  const std::string interviews = QuoteName(GetInterviewTableName(m_surveyId));
  // A new interview's number comes from the server's counter in the same
  // transaction, so two agents saving at once get two numbers; only an
  // interview saved again has rows to replace.
  std::int32_t number = id;
  // Zero or a negative id means a new interview. With id 0 a number is allotted; with id 12 the
  // rows of interview 12 are deleted and written again under 12.
  const bool fresh = number <= 0;
  // Once this succeeds a transaction is open, so each later failure has to leave through
  // rollback().
  if (!nuv::store::server::BeginInterviewWrite(*m_db, fresh, GetInterviewTableName(m_surveyId),
                                               "InterviewID", number, m_lastError))
    return false;
  // Deleting from both tables before inserting keeps answers since removed from the interview from
  // lingering, and avoids clashes with the primary key.
  if (!fresh &&
      (!Run("DELETE FROM " + interviews + " WHERE [InterviewID] = ?", {number}) ||
       !Run("DELETE FROM " + QuoteName(GetDataTableName(m_surveyId)) + " WHERE [InterviewID] = ?",
            {number})))
    return rollback();
  // Language 0 is stored as null, as is start version 0 below.
  const Value language =
      m.GetLanguage() ? Value::Long(static_cast<std::int32_t>(m.GetLanguage())) : Value();
  if (!Run("INSERT INTO " + interviews +
               " ([InterviewID],[Seed],[AgentID],[StartTime],[EndTime],[CallID],[IPAddress],["
               "Completed],[LanguageID],[VersionID])"
               " VALUES (?,?,?,?,?,?,?,?,?,?)",
           {number, seed, agent, TimeValue(m.GetStartTime()), TimeValue(m.GetEndTime()),
            m.GetCallId(), m.GetIPAddress(), completed ? 1 : 0, language,
            m.GetStartVersion() ? Value::Long(m.GetStartVersion()) : Value()}))
    return rollback();
  if (!WriteRows(q, m, number)) return rollback();
  if (!m_db->CommitTrans(e)) {
    Fail(e.Text());
    return rollback();
  }
  // The caller's id and the interview object change only after the commit. A new interview whose
  // save failed therefore keeps its old id and is still new on the next try.
  id = number;
  m.SetInterviewId(number);
  m.SetSeed(seed);
  m.SetAgentId(agent);
  m.SetCompleted(completed);
  return true;
}

// One row per answered slot at position 0 (its duration, number or open
// answer), and one per code at positions 1..n.
bool CDBStructureSingle::WriteRows(CQuestionnaire& q, CMasqueSaisie& m, std::int32_t id) {
  const std::string insert =
      "INSERT INTO " + QuoteName(GetDataTableName(m_surveyId)) +
      " ([InterviewID],[QuestionID],[LoopKeys],[Position],[ClosedData],[NumericData],[Duration],"
      "[OpenValue],[OpenCipher]) VALUES (?,?,?,?,?,?,?,?,?)";
  // Prepared once and reused for later interviews. The member is set only after Prepare succeeds,
  // so a failed attempt is tried again on the next call.
  if (!m_insertData) {
    auto prepared = std::make_unique<platform::odbc::Statement>();
    platform::odbc::Error e;
    if (!prepared->Prepare(*m_db, insert, e)) return Fail(e.Text());
    m_insertData = std::move(prepared);
  }
  auto put = [&](const std::vector<Value>& row) {
    platform::odbc::Error e;
    return m_insertData->Run(row, e) || Fail(e.Text());
  };
  // One key is enough to switch encryption on for all text questions. A question whose own key is
  // missing then fails the save instead of being written in clear.
  const bool keyed = m_regularKey || m_anonymisedKey;
  std::vector<std::int32_t> keys;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    // Iteration slots get no row of their own; their codes reach the table through the LoopKeys of
    // the slots inside them.
    if (r.IsIteration() || !r.EstTypeReponseLisible()) continue;
    if (r.GetQuestionIndex() < 0 || r.GetQuestionIndex() >= q.GetNbreQuestion()) continue;
    const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
    m.GetLoopKeys(s, keys);
    const std::string where = KeysText(keys);
    const std::int32_t qid = question.GetCodeQuestion();
    Value number, open, cipher;
    switch (KindOf(question)) {
      case Kind::number: {
        double v = nuv::qes::kRealNoValue;
        // ParseNumber is tried first, then EstDouble. If both refuse the text, v is set again
        // because a failed attempt may have altered it; empty text also gives kRealNoValue.
        if (!r.m_text.empty() && !ParseNumber(r.m_text, v) &&
            !CStaticTools::EstDouble(r.m_text, v, true))
          v = nuv::qes::kRealNoValue;
        number = Value::Double(v);
        break;
      }
      case Kind::date: {
        double v = nuv::qes::kRealNoValue;
        if (!r.m_text.empty() && !nuv::qes::detail::ParseStoredDate(r.m_text, v))
          v = nuv::qes::kRealNoValue;
        number = Value::Double(v);
        break;
      }
      case Kind::loopCounter:
        // A loop counter stores how many codes the slot holds: three codes give 3.0. The codes
        // themselves are not written for this kind.
        number = Value::Double(static_cast<double>(r.m_codes.size()));
        break;
      case Kind::text:
        if (!keyed) {
          open = Value::Text(r.m_text);
        } else {
          const auto& key = question.m_anonymise ? m_anonymisedKey : m_regularKey;
          CEncryption enc;
          if (!key || !enc.Initialize(key))
            return Fail("Pas de clé de chiffrement pour la question " + QuestionName(question) +
                        ".");
          std::string sealed = enc.EncryptString(r.m_text);
          // An empty result is an error only when there was text to encrypt, so an empty answer
          // passes.
          if (sealed.empty() && !r.m_text.empty())
            return Fail("La réponse à la question " + QuestionName(question) +
                        " n'a pu être chiffrée : " + enc.GetLastError());
          cipher = Value::Bytes(std::vector<std::uint8_t>(sealed.begin(), sealed.end()));
        }
        break;
      default:
        break;
    }
    // Written for every kind, even a closed question without codes, so the slot is known to be
    // stored when read back. ReadMasque also relies on this row to reset the slot.
    if (!put({id, qid, where, 0, Value(), number, Value::Long(r.m_duration), open, cipher}))
      return false;
    Kind kind = KindOf(question);
    // Position keeps the order of the codes. Codes 4 and 7 in iteration 3 give three rows with
    // LoopKeys "3": position 0 with the duration, position 1 with ClosedData 4 and position 2 with
    // ClosedData 7.
    if (kind == Kind::closed || kind == Kind::loopItems)
      for (std::size_t k = 0; k < r.m_codes.size(); ++k)
        if (!put({id, qid, where, static_cast<int>(k + 1), r.m_codes[k], Value(), Value(), Value(),
                  Value()}))
          return false;
  }
  return true;
}

bool CDBStructureSingle::ReadMasque(CMasqueSaisie& m, std::int32_t id, bool) {
  if (!RequireOpen(false)) return false;
  CQuestionnaire* q = m.GetQuestionnaire();
  if (!q) return Fail("no questionnaire");
  platform::odbc::Result head;
  platform::odbc::Error e;
  // Every column: a table from before interviews kept their version has no VersionID.
  if (!m_db->Query("SELECT * FROM " + QuoteName(GetInterviewTableName(m_surveyId)) +
                       " WHERE [InterviewID] = ?",
                   {id}, head, e))
    return Fail(e.Text());
  // No row in the interview table means no such interview, whatever the data table holds.
  if (head.rows.empty()) return Fail(NoSuchInterview(IdText(id)));
  nuv::store::server::ReadInterviewHead(m, id, head, kSingleInterviewColumns);

  // Slots by question code and iteration keys.
  std::map<std::pair<std::int32_t, std::string>, int> slots;
  std::vector<std::int32_t> keys;
  // Each key pairs a question code with its loop keys, for example 12 and "3.1", exactly as
  // WriteRows stores them. Question codes are used rather than indexes, so stored answers still
  // find their slot when questions have moved.
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.IsIteration() || r.GetQuestionIndex() < 0 || r.GetQuestionIndex() >= q->GetNbreQuestion())
      continue;
    m.GetLoopKeys(s, keys);
    slots[{q->GetQuestion(r.GetQuestionIndex()).GetCodeQuestion(), KeysText(keys)}] = s;
  }
  // The order matters: position 0 clears the slot and the codes follow at 1, 2 and so on. If
  // position 0 came later, it would wipe the codes already added.
  platform::odbc::Cursor c;
  if (!m_db->Execute("SELECT "
                     "[QuestionID],[LoopKeys],[Position],[ClosedData],[NumericData],[Duration],["
                     "OpenValue],[OpenCipher] FROM " +
                         QuoteName(GetDataTableName(m_surveyId)) +
                         " WHERE [InterviewID] = ? ORDER BY [QuestionID],[LoopKeys],[Position]",
                     {id}, c, e))
    return Fail(e.Text());
  std::vector<Value> row;
  while (c.Next(row, e)) {
    auto it = slots.find({row[0].ToLong(0), row[1].ToText()});
    if (it == slots.end()) continue;  // a question this questionnaire no longer has
    CReponse& r = *m.GetAdrReponse(it->second);
    const CQuestion& question = q->GetQuestion(r.GetQuestionIndex());
    const int position = row[2].ToLong(0);
    if (position > 0) {
      r.m_codes.push_back(row[3].ToLong(nuv::qes::kCodeEmptySlot));
      continue;
    }
    r.m_codes.clear();
    r.m_text.clear();
    r.m_state = CReponse::kStored;
    // A negative stored duration is raised to 0.
    r.m_duration = std::max(row[5].ToLong(0), 0);
    switch (KindOf(question)) {
      case Kind::number:
      case Kind::date:
      case Kind::loopCounter:
        if (std::string why; !nuv::store::server::ReadStoredNumber(m, it->second, question, id, row[4], r, why))
          return Fail(why);
        break;
      case Kind::text:
        // The stored value decides, not the keys: bytes in OpenCipher are decrypted, anything else
        // is read from OpenValue. Clear and encrypted answers can thus sit in the same table.
        if (row[7].Type() == platform::jet::VarType::Bytes) {
          const auto& key = question.m_anonymise ? m_anonymisedKey : m_regularKey;
          CEncryption enc;
          const auto& b = row[7].AsBytes();
          std::string clear;
          bool ok = key && enc.Initialize(key);
          if (ok) {
            clear = enc.DecryptString(std::string(b.begin(), b.end()));
            // Empty text with no error is a genuine empty answer; empty text with an error is a
            // failed decryption.
            ok = !clear.empty() || enc.GetLastError().empty();
          }
          // A value that does not decipher is no answer: the read fails.
          if (!ok)
            return Fail("L'interview " + IdText(id) + " : la réponse à la question " +
                        QuestionName(question) + " ne peut être déchiffrée avec les clés données.");
          r.m_text = std::move(clear);
        } else {
          r.m_text = row[6].ToText();
        }
        break;
      default:
        break;
    }
  }
  // Tells a finished cursor from one that broke off, so a partly read interview is not returned as
  // complete.
  if (!e.description.empty()) return Fail(e.Text());
  // Runs last, when all the stored rows are already in their slots.
  nuv::store::server::FollowLoopAnswers(m, *q);
  return true;
}

bool CDBStructureSingle::DeleteInterview(std::int32_t id, CQuestionnaire&) {
  if (!RequireOpen(true)) return false;
  platform::odbc::Error e;
  if (!m_db->BeginTrans(e)) return Fail(e.Text());
  // Counts rows of the interview table only; the deletion from the data table is not counted.
  long found = 0;
  bool ok = m_db->Run("DELETE FROM " + QuoteName(GetInterviewTableName(m_surveyId)) +
                          " WHERE [InterviewID] = ?",
                      {id}, e, &found) &&
            m_db->Run("DELETE FROM " + QuoteName(GetDataTableName(m_surveyId)) +
                          " WHERE [InterviewID] = ?",
                      {id}, e);
  if (!ok) {
    // Recorded before the rollback, which reuses e.
    Fail(e.Text());
    m_db->Rollback(e);
    return false;
  }
  if (!m_db->CommitTrans(e)) return Fail(e.Text());
  // Tested after the commit, so data rows left under an id without an interview row are removed
  // even though the call reports no such interview.
  if (found <= 0) return Fail(NoSuchInterview(IdText(id)));
  return true;
}

// Empties both tables in one transaction but keeps the tables themselves. Having nothing to delete
// is not an error.
bool CDBStructureSingle::DeleteAllInterviews(CQuestionnaire&) {
  if (!RequireOpen(true)) return false;
  platform::odbc::Error e;
  if (!m_db->BeginTrans(e)) return Fail(e.Text());
  bool ok = m_db->Run("DELETE FROM " + QuoteName(GetInterviewTableName(m_surveyId)), {}, e) &&
            m_db->Run("DELETE FROM " + QuoteName(GetDataTableName(m_surveyId)), {}, e);
  if (!ok) {
    Fail(e.Text());
    m_db->Rollback(e);
    return false;
  }
  if (!m_db->CommitTrans(e)) return Fail(e.Text());
  return true;
}

bool CDBStructureSingle::SetInterviewCompleted(std::int32_t id, bool completed) {
  if (!RequireOpen(true)) return false;
  platform::odbc::Error e;
  long n = 0;
  if (!m_db->Run("UPDATE " + QuoteName(GetInterviewTableName(m_surveyId)) +
                     " SET [Completed] = ? WHERE [InterviewID] = ?",
                 {completed ? 1 : 0, id}, e, &n))
    return Fail(e.Text());
  // The update succeeds even when no row matches, so the row count is what reveals an unknown id.
  if (n <= 0) return Fail(NoSuchInterview(IdText(id)));
  return true;
}

// Runs the caller's SQL as given, with params bound to its markers, and loads the whole result
// into memory. Rows read before an error remain in the list although the call returns false.
bool CDBStructureSingle::RunQuery(std::string_view sql, std::vector<std::vector<Value>>& rows,
                                  const std::vector<Value>& params) {
  rows.clear();
  if (!RequireOpen(false)) return false;
  platform::odbc::Cursor c;
  platform::odbc::Error e;
  if (!m_db->Execute(sql, params, c, e)) return Fail(e.Text());
  std::vector<Value> row;
  while (c.Next(row, e)) rows.push_back(row);
  if (!e.description.empty()) return Fail(e.Text());
  return true;
}
