// The questionnaire parts in the .qes: writers and readers. Every row of the
// older tools' tables carries their columns (the interface other programs
// read and edit) and, in NuvDonnees, the model's own fields; on reading, the
// columns other programs edit win over the stored fields.
#include <cmath>
#include <set>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/QuestionnaireParts.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/InterviewLayout.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "nuvcmn/store/StoreInternal.h"

using namespace nuv::qes;
using namespace nuv::qes::detail;
using nuv::detail::ReadFields;
using nuv::detail::WriteFields;
using platform::jet::Bracket;

namespace {

// Turns an object's visited fields into a small XML document with the root "Data", the text kept
// in the NuvDonnees column. FromFieldsXml is its counterpart and looks for the same root, so both
// must change together. The cast is there because WriteFields is handed a mutable reference even
// when it is used for writing out.
template <class T>
std::string FieldsXml(const T& object) {
  CMarkup x;
  x.AddElem("Data");
  WriteFields(x, const_cast<T&>(object));
  return x.GetDoc();
}

// The result tells the caller whether the stored fields were usable. Empty text is normal for rows
// written by other programs and returns false without a warning; text that does not parse or has
// no "Data" root also returns false but counts one. LireQuestions, LireModalites and
// ReadFilterRows fall back to the columns on false.
template <class T>
bool FromFieldsXml(const std::string& doc, T& object, int& warnings) {
  if (doc.empty()) return false;
  CMarkup x;
  if (!x.SetDoc(doc) || !x.FindElem("Data")) {
    ++warnings;
    return false;
  }
  ReadFields(x, object, warnings);
  return true;
}

// Language whose captions fill the single-language columns. A default language of 0 counts as
// unset and gives way to the current one. Readers and writers must both use this choice, or a
// caption taken from a column would land under another language.
std::uint32_t CaptionLanguage(const CQuestionnaire& q) {
  return q.GetDefaultLanguage() ? q.GetDefaultLanguage() : q.GetCurrentLanguage();
}

// The older tools number date questions 8; the model numbers them 3.
constexpr std::int16_t kOlderToolsDate = 8;

Value Real(double v) { return Value::Double(v); }
// Cuts to 50 characters, so a longer text differs from its column. A reader that compares the two
// has to cut the model's text in the same way first, as LireQuestions does for the shortcut.
Value Text50(std::string_view t) { return Value::Text(CStaticTools::Left(t, 50)); }

// Parts of the model that the store keeps as their XML in "NUV Parametre"
// ("Part:<name>"): those without tables of their own (resources, and the
// parts a newer writer adds).
bool HasOwnTable(const std::string& name) {
  static const std::set<std::string> own = {"Languages",       "Versions",      "Revisions",
                                            "QuestionClasses", "ErrorMessages", "Questions"};
  return own.count(name) > 0;
}

// Delete followed by insert, so the key ends with one row whether or not it existed. The table
// must already be there: callers run EnsureTable first, and run inside a transaction so that a
// failed insert does not lose the old value.
void PutParam(Database& db, const std::string& key, const std::string& value) {
  db.Execute("DELETE FROM [NUV Parametre] WHERE [Cle]=?", platform::jet::dbFailOnError,
             {Value::Text(key)});
  db.Execute("INSERT INTO [NUV Parametre] ([Cle],[Valeur]) VALUES (?,?)",
             platform::jet::dbFailOnError, {Value::Text(key), Value::Text(value)});
}

// Writes the XML of the named parts (those of `names`, or every part
// without a table when empty) as parameters.
void SaveParts(Database& db, const CQuestionnaire& q, const std::set<std::string>& names) {
  EnsureTable(db, kParametre);
  for (const auto& part : GetQuestionnaireParts()) {
    std::string name = part.name;
    // An empty `names` means no restriction, not "write nothing". A caller that has computed an
    // empty selection must therefore skip the call, as DoSaveQuestionnaire does.
    if (HasOwnTable(name) || (!names.empty() && !names.count(name))) continue;
    CMarkup x;
    // Each part gets its own "Questionnaire" root and is written one level below it, because
    // ReadOtherParts steps into that root before it looks for the part's element.
    x.AddElem("Questionnaire");
    x.IntoElem();
    part.writeXML(q, x);
    x.OutOfElem();
    PutParam(db, "Part:" + name, x.GetDoc());
  }
}

// The header values that go under the "Header" parameter. One Visit serves both writing and
// reading, which keeps the field names in step. Through the reference, a reading visitor sets the
// counters and languages straight in the questionnaire; the name passes through a copy, so after
// reading the caller has to hand it to SetName itself.
struct HeaderFields {
  CQuestionnaire& q;
  std::string name;
  void Visit(CFieldVisitor& v) {
    v.Field("Name", name);
    v.Field("LastQuestionId", q.m_lastQuestionId);
    v.Field("LastResponseId", q.m_lastResponseId);
    v.Field("CurrentLanguage", q.m_currentLanguage);
    v.Field("DefaultLanguage", q.m_defaultLanguage);
    v.Field("ReferenceLanguage", q.m_referenceLanguage);
  }
};

// Replaces the whole content of a table by one row per object. `Ordre` counts from 0 in the order
// of `items`, and the id column is a copy for lookups: ReadObjectTable restores the object, its id
// included, from the XML. The pointers are only borrowed and must stay valid until the call
// returns.
template <class T>
void WriteObjectTable(Database& db, const char* table, const char* idColumn,
                      const std::vector<const T*>& items, std::int32_t (*idOf)(const T&)) {
  EnsureTable(db, table);
  ClearTable(db, table);
  Recordset rs = db.OpenRecordset(table);
  std::int32_t order = 0;
  for (const T* item : items) {
    rs.AddNew();
    rs.SetField("Ordre", Value::Long(order++));
    rs.SetField(idColumn, Value::Long(idOf(*item)));
    rs.SetField(kModelData, Value::Text(FieldsXml(*item)));
    rs.Update();
  }
}

// Passes one object per row to `add`, in primary key order. A missing table reads as no rows. The
// result of FromFieldsXml is not tested, so a row with unusable XML still yields an object with
// its default values, and the number of objects equals the number of rows.
template <class T, class Add>
void ReadObjectTable(Database& db, const char* table, Add add, int& warnings) {
  if (!db.TableExists(table)) return;
  Recordset rs = db.OpenRecordset(table);
  rs.SetIndex(kPrimaryKey);
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    auto item = std::make_unique<T>();
    FromFieldsXml(rs.GetText(kModelData), *item, warnings);
    add(std::move(item));
  }
}

}  // namespace

// ---- Questionnaire (questions, responses, languages, versions, classes, header) -------------

namespace {

// The columns of one Modalite row (the current row, added or edited).
void PutResponseRow(Recordset& rm, const CQuestion& e, const CModalite& r, int order,
                    std::uint32_t lang) {
  rm.SetField("CodeModalite", Value::Long(r.GetCode()));
  rm.SetField("CodeQuestion", Value::Long(e.GetCodeQuestion()));
  rm.SetField("OrdreModalite", Int16(order));
  rm.SetField("LibelleModalite", Value::Text(r.GetShortCaption(lang)));
  rm.SetField("EstSupprime", Bool(false));
  // Derived from the code rather than from a stored property: the response with the reserved code
  // kCodeOtherSpecify is the one marked as semi-open.
  rm.SetField("SemiOuverte", Bool(r.GetCode() == kCodeOtherSpecify));
  rm.SetField("ValeurModalite", Real(r.GetValue()));
  rm.SetField("CodeSaisie", Value::Text(CStaticTools::Left(r.GetEntryCode(), 10)));
  rm.SetField("IsExclusive", Bool(r.IsExclusive()));
  rm.SetField("RotationBehaviour", Int16(r.m_rotation));
  rm.SetField(kModelData, Value::Text(FieldsXml(r)));
}

}  // namespace

