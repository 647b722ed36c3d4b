/*
 * Reads questionnaire files into CQuestionnaire objects, refuses those whose codes cannot be used,
 * and builds campaign records from what they hold. A source is first read through the
 * ReadQuestionnaire and ReadVolumeSource functions, then tested by FindRefusedSourceItem, whose
 * finding RefusedSourceText turns into a message. The Import functions change the campaign
 * directly and note what they added or replaced in an optional record, while the New functions
 * only build an object and hand its ownership to the caller. New ids and orders come from the
 * campaign's current state, so each built object has to be added before the next one is built. The
 * two merged-id functions write and read back a small table that keeps source ids beside a merged
 * file.
 */
#include "campaign/reconcile/SourceImport.h"

#include "campaign/model/CampaignPaths.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Volume.h"
#include "campaign/model/VolumeSourceInfo.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/QuestionClass.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/jet/Database.h"
#include "platform/strings/StringTable.h"
#include "nuvcmn/Version.h"

#include <sqlite3.h>

namespace tide {

// Stores three kinds of rows in one table, told apart by which id is zero: a question's row has
// ModalityID 0, a response's row has QuestionID 0, and the row with both at 0 holds the last
// source's path. ReadMergedSourceIds relies on the same rule, so the two must change together. The
// table is created here, before the first insert.
void WriteMergedSourceIds(platform::jet::Database& db, const nuvra_wave::SMergedSourceIds& ids,
                          const std::string& mergedFile) {
  platform::jet::TableDef table;
  table.name = kMergedSourceIdsTable;
  table.AddField("QuestionID", platform::jet::FieldType::Long);
  table.AddField("ModalityID", platform::jet::FieldType::Long);
  table.AddField("SourceID", platform::jet::FieldType::Text, 255);
  db.CreateTable(table);
  const char* insert =
      "INSERT INTO [Tide Merged Source IDs] (QuestionID, ModalityID, SourceID) VALUES (?, ?, ?)";
  // The path is stored relative to the merged file, so the pair can be moved together and still be
  // found. Both paths are made absolute first, to give the relative path a common base.
  if (!ids.lastSource.empty()) {
    std::string last = mergedFile.empty()
                           ? std::string()
                           : nuvra_wave::GetRelativeFilePath(nuvra_wave::AbsoluteFilePath(mergedFile),
                                                             nuvra_wave::AbsoluteFilePath(ids.lastSource));
    // Without a merged file, or when no relative path comes back, the path is stored as it was
    // given. The reader accepts both forms.
    if (last.empty()) last = ids.lastSource;
    db.Execute(insert, platform::jet::dbFailOnError, {0, 0, last});
  }
  for (const auto& [questionID, sourceID] : ids.questions)
    db.Execute(insert, platform::jet::dbFailOnError, {questionID, 0, sourceID});
  for (const auto& [modalityID, sourceID] : ids.responses)
    db.Execute(insert, platform::jet::dbFailOnError, {0, modalityID, sourceID});
}

namespace {

struct SSqliteCloser {
  // sqlite3_close_v2 accepts a null handle and puts off the real closing while statements are
  // still open, so the order in which the handles are destroyed does no harm.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SStatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SStatementCloser>;

// Returns null when the SQL does not compile, for example because a table or column is missing.
// Callers must test the result before they bind or step.
SqliteStatement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return SqliteStatement(statement);
}

// The table must be one the writer could have made: a plain stored table.
// A view, a virtual table or a generated column would compute its rows on
// reading, as many and as long as the file asks.
bool IsStoredTable(sqlite3* db) {
  // SQLite treats table names without regard to case, so the search does the same; otherwise a
  // table spelt in another case would be missed here and still be found by the later SELECT.
  auto schema = Prepare(db, "SELECT type, sql FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE");
  if (!schema) return false;
  sqlite3_bind_text(schema.get(), 1, kMergedSourceIdsTable, -1, SQLITE_STATIC);
  if (sqlite3_step(schema.get()) != SQLITE_ROW) return false;
  // Both pointers belong to the statement and hold only until it is stepped again or finalized, so
  // they are used up before either happens.
  const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0));
  const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 1));
  if (!type || std::string_view(type) != "table" || !sql) return false;
  // SQLite lists a virtual table with the type "table" too, so only its SQL tells it apart. The
  // first 24 characters are enough for the 14 of "CREATE VIRTUAL", and a long definition is not
  // copied whole.
  std::string head(sql, std::min<std::size_t>(std::strlen(sql), 24));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (head.rfind("CREATE VIRTUAL", 0) == 0) return false;
  // table_xinfo also lists the generated and hidden columns that table_info leaves out, and marks
  // them with a non-zero "hidden". One such column is enough to refuse the table.
  auto hidden = Prepare(db, "SELECT count(*) FROM pragma_table_xinfo(?1) WHERE hidden <> 0");
  if (!hidden) return false;
  sqlite3_bind_text(hidden.get(), 1, kMergedSourceIdsTable, -1, SQLITE_STATIC);
  return sqlite3_step(hidden.get()) == SQLITE_ROW && sqlite3_column_int64(hidden.get(), 0) == 0;
}

