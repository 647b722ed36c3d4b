// The repair's carry-in: a damaged survey changes between the repair's copy
// and its second lock, by another client's commit and by page edits the
// input chooses (any page, any bytes, the change counter moved on). The
// repair then carries the changed rows in, reads the survey again or refuses
// with a JetError; what it reports repaired the engine's check finds whole.
// Never a crash, a hang or unbounded memory.
//
// Input: byte 0 picks the commit (none, a new row, a change and a removal,
// rows on new pages, a row of the damaged table, an index); then edits of
// 4 + n bytes each: page (1 byte, modulo the file's pages), offset in the
// page (2 bytes, big-endian, modulo the page size), n (the low 4 bits of
// the fourth byte, plus one), then the n bytes written there.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Internal.h"

namespace {
namespace fs = std::filesystem;
using namespace platform::jet;

constexpr int kPage = 4096;

std::string Dir() {
  static std::string dir = [] {
    char templ[] = "/tmp/fuzz_jet_carry_inXXXXXX";
    const char* made = ::mkdtemp(templ);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

// A small survey whose table Big has one spoilt leaf, made once; each input
// starts from its bytes.
const std::string& Damaged() {
  static const std::string bytes = [] {
    const std::string path = Dir() + "/made.qes";
    fs::remove(path);
    {
      Database db = Database::Create(path);
      TableDef t;
      t.name = "T";
      t.AddField("Id", FieldType::Long, 4, dbAutoIncrField);
      t.AddField("Who", FieldType::Long, 4);
      t.AddField("Pad", FieldType::Text, 255).allowZeroLength = true;
      t.indexes.push_back(IndexDef("PrimaryKey", {{"Id"}}, true));
      db.CreateTable(t);
      db.Execute("CREATE TABLE Big (N LONG, Label TEXT(255))");
      db.BeginTrans();
      for (int i = 0; i < 120; ++i)
        db.Execute("INSERT INTO Big (N, Label) VALUES (?, ?)", dbFailOnError, {i, std::string(200, 'b')});
      for (int i = 0; i < 300; ++i)
        db.Execute("INSERT INTO T (Who, Pad) VALUES (1, ?)", dbFailOnError, {std::string(100, 'p')});
      db.CommitTrans();
    }
    sqlite3* raw = nullptr;
    int root = 0;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE name='Big'", -1, &s, nullptr);
      if (sqlite3_step(s) == SQLITE_ROW) root = sqlite3_column_int(s, 0);
      sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A leaf of Big (its pages follow its root), its cells overwritten.
    const std::size_t at = static_cast<std::size_t>(root + 2 - 1) * kPage + 100;
    if (root <= 0 || at + 2000 > b.size()) std::abort();
    b.replace(at, 2000, std::string(2000, '\xA5'));
    fs::remove(path);
    return b;
  }();
  return bytes;
}

const std::uint8_t* g_data = nullptr;
std::size_t g_size = 0;
std::string g_path;

const char* const kCommits[] = {
    "",
    "INSERT INTO T(Id,Who,Pad) VALUES(3000000,7,'x')",
    "UPDATE T SET Who=7 WHERE Id=1; DELETE FROM T WHERE Id=2",
    "INSERT INTO T(Id,Who,Pad) SELECT Id+4000000,7,Pad FROM T WHERE Id<=200",
    "INSERT INTO Big(N,Label) VALUES(99999,'carried')",
    "CREATE INDEX ByWho ON T(Who); INSERT INTO T(Id,Who,Pad) VALUES(3000000,7,'x')",
};

// At the repair's copy: the commit, then the page edits straight into the
// file, its change counter moved on so the repair compares the pages.
void Change(const char* step) {
  if (std::string_view(step) != "repair-copied" || g_size == 0) return;
  if (const char* sql = kCommits[g_data[0] % std::size(kCommits)]; *sql) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(g_path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(raw, 100);
      sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
    }
    sqlite3_close(raw);
  }
  std::fstream f(g_path, std::ios::in | std::ios::out | std::ios::binary);
  const auto pages = static_cast<std::size_t>(fs::file_size(g_path)) / kPage;
  if (!f || pages == 0) return;
  bool edited = false;
  for (std::size_t i = 1; i + 4 <= g_size;) {
    const std::size_t page = g_data[i] % pages;
    const std::size_t offset = (static_cast<std::size_t>(g_data[i + 1]) << 8 | g_data[i + 2]) % kPage;
    const std::size_t n = std::min({static_cast<std::size_t>(g_data[i + 3] & 0x0F) + 1, g_size - (i + 4),
                                    static_cast<std::size_t>(kPage) - offset});
    i += 4;
    f.seekp(static_cast<std::streamoff>(page * kPage + offset));
    f.write(reinterpret_cast<const char*>(g_data + i), static_cast<std::streamsize>(n));
    i += n;
    edited = true;
  }
  if (!edited) return;
  // The header's change counter (bytes 24..27), as a writer moves it.
  unsigned char c[4] = {};
  f.seekg(24);
  f.read(reinterpret_cast<char*>(c), 4);
  std::uint32_t v = (std::uint32_t{c[0]} << 24 | std::uint32_t{c[1]} << 16 | std::uint32_t{c[2]} << 8 | c[3]) + 1;
  for (int k = 3; k >= 0; --k, v >>= 8) c[k] = static_cast<unsigned char>(v & 0xFF);
  f.seekp(24);
  f.write(reinterpret_cast<const char*>(c), 4);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& damaged = Damaged();
  g_path = Dir() + "/s.qes";
  const std::string kept = Dir() + "/s.endommage.qes";
  for (const char* side : {"", "-journal", "-wal", "-shm", ".repair", ".repair-read", ".part"})
    std::remove((g_path + side).c_str());
  std::remove(kept.c_str());
  {
    std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
    out.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
  }
  g_data = data;
  g_size = size;
  g_compactStep = Change;
  bool repaired = true;
  try {
    Database::RepairReporting(g_path, "Id", kept);
  } catch (const JetError&) {
    repaired = false;
  }
  g_compactStep = nullptr;
  // A repair that reports success leaves a file the check finds whole.
  if (repaired && !Database::CheckIntegrity(g_path).empty()) std::abort();
  return 0;
}