// Writes or replaces the row of one response without touching the others. The order column is
// worked out from the response's place in the question, with the same counting from 0 as in
// DoSaveQuestionnaire.
bool CDBStructure::SaveResponse(CQuestionnaire& q, const CQuestion& question,
                                const CModalite& response, int) {
  if (response.GetCode() <= 0)
    return Fail(StoreText("La réponse n'a pas de code.", "The response has no code."));
  // The response may be the question's own object or a copy with the same code, so both address
  // and code are compared. With codes 10, 11 and 12 in the question, code 11 gets order 1, while
  // an unknown code 20 gets order 3, behind the existing ones.
  int order = -1;
  for (int k = 0; k < question.GetNbreModalite(); ++k)
    if (&question.GetModalite(k) == &response || question.GetModalite(k).GetCode() == response.GetCode())
      order = k;
  if (order < 0) order = question.GetNbreModalite();
  const std::uint32_t lang = CaptionLanguage(q);
  return Transaction("SaveResponse", [&] {
    EnsureTable(m_db, kModalite);
    Recordset rm = m_db.OpenRecordset(kModalite);
    rm.SetIndex(kPrimaryKey);
    // The key is the response code alone, so a code belongs to one question in the whole file.
    // Finding it under another question throws before the row is edited; otherwise this save would
    // take the row away from that question.
    if (rm.SeekKeys("=", response.GetCode())) {
      if (rm.GetLong("CodeQuestion", 0) != question.GetCodeQuestion())
        platform::jet::Throw(platform::jet::err::Reserved,
                             "le code " + std::to_string(response.GetCode()) +
                                 " est celui d'une réponse d'une autre question");
      rm.Edit();
    } else {
      rm.AddNew();
    }
    PutResponseRow(rm, question, response, order, lang);
    rm.Update();
    MarkProperties(false, true, -1);
  });
}

// Updates the row of a question that is already in the file; a code that is not found throws
// instead of adding a row. The length is written twice, in the column for other programs and in
// the XML, because LireQuestions takes m_length from the column only when a row has no usable XML.
bool CDBStructure::SaveQuestionDecimals(const CQuestion& question) {
  return Transaction("SaveQuestionDecimals", [&] {
    Recordset rq = m_db.OpenRecordset(kQuestionnaire);
    rq.SetIndex(kPrimaryKey);
    if (!rq.SeekKeys("=", question.GetCodeQuestion()))
      platform::jet::Throw(platform::jet::err::Reserved,
                           "la question " + question.GetShortcut() + " n'est pas dans le fichier");
    rq.Edit();
    rq.SetField("NbreDecimal", Int16(question.m_length));
    // The model's own fields are what a reader takes first.
    if (rq.FieldIndex(kModelData) >= 0) rq.SetField(kModelData, Value::Text(FieldsXml(question)));
    rq.Update();
    MarkProperties(false, true, -1);
  });
}