// An id as the writer stores it: an integer within a Long's range.
bool StoredId(sqlite3_stmt* row, int column, std::int32_t& id) {
  // The type is tested before the value is read, because SQLite would turn a null or a word into
  // 0, and 0 has a meaning of its own in these columns.
  if (sqlite3_column_type(row, column) != SQLITE_INTEGER) return false;
  const sqlite3_int64 value = sqlite3_column_int64(row, column);
  // The range is tested in 64 bits, before narrowing: 4294967297 would otherwise become id 1. On
  // failure id keeps the value it had.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return false;
  id = static_cast<std::int32_t>(value);
  return true;
}

// SQLite reads the missing end of a cut file as zeros, which can give values
// changed in place: a file must hold every page its header counts.
bool WholePages(const std::string& path, const unsigned char (&header)[100]) {
  // SQLite stores its header numbers with the highest byte first, whatever the machine: the bytes
  // 0x10 0x00 give 16 * 256 = 4096.
  const auto big = [&](int at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | header[at + i];
    return value;
  };
  // 65536 does not fit in the two bytes of the field, so the file format writes it as 1.
  const std::uint64_t pageSize = big(16, 2) == 1 ? 65536 : big(16, 2);
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  // A page size is a power of two, which has no bit in common with the number below it: 4096 &
  // 4095 is 0, while 1000 & 999 is not. The test against 512 also rules out 0 before the division.
  // A size that is no multiple of the page size means the file ends inside a page.
  if (ec || pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0) return false;
  // The count is valid while the header's two change counters agree; a
  // write-ahead log beside the file may hold pages of its own.
  if (big(92, 4) != big(24, 4) || std::filesystem::exists(path + "-wal", ec)) return true;
  // With 4096-byte pages and a count of 3, a file of 8192 bytes holds 2 pages and is refused. A
  // file longer than its count passes.
  return size / pageSize >= big(28, 4);
}

}  // namespace

// Fills ids from the table that WriteMergedSourceIds made. The tests run from the cheapest to the
// dearest: the path, the header bytes, the connection, the table's definition, then the rows. Each
// return of false leaves ids empty; true with empty ids means the table was read and named
// nothing.
bool ReadMergedSourceIds(const std::string& path, nuvra_wave::SMergedSourceIds& ids) {
  ids = {};
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  // A merged wave's file is always one of ours: any other (an outside Jet
  // file read through mdbtools) is not opened for it.
  unsigned char header[100] = {};
  // A file shorter than 100 bytes fails the read itself. The 16 bytes compared include the zero
  // that ends the signature.
  if (!std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header) ||
      std::memcmp(header, "SQLite format 3\0", 16) != 0 || !WholePages(path, header))
    return false;
  sqlite3* raw = nullptr;
  // The connection never leaves this function, so SQLite's own locking between threads can be left
  // out.
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  // Ownership is taken before the result is tested, because a failed open usually still hands back
  // a handle that has to be closed.
  std::unique_ptr<sqlite3, SSqliteCloser> db(raw);
  if (opened != SQLITE_OK) return false;
  // Nothing the file's schema names runs, and no value outgrows what an id
  // table or a schema ever holds.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // The limit is 1048576 bytes. A longer value makes the step fail instead of returning a row, and
  // the whole read then ends in false.
  sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, 1 << 20);
  // If another connection holds the file locked, SQLite keeps trying for up to ten seconds before
  // it gives up.
  sqlite3_busy_timeout(raw, 10000);
  // Comes after the settings above, so that its own queries run under them, and before the SELECT,
  // so that no row is fetched from a view or a virtual table.
  if (!IsStoredTable(raw)) return false;
  auto rows = Prepare(raw, "SELECT QuestionID, ModalityID, SourceID FROM \"Tide Merged Source IDs\"");
  if (!rows) return false;
  // Only the first usable row with both ids at 0 sets lastSource; a separate flag records that,
  // and later ones are passed over.
  bool haveLast = false;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
    // A row the writer could not have written names nothing: it is skipped.
    std::int32_t question = 0, response = 0;
    if (!StoredId(rows.get(), 0, question) || !StoredId(rows.get(), 1, response) ||
        sqlite3_column_type(rows.get(), 2) != SQLITE_TEXT)
      continue;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 2));
    // The length is asked for after the text, so it counts the bytes of the UTF-8 form just
    // fetched.
    const int length = sqlite3_column_bytes(rows.get(), 2);
    if (!text || length == 0) continue;
    std::string source(text, static_cast<std::size_t>(length));
    // The response id is tested first, so a row with both ids set counts as a response's.
    if (response != 0) ids.responses.emplace(response, std::move(source));
    else if (question != 0) ids.questions.emplace(question, std::move(source));
    else if (!haveLast) {
      // Undoes what the writer did: a relative path is resolved against the file being read, not
      // against the current directory.
      ids.lastSource = nuvra_wave::IsRelativePath(source)
                           ? nuvra_wave::MakeAbsoluteFilePath(path, source)
                           : std::move(source);
      haveLast = true;
    }
  }
  // The loop also ends on an error, such as a damaged page or a lock that lasts. The rows read so
  // far are then dropped, so a caller never takes part of the table for all of it.
  if (step != SQLITE_DONE) {
    ids = {};
    return false;
  }
  return true;
}

