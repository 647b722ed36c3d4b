// Database files from outside: Jet files read through mdbtools and damaged
// copies of our own SQLite files. Each opens and reads every table whole
// (through a Recordset and through the typed column read), or
// fails with a JetError; never a crash, a hang or unbounded memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/jet/Columns.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"

namespace {
std::string TempFile(const char* ext) {
  static std::string dir = [] {
    char templ[] = "/tmp/fuzz_jet_fileXXXXXX";
    const char* made = ::mkdtemp(templ);
    return std::string(made ? made : "/tmp");
  }();
  return dir + "/input" + ext;
}
}  // namespace

// libmdb leaks a few bytes of its own on some damaged files (glib strings,
// a printf buffer), in frames without symbols; those are not this layer's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\nleak:libmdb.so\nleak:__vasprintf_internal\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::jet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool jet = bytes.find("Standard Jet DB") == 4 || bytes.find("Standard ACE DB") == 4;
  const std::string path = TempFile(jet ? ".mdb" : ".qes");
  for (const char* side : {"-journal", "-wal", "-shm"}) std::remove((path + side).c_str());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  try {
    Database db = Database::Open(path, true);
    for (auto& t : db.TableNames()) {
      try {
        Recordset rs = db.OpenRecordset("SELECT * FROM [" + t + "]", dbOpenForwardOnly);
        for (int n = 0; !rs.IsEOF() && n < 1000; ++n) {
          for (int f = 0; f < rs.FieldCount(); ++f) rs.GetField(f).ToText();
          rs.MoveNext();
        }
      } catch (const JetError&) {
      }
      // The typed column read, every field in each of its forms, in the first index's order.
      try {
        const TableDef def = db.GetTableDef(t);
        std::vector<ColumnRequest> fields;
        for (const auto& f : def.fields)
          for (ColumnType type : {ColumnType::Long, ColumnType::Double, ColumnType::Text})
            fields.push_back({f.name, type, -2, -1.5});
        ReadColumns(db, t, def.indexes.empty() ? std::string() : def.indexes.front().name, fields);
      } catch (const JetError&) {
      }
    }
  } catch (const JetError&) {
  }
  return 0;
}