// Rewrites the question and response tables from the model. The order matters: first everything
// that must survive is copied from the old rows, then the answer fields of removed questions are
// dropped, then the tables are cleared and refilled, and the saved rows are put back. Languages,
// versions, classes, header and parameters follow in the same transaction. Routings, screens and
// web settings have their own save methods.
bool CDBStructure::DoSaveQuestionnaire(CQuestionnaire& q) {
  return Transaction("DoSaveQuestionnaire", [&] {
    // All the tables are created up front, since the steps below open them without testing whether
    // they exist.
    for (const char* t :
         {kQuestionnaire, kModalite, kParametre, kLangue, kVersion, kClasse, kPropriete})
      EnsureTable(m_db, t);
    // What the file had: the removed questions lose their answer fields.
    // Columns other programs write (the column layout, the older tools'
    // flags) are kept from the file's rows.
    static const char* const kForeign[] = {
        "ExpDebut",           "ExpLongueur",    "ExpEspacement", "EstEntete",
        "ExpressionCalculee", "EstOrthographe", "EstQuota",      "NroTableReponseReference"};
    // For each question code, the values of the kForeign columns in the same order as that array.
    // The write loop below pairs them up again by index.
    std::map<std::int32_t, std::vector<Value>> foreign;
    std::set<std::int32_t> kept, keptResponses;
    // The codes the model still has. The scan of the old rows compares against these two sets to
    // tell a rewritten row from a removed one.
    for (int i = 0; i < q.GetNbreQuestion(); ++i) {
      const CQuestion& e = q.GetQuestion(i);
      kept.insert(e.GetCodeQuestion());
      for (int k = 0; k < e.GetNbreModalite(); ++k) keptResponses.insert(e.GetModalite(k).GetCode());
    }
    // Rows flagged deleted (EstSupprime) are not in the model but still hold
    // answers: they and their fields survive the save. A response the model
    // no longer has, of a question it still has, is kept flagged.
    std::vector<std::vector<Value>> flaggedQuestions, keptModalites;
    std::set<std::int32_t> flagged;
    {
      // The block ends the life of both reading recordsets before the tables are cleared.
      Recordset old = m_db.OpenRecordset(kQuestionnaire);
      std::vector<std::pair<std::int32_t, int>> removed;
      const int deletedColumn = old.FieldIndex("EstSupprime");
      for (old.MoveFirst(); !old.IsEOF(); old.MoveNext()) {
        std::int32_t code = old.GetLong("CodeQuestion", 0);
        auto& keep = foreign[code];
        // A column the file lacks is recorded as null instead of being left out, which keeps the
        // positions aligned with kForeign.
        for (const char* c : kForeign)
          keep.push_back(old.FieldIndex(c) >= 0 ? old.GetField(c) : Value());
        if (kept.count(code)) continue;
        const Value deleted = deletedColumn >= 0 ? old.GetField(deletedColumn) : Value::Long(0);
        // Decides what becomes of a row the model does not have. With EstSupprime 0 the question
        // was in the model when read and has since been removed, so its answer fields go. With 1,
        // -1 or null, LireQuestions had skipped the row, so its absence from the model says
        // nothing and the row is kept as it is. A table without the column counts as 0.
        if (deleted.IsNull() || deleted.ToLong(1) != 0) {
          flagged.insert(code);
          std::vector<Value> row;
          for (int c = 0; c < old.FieldCount(); ++c) row.push_back(old.GetField(c));
          flaggedQuestions.push_back(std::move(row));
        } else {
          removed.emplace_back(code, old.GetLong("NroTableReponse", 0));
        }
      }
      Recordset oldResponses = m_db.OpenRecordset(kModalite);
      const int flagColumn = oldResponses.FieldIndex("EstSupprime");
      for (oldResponses.MoveFirst(); !oldResponses.IsEOF(); oldResponses.MoveNext()) {
        std::int32_t question = oldResponses.GetLong("CodeQuestion", 0);
        std::int32_t code = oldResponses.GetLong("CodeModalite", 0);
        bool ofFlagged = flagged.count(question) != 0;
        // Two kinds of rows pass: the responses of a flagged question, and those a surviving
        // question no longer has. If question 5 now has responses 10 and 11, its old row 12 is
        // kept; the rows of a question that was removed outright match neither case and disappear
        // with it.
        if (!ofFlagged && !(kept.count(question) && !keptResponses.count(code))) continue;
        std::vector<Value> row;
        for (int c = 0; c < oldResponses.FieldCount(); ++c) row.push_back(oldResponses.GetField(c));
        // Only a response dropped from a surviving question is newly flagged. Rows of a flagged
        // question keep the flag they had, so the state of each response is not lost.
        if (!ofFlagged && flagColumn >= 0) row[static_cast<std::size_t>(flagColumn)] = Bool(true);
        keptModalites.push_back(std::move(row));
      }
      // Runs after both scans, with a bare question that carries just the code and the response
      // table, the two values RemoveQuestionFields reads. Its false result is turned into an
      // exception, since returning normally would let the transaction go on with the fields half
      // removed.
      for (const auto& [code, table] : removed) {
        CQuestion gone;
        gone.SetCodeQuestion(code);
        gone.m_responseTable = static_cast<std::int16_t>(table);
        if (!RemoveQuestionFields(gone))
          platform::jet::Throw(platform::jet::err::Reserved, GetLastError());
      }
    }
    // From here on the old rows exist only in `foreign`, `flaggedQuestions` and `keptModalites`;
    // whatever has to survive must have been copied by now.
    ClearTable(m_db, kQuestionnaire);
    ClearTable(m_db, kModalite);
    Recordset rq = m_db.OpenRecordset(kQuestionnaire);
    Recordset rm = m_db.OpenRecordset(kModalite);
    const std::uint32_t lang = CaptionLanguage(q);
    for (int i = 0; i < q.GetNbreQuestion(); ++i) {
      const CQuestion& e = q.GetQuestion(i);
      int codes = CodeFieldCount(e);
      rq.AddNew();
      rq.SetField("OrdreQuestion", Value::Long(i));
      rq.SetField("CodeQuestion", Value::Long(e.GetCodeQuestion()));
      rq.SetField("LibelleCourt", Text50(e.GetShortcut()));
      rq.SetField("Indent", Int16(e.GetLevel()));
      rq.SetField("PictureType", Int16(e.GetTypeElement()));
      rq.SetField("LibelleLong", Value::Text(e.GetLongCaption(lang)));
      // The column does not take negative types, so a type of -1 is written as 0. The true value
      // stays in the XML, and LireQuestions ignores this column when the XML type is negative.
      rq.SetField("TypeQuestion", Int16(std::max<int>(e.GetTypeQuestion(), 0)));
      rq.SetField("EstNonReponse", Bool(e.m_allowDK));
      rq.SetField("EstEchelle", Bool(e.m_scaled));
      rq.SetField("EstSemiOuverte", Bool(e.m_semiOpen));
      rq.SetField("NbreDecimal", Int16(e.m_length));
      rq.SetField("BorneMin", Real(e.m_minimum));
      rq.SetField("BorneMax", Real(e.m_maximum));
      rq.SetField("EstMultiple", Bool(e.m_multiple));
      // For a question that stores codes, the column gives the number of code fields from
      // CodeFieldCount; for the others, where that count is 0, it gives the model's own maximum.
      rq.SetField("NbMaxReponse", Int16(codes > 0 ? codes : e.m_maxResponses));
      rq.SetField("NroTableReponse", Int16(e.m_responseTable));
      rq.SetField("EstSupprime", Int16(0));
      rq.SetField("TypeLiaison", Int16(e.m_linkType));
      rq.SetField("CodeQuestionSource", Value::Long(e.m_linkSource));
      rq.SetField("OrdreReponse", Int16(e.m_rotationType));
      rq.SetField("EstVisible", Flag(e.m_visible));
      // A yes/no column: it tells other programs that the question has a class, not which one.
      rq.SetField("EstClasse", Flag(e.m_questionClass != 0));
      rq.SetField("EstArret", Flag(e.m_pause));
      rq.SetField("TypeImportation", Int16(e.m_importType));
      rq.SetField("ChaineImportation", Value::Text(e.m_importString));
      rq.SetField("BaseImportation", Text50(e.m_importBase));
      rq.SetField("EstImportationParNumero", Flag(e.m_importMatching == 1));
      rq.SetField("EstSauvegarde", Flag(e.m_storageFlag));
      rq.SetField("EstVisibleDansAnalyse", Flag(e.m_visibleAnalysis));
      rq.SetField("NroTableReponseBoucle", Int16(e.m_levelTable));
      rq.SetField("EstTableau", Bool(e.m_tableLoop));
      rq.SetField("CodeBoucleSource", Value::Long(e.m_linkedLoopCode));
      rq.SetField("EstDevelopperNiveau", Bool(e.m_developLevels));
      // This `kept` is an iterator and hides the set of the same name above. A question new to the
      // file has no entry, and null values are skipped, so columns without an earlier value are
      // left as AddNew made them.
      auto kept = foreign.find(e.GetCodeQuestion());
      if (kept != foreign.end())
        for (std::size_t c = 0; c < std::size(kForeign); ++c)
          if (!kept->second[c].IsNull()) rq.SetField(kForeign[c], kept->second[c]);
      rq.SetField("FastFinderBase", Text50(e.m_fastFinderBase));
      rq.SetField("FastFinderQuery", Value::Text(CStaticTools::Left(e.m_fastFinderQuery, 255)));
      rq.SetField("FastFinderMustMatch", Bool(e.m_fastFinderMustExist));
      rq.SetField("IsUppercase", Flag(e.m_upperCase));
      rq.SetField("IsLevelLink", Bool(e.m_levelLink));
      rq.SetField("AdditionalTables", Value::Text(e.m_additionalTables));
      rq.SetField(kModelData, Value::Text(FieldsXml(e)));
      rq.Update();
      for (int k = 0; k < e.GetNbreModalite(); ++k) {
        rm.AddNew();
        PutResponseRow(rm, e, e.GetModalite(k), k, lang);
        rm.Update();
      }
    }
    // Puts a saved row back by column position, which holds only while the table keeps the
    // columns, in the order, it had when the row was read. Nulls are skipped and so stay whatever
    // AddNew gives.
    auto restore = [](Recordset& rs, const std::vector<Value>& row) {
      rs.AddNew();
      for (std::size_t c = 0; c < row.size(); ++c)
        if (!row[c].IsNull()) rs.SetField(static_cast<int>(c), row[c]);
      rs.Update();
    };
    // The surviving rows return after the model's rows. Their codes cannot clash with the
    // questions just written, because a code the model has was not collected as flagged.
    for (const auto& row : flaggedQuestions) restore(rq, row);
    for (const auto& row : keptModalites) restore(rm, row);
    std::vector<const CLanguage*> languages;
    for (int i = 0; i < q.GetLanguageCount(); ++i) languages.push_back(&q.GetLanguage(i));
    WriteObjectTable<CLanguage>(m_db, kLangue, "LanguageId", languages, [](const CLanguage& l) {
      return static_cast<std::int32_t>(l.GetId());
    });
    std::vector<const CVersion*> versions;
    for (int i = 0; i < q.GetVersionCount(); ++i) versions.push_back(&q.GetVersion(i));
    WriteObjectTable<CVersion>(m_db, kVersion, "CodeVersion", versions,
                               [](const CVersion& v) { return v.GetId(); });
    std::vector<const CQuestionClass*> classes;
    for (int i = 0; i < q.GetQuestionClassCount(); ++i) classes.push_back(&q.GetQuestionClass(i));
    WriteObjectTable<CQuestionClass>(m_db, kClasse, "CodeClasse", classes,
                                     [](const CQuestionClass& c) { return c.GetId(); });
    HeaderFields h{q, q.GetName()};
    CMarkup hx;
    hx.AddElem("Data");
    nuv::detail::XmlFieldWriter w(hx, nullptr);
    h.Visit(w);
    PutParam(m_db, "Header", hx.GetDoc());
    // The parts without a writer of their own (resources ...), and the parts
    // a newer writer put in the model.
    std::set<std::string> others;
    // Routings, screens, screen groups and web settings are left out because DoSaveFilters,
    // SauverEcrans and SaveInternetSettings store them as rows. A new part that gets rows of its
    // own must be added here as well, or it would be stored in both forms.
    for (const auto& part : GetQuestionnaireParts())
      if (!HasOwnTable(part.name) && std::string(part.name) != "Routings" &&
          std::string(part.name) != "Screens" && std::string(part.name) != "ScreenGroups" &&
          std::string(part.name) != "InternetOptions")
        others.insert(part.name);
    // The test is needed because SaveParts takes an empty set to mean every part without a table,
    // including the four excluded just above.
    if (!others.empty()) SaveParts(m_db, q, others);
    {
      // Old "Unknown:" entries go first, since the new list may be shorter: after three parts, a
      // save with one would otherwise leave "Unknown:1" and "Unknown:2" to be read back. The keys
      // are collected before deleting so that the table is not changed while it is being walked.
      std::vector<std::string> stale;
      Recordset params = m_db.OpenRecordset(kParametre);
      for (params.MoveFirst(); !params.IsEOF(); params.MoveNext())
        if (params.GetText("Cle").rfind("Unknown:", 0) == 0) stale.push_back(params.GetText("Cle"));
      for (const auto& key : stale)
        m_db.Execute("DELETE FROM [NUV Parametre] WHERE [Cle]=?", platform::jet::dbFailOnError,
                     {Value::Text(key)});
    }
    // The number in the key records the part's position; ReadOtherParts sorts by it to rebuild the
    // list in the same order.
    for (std::size_t i = 0; i < q.m_unknownXmlParts.size(); ++i)
      PutParam(m_db, "Unknown:" + std::to_string(i), q.m_unknownXmlParts[i]);
    // The version lives in the record with Cle 1, the one LirePropriete looks up.
    m_db.Execute("UPDATE [Propriete] SET [Version]=? WHERE [Cle]=1", platform::jet::dbFailOnError,
                 {Value::Text(VersionText(q.GetFileVersion()))});
    MarkProperties(false, true, 0);
    // The cached layout was made for the questions as they were before this save, so it must not
    // outlive it.
    m_layout.reset();
  });
}