namespace {

// Every questionnaire file the suite writes holds its responses' table,
// empty or not; a file without it lost its responses, which the reader
// would take for questions that have none.
bool HoldsResponseTable(const std::string& path) {
  // Only files with the extension .qes, in either case, are tested for the table; the length of 4
  // includes the dot. For other extensions the answer is true without opening the file.
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension.size() != 4 || !std::equal(extension.begin(), extension.end(), ".qes", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
      }))
    return true;
  try {
    // A file that cannot be opened here counts as one without the table.
    return platform::jet::Database::Open(path, true).TableExists("Modalite");
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// The common end of the read functions: it succeeds only for source kind 0, when the reader
// accepts the file and the responses' table is there. PreparerSaisie runs last, on a questionnaire
// that has passed both tests.
bool ReadQuestionnaireFile(CQuestionnaire& questionnaire, const std::string& path,
                           std::int32_t sourceKind, int databaseType, std::uint16_t language) {
  if (sourceKind != 0) return false;
  // Type 3 asks the reader to take the path out of a connection text; we
  // never build one, so the path goes as a plain path.
  const int type = databaseType == 3 ? 1 : databaseType;
  if (!questionnaire.Read(path, true, true, false, false, false, type, language, true))
    return false;
  if (!HoldsResponseTable(path)) return false;
  questionnaire.PreparerSaisie();
  return true;
}

// One question is enough to count as already read; the path, kind and language passed are then not
// looked at. To read another file, the caller needs an empty questionnaire or must call
// ReadQuestionnaireFile.
bool ReadQuestionnaireIfEmpty(CQuestionnaire& questionnaire, const std::string& path,
                              std::int32_t sourceKind, int databaseType, std::uint16_t language) {
  if (questionnaire.GetNbreQuestion() > 0) return true;
  return ReadQuestionnaireFile(questionnaire, path, sourceKind, databaseType, language);
}

bool ReadVolumeSource(CQuestionnaire& questionnaire, const nuvra_wave::VolumeSourceInfo& info,
                      std::int32_t sourceType, int databaseType, std::uint16_t language) {
  // The volume states its kind of source in two places, and both must say it is a file. That is
  // why the call below can pass a plain 0 as the kind.
  if (info.SourceStorageType != nuvra_wave::VolumeSourceInfo::kStorageFile || sourceType != 0)
    return false;
  return ReadQuestionnaireFile(questionnaire, info.SourceString, 0, databaseType, language);
}

// The volume owns its questionnaire, which is created on first use and kept for later calls.
// SourceQuestionnaire is therefore never null on return, even when the read fails.
bool ReadVolumeSourceIfEmpty(nuvra_wave::CVolume& volume, int databaseType,
                             std::uint16_t language) {
  if (!volume.SourceQuestionnaire) volume.SourceQuestionnaire = std::make_unique<CQuestionnaire>();
  if (volume.SourceQuestionnaire->GetNbreQuestion() > 0) return true;
  return ReadVolumeSource(*volume.SourceQuestionnaire, volume.MetaData, volume.SourceType,
                          databaseType, language);
}

// Stops at the first item that cannot be imported, in the file's order, with a question's own code
// tested before its responses. In the result, code is the question's code or the response's,
// depending on the kind, while first is always a question's shortcut. kHighestSourceCode itself is
// still accepted.
SRefusedSourceItem FindRefusedSourceItem(const CQuestionnaire& questionnaire) {
  SRefusedSourceItem refused;
  auto refuse = [&](SRefusedSourceItem::Kind kind, std::string first, std::int32_t code) {
    refused.kind = kind;
    refused.first = std::move(first);
    refused.code = code;
    return refused;
  };
  // Maps each code to the index of the first question that has it, so that a clash can name both
  // questions.
  std::unordered_map<std::int32_t, int> questions;
  for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
    const CQuestion& question = questionnaire.GetQuestion(i);
    const std::int32_t code = question.GetCodeQuestion();
    if (question.GetShortcut().empty()) return refuse(SRefusedSourceItem::kNoShortcut, {}, code);
    if (code < 0) return refuse(SRefusedSourceItem::kNegativeQuestion, question.GetShortcut(), code);
    if (code > kHighestSourceCode)
      return refuse(SRefusedSourceItem::kLargeQuestion, question.GetShortcut(), code);
    const auto [seen, isNew] = questions.emplace(code, i);
    if (!isNew) {
      // If the questions at 0 and 3 both have code 12, first gets the shortcut of question 0 and
      // second that of question 3. The second name is set after the call, since refuse fills only
      // one.
      refuse(SRefusedSourceItem::kQuestionCode, questionnaire.GetQuestion(seen->second).GetShortcut(), code);
      refused.second = question.GetShortcut();
      return refused;
    }
    // A new set for each question: a response code may return in another question, but not within
    // the same one.
    std::unordered_set<std::int32_t> responses;
    for (int r = 0; r < question.GetNbreModalite(); ++r) {
      const std::int32_t response = question.GetModalite(r).GetCode();
      if (response < 0) return refuse(SRefusedSourceItem::kNegativeResponse, question.GetShortcut(), response);
      if (response > kHighestSourceCode)
        return refuse(SRefusedSourceItem::kLargeResponse, question.GetShortcut(), response);
      if (!responses.insert(response).second)
        return refuse(SRefusedSourceItem::kResponseCode, question.GetShortcut(), response);
    }
  }
  return refused;
}

