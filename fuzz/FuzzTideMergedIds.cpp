// The id table of a merged wave's questionnaire file, as the wave after the
// merge reads it (tide::ReadMergedSourceIds). An even first byte gives the
// rest as the file's bytes: it is refused with nothing kept, or read with no
// empty source. An odd one builds a file from the bytes: the merge's own
// table, a table without its checks, a view or a generated column, and rows
// of any SQLite type; a stored table reads as exactly the rows a plain SQL
// filter keeps (integer ids within a Long, a non-empty text source, the
// first row of an id winning), anything else is refused.
// NUV_FUZZ_WRITE_SEED=<path> writes a merged file as the merge does and exits.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "campaign/model/Volume.h"
#include "campaign/reconcile/SourceImport.h"
#include "fuzz/FuzzCheck.h"
#include "platform/jet/Database.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char templ[] = "/tmp/fuzz_tide_merged_idsXXXXXX";
    const char* made = ::mkdtemp(templ);
    return std::string(made ? made : "/tmp") + "/";
  }();
  return folder;
}

void RemoveFile(const std::string& path) {
  for (const char* side : {"", "-journal", "-wal", "-shm"}) std::remove((path + side).c_str());
}

bool WriteMerged(const std::string& path) {
  RemoveFile(path);
  try {
    platform::jet::Database db = platform::jet::Database::Create(path);
    nuvra_wave::SMergedSourceIds ids;
    ids.lastSource = "/waves/wave3.qes";
    ids.questions = {{11, "3"}, {12, "4"}};
    ids.responses = {{101, "7"}, {102, "8"}};
    tide::WriteMergedSourceIds(db, ids);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

struct SReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool Done() const { return at >= size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::string Bytes(std::size_t n) {
    n = std::min(n, size - std::min(at, size));
    std::string out(reinterpret_cast<const char*>(data) + at, n);
    at += n;
    return out;
  }
};

// One cell of any SQLite type, bound to `column` of `statement`.
void BindCell(SReader& in, sqlite3_stmt* statement, int column) {
  const std::uint8_t kind = in.Byte() % 7;
  switch (kind) {
    case 0: sqlite3_bind_int64(statement, column, static_cast<std::int8_t>(in.Byte())); break;
    case 1: {
      std::uint64_t value = 0;
      for (int i = 0; i < 8; ++i) value = value << 8 | in.Byte();
      sqlite3_bind_int64(statement, column, static_cast<sqlite3_int64>(value));
      break;
    }
    case 2: {
      const std::string text = in.Bytes(in.Byte() % 24);
      sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
    case 3: {
      const std::string blob = in.Bytes(in.Byte() % 24);
      sqlite3_bind_blob(statement, column, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      break;
    }
    case 4: sqlite3_bind_double(statement, column, static_cast<std::int8_t>(in.Byte()) / 4.0); break;
    case 5: sqlite3_bind_null(statement, column); break;
    default: sqlite3_bind_int64(statement, column, 0); break;
  }
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// What a plain filter keeps of the stored rows, in the reader's form.
nuvra_wave::SMergedSourceIds Expected(sqlite3* db) {
  nuvra_wave::SMergedSourceIds ids;
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT QuestionID, ModalityID, SourceID FROM \"Tide Merged Source IDs\" "
                     "WHERE typeof(QuestionID) = 'integer' AND typeof(ModalityID) = 'integer' "
                     "AND QuestionID BETWEEN -2147483648 AND 2147483647 "
                     "AND ModalityID BETWEEN -2147483648 AND 2147483647 "
                     "AND typeof(SourceID) = 'text' AND length(CAST(SourceID AS BLOB)) > 0 ORDER BY rowid",
                     -1, &rows, nullptr);
  bool haveLast = false;
  while (rows && sqlite3_step(rows) == SQLITE_ROW) {
    const auto question = static_cast<std::int32_t>(sqlite3_column_int64(rows, 0));
    const auto response = static_cast<std::int32_t>(sqlite3_column_int64(rows, 1));
    const std::string source(reinterpret_cast<const char*>(sqlite3_column_blob(rows, 2)),
                             static_cast<std::size_t>(sqlite3_column_bytes(rows, 2)));
    if (response != 0) ids.responses.emplace(response, source);
    else if (question != 0) ids.questions.emplace(question, source);
    else if (!haveLast) ids.lastSource = source, haveLast = true;
  }
  sqlite3_finalize(rows);
  return ids;
}

// `read` against the rows' own filter: the same ids; the last wave's file as
// stored when absolute, and made absolute (against the merged file's folder)
// when stored relative.
bool Same(const nuvra_wave::SMergedSourceIds& read, const nuvra_wave::SMergedSourceIds& stored) {
  if (read.questions != stored.questions || read.responses != stored.responses) return false;
  if (stored.lastSource.empty() || stored.lastSource.front() == '/') return read.lastSource == stored.lastSource;
  return !read.lastSource.empty() && read.lastSource.front() == '/';
}

bool Empty(const nuvra_wave::SMergedSourceIds& ids) {
  return ids.questions.empty() && ids.responses.empty() && ids.lastSource.empty();
}

void FuzzBytes(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "bytes.qes";
  RemoveFile(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  nuvra_wave::SMergedSourceIds ids;
  ids.lastSource = "stale";
  if (!tide::ReadMergedSourceIds(path, ids)) {
    NUV_FUZZ_CHECK(Empty(ids));
    return;
  }
  for (const auto& [id, source] : ids.questions) NUV_FUZZ_CHECK(id != 0 && !source.empty());
  for (const auto& [id, source] : ids.responses) NUV_FUZZ_CHECK(id != 0 && !source.empty());
}

void FuzzRows(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "rows.qes";
  if (!WriteMerged(path)) return;
  SReader in{data, size};
  const std::uint8_t schema = in.Byte() % 4;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  const char* table = "\"Tide Merged Source IDs\"";
  bool made = true;
  if (schema == 1)  // no checks: any value goes in
    made = Exec(db, "DROP TABLE \"Tide Merged Source IDs\";"
                    "CREATE TABLE \"Tide Merged Source IDs\" (QuestionID, ModalityID, SourceID)");
  else if (schema == 2)  // a view over such a table
    made = Exec(db, "CREATE TABLE rows (QuestionID, ModalityID, SourceID);"
                    "DROP TABLE \"Tide Merged Source IDs\";"
                    "CREATE VIEW \"Tide Merged Source IDs\" AS SELECT * FROM rows"),
    table = "rows";
  else if (schema == 3)  // a source computed on reading
    made = Exec(db, "DROP TABLE \"Tide Merged Source IDs\";"
                    "CREATE TABLE \"Tide Merged Source IDs\" (QuestionID, ModalityID, Stored,"
                    " SourceID GENERATED ALWAYS AS (Stored))");
  if (!made) {
    sqlite3_close(db);
    return;
  }
  const std::string insert = std::string("INSERT OR IGNORE INTO ") + table +
                             (schema == 3 ? " (QuestionID, ModalityID, Stored)" : "") + " VALUES (?, ?, ?)";
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr);
  Exec(db, "BEGIN");
  while (statement && !in.Done()) {
    for (int column = 1; column <= 3; ++column) BindCell(in, statement, column);
    sqlite3_step(statement);
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  Exec(db, "COMMIT");
  const nuvra_wave::SMergedSourceIds expected = schema <= 1 ? Expected(db) : nuvra_wave::SMergedSourceIds{};
  sqlite3_close(db);

  nuvra_wave::SMergedSourceIds ids;
  ids.lastSource = "stale";
  const bool read = tide::ReadMergedSourceIds(path, ids);
  NUV_FUZZ_CHECK(read == (schema <= 1));
  NUV_FUZZ_CHECK(Same(ids, expected));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seed = std::getenv("NUV_FUZZ_WRITE_SEED")) {
    const std::string merged = Folder() + "seed.qes";
    if (!WriteMerged(merged)) std::exit(1);
    std::ifstream file(merged, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::ofstream out(seed, std::ios::binary | std::ios::trunc);
    out.put('\0');
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::exit(out && !bytes.empty() ? 0 : 1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) FuzzBytes(data + 1, size - 1);
  else FuzzRows(data + 1, size - 1);
  return 0;
}