// Drops the answer fields of one question from the response tables. It opens no transaction of its
// own: when called alone, fields deleted before a failure are not brought back here, whereas
// DoSaveQuestionnaire calls it inside its transaction.
bool CDBStructure::RemoveQuestionFields(const CQuestion& question) {
  if (!RequireOpen(true)) return false;
  try {
    // Open recordsets and the cached layout both depend on the table definitions, so they are let
    // go before any field is deleted.
    DropRecordsets();
    m_layout.reset();
    // Answer fields begin with the question code and a semicolon. The semicolon keeps codes apart:
    // "12;" matches the fields of question 12 but not those of 120, and because the match is made
    // at the start of the name, not those of 112 either.
    std::string prefix = std::to_string(question.GetCodeQuestion()) + ";";
    int count = GetResponseTableCount();
    for (int n = 1; n <= count; ++n) {
      // A known response table limits the work to that table. With 0 the question's table is not
      // known, and every response table is searched.
      if (question.m_responseTable > 0 && n != question.m_responseTable) continue;
      // The definition is a local copy of the field list, so deleting fields inside the loop does
      // not disturb the iteration.
      platform::jet::TableDef def = m_db.GetTableDef(ResponseTableName(n));
      for (const auto& f : def.fields)
        if (f.name.rfind(prefix, 0) == 0) m_db.DeleteField(def.name, f.name);
    }
    return true;
  } catch (const std::exception& e) {
    return Report("RemoveQuestionFields", e);
  }
}

// ---- Semi-open answers
// ---------------------------------------------------------------------------

namespace {

// Adds one semi-open text as a new row. An id from kFirstSemiOpenCode upwards is kept; a lower one
// means the text is new, and the number the store gives on AddNew is written back into the object.
// That has to happen before FieldsXml, so that the XML carries the final id. The row must not
// exist yet: callers delete an older one first.
void WriteSemiOpen(Recordset& rs, CSemiOpen& so, std::int32_t questionId, std::uint32_t lang) {
  rs.AddNew();
  if (so.GetId() >= kFirstSemiOpenCode)
    rs.SetField("CodeReponseSO", Value::Long(so.GetId()));
  else
    so.SetId(rs.GetLong("CodeReponseSO", 0));  // the store numbers new texts
  rs.SetField("CodeQuestion", Value::Long(questionId));
  // The caption in the given language when there is one, else the general short caption, cut to
  // the column's 50 characters.
  rs.SetField("LibelleSO", Text50(so.GetLocalisedShortCaption(lang).empty()
                                      ? so.GetShortCaption()
                                      : so.GetLocalisedShortCaption(lang)));
  rs.SetField("DateCreation", Value::Date(platform::jet::Now()));
  rs.SetField("Confirmed", Int16(so.GetState()));
  rs.SetField("CodeInto", Value::Long(so.m_recodeTarget));
  rs.SetField(kModelData, Value::Text(FieldsXml(so)));
  rs.Update();
}

}  // namespace

// Replaces the stored semi-open texts by those of the model, all but the placeholder row. New
// texts receive their ids during the save, which is why the questions are reached through the
// mutable accessors.
bool CDBStructure::DoSaveSemiOpens(CQuestionnaire& q) {
  if (!RequireOpen(true) || !VerifySemiOpenTable(0)) return false;
  return Transaction("DoSaveSemiOpens", [&] {
    m_db.Execute("DELETE FROM [NUV SemiOuverte] WHERE [CodeReponseSO]<>?",
                 platform::jet::dbFailOnError, {Value::Long(kSemiOpenPlaceholder)});
    Recordset rs = m_db.OpenRecordset(kSemiOuverte);
    const std::uint32_t lang = CaptionLanguage(q);
    for (int i = 0; i < q.GetNbreQuestion(); ++i) {
      CQuestion* e = q.GetAdrQuestion(i);
      for (int k = 0; k < e->GetSemiOpenCount(); ++k)
        WriteSemiOpen(rs, *e->GetAdrSemiOpen(k), e->GetCodeQuestion(), lang);
    }
  });
}

// Saves just the given responses and leaves the other stored texts alone. On return each response
// carries the code its text has in the store, including numbers that were newly given.
bool CDBStructure::SaveSemiOpenResponses(const std::vector<CModalite*>& responses,
                                         CQuestionnaire& q) {
  if (!RequireOpen(true) || !VerifySemiOpenTable(0)) return false;
  return Transaction("SaveSemiOpenResponses", [&] {
    Recordset rs = m_db.OpenRecordset(kSemiOuverte);
    rs.SetIndex(kPrimaryKey);
    for (CModalite* r : responses) {
      auto* so = dynamic_cast<CSemiOpen*>(r);
      CSemiOpen plain;
      if (!so) {
        // A plain response is copied, through the shared data base class, into a temporary
        // semi-open text so that the same writer can be used. `plain` is declared inside the loop,
        // so nothing carries over from one response to the next.
        static_cast<CModaliteData&>(plain) = *r;
        so = &plain;
      }
      // An existing row is deleted and added again under the same id instead of being edited,
      // because WriteSemiOpen only adds.
      if (so->GetId() >= kFirstSemiOpenCode && rs.SeekKeys("=", so->GetId())) rs.Delete();
      // The text's own question id comes first, then the question the response belongs to; 0 is
      // stored when neither is known, and such a text finds no question when it is read.
      std::int32_t question = so->m_questionId
                                  ? so->m_questionId
                                  : (r->GetQuestion() ? r->GetQuestion()->GetCodeQuestion() : 0);
      WriteSemiOpen(rs, *so, question, CaptionLanguage(q));
      // Needed above all for a plain response: the store's number went into the temporary copy and
      // would be lost with it.
      r->SetCode(so->GetId());
    }
  });
}

// Reloads the semi-open texts into questions that are already loaded, so LireQuestions must have
// run. The old texts are dropped first, even when the table is missing, which counts as success
// with no texts.
bool CDBStructure::LireModalitesSemiOuvertes(CQuestionnaire& q) {
  if (!RequireOpen(false)) return false;
  try {
    for (int i = 0; i < q.GetNbreQuestion(); ++i) q.GetAdrQuestion(i)->DeleteSemiOpens();
    if (!m_db.TableExists(kSemiOuverte)) return true;
    Recordset rs = m_db.OpenRecordset(kSemiOuverte);
    rs.SetIndex(kPrimaryKey);
    int warnings = 0;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      std::int32_t id = rs.GetLong("CodeReponseSO", 0);
      CQuestion* e = nullptr;
      // The placeholder row is not an answer, and a text whose question is not in the model, for
      // example a question flagged deleted, has nowhere to go.
      if (id == kSemiOpenPlaceholder || !q.FindQuestionById(rs.GetLong("CodeQuestion", 0), e))
        continue;
      auto so = std::make_unique<CSemiOpen>();
      if (!FromFieldsXml(rs.GetText(kModelData), *so, warnings)) {
        so->SetShortCaption(CaptionLanguage(q), rs.GetText("LibelleSO"));
        so->SetState(static_cast<std::int16_t>(rs.GetLong("Confirmed", 0)));
        so->m_recodeTarget = rs.GetLong("CodeInto", 0);
      }
      // The id is taken from the column even when the XML was read, since the column is the key
      // SaveSemiOpenResponses seeks.
      so->SetId(id);
      e->AddSemiOpen(std::move(so));
    }
    return true;
  } catch (const std::exception& e) {
    return Report("LireModalitesSemiOuvertes", e);
  }
}

// ---- Routings, screens, web settings ------------------------------------------------------------
// One Filtre row per routing (the older tools' columns, the model's fields in
// NuvDonnees), one row per screen and per screen group, one web-settings row.
// Files of the earlier form keep these parts as XML in "NUV Parametre"; they
// are read when the tables have no rows, and a save replaces them by rows.