// Returns an empty text when nothing is refused, so callers can use the result itself as the test.
// The values of each case must stand in the order of the %s marks in its string.
std::string RefusedSourceText(const std::string& source, const CQuestionnaire& questionnaire) {
  const SRefusedSourceItem refused = FindRefusedSourceItem(questionnaire);
  const std::string code = std::to_string(refused.code);
  std::vector<std::string> values;
  unsigned id = 0;
  switch (refused.kind) {
    case SRefusedSourceItem::kNone:
      return {};
    case SRefusedSourceItem::kQuestionCode:
      id = IDS_DUPLICATE_QUESTION_CODE, values = {source, refused.first, refused.second, code};
      break;
    case SRefusedSourceItem::kResponseCode:
      id = IDS_DUPLICATE_RESPONSE_CODE, values = {source, refused.first, code};
      break;
    case SRefusedSourceItem::kNegativeQuestion:
      id = IDS_NEGATIVE_QUESTION_CODE, values = {source, refused.first, code};
      break;
    case SRefusedSourceItem::kNegativeResponse:
      id = IDS_NEGATIVE_RESPONSE_CODE, values = {source, refused.first, code};
      break;
    case SRefusedSourceItem::kLargeQuestion:
      id = IDS_LARGE_QUESTION_CODE, values = {source, refused.first, code};
      break;
    case SRefusedSourceItem::kLargeResponse:
      id = IDS_LARGE_RESPONSE_CODE, values = {source, refused.first, code};
      break;
    case SRefusedSourceItem::kNoShortcut:
      id = IDS_EMPTY_SOURCE_SHORTCUT, values = {source, code};
      break;
  }
  std::string text = platform::strings::LoadString(id);
  std::size_t at = 0;
  for (const std::string& value : values) {
    // The search goes on behind the value just put in, so a file name or shortcut that itself
    // contains "%s" is not taken for the next mark. When the string has fewer marks than values,
    // the rest are dropped.
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    at += value.size();
  }
  return text;
}

// Adds only the languages the campaign lacks and leaves the names of existing ones alone, unlike
// the imports of classes and versions below. An added language is never the default one. The
// record may be null.
void ImportSourceLanguages(nuvra_wave::CCampaign& campaign, const CQuestionnaire& questionnaire,
                           SSourceImportRecord* record) {
  for (int i = 0; i < questionnaire.GetLanguageCount(); ++i) {
    const ::CLanguage& source = questionnaire.GetLanguage(i);
    const auto id = static_cast<std::int32_t>(source.GetId());
    if (campaign.FindLanguage(id)) continue;
    auto language = std::make_unique<nuvra_wave::CLanguage>();
    language->LanguageID = id;
    language->IsDefault = 0;
    language->LanguageName = source.GetName();
    language->Abbreviation = source.GetAbbreviation();
    // The plain pointer is taken before the move, after which the unique_ptr is null. The campaign
    // owns the object; the record only points to it.
    nuvra_wave::CLanguage* added = language.get();
    campaign.AddLanguage(std::move(language));
    if (record) record->addedLanguages.push_back(added);
  }
}