namespace {

// The message other programs show: the caption language's, else the neutral
// one, else the first.
std::string RoutingMessage(const CFiltre& f, std::uint32_t lang) {
  for (std::uint32_t l : {lang, 0u}) {
    auto it = f.m_messages.find(l);
    if (it != f.m_messages.end()) return it->second;
  }
  return f.m_messages.empty() ? std::string() : f.m_messages.begin()->second;
}

// Tells the row form from the XML form of a part: ReadOtherParts turns to the XML parameter when
// this returns false. An empty table counts the same as a missing one.
bool HasRows(Database& db, const char* table) {
  if (!db.TableExists(table)) return false;
  Recordset rs = db.OpenRecordset(table);
  rs.MoveFirst();
  return !rs.IsEOF();
}

void DropParam(Database& db, const std::string& key) {
  if (db.TableExists(kParametre))
    db.Execute("DELETE FROM [NUV Parametre] WHERE [Cle]=?", platform::jet::dbFailOnError,
               {Value::Text(key)});
}

std::string ScreenXml(const CEcran& s) {
  CMarkup x;
  x.AddElem("Data");
  s.WriteXML(x);
  return x.GetDoc();
}

// Adds a routing for each row without clearing those q already holds. The XML supplies what has no
// column, such as the messages in other languages, and the columns are then laid over it.
void ReadFilterRows(Database& db, CQuestionnaire& q, int& warnings) {
  Recordset rs = db.OpenRecordset(kFiltre);
  const std::uint32_t lang = CaptionLanguage(q);
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    auto f = std::make_unique<CFiltre>();
    if (!FromFieldsXml(rs.GetText(kModelData), *f, warnings)) f->SetCodeFiltre(rs.GetLong("CodeFiltre", 0));
    // The columns other programs edit win over the stored fields.
    f->SetTypeFiltre(static_cast<std::int16_t>(rs.GetLong("TypeFiltre", f->GetTypeFiltre())));
    f->SetCodeQuestionDepart(rs.GetLong("CodeQuestionDepart", f->GetCodeQuestionDepart()));
    f->SetCodeQuestionArrivee(rs.GetLong("CodeQuestionArrivee", 0));
    f->m_conditionKind = static_cast<std::int16_t>(rs.GetLong("TypeCondition", f->m_conditionKind));
    f->m_modalites = rs.GetText("ModalitesFiltres");
    f->m_condition = rs.GetText("Condition");
    std::string message = rs.GetText("Message");
    // The column holds at most 255 characters, so the model's message is cut the same way before
    // comparing. A stored message of 300 characters whose first 255 match the column counts as
    // unchanged and keeps its full length; only a real difference replaces it.
    if (message != CStaticTools::Left(RoutingMessage(*f, lang), 255)) f->SetLocalisedMessage(lang, message);
    f->m_blockingMessage = ReadFlag(rs, "EstBloquant", false);
    f->m_ignoredReponses = rs.GetText("ModalitesNePasPoser");
    f->m_valueIfTrue = rs.GetText("SpecifierValeur");
    f->m_valueIfFalse = rs.GetText("SpecifierValeurSinon");
    f->m_avant = ReadFlag(rs, "EstAvant", false);
    f->m_pendant = ReadFlag(rs, "EstPendant", true);
    f->m_apres = ReadFlag(rs, "EstApres", true);
    // A routing with none of the three moments would not be applied at any time, so it gets
    // m_pendant and m_apres, the same result as empty columns give through the defaults above.
    if (!f->m_avant && !f->m_pendant && !f->m_apres) f->m_pendant = f->m_apres = true;
    if (q.AddFiltre(std::move(f)) < 0) ++warnings;  // code 0 with no code left
  }
}

void ReadScreenRows(Database& db, CQuestionnaire& q, int& warnings) {
  ReadObjectTable<CScreenGroup>(
      db, kGroupeEcran, [&](std::unique_ptr<CScreenGroup> g) { q.AddScreenGroup(std::move(g)); }, warnings);
  if (!db.TableExists(kEcran)) return;
  Recordset rs = db.OpenRecordset(kEcran);
  rs.SetIndex(kPrimaryKey);
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    auto s = std::make_unique<CEcran>(&q);
    CMarkup x;
    // A screen writes its own "Screen" element below "Data", as ScreenXml lays it out, so the
    // reader looks for it as a child. When this fails the screen is still added, blank but with
    // the code from its column, and a warning is counted.
    if (x.SetDoc(rs.GetText(kModelData)) && x.FindElem("Data") && x.FindChildElem("Screen"))
      s->ReadXML(x, warnings);
    else
      ++warnings;
    if (s->GetCodeEcran() == 0) s->SetCodeEcran(rs.GetLong("CodeEcran", 0));
    if (q.AddEcran(std::move(s)) < 0) ++warnings;  // code 0 with no code left
  }
}

void ReadInternetRow(Database& db, CQuestionnaire& q, int& warnings) {
  Recordset rs = db.OpenRecordset(kInternet);
  rs.SetIndex(kPrimaryKey);
  rs.MoveFirst();
  if (rs.IsEOF()) return;
  // The settings are read into a fresh object and then assigned as a whole, so a field missing
  // from the XML goes back to its default instead of keeping the value q had before.
  CInternetOptions o;
  FromFieldsXml(rs.GetText(kModelData), o, warnings);
  q.GetInternetOptions() = o;
}

}  // namespace

bool CDBStructure::DoSaveFilters(CQuestionnaire& q) {
  return Transaction("DoSaveFilters", [&] {
    EnsureTable(m_db, kFiltre);
    ClearTable(m_db, kFiltre);
    // The XML form has to go even when there are no routings to write. The table is then empty,
    // HasRows returns false, and ReadOtherParts would bring the old routings back from the
    // parameter.
    DropParam(m_db, "Part:Routings");
    Recordset rs = m_db.OpenRecordset(kFiltre);
    const std::uint32_t lang = CaptionLanguage(q);
    std::set<std::int32_t> codes;
    for (int i = 0; i < q.GetNbreFiltre(); ++i) {
      const CFiltre& f = q.GetFiltre(i);
      rs.AddNew();
      // The model's code when it is free, else the next auto-number.
      if (f.GetCodeFiltre() > 0 && codes.insert(f.GetCodeFiltre()).second)
        rs.SetField("CodeFiltre", Value::Long(f.GetCodeFiltre()));
      rs.SetField("TypeFiltre", Int16(f.GetTypeFiltre()));
      rs.SetField("CodeQuestionDepart", Value::Long(f.GetCodeQuestionDepart()));
      rs.SetField("CodeQuestionArrivee", Value::Long(f.GetCodeQuestionArrivee()));
      rs.SetField("TypeCondition", Int16(f.m_conditionKind));
      rs.SetField("ModalitesFiltres", Value::Text(f.m_modalites));
      rs.SetField("Condition", Value::Text(f.m_condition));
      rs.SetField("Message", Value::Text(CStaticTools::Left(RoutingMessage(f, lang), 255)));
      rs.SetField("EstBloquant", Flag(f.m_blockingMessage));
      rs.SetField("ModalitesNePasPoser", Value::Text(f.m_ignoredReponses));
      rs.SetField("SpecifierValeur", Value::Text(f.m_valueIfTrue));
      rs.SetField("SpecifierValeurSinon", Value::Text(f.m_valueIfFalse));
      rs.SetField("EstAvant", Flag(f.m_avant));
      rs.SetField("EstPendant", Flag(f.m_pendant));
      rs.SetField("EstApres", Flag(f.m_apres));
      rs.SetField(kModelData, Value::Text(FieldsXml(f)));
      rs.Update();
    }
  });
}

// Saves screens and screen groups together, since the groups refer to screens by their position
// among those written. Both XML parameters are dropped so that rows and XML are not both present.
bool CDBStructure::SauverEcrans(CQuestionnaire& q) {
  return Transaction("SauverEcrans", [&] {
    EnsureTable(m_db, kEcran);
    ClearTable(m_db, kEcran);
    DropParam(m_db, "Part:Screens");
    DropParam(m_db, "Part:ScreenGroups");
    Recordset rs = m_db.OpenRecordset(kEcran);
    // Deleted screens are not written; the groups number the others.
    std::int32_t order = 0;
    for (int i = 0; i < q.GetNbreEcran(); ++i) {
      const CEcran& s = q.GetEcran(i);
      // `order` advances only for written screens: with A, a deleted B, and C, the rows get 0 and
      // 1, so C moves from position 2 to 1. The groups have to follow that shift.
      if (s.IsDeleted()) continue;
      rs.AddNew();
      rs.SetField("Ordre", Value::Long(order++));
      rs.SetField("CodeEcran", Value::Long(s.GetCodeEcran()));
      rs.SetField(kModelData, Value::Text(ScreenXml(s)));
      rs.Update();
    }
    const std::vector<int> written = q.WrittenScreenIndexes();
    // Owns the renumbered copies while `groups` holds plain pointers to them, so it must live
    // until WriteObjectTable is done. Growth of the vector moves the unique_ptrs but not the
    // groups, so the pointers stay valid. The model's own groups are not changed.
    std::vector<std::unique_ptr<CScreenGroup>> renumbered;
    std::vector<const CScreenGroup*> groups;
    for (int i = 0; i < q.GetScreenGroupCount(); ++i) {
      // With no list of written screens there is nothing to renumber by, and the model's groups
      // are stored as they are.
      if (written.empty()) {
        groups.push_back(&q.GetScreenGroup(i));
        continue;
      }
      renumbered.push_back(q.WrittenScreenGroup(i, written));
      groups.push_back(renumbered.back().get());
    }
    WriteObjectTable<CScreenGroup>(m_db, kGroupeEcran, "CodeGroupe", groups, [](const CScreenGroup& g) {
      return g.GetGenerationSettings().GetID();
    });
  });
}

// The settings are one object, hence one row with the fixed key 1, written anew each time.
bool CDBStructure::SaveInternetSettings(CQuestionnaire& q) {
  return Transaction("SaveInternetSettings", [&] {
    EnsureTable(m_db, kInternet);
    ClearTable(m_db, kInternet);
    DropParam(m_db, "Part:InternetOptions");
    Recordset rs = m_db.OpenRecordset(kInternet);
    rs.AddNew();
    rs.SetField("Cle", Value::Long(1));
    rs.SetField(kModelData, Value::Text(FieldsXml(q.GetInternetOptions())));
    rs.Update();
  });
}

namespace {

// Builds the skip set for ReadOtherParts: the names of all registered parts except the ones
// wanted. The readers below thus load one part each through the common path, with its choice
// between rows and XML.
std::set<std::string> AllPartsBut(std::initializer_list<const char*> keep) {
  std::set<std::string> skip;
  for (const auto& part : GetQuestionnaireParts()) skip.insert(part.name);
  for (const char* k : keep) skip.erase(k);
  return skip;
}

}  // namespace

bool CDBStructure::ReadFilters(CQuestionnaire& q) {
  return ReadOtherParts(q, AllPartsBut({"Routings"}));
}
bool CDBStructure::ReadScreens(CQuestionnaire& q) {
  return ReadOtherParts(q, AllPartsBut({"Screens", "ScreenGroups"}));
}
bool CDBStructure::ReadInternetSettings(CQuestionnaire& q) {
  return ReadOtherParts(q, AllPartsBut({"InternetOptions"}));
}

// Loads the parts outside the question tables, except those named in `skip`. For routings, screens
// and web settings it tries the rows first; the parameters then supply the remaining parts and the
// unknown ones.
bool CDBStructure::ReadOtherParts(CQuestionnaire& q, const std::set<std::string>& skip) {
  if (!RequireOpen(false)) return false;
  try {
    int warnings = 0;
    // Parts stored as rows; their XML form is read only from files without rows.
    std::set<std::string> skipXml = skip;
    if (!skip.count("Routings") && HasRows(m_db, kFiltre)) {
      ReadFilterRows(m_db, q, warnings);
      skipXml.insert("Routings");
    }
    // Rows in either table are enough, since a questionnaire can have groups without screens or
    // the reverse. Both names are then skipped in XML, because the two parts were saved together.
    if (!skip.count("Screens") && (HasRows(m_db, kEcran) || HasRows(m_db, kGroupeEcran))) {
      ReadScreenRows(m_db, q, warnings);
      skipXml.insert({"Screens", "ScreenGroups"});
    }
    if (!skip.count("InternetOptions") && HasRows(m_db, kInternet)) {
      ReadInternetRow(m_db, q, warnings);
      skipXml.insert("InternetOptions");
    }
    if (!m_db.TableExists(kParametre)) return true;
    Recordset rs = m_db.OpenRecordset(kParametre);
    std::map<int, std::string> unknown;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      std::string key = rs.GetText("Cle");
      if (key.rfind("Unknown:", 0) == 0) {
        // The part's number becomes an integer key, so the map sorts by value: "Unknown:10" comes
        // after "Unknown:9", where the order of the text would put it before "Unknown:2". The 8 is
        // the length of the prefix.
        unknown[CStaticTools::ToInt(key.substr(8))] = rs.GetText("Valeur");
        continue;
      }
      if (key.rfind("Part:", 0) != 0) continue;
      std::string name = key.substr(5);
      if (skipXml.count(name)) continue;
      CMarkup x;
      // A parameter that cannot be parsed is passed over and the rest are still read; it adds no
      // warning.
      if (!x.SetDoc(rs.GetText("Valeur")) || !x.FindElem("Questionnaire")) continue;
      x.IntoElem();
      for (const auto& part : GetQuestionnaireParts())
        if (name == part.name && x.FindElem(part.name)) part.readXML(q, x, warnings);
    }
    // Unknown parts are replaced as a whole. Since AllPartsBut lists registered parts, a caller
    // that wants to leave these untouched has to put "Unknown" in `skip` explicitly.
    if (!skip.count("Unknown")) {
      q.m_unknownXmlParts.clear();
      for (auto& [i, doc] : unknown) q.m_unknownXmlParts.push_back(doc);
    }
    return true;
  } catch (const std::exception& e) {
    return Report("ReadOtherParts", e);
  }
}

// ---- Error messages and revisions
// -------------------------------------------------------------------

bool CDBStructure::SaveErrorMessages(CQuestionnaire& q) {
  // The lengths are checked before the transaction starts, so one text that is too long leaves the
  // stored messages as they were.
  for (const auto& [key, text] : q.GetCustomErrorMessages())
    if (CStaticTools::CharCount(text) > 255)
      return Fail("Le message d'erreur " + std::to_string(key % 100) + " de la langue " +
                  std::to_string(key / 100) + " dépasse 255 caractères.");
  return Transaction("SaveErrorMessages", [&] {
    EnsureTable(m_db, kErrorMessages);
    ClearTable(m_db, kErrorMessages);
    Recordset rs = m_db.OpenRecordset(kErrorMessages);
    for (const auto& [key, text] : q.GetCustomErrorMessages()) {
      // An empty text is not stored, so on the next reading that message has no custom text.
      if (text.empty()) continue;
      rs.AddNew();
      rs.SetField("MessageId", Value::Long(static_cast<std::int32_t>(key % 100)));
      // Language ids are unsigned but the column is a signed 16-bit number, so ids above 32767 are
      // stored as negative values: 40000 becomes -25536. ReadErrorMessages applies the same casts
      // in reverse to get 40000 back.
      rs.SetField("LanguageId",
                  Value::Int16(static_cast<std::int16_t>(static_cast<std::uint16_t>(key / 100))));
      rs.SetField("MessageText", Value::Text(text));
      rs.Update();
    }
  });
}

bool CDBStructure::ReadErrorMessages(CQuestionnaire& q) {
  if (!RequireOpen(false)) return false;
  try {
    if (!m_db.TableExists(kErrorMessages)) return true;
    Recordset rs = m_db.OpenRecordset(kErrorMessages);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      // Goes through the signed 16-bit value first to undo the wrap made on saving; a direct
      // widening would turn -25536 into a huge language id.
      auto language =
          static_cast<std::uint16_t>(static_cast<std::int16_t>(rs.GetLong("LanguageId", 0)));
      q.SetCustomErrorMessage(language, rs.GetLong("MessageId", 0), rs.GetText("MessageText"));
    }
    return true;
  } catch (const std::exception& e) {
    return Report("ReadErrorMessages", e);
  }
}