// The source wins: a class the campaign already has takes the source's caption, and a missing one
// is added.
void ImportSourceQuestionClasses(nuvra_wave::CCampaign& campaign,
                                 const CQuestionnaire& questionnaire, SSourceImportRecord* record) {
  for (int i = 0; i < questionnaire.GetQuestionClassCount(); ++i) {
    const ::CQuestionClass& source = questionnaire.GetQuestionClass(i);
    if (nuvra_wave::CQuestionClass* existing = campaign.FindQuestionClass(source.GetId())) {
      // The old caption has to be noted before the next line overwrites it, or it could not be put
      // back.
      if (record) record->oldQuestionClassCaptions.emplace(source.GetId(), existing->Caption);
      existing->Caption = source.GetCaption();
      continue;
    }
    auto added = std::make_unique<nuvra_wave::CQuestionClass>();
    added->QuestionClassID = source.GetId();
    added->Caption = source.GetCaption();
    nuvra_wave::CQuestionClass* kept = added.get();
    campaign.AddQuestionClass(std::move(added));
    if (record) record->addedQuestionClasses.push_back(kept);
  }
}

// Works as the import of the question classes does, with two captions to keep and replace for each
// version.
void ImportSourceVersions(nuvra_wave::CCampaign& campaign, const CQuestionnaire& questionnaire,
                          SSourceImportRecord* record) {
  for (int i = 0; i < questionnaire.GetVersionCount(); ++i) {
    const ::CVersion& source = questionnaire.GetVersion(i);
    if (nuvra_wave::CVersion* existing = campaign.FindVersion(source.GetId())) {
      if (record) {
        record->oldVersionLongCaptions.emplace(source.GetId(), existing->LongCaption);
        record->oldVersionShortCaptions.emplace(source.GetId(), existing->ShortCaption);
      }
      existing->LongCaption = source.GetLongCaption();
      existing->ShortCaption = source.GetShortCaption();
      continue;
    }
    auto added = std::make_unique<nuvra_wave::CVersion>();
    added->VersionID = source.GetId();
    added->LongCaption = source.GetLongCaption();
    added->ShortCaption = source.GetShortCaption();
    nuvra_wave::CVersion* kept = added.get();
    campaign.AddVersion(std::move(added));
    if (record) record->addedVersions.push_back(kept);
  }
}

// Without keepSourceIds the next free number follows the campaign's highest. With it the source's
// id is kept if no question has it; otherwise the first free number from kFirstClashQuestionID
// upwards is used. The id is not reserved: a second call before the question is added can return
// the same one.
std::int32_t SourceQuestionID(const nuvra_wave::CCampaign& campaign, std::int32_t sourceID,
                              bool keepSourceIds) {
  if (!keepSourceIds) return campaign.MaxQuestionID + 1;
  // 1 is the Wave question's.
  if (sourceID != 1 && !campaign.FindQuestion(sourceID)) return sourceID;
  std::int32_t id = kFirstClashQuestionID;
  while (campaign.FindQuestion(id)) ++id;
  return id;
}

// Follows the same scheme as SourceQuestionID, with its own start for clashes and no reserved
// number. Here too the response must be added before the next id is asked for.
std::int32_t SourceModalityID(const nuvra_wave::CCampaign& campaign, std::int32_t sourceID,
                              bool keepSourceIds) {
  if (!keepSourceIds) return campaign.MaxModalityID + 1;
  if (!campaign.FindModality(sourceID)) return sourceID;
  std::int32_t id = kFirstClashModalityID;
  while (campaign.FindModality(id)) ++id;
  return id;
}

// Keeps the source's code if no response of the question has it, compared without regard to case.
// Otherwise it tries numbers, starting two above the count of responses. With three responses and
// "2" already taken it tries "5", then "6", until one is free. An empty code stays empty, even
// when other responses have none either.
std::string SourceEntryCode(const nuvra_wave::CQuestion& question, const std::string& sourceCode) {
  auto used = [&](const std::string& code) {
    for (const nuvra_wave::CModality* m : question.Modalities)
      if (nuvra_wave::EqualsNoCase(m->EntryCode, code)) return true;
    return false;
  };
  const int count = static_cast<int>(question.Modalities.size());
  int widthBase = count + (question.IsDontKnow ? 1 : 0) + (question.IsSemiOpen ? 1 : 0);
  int width = 0;
  // Counts decimal digits: 12 becomes 1, then 0, which gives a width of 2.
  for (int v = widthBase; v > 0; v /= 10) ++width;
  if (width == 0) width = 1;
  std::string code = sourceCode;
  // Each pass tries a higher number, and the question has a finite number of responses, so the
  // loop ends.
  for (int n = count + 1; !code.empty() && used(code); ++n) {
    std::string digits = std::to_string(n + 1);
    code = std::string(digits.size() < static_cast<std::size_t>(width)
                           ? static_cast<std::size_t>(width) - digits.size()
                           : 0,
                       '0') +
           digits;
  }
  return code;
}

// {1, 4, 7} becomes "1;4;7", with no separator at the end; no versions give an empty text.
std::string VersionListText(const std::vector<std::int32_t>& versions) {
  std::string text;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (i) text += ';';
    text += std::to_string(versions[i]);
  }
  return text;
}

namespace {

// The library holds version ids unsigned and the campaign signed. The bits stay the same, so
// 4294967295 becomes -1.
std::vector<std::int32_t> Widened(const CDWordArray& versions) {
  std::vector<std::int32_t> out;
  out.reserve(versions.size());
  for (std::uint32_t v : versions) out.push_back(static_cast<std::int32_t>(v));
  return out;
}

// The source gives three parallel lists, one entry for each language. With missingOnly, languages
// the question already has a caption for are skipped; without it, each one is offered to
// AddCaption. created may be null when the caller does not need the list.
void CopyQuestionCaptionsOf(nuvra_wave::CQuestion& question, const ::CQuestion& source,
                            bool missingOnly, std::vector<nuvra_wave::CQuestionCaption*>* created) {
  CDWordArray languages;
  std::vector<std::string> longCaptions, shortCaptions;
  source.GetAllLocalisedTexts(languages, longCaptions, shortCaptions);
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const auto language = static_cast<std::int32_t>(languages[i]);
    if (missingOnly && question.FindCaption(language)) continue;
    // The source lists long captions before short ones, while NewQuestionCaption takes the short
    // one first. A language beyond the end of a text list gets an empty caption.
    auto caption = NewQuestionCaption(question.QuestionID, language,
                                      i < shortCaptions.size() ? shortCaptions[i] : std::string(),
                                      i < longCaptions.size() ? longCaptions[i] : std::string());
    nuvra_wave::CQuestionCaption* kept = caption.get();
    // A refused caption is gone; listing it would leave a dangling entry.
    if (question.AddCaption(std::move(caption)) >= 0 && created) created->push_back(kept);
  }
}

// The counterpart for responses, with a single text for each language. The question is needed only
// for its id, which each response caption carries beside the response's own.
void CopyResponseCaptionsOf(const nuvra_wave::CQuestion& question, nuvra_wave::CModality& response,
                            const ::CModalite& source, bool missingOnly,
                            std::vector<nuvra_wave::CModalityCaption*>* created) {
  CDWordArray languages;
  std::vector<std::string> texts;
  source.GetAllLocalisedTexts(languages, texts);
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const auto language = static_cast<std::int32_t>(languages[i]);
    if (missingOnly && response.FindCaption(language)) continue;
    auto caption = NewModalityCaption(question.QuestionID, response.ModalityID, language,
                                      i < texts.size() ? texts[i] : std::string());
    nuvra_wave::CModalityCaption* kept = caption.get();
    // As with the questions, only a caption that was accepted is listed, since a refused one no
    // longer exists.
    if (response.AddCaption(std::move(caption)) >= 0 && created) created->push_back(kept);
  }
}

}  // namespace

void CopyQuestionCaptions(nuvra_wave::CQuestion& question, const ::CQuestion& source,
                          std::vector<nuvra_wave::CQuestionCaption*>* created) {
  CopyQuestionCaptionsOf(question, source, false, created);
}

// Captions the question already has keep their text; only languages without one are filled from
// the source.
void CopyMissingQuestionCaptions(nuvra_wave::CQuestion& question, const ::CQuestion& source,
                                 std::vector<nuvra_wave::CQuestionCaption*>* created) {
  CopyQuestionCaptionsOf(question, source, true, created);
}

void CopyResponseCaptions(const nuvra_wave::CQuestion& question, nuvra_wave::CModality& response,
                          const ::CModalite& source,
                          std::vector<nuvra_wave::CModalityCaption*>* created) {
  CopyResponseCaptionsOf(question, response, source, false, created);
}

// Leaves the response's existing captions as they are and adds those of the other languages.
void CopyMissingResponseCaptions(const nuvra_wave::CQuestion& question,
                                 nuvra_wave::CModality& response, const ::CModalite& source,
                                 std::vector<nuvra_wave::CModalityCaption*>* created) {
  CopyResponseCaptionsOf(question, response, source, true, created);
}