namespace {

// Adds one revision row. The number, author and date columns are for lookup and for other
// programs; ReadRevisions restores the revision from the XML. The date column stays null when
// m_dateStatus is not 0, so no doubtful date appears there.
void WriteRevision(Recordset& rs, const CRevision& r) {
  rs.AddNew();
  rs.SetField("Numero", Value::Long(r.GetNumber()));
  rs.SetField("Auteur", Value::Text(CStaticTools::Left(r.GetAuthor(), 255)));
  rs.SetField("DateRevision", r.m_dateStatus == 0 ? Value::Date({r.GetDate()}) : Value());
  rs.SetField(kModelData, Value::Text(FieldsXml(r)));
  rs.Update();
}

}  // namespace

// Stores just the newest revision, without rewriting the history. With no revisions it writes
// nothing and returns whether the file is open as required.
bool CDBStructure::SaveLastRevision(CQuestionnaire& q) {
  if (q.GetRevisionCount() == 0) return RequireOpen(true);
  return Transaction("SaveLastRevision", [&] {
    EnsureTable(m_db, kRevision);
    const CRevision& r = q.GetRevision(q.GetRevisionCount() - 1);
    // Removes a row with the same number first, so saving the same revision twice replaces it
    // instead of adding a second row.
    m_db.Execute("DELETE FROM [NUV Revision] WHERE [Numero]=?", platform::jet::dbFailOnError,
                 {Value::Long(r.GetNumber())});
    Recordset rs = m_db.OpenRecordset(kRevision);
    WriteRevision(rs, r);
  });
}

bool CDBStructure::SaveAllRevisions(CQuestionnaire& q) {
  return Transaction("SaveAllRevisions", [&] {
    EnsureTable(m_db, kRevision);
    ClearTable(m_db, kRevision);
    Recordset rs = m_db.OpenRecordset(kRevision);
    for (int i = 0; i < q.GetRevisionCount(); ++i) WriteRevision(rs, q.GetRevision(i));
  });
}

bool CDBStructure::ReadRevisions(CQuestionnaire& q) {
  if (!RequireOpen(false)) return false;
  try {
    int warnings = 0;
    ReadObjectTable<CRevision>(
        m_db, kRevision, [&](std::unique_ptr<CRevision> r) { q.AddRevision(std::move(r)); },
        warnings);
    return true;
  } catch (const std::exception& e) {
    return Report("ReadRevisions", e);
  }
}

// ---- Reading the questionnaire
// -------------------------------------------------------------------

bool CDBStructure::LirePropriete(CQuestionnaire& q) {
  if (!RequireOpen(false)) return false;
  try {
    std::int32_t version = 311;  // files of the older tools without a record
    if (m_db.TableExists(kPropriete)) {
      Recordset p = m_db.OpenRecordset(kPropriete);
      p.SetIndex(kPrimaryKey);
      if (p.SeekKeys("=", 1) && !p.IsNull("Version"))
        version = ParseVersionText(p.GetText("Version"));
    }
    // The version is one number, major * 100 + minor, so 311 gives major 3 and minor 11.
    q.m_fileVersionMajor = version / 100;
    q.m_fileVersionMinor = version % 100;
    if (m_db.TableExists(kParametre)) {
      Recordset rs = m_db.OpenRecordset(kParametre);
      rs.SetIndex(kPrimaryKey);
      if (rs.SeekKeys("=", std::string("Header"))) {
        // Starts from the current name, so a header without a name leaves it as it is. The other
        // fields go straight into q during the visit.
        HeaderFields h{q, q.GetName()};
        CMarkup x;
        int warnings = 0;
        if (x.SetDoc(rs.GetText("Valeur")) && x.FindElem("Data")) {
          nuv::detail::XmlFieldReader r(x, warnings);
          h.Visit(r);
          q.SetName(h.name);
        }
      }
    }
    return true;
  } catch (const std::exception& e) {
    return Report("LirePropriete", e);
  }
}

bool CDBStructure::ReadLanguages(CQuestionnaire& q) {
  if (!RequireOpen(false)) return false;
  try {
    int w = 0;
    // The three choices come from the header. Deleting and adding languages may change them, so
    // they are set aside here and put back after the languages are loaded.
    std::uint32_t current = q.m_currentLanguage, dflt = q.m_defaultLanguage,
                  reference = q.m_referenceLanguage;
    q.DeleteLanguages();
    ReadObjectTable<CLanguage>(
        m_db, kLangue, [&](std::unique_ptr<CLanguage> l) { q.AddLanguage(std::move(l)); }, w);
    q.m_currentLanguage = current;
    q.m_defaultLanguage = dflt;
    q.m_referenceLanguage = reference;
    q.DeleteVersions();
    ReadObjectTable<CVersion>(
        m_db, kVersion, [&](std::unique_ptr<CVersion> v) { q.AddVersion(std::move(v)); }, w);
    ReadObjectTable<CQuestionClass>(
        m_db, kClasse, [&](std::unique_ptr<CQuestionClass> c) { q.AddQuestionClass(std::move(c)); },
        w);
    return true;
  } catch (const std::exception& e) {
    return Report("ReadLanguages", e);
  }
}