// Builds a question that has no source. It is not yet part of the campaign, whose highest id and
// order stay as they are until the caller adds it. An order of -1 places it at the end.
std::unique_ptr<nuvra_wave::CQuestion> NewCampaignQuestion(const nuvra_wave::CCampaign& campaign,
                                                           const nuvra_wave::CVolume* volume,
                                                           const std::string& shortcut,
                                                           std::int32_t order) {
  auto question = std::make_unique<nuvra_wave::CQuestion>();
  question->QuestionID = campaign.MaxQuestionID + 1;
  question->IsDeleted = 0;
  question->Order = order == -1 ? campaign.MaxOrder + 1 : order;
  question->Shortcut = shortcut;
  question->Indent = 1;
  question->ElementType = 0;
  question->LinkQuestionID = -1;
  // Without a volume the question counts as present from the campaign's first volume on.
  question->AppearanceVolumeID = volume ? volume->VolumeID : campaign.GetFirstVolumeID();
  question->DeletionWaveID = kOpenEnd;
  return question;
}

// Only fills the record; whether the campaign already has this language is for the caller to
// check.
std::unique_ptr<nuvra_wave::CLanguage> NewCampaignLanguage(std::int32_t languageID,
                                                           bool isDefault,
                                                           const std::string& name,
                                                           const std::string& abbreviation) {
  auto language = std::make_unique<nuvra_wave::CLanguage>();
  language->LanguageID = languageID;
  language->IsDefault = isDefault ? 1 : 0;
  language->LanguageName = name;
  language->Abbreviation = abbreviation;
  return language;
}

// Copies a source question's settings into a new campaign question. Captions, responses and the
// matching to the source are not made here; they have their own functions. As with the other
// builders, the caller has to add the result before asking for the next.
std::unique_ptr<nuvra_wave::CQuestion> NewQuestionFromSource(const nuvra_wave::CCampaign& campaign,
                                                             const nuvra_wave::CVolume& volume,
                                                             const ::CQuestion& source,
                                                             std::int32_t order,
                                                             bool keepSourceIds,
                                                             std::int32_t indent) {
  auto question = std::make_unique<nuvra_wave::CQuestion>();
  question->QuestionID = SourceQuestionID(campaign, source.GetCodeQuestion(), keepSourceIds);
  question->IsDeleted = 0;
  question->Order = order == -1 ? campaign.MaxOrder + 1 : order;
  question->Shortcut = source.GetShortcut();
  // An indent that is given comes first. Otherwise a question placed at a given order takes the
  // source's level, and one appended at the end gets 1. With indent -1 and level 3, order 5 gives
  // 3 and order -1 gives 1.
  question->Indent = indent != -1 ? indent : order != -1 ? source.GetLevel() : 1;
  question->ElementType = source.GetTypeElement();
  question->QuestionType = source.GetTypeQuestion();
  question->IsDontKnow = source.m_allowDK;
  question->IsSemiOpen = source.m_semiOpen;
  question->IsScale = source.m_scaled;
  question->IsMultiple = source.m_multiple;
  question->IsRanked = source.m_ranked;
  question->MaxResponseCount = source.m_maxResponses;
  question->Decimals = source.m_length;
  question->MinValue = source.m_minimum;
  question->MaxValue = source.m_maximum;
  question->IsLevelLink = source.m_levelLink ? 1 : 0;
  question->LinkQuestionID = -1;
  // The source names the linked question by its own code, which need not be the campaign's id, so
  // the volume's matchings translate it. The link therefore depends on what is matched in the
  // volume when this runs. Without a link the -1 set above stays.
  if (source.m_linkType != 0 && source.m_linkSource != 0)
    question->LinkQuestionID = volume.FindQuestionIDBySourceIDAt(
        volume.VolumeID, std::to_string(source.m_linkSource), true);
  question->IsProbabilityQuestion = source.m_probability;
  question->DateType = source.m_dateKind;
  // The library keeps the class's identifier on the question, 0 for none.
  question->QuestionClassID = source.m_questionClass == 0 ? -1 : source.m_questionClass;
  question->Versions = VersionListText(Widened(source.GetVersions()));
  question->UserData = source.GetUserData();
  question->IsDevelopLevels = source.m_developLevels;
  question->IsVisibleInAnalyse = source.m_visibleAnalysis;
  // The question exists from this volume on, with no end set.
  question->AppearanceVolumeID = volume.VolumeID;
  question->DeletionWaveID = kOpenEnd;
  return question;
}