// Rebuilds the questions from the file. Each row starts from its XML, or from the columns alone
// when there is none, and then the code, shortcut, level, kinds and table numbers are taken from
// the columns for both. Responses are not read here; LireModalites adds them afterwards to the
// questions found.
bool CDBStructure::LireQuestions(CQuestionnaire& q, bool) {
  if (!RequireOpen(false)) return false;
  try {
    if (!m_db.TableExists(kQuestionnaire))
      return Fail(StoreText("La table Questionnaire n'existe pas.",
                            "The Questionnaire table does not exist."));
    q.DeleteQuestions();
    // AddQuestion may move the counters while loading, so the values from the header are kept to
    // be weighed in at the end.
    std::int32_t lastId = q.m_lastQuestionId, lastResponse = q.m_lastResponseId;
    Recordset rs = m_db.OpenRecordset(kQuestionnaire);
    rs.SetIndex(kIndex1);
    bool withData = rs.FieldIndex(kModelData) >= 0;
    const std::uint32_t lang = CaptionLanguage(q);
    int warnings = 0;
    std::int32_t highest = 0;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      // Deleted rows still hold answers: their codes are never given again.
      highest = std::max(highest, rs.GetLong("CodeQuestion", 0));
      const Value& deleted = rs.GetField("EstSupprime");
      // A null flag counts as deleted. DoSaveQuestionnaire applies the same rule; if the two
      // differed, a skipped row would look like a removed question there and lose its answers.
      if (deleted.IsNull() || deleted.ToLong(1) != 0) continue;
      auto e = std::make_unique<CQuestion>();
      bool fromData = withData && FromFieldsXml(rs.GetText(kModelData), *e, warnings);
      if (!fromData) {
        // A file of the older tools: the columns are all there is.
        e->SetLongCaption(lang, rs.GetText("LibelleLong"));
        e->SetShortCaption(lang, rs.GetText("LibelleCourt"));
        e->m_allowDK = ReadFlag(rs, "EstNonReponse", false);
        e->m_scaled = ReadFlag(rs, "EstEchelle", false);
        e->m_semiOpen = ReadFlag(rs, "EstSemiOuverte", false);
        e->m_length = static_cast<std::int16_t>(rs.GetLong("NbreDecimal", 0));
        // An empty bound becomes kNotSet, so that it is not mistaken for a limit of 0.
        e->m_minimum = rs.GetField("BorneMin").ToDouble(nuv::kNotSet);
        e->m_maximum = rs.GetField("BorneMax").ToDouble(nuv::kNotSet);
        e->m_multiple = ReadFlag(rs, "EstMultiple", false);
        e->m_maxResponses = static_cast<std::int16_t>(std::max(rs.GetLong("NbMaxReponse", 1), 1));
        e->m_linkType = static_cast<std::int16_t>(rs.GetLong("TypeLiaison", 0));
        e->m_linkSource = rs.GetLong("CodeQuestionSource", 0);
        e->m_rotationType = static_cast<std::int16_t>(rs.GetLong("OrdreReponse", 0));
        e->m_visible = ReadFlag(rs, "EstVisible", false);
        e->m_importType = static_cast<std::int16_t>(GetFieldValueLong(rs, "TypeImportation", 0));
        e->m_importString = GetFieldValueString(rs, "ChaineImportation", "");
        e->m_importBase = GetFieldValueString(rs, "BaseImportation", "");
        // A column missing from the file means yes here, as it does for m_visibleAnalysis below.
        // The flags further down that test the column the other way round take its absence as no.
        e->m_storageFlag =
            rs.FieldIndex("EstSauvegarde") < 0 || ReadFlag(rs, "EstSauvegarde", true);
        e->m_visibleAnalysis = rs.FieldIndex("EstVisibleDansAnalyse") < 0 ||
                               ReadFlag(rs, "EstVisibleDansAnalyse", true);
        e->m_tableLoop = rs.FieldIndex("EstTableau") >= 0 && ReadFlag(rs, "EstTableau", false);
        e->m_developLevels =
            rs.FieldIndex("EstDevelopperNiveau") >= 0 && ReadFlag(rs, "EstDevelopperNiveau", false);
        e->m_fastFinderBase = GetFieldValueString(rs, "FastFinderBase", "");
        e->m_fastFinderQuery = GetFieldValueString(rs, "FastFinderQuery", "");
        e->m_fastFinderMustExist =
            rs.FieldIndex("FastFinderMustMatch") >= 0 && ReadFlag(rs, "FastFinderMustMatch", false);
        e->m_upperCase = rs.FieldIndex("IsUppercase") >= 0 && ReadFlag(rs, "IsUppercase", false);
        e->m_levelLink = rs.FieldIndex("IsLevelLink") >= 0 && ReadFlag(rs, "IsLevelLink", false);
        e->m_additionalTables = GetFieldValueString(rs, "AdditionalTables", "");
      } else if (e->EstFermee()) {
        // Outside tools raise the number of answers in the column.
        e->m_maxResponses = static_cast<std::int16_t>(
            std::max<int>(rs.GetLong("NbMaxReponse", e->m_maxResponses), 1));
      }
      e->SetCodeQuestion(rs.GetLong("CodeQuestion", 0));
      std::string shortcut = rs.GetText("LibelleCourt");
      // The column has at most 50 characters, so the comparison is made on the cut shortcut. A
      // longer one that matches up to that point is unchanged and keeps its full text; anything
      // else was edited in the column and wins.
      if (!fromData || CStaticTools::Left(e->GetShortcut(), 50) != shortcut)
        e->SetShortcut(shortcut);
      // Levels begin at 1, so an empty, zero or negative indent is read as 1.
      auto indent = static_cast<std::int16_t>(std::max(rs.GetLong("Indent", 1), 1));
      if (!fromData || e->GetLevel() != indent) e->SetLevel(indent);
      e->SetTypeElement(static_cast<std::int16_t>(rs.GetLong("PictureType", 1)));
      // A negative type in the XML is kept, because saving wrote it to the column as 0 and reading
      // that back would turn it into a real type.
      if (!fromData || e->GetTypeQuestion() >= 0)
        e->SetTypeQuestion(static_cast<std::int16_t>(rs.GetLong("TypeQuestion", 0)));
      // For a chapter known only from its columns, the type column says nothing useful, so the
      // type is set to unknown. This has to follow SetTypeElement, which decides whether the row
      // is a chapter.
      if (e->EstChapitre() && !fromData) e->SetTypeQuestion(nuv::kTypeUnknown);
      // Applies only to rows without the model's fields, where 8 means a date. When the XML was
      // read, the column already holds the model's own number and must not be translated.
      if (!fromData && e->EstQuestion() && e->GetTypeQuestion() == kOlderToolsDate)
        e->SetTypeQuestion(nuv::kTypeDate);
      e->m_responseTable = static_cast<std::int16_t>(rs.GetLong("NroTableReponse", 0));
      e->m_levelTable =
          static_cast<std::int16_t>(GetFieldValueLong(rs, "NroTableReponseBoucle", 0));
      q.AddQuestion(std::move(e));
    }
    // The next code must lie above every code ever used. With 40 in the header and a deleted row
    // 52 still in the table, the counter becomes 52, so the answers stored under 52 cannot be
    // taken for those of a new question.
    q.m_lastQuestionId = std::max({lastId, q.m_lastQuestionId, highest});
    // Restores the header's value; LireModalites raises it afterwards if the response table holds
    // a higher code.
    q.m_lastResponseId = lastResponse;
    return true;
  } catch (const std::exception& e) {
    return Report("LireQuestions", e);
  }
}

// Attaches the responses to their questions, so LireQuestions must have run before. A response
// whose question is not in the model, such as one flagged deleted, is passed over. A file without
// the table is accepted and gives no responses.
bool CDBStructure::LireModalites(CQuestionnaire& q, bool) {
  if (!RequireOpen(false)) return false;
  try {
    if (!m_db.TableExists(kModalite)) return true;
    Recordset rs = m_db.OpenRecordset(kModalite);
    rs.SetIndex(kIndex1);
    bool withData = rs.FieldIndex(kModelData) >= 0;
    const std::uint32_t lang = CaptionLanguage(q);
    int warnings = 0;
    std::int32_t highest = q.m_lastResponseId;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      // Counted before any row is skipped, so the codes of deleted or orphaned responses are not
      // given out again.
      highest = std::max(highest, rs.GetLong("CodeModalite", 0));
      const Value& deleted = rs.GetField("EstSupprime");
      if (!deleted.IsNull() && deleted.ToLong(0) != 0) continue;
      // Unlike for questions, a null flag depends on the file: the row is skipped when the table
      // has no NuvDonnees column, and read as a live response when it has one.
      if (deleted.IsNull() && !withData) continue;
      CQuestion* e = nullptr;
      if (!q.FindQuestionById(rs.GetLong("CodeQuestion", 0), e)) continue;
      auto r = std::make_unique<CModalite>();
      if (!(withData && FromFieldsXml(rs.GetText(kModelData), *r, warnings))) {
        r->SetShortCaption(lang, rs.GetText("LibelleModalite"));
        r->SetValue(rs.GetField("ValeurModalite").ToDouble(nuv::kNotSet));
        r->SetEntryCode(rs.GetText("CodeSaisie"));
        r->SetExclusive(GetFieldValueLong(rs, "IsExclusive", 0) != 0);
        r->m_rotation = GetFieldValueLong(rs, "RotationBehaviour", 0);
      }
      // Set after either source, so the code in the column wins over the one in the XML. It is the
      // key SaveResponse seeks.
      r->SetCode(rs.GetLong("CodeModalite", 0));
      highest = std::max(highest, r->GetCode());
      e->AddModalite(std::move(r));
    }
    q.m_lastResponseId = highest;
    return true;
  } catch (const std::exception& e) {
    return Report("LireModalites", e);
  }
}

// Asks the tables themselves for the highest question and response codes, without loading a
// questionnaire. Rows flagged deleted count too, since nothing filters them out. Both results are
// set to 0 first, so they have a defined value even when the file is not open.
bool CDBStructure::GetHighestCodes(std::int32_t& question, std::int32_t& response) {
  question = response = 0;
  if (!RequireOpen(false)) return false;
  try {
    auto highest = [&](const char* table, const char* column) {
      std::int32_t h = 0;
      if (!m_db.TableExists(table)) return h;
      Recordset rs = m_db.OpenRecordset(std::string("SELECT MAX(") + Bracket(column) + ") FROM " +
                                            Bracket(table),
                                        platform::jet::dbOpenSnapshot);
      // MAX over an empty table returns one row holding null, which becomes 0, the same answer as
      // for a missing table.
      if (!rs.IsEOF()) h = rs.GetField(0).ToLong(0);
      return h;
    };
    question = highest(kQuestionnaire, "CodeQuestion");
    response = highest(kModalite, "CodeModalite");
    return true;
  } catch (const std::exception& e) {
    return Report("GetHighestCodes", e);
  }
}