// Builds a response for a question that already has its final id, which is copied here. Neither
// the question nor the campaign is changed.
std::unique_ptr<nuvra_wave::CModality> NewModalityFromSource(const nuvra_wave::CCampaign& campaign,
                                                             const nuvra_wave::CVolume& volume,
                                                             const nuvra_wave::CQuestion& question,
                                                             const ::CModalite& source,
                                                             std::int32_t order,
                                                             bool keepSourceIds) {
  auto response = std::make_unique<nuvra_wave::CModality>();
  response->ModalityID = SourceModalityID(campaign, source.GetCode(), keepSourceIds);
  response->QuestionID = question.QuestionID;
  response->IsDeleted = 0;
  // Responses are ordered within their question, so -1 means behind the last one of this question,
  // not of the campaign.
  response->ModalityOrder = order == -1 ? question.MaxModalityOrder + 1 : order;
  response->Value = source.GetValue();
  response->IsExclusive = source.IsExclusive() ? 1 : 0;
  response->RotationBehaviour = source.m_rotation;
  response->BaseType = source.m_baseType;
  response->Versions = VersionListText(Widened(source.GetVersions()));
  response->UserData = source.GetUserData();
  response->AppearanceVolumeID = volume.VolumeID;
  response->DeletionWaveID = kOpenEnd;
  // The code is compared with the responses already in the question. Two responses built before
  // either is added could therefore get the same code.
  response->EntryCode = SourceEntryCode(question, source.GetEntryCode());
  return response;
}

// Takes the short caption before the long one; as both are strings, the compiler would not notice
// a swap.
std::unique_ptr<nuvra_wave::CQuestionCaption> NewQuestionCaption(std::int32_t questionID,
                                                                 std::int32_t languageID,
                                                                 const std::string& shortCaption,
                                                                 const std::string& longCaption) {
  auto caption = std::make_unique<nuvra_wave::CQuestionCaption>();
  caption->QuestionID = questionID;
  caption->LanguageID = languageID;
  caption->ShortCaption = shortCaption;
  caption->LongCaption = longCaption;
  return caption;
}

std::unique_ptr<nuvra_wave::CModalityCaption> NewModalityCaption(std::int32_t questionID,
                                                                 std::int32_t modalityID,
                                                                 std::int32_t languageID,
                                                                 const std::string& shortCaption) {
  auto caption = std::make_unique<nuvra_wave::CModalityCaption>();
  caption->QuestionID = questionID;
  caption->ModalityID = modalityID;
  caption->LanguageID = languageID;
  caption->ShortCaption = shortCaption;
  return caption;
}

// Ties a campaign question to its id in the source, from this volume on with no end. The source id
// is kept as text, so callers convert a numeric code first, as NewQuestionFromSource does for its
// lookup.
std::unique_ptr<nuvra_wave::CQuestionMatching> NewQuestionMatching(
    std::int32_t questionID, const std::string& sourceIDText, const nuvra_wave::CVolume& volume) {
  auto matching = std::make_unique<nuvra_wave::CQuestionMatching>();
  matching->QuestionID = questionID;
  matching->VolumeID = volume.VolumeID;
  matching->SourceID = sourceIDText;
  matching->StartVolumeID = volume.VolumeID;
  matching->EndVolumeID = kOpenEnd;
  return matching;
}

// The same tie for a response, which also carries the id of its question. The response is passed
// by id, the question as an object.
std::unique_ptr<nuvra_wave::CModalityMatching> NewModalityMatching(
    std::int32_t modalityID, const std::string& sourceIDText, const nuvra_wave::CVolume& volume,
    const nuvra_wave::CQuestion& question) {
  auto matching = std::make_unique<nuvra_wave::CModalityMatching>();
  matching->ModalityID = modalityID;
  matching->QuestionID = question.QuestionID;
  matching->VolumeID = volume.VolumeID;
  matching->ModalitySourceID = sourceIDText;
  matching->StartVolumeID = volume.VolumeID;
  matching->EndVolumeID = kOpenEnd;
  return matching;
}

// Records by id which response absorbs which, and from which volume. The order of the arguments
// matters: the master comes first, then the child. Neither response is changed here.
std::unique_ptr<nuvra_wave::CModalityMerging> NewModalityMerging(
    const nuvra_wave::CModality& master, const nuvra_wave::CModality& child,
    const nuvra_wave::CVolume& volume) {
  auto merging = std::make_unique<nuvra_wave::CModalityMerging>();
  merging->MasterModalityID = master.ModalityID;
  merging->ChildModalityID = child.ModalityID;
  merging->MergeVolumeID = volume.VolumeID;
  return merging;
}

}  // namespace tide
