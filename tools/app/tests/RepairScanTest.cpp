// Damaged copies of the sample survey (flips in table leaf, table interior,
// index and catalogue pages; cuts) through the batch compaction: every row
// a rowid-by-rowid read of the damaged file returns is kept, the lost rows
// are counted per table with their interviews, and the repaired file passes
// the stock shell's check.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "tools/app/BatchVerbs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPage = 4096;
const int kSeedScale = std::getenv("NUV_REPAIR_SCAN_SEEDS") ? 5 : 1;  // a longer scan by hand

struct Plain {
  sqlite3* db = nullptr;
  explicit Plain(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  }
  ~Plain() { sqlite3_close_v2(db); }
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) {
        auto t = sqlite3_column_text(s, 0);
        out.push_back(t ? reinterpret_cast<const char*>(t) : "");
      }
    sqlite3_finalize(s);
    return out;
  }
};

std::string Quote(const std::string& name) { return "\"" + name + "\""; }

// Windows-1252 above 127, where the repair reads a text that is not UTF-8.
const unsigned kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
// A text as the repair keeps it: as it stands when it is UTF-8 (a
// decoder's rules: no overlong forms, no surrogates), else read as
// Windows-1252.
bool Utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
    if (n < 0 || i + n >= s.size() + (n == 0)) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    const auto c1 = static_cast<unsigned char>(n ? s[i + 1] : 0);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
      return false;
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}
std::string AsKept(const std::string& bytes) {
  if (Utf8(bytes)) return bytes;
  std::string out;
  for (unsigned char b : bytes) {
    const unsigned c = b >= 128 && b < 160 ? kHigh[b - 128] : b;
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

// One value as text: its type and value.
std::string ValueText(int type, std::int64_t i, double d, const std::string& bytes) {
  std::string out = std::to_string(type) + ":";
  char buf[40];
  if (type == SQLITE_INTEGER) out += std::to_string(i);
  else if (type == SQLITE_FLOAT) out.append(buf, static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "%.17g", d)));
  else if (type == SQLITE_TEXT) out += AsKept(bytes);
  else out += bytes;
  return out + '\x1f';
}

// A row as text: every column's type and value.
std::string RowText(sqlite3_stmt* s, int from) {
  std::string out;
  for (int c = from; c < sqlite3_column_count(s); ++c) {
    const int t = sqlite3_column_type(s, c);
    std::string bytes;
    if (t == SQLITE_TEXT || t == SQLITE_BLOB)
      if (auto b = sqlite3_column_blob(s, c))
        bytes.assign(static_cast<const char*>(b), static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
    out += ValueText(t, sqlite3_column_int64(s, c), sqlite3_column_double(s, c), bytes);
  }
  return out;
}

// The whole records on a file's table leaf pages, parsed here from the
// file format (not through SQLite): per page, each cell's row number and
// its values as RowText gives them, with its column count. Kept apart from
// the repair's own page reader (repair::PageScan) on purpose: the records
// that reader finds are what this scan checks, so the check does not share
// its parse.
struct LeafRecord {
  std::int64_t rowid;
  std::size_t columns;
  std::string text;
  bool cut = false;  // its cell runs past the file's end: read with zeros there, as SQLite reads it
};
// `real`: the columns of REAL affinity, whose whole numbers the file stores
// as integers and SQLite reads back as reals.
std::vector<LeafRecord> LeafRecords(const std::string& bytes, int page, const std::vector<bool>& real) {
  std::vector<LeafRecord> out;
  const std::size_t size = 4096, base = static_cast<std::size_t>(page - 1) * size;
  if (base >= bytes.size()) return out;
  // A last page cut short reads with zeros after the cut, as SQLite reads it.
  std::string padded;
  if (bytes.size() % size) padded.assign(bytes).resize((bytes.size() / size + 1) * size, '\0');
  const std::string& file = padded.empty() ? bytes : padded;
  const auto* b = reinterpret_cast<const unsigned char*>(file.data());
  const std::size_t head = base + (page == 1 ? 100 : 0);
  if (b[head] != 0x0D) return out;
  auto varint = [&](std::size_t& i, std::size_t end, std::uint64_t& v) {
    v = 0;
    for (int k = 0; k < 9; ++k) {
      if (i >= end) return false;
      const unsigned char c = b[i++];
      if (k == 8) {
        v = (v << 8) | c;
        return true;
      }
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return true;
  };
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
  };
  const unsigned cells = (b[head + 3] << 8) | b[head + 4];
  for (unsigned c = 0; c < cells && head + 8 + 2 * c + 1 < base + size; ++c) {
    std::size_t i = base + ((b[head + 8 + 2 * c] << 8) | b[head + 9 + 2 * c]);
    std::uint64_t len = 0, rowid = 0;
    if (i >= base + size || !varint(i, base + size, len) || !varint(i, base + size, rowid) || len > (1u << 24)) continue;
    // The part on the page, the rest down the overflow chain.
    const std::size_t x = size - 35, m = ((size - 12) * 32 / 255) - 23;
    std::size_t local = len;
    if (len > x) {
      const std::size_t k = m + (len - m) % (size - 4);
      local = k <= x ? k : m;
    }
    if (i + local > base + size) continue;
    std::string rec(file, i, local);
    bool whole = true;
    const bool cut = i + local + (local < len ? 4 : 0) > bytes.size();
    if (local < len) {
      if (i + local + 4 > base + size) continue;
      std::uint32_t next = be32(i + local);
      for (int guard = 0; rec.size() < len && whole; ++guard) {
        const std::size_t at = static_cast<std::size_t>(next - 1) * size;
        if (next < 2 || at + size > file.size() || guard > 1000) whole = false;
        else {
          rec.append(file, at + 4, std::min<std::size_t>(size - 4, len - rec.size()));
          next = be32(at);
        }
      }
    }
    if (!whole) continue;
    const auto* r = reinterpret_cast<const unsigned char*>(rec.data());
    std::size_t h = 0;
    std::uint64_t hsize = 0;
    auto rv = [&](std::size_t& j, std::size_t end, std::uint64_t& v) {
      v = 0;
      for (int k = 0; k < 9; ++k) {
        if (j >= end) return false;
        const unsigned char ch = r[j++];
        if (k == 8) { v = (v << 8) | ch; return true; }
        v = (v << 7) | (ch & 0x7F);
        if (!(ch & 0x80)) return true;
      }
      return true;
    };
    if (!rv(h, rec.size(), hsize) || hsize > rec.size()) continue;
    std::vector<std::uint64_t> types;
    bool ok = true;
    while (ok && h < hsize) {
      std::uint64_t t = 0;
      ok = rv(h, hsize, t);
      types.push_back(t);
    }
    std::size_t at = hsize;
    std::string text;
    for (std::size_t col = 0; col < types.size() && ok; ++col) {
      const std::uint64_t t = types[col];
      const bool asReal = col < real.size() && real[col];
      static const std::size_t kIntLen[] = {0, 1, 2, 3, 4, 6, 8};
      if (t == 0) text += ValueText(SQLITE_NULL, 0, 0, "");
      else if (t <= 6) {
        const std::size_t n = kIntLen[t];
        if (at + n > rec.size()) { ok = false; break; }
        std::int64_t v = (r[at] & 0x80) ? -1 : 0;
        for (std::size_t k = 0; k < n; ++k) v = static_cast<std::int64_t>((static_cast<std::uint64_t>(v) << 8) | r[at + k]);
        text += asReal ? ValueText(SQLITE_FLOAT, 0, static_cast<double>(v), "") : ValueText(SQLITE_INTEGER, v, 0, "");
        at += n;
      } else if (t == 7) {
        if (at + 8 > rec.size()) { ok = false; break; }
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits = (bits << 8) | r[at + k];
        double d;
        std::memcpy(&d, &bits, 8);
        text += ValueText(SQLITE_FLOAT, 0, d, "");
        at += 8;
      } else if (t == 8 || t == 9) {
        text += asReal ? ValueText(SQLITE_FLOAT, 0, t == 9, "") : ValueText(SQLITE_INTEGER, t == 9, 0, "");
      } else if (t >= 12) {
        const std::size_t n = (t - 12) / 2;
        if (at + n > rec.size()) { ok = false; break; }
        text += ValueText(t & 1 ? SQLITE_TEXT : SQLITE_BLOB, 0, 0, rec.substr(at, n));
        at += n;
      } else ok = false;
    }
    if (ok && at == rec.size()) out.push_back({static_cast<std::int64_t>(rowid), types.size(), text, cut});
  }
  return out;
}

using Rows = std::map<std::string, std::multiset<std::string>>;

// Per table, the rows a read of each rowid up to `last` returns.
Rows ReadEachRowid(const std::string& path, const std::map<std::string, std::int64_t>& last) {
  Rows out;
  Plain p(path);
  for (const auto& [table, max] : last) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(p.db, ("SELECT * FROM " + Quote(table) + " WHERE rowid=?").c_str(), -1,
                           &s, nullptr) != SQLITE_OK)
      continue;
    auto& rows = out[table];
    for (std::int64_t r = 1; r <= max; ++r) {
      sqlite3_bind_int64(s, 1, r);
      if (sqlite3_step(s) == SQLITE_ROW) rows.insert(RowText(s, 0));
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  }
  return out;
}

Rows ReadAll(const std::string& path, const std::vector<std::string>& tables) {
  Rows out;
  Plain p(path);
  for (const auto& table : tables) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(p.db, ("SELECT * FROM " + Quote(table)).c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) out[table].insert(RowText(s, 0));
    sqlite3_finalize(s);
  }
  return out;
}

// Per table, the sample's table leaf pages (where its records sit).
std::map<std::string, std::vector<int>> LeavesByTable(const std::string& path) {
  std::map<std::string, std::vector<int>> out;
  Plain p(path);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(p.db,
                     "SELECT d.name, d.pageno FROM dbstat d JOIN sqlite_master m ON m.name = d.name "
                     "WHERE m.type = 'table' AND d.pagetype = 'leaf'",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))].push_back(sqlite3_column_int(s, 1));
  sqlite3_finalize(s);
  return out;
}

// Whether the repaired file refuses a record (as RowText gives it) under a
// new row number: its values break the table's rules or its unique key is
// another record's. Tried and rolled back.
bool Refuses(const std::string& path, const std::string& table, const std::string& row) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::vector<std::pair<int, std::string>> values;
  for (std::size_t at = 0; at < row.size();) {
    const std::size_t colon = row.find(':', at), end = row.find('\x1f', colon);
    values.emplace_back(std::atoi(row.c_str() + at), row.substr(colon + 1, end - colon - 1));
    at = end + 1;
  }
  std::string marks;
  for (std::size_t k = 0; k < values.size(); ++k) marks += k ? ",?" : "?";
  sqlite3_exec(db, "SAVEPOINT probe", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, ("INSERT INTO " + Quote(table) + " VALUES(" + marks + ")").c_str(), -1, &s, nullptr);
  for (std::size_t k = 0; k < values.size() && rc == SQLITE_OK; ++k) {
    const auto& [type, v] = values[k];
    const int at = static_cast<int>(k) + 1;
    if (type == SQLITE_INTEGER) sqlite3_bind_int64(s, at, std::atoll(v.c_str()));
    else if (type == SQLITE_FLOAT) sqlite3_bind_double(s, at, std::strtod(v.c_str(), nullptr));
    else if (type == SQLITE_TEXT) sqlite3_bind_text(s, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    else if (type == SQLITE_BLOB) sqlite3_bind_blob(s, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  sqlite3_finalize(s);
  sqlite3_exec(db, "ROLLBACK TO probe; RELEASE probe", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  return (rc & 0xFF) == SQLITE_CONSTRAINT;
}

// Where the sample's tables keep their records.
struct Layout {
  std::map<std::string, std::vector<int>> leaves;
  std::map<std::string, std::vector<bool>> real;
};
Layout LayoutOf(const std::string& sample, const std::vector<std::string>& tables) {
  Layout out;
  out.leaves = LeavesByTable(sample);
  Plain p(sample);
  for (const auto& t : tables)
    for (const auto& type : p.Column("SELECT upper(type) FROM pragma_table_info('" + t + "') ORDER BY cid"))
      out.real[t].push_back(type.find("INT") == std::string::npos &&
                            (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
                             type.find("DOUB") != std::string::npos));
  return out;
}

// One table of a repaired copy against the damaged bytes: every record a
// rowid read returned and every whole record the table's leaves hold
// (parsed here) is kept by value, or is one the repaired file refuses (its
// values break the rules, or a kept record holds its key); and every kept
// record is one its leaves hold. Returns the records not kept.
std::vector<std::string> CheckByValue(const std::string& repaired, const std::string& damagedBytes,
                                      const Layout& layout, const std::string& table,
                                      const std::multiset<std::string>& readable,
                                      const std::multiset<std::string>& now) {
  std::set<std::string> expected(readable.begin(), readable.end()), onLeaves;
  const std::size_t columns = layout.real.count(table) ? layout.real.at(table).size() : 0;
  static const std::vector<bool> kNone;
  const auto& real = layout.real.count(table) ? layout.real.at(table) : kNone;
  std::set<std::string> cut;
  for (const int page : layout.leaves.count(table) ? layout.leaves.at(table) : std::vector<int>{})
    for (const auto& rec : LeafRecords(damagedBytes, page, real))
      if (rec.columns == columns && rec.cut) {
        cut.insert(rec.text);
      } else if (rec.columns == columns) {
        expected.insert(rec.text);
        onLeaves.insert(rec.text);
      }
  // A cell the file's cut runs through holds zeros where its bytes were:
  // no record of the survey's, though SQLite reads one. It is not kept.
  for (const auto& c : cut) {
    expected.erase(c);
    EXPECT_FALSE(now.count(c)) << table << ": a record the file's cut ran through is kept: " << c;
  }
  std::vector<std::string> missing;
  for (const auto& e : expected)
    if (!now.count(e)) {
      EXPECT_TRUE(Refuses(repaired, table, e)) << table << ": a record not kept that the file takes: " << e;
      missing.push_back(e);
    }
  for (const auto& k : now) EXPECT_TRUE(onLeaves.count(k)) << table << ": a record kept that no leaf holds: " << k;
  return missing;
}

// The catalogue's description of the tables a file holds, which a repair
// makes again from their statements where the damage took it (a field's
// attributes aside: the statements do not hold them).
std::multiset<std::string> Described(const std::string& path, const std::string& catalogue,
                                     const std::string& tablesOf) {
  const std::string in = " WHERE tbl IN (SELECT name FROM '" + tablesOf + "'.sqlite_master WHERE type='table')";
  const std::string sql =
      catalogue == "__jet_field"
          ? "SELECT tbl||'.'||name||':'||type||':'||size||':'||required||':'||zls FROM __jet_field" + in
      : catalogue == "__jet_index" ? "SELECT tbl||'.'||name||':'||fields||prim||uniq||req FROM __jet_index" + in
                                   : "SELECT key||'='||value FROM __jet_db WHERE key<>'collation'";
  std::multiset<std::string> out;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_exec(db, ("ATTACH '" + tablesOf + "' AS '" + tablesOf + "'").c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) out.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  return out;
}

std::string Shell(const std::string& path, const std::string& sql) {
  std::string out;
  if (FILE* p = ::popen(("sqlite3 '" + path + "' \"" + sql + "\" 2>&1").c_str(), "r")) {
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

enum Kind { kTableLeaf, kTableInterior, kIndex, kCatalogue, kCut };
const char* const kKindNames[] = {"table leaf", "table interior", "index", "catalogue", "cut"};

// The sample's pages by kind, as SQLite's dbstat tells them: the catalogue
// is SQLite's schema and the layer's own tables with their indexes.
std::map<Kind, std::vector<int>> PagesByKind(const std::string& path) {
  std::map<Kind, std::vector<int>> out;
  Plain p(path);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(p.db,
                     "SELECT d.pageno, d.pagetype, coalesce(m.type, 'table'), "
                     "d.name IN ('sqlite_schema', 'sqlite_master') OR coalesce(m.tbl_name, d.name) "
                     "LIKE '\\_\\_jet%' ESCAPE '\\' FROM dbstat d LEFT JOIN sqlite_master m ON "
                     "m.name = d.name",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    const int page = sqlite3_column_int(s, 0);
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    if (sqlite3_column_int(s, 3)) out[kCatalogue].push_back(page);
    else if (kind == "index" && type != "overflow") out[kIndex].push_back(page);
    else if (type == "leaf") out[kTableLeaf].push_back(page);
    else if (type == "internal") out[kTableInterior].push_back(page);
  }
  sqlite3_finalize(s);
  return out;
}

// `flips` bytes of one page changed (4, 16 or 64: the larger ones reach
// cells' row numbers), or the file cut.
void Damage(const std::string& path, Kind kind, const std::map<Kind, std::vector<int>>& pages,
            std::mt19937& rng, int flips) {
  if (kind == kCut) {
    const auto size = fs::file_size(path);
    std::uniform_int_distribution<std::uintmax_t> at(size / 3, size - 1);
    fs::resize_file(path, at(rng));
    return;
  }
  const auto& candidates = pages.at(kind);
  const int page = candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(rng)];
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  std::uniform_int_distribution<int> offset(page == 1 ? 100 : 0, kPage - 1);
  std::uniform_int_distribution<int> bits(1, 255);
  for (int i = 0; i < flips; ++i) {
    const std::streamoff at = static_cast<std::streamoff>(page - 1) * kPage + offset(rng);
    f.seekg(at);
    char c = 0;
    f.get(c);
    f.seekp(at);
    f.put(static_cast<char>(c ^ bits(rng)));
  }
}

}  // namespace

TEST(RepairScan, DamagedSampleCopiesKeepEveryReadableRowAndCountWhatWasLost) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the sqlite3 shell is needed";
  nuvtest::CTempFolder dir;
  const std::string sample = dir.File("cafe.qes");
  {
    std::string error;
    auto survey = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(survey) << error;
    ASSERT_TRUE(survey->SaveToQesFormat(sample)) << survey->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(sample, 150, work)) << work.error;
  }
  ASSERT_EQ(Shell(sample, "PRAGMA integrity_check"), "ok");
  std::vector<std::string> tables;
  std::map<std::string, std::int64_t> last;
  {
    Plain p(sample);
    tables = p.Column("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'");
    for (const auto& t : tables)
      last[t] = std::atoll(p.Column("SELECT max(rowid) FROM " + Quote(t))[0].c_str());
  }
  const Rows whole = ReadAll(sample, tables);
  const auto pages = PagesByKind(sample);
  auto statements = [](const std::string& path) {
    std::map<std::string, std::string> out;
    Plain p(path);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(p.db, "SELECT name, sql FROM sqlite_master WHERE type='table'", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
      if (sqlite3_column_text(s, 1))
        out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
            reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    sqlite3_finalize(s);
    return out;
  };
  const auto wholeStatements = statements(sample);
  const Layout layout = LayoutOf(sample, tables);
  for (Kind k : {kTableLeaf, kTableInterior, kIndex, kCatalogue})
    ASSERT_FALSE(pages.count(k) == 0 || pages.at(k).empty()) << kKindNames[k];

  int repaired = 0, refused = 0, lostSome = 0, orderBreaks = 0;
  // Seeds per kind of damage; 121, 175 and 268 (of the longer scan) once failed.
  std::vector<int> seeds;
  for (int seed = 1; seed <= 60 * kSeedScale; ++seed) seeds.push_back(seed);
  if (kSeedScale == 1) seeds.insert(seeds.end(), {121, 175, 268});
  if (const char* only = std::getenv("NUV_REPAIR_SCAN_ONLY")) seeds = {std::atoi(only)};  // one seed, by hand
  for (int seed : seeds) {
    const Kind kind = static_cast<Kind>(seed % 5);
    SCOPED_TRACE(std::string(kKindNames[kind]) + ", seed " + std::to_string(seed));
    std::mt19937 rng(static_cast<unsigned>(seed));
    const std::string copy = dir.File("damaged" + std::to_string(seed) + ".qes");
    fs::copy_file(sample, copy);
    static const int kFlips[] = {4, 16, 64};
    const int flips = kFlips[(seed / 5) % 3];
    SCOPED_TRACE(std::to_string(flips) + " bytes");
    Damage(copy, kind, pages, rng, flips);
    const Rows readable = ReadEachRowid(copy, last);
    const std::string damagedBytes = [&] {
      std::ifstream in(copy, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    const auto damagedStatements = statements(copy);
    if (kind == kTableLeaf && Shell(copy, "PRAGMA integrity_check").find("out of order") != std::string::npos)
      ++orderBreaks;
    std::vector<platform::jet::Database::RepairedTable> lost;
    try {
      lost = platform::jet::Database::RepairAndCompactReporting(copy, "Cle1");
    } catch (const platform::jet::JetError& e) {
      // Only a file whose table list cannot be read is refused (the
      // layer's catalogue is made again from the tables' statements).
      ++refused;
      const std::string why = e.Description();
      if (std::getenv("NUV_REPAIR_SCAN_VERBOSE")) std::printf("%s: %s\n", kKindNames[kind], why.c_str());
      EXPECT_NE(why.find("table list"), std::string::npos) << why;
      EXPECT_TRUE(kind == kCatalogue || kind == kCut) << why;
      continue;
    }
    ++repaired;
    EXPECT_EQ(Shell(copy, "PRAGMA integrity_check"), "ok");
    const Rows kept = ReadAll(copy, tables);
    std::map<std::string, const platform::jet::Database::RepairedTable*> report;
    for (const auto& t : lost) {
      report[t.table] = &t;
      if (std::getenv("NUV_REPAIR_SCAN_VERBOSE"))
        std::printf("%s: kept %lld lost %lld refused %lld moved %lld recoded %lld\n", t.table.c_str(),
                    static_cast<long long>(t.kept), static_cast<long long>(t.lost), static_cast<long long>(t.refused),
                    static_cast<long long>(t.moved), static_cast<long long>(t.recoded));
    }
    for (const auto& [table, rows] : readable) {
      if (table == "__jet_table") continue;  // its counters are stored again by the compaction
      if (table == "__jet_field" || table == "__jet_index") {
        const auto now = Described(copy, table, copy), before = Described(sample, table, copy);
        std::vector<std::string> extra, gone;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(extra));
        std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(gone));
        EXPECT_TRUE(extra.empty() && gone.empty())
            << table << ": " << (extra.empty() ? "" : "made " + extra[0]) << (gone.empty() ? "" : " lost " + gone[0]);
        continue;
      }
      // A table whose statement the damage changed reads wrong through it:
      // the repair reads its rows by position.
      if (damagedStatements.count(table) && damagedStatements.at(table) != wholeStatements.at(table)) {
        if (whole.count(table) && kept.count(table)) EXPECT_EQ(kept.at(table), whole.at(table)) << table;
        continue;
      }
      const auto& now = kept.count(table) ? kept.at(table) : std::multiset<std::string>{};
      // Only records the new file refuses may go, each counted as refused.
      const std::size_t missing = CheckByValue(copy, damagedBytes, layout, table, rows, now).size();
      const auto r = report.find(table);
      const std::int64_t repeated = r == report.end() ? 0 : r->second->refused;
      EXPECT_LE(static_cast<std::int64_t>(missing), repeated)
          << table << ": " << missing << " records were not kept";
      const std::size_t before = whole.count(table) ? whole.at(table).size() : 0;
      if (now.size() < before) {
        // What was lost is reported, with its count where an index knows it.
        ASSERT_NE(r, report.end()) << table << " lost rows without a word";
        EXPECT_EQ(r->second->kept, static_cast<std::int64_t>(now.size())) << table;
        if (kind == kTableLeaf && r->second->lost >= 0)
          EXPECT_GE(r->second->kept + r->second->lost, static_cast<std::int64_t>(before)) << table;
      }
    }
    lostSome += !lost.empty();
  }
  if (std::getenv("NUV_REPAIR_SCAN_ONLY")) return;
  EXPECT_GT(repaired, 30 * kSeedScale);
  EXPECT_GT(lostSome, 5 * kSeedScale);
  // Among the leaves' damage, cells whose row numbers went wrong.
  EXPECT_GT(orderBreaks, 0);
  std::printf("repaired %d, refused %d, with rows lost %d, rowids out of order %d\n", repaired, refused, lostSome,
              orderBreaks);
}

// The batch verb on a copy whose brand loop lost a leaf page: it exits
// non-zero, counting the rows and naming the interviews.
TEST(RepairScan, BatchCompactNamesTheInterviewsThatLostRows) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("cafe.qes");
  {
    std::string error;
    auto survey = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(survey) << error;
    ASSERT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(path, 150, work)) << work.error;
  }
  // The response table with the most rows, and one of its leaf pages.
  std::string table;
  int leaf = 0;
  std::int64_t rows = 0;
  std::set<std::string> interviews;
  {
    Plain p(path);
    for (const auto& t : p.Column("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE "
                                  "'NUV Reponse%'")) {
      const auto n = std::atoll(p.Column("SELECT count(*) FROM " + Quote(t))[0].c_str());
      if (n > rows) {
        rows = n;
        table = t;
      }
    }
    ASSERT_FALSE(table.empty());
    // A leaf in the middle of the table: the one holding its middle row.
    const auto mid = p.Column("SELECT rowid FROM " + Quote(table) + " ORDER BY rowid LIMIT 1 OFFSET " +
                              std::to_string(rows / 2));
    ASSERT_EQ(mid.size(), 1u);
    const auto pages = PagesByKind(path).at(kTableLeaf);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int page : pages) {
      // Spoil a copy's page and see whether the middle row goes with it.
      const std::string probe = dir.File("probe.qes");
      std::ofstream(probe, std::ios::binary | std::ios::trunc)
          << bytes.substr(0, static_cast<std::size_t>(page - 1) * kPage) << std::string(kPage, '\xA5')
          << bytes.substr(static_cast<std::size_t>(page) * kPage);
      Plain q(probe);
      if (q.Column("SELECT Cle1 FROM " + Quote(table) + " WHERE rowid=" + mid[0]).empty()) {
        leaf = page;
        break;
      }
    }
    ASSERT_GT(leaf, 0);
  }
  // The interviews of the rows on that page, as the intact file says.
  {
    Plain whole(path);
    const std::string spoilt = dir.File("spoilt.qes");
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(spoilt, std::ios::binary)
        << bytes.substr(0, static_cast<std::size_t>(leaf - 1) * kPage) << std::string(kPage, '\xA5')
        << bytes.substr(static_cast<std::size_t>(leaf) * kPage);
    Plain bad(spoilt);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(whole.db, ("SELECT rowid, Cle1 FROM " + Quote(table)).c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const std::string rowid = std::to_string(sqlite3_column_int64(s, 0));
      if (bad.Column("SELECT Cle1 FROM " + Quote(table) + " WHERE rowid=" + rowid).empty())
        interviews.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    }
    sqlite3_finalize(s);
    fs::copy_file(spoilt, path, fs::copy_options::overwrite_existing);
  }
  ASSERT_FALSE(interviews.empty());
  std::vector<std::string> argv{"NuvraTools", path, "compact"};
  std::ostringstream out;
  const auto outcome =
      nuvratools::RunBatchCommand(argv, nuvratools::StandardBatchOperations(), out);
  const std::string messages = out.str();
  EXPECT_NE(outcome.exitCode, 0) << messages;
  // In French: the loop whose turns lost answers beside its table, the
  // counts, the interviews and the damaged file kept beside.
  EXPECT_NE(messages.find(table + ", boucle "), std::string::npos) << messages;
  EXPECT_NE(messages.find(" perdues)"), std::string::npos) << messages;
  EXPECT_EQ(messages.find(" lost"), std::string::npos) << messages;
  const std::size_t at = messages.find("interviews ");
  ASSERT_NE(at, std::string::npos) << messages;
  std::set<std::string> named;
  std::istringstream ids(messages.substr(at + 11, messages.find(". ", at) - at - 11));
  for (std::string id; ids >> id;) named.insert(id);
  EXPECT_EQ(named, interviews) << messages;
  EXPECT_EQ(Shell(path, "PRAGMA integrity_check"), "ok");
  const std::string kept = dir.File("cafe.endommage.qes");
  EXPECT_NE(messages.find("« " + kept + " »"), std::string::npos) << messages;
  auto bytes = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytes(kept), bytes(dir.File("spoilt.qes")));
}

// A killed repair leaves its work file beside the survey: the next open
// for writing removes it (no repair runs then: a repair holds the file's
// exclusive lock), and the next repair starts afresh.
TEST(RepairScan, AKilledRepairsWorkFileGoesAtTheNextOpen) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("cafe.qes");
  {
    std::string error;
    auto survey = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(survey) << error;
    ASSERT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();
  }
  const std::string work = path + ".repair";
  std::ofstream(work, std::ios::binary) << std::string(8192, 'x');
  platform::jet::Database::Open(path, true).Close();
  EXPECT_TRUE(fs::exists(work)) << "a read-only open changes nothing beside the file";
  platform::jet::Database::Open(path, false).Close();
  EXPECT_FALSE(fs::exists(work));
}

// Through a symbolic link, the batch compaction repairs and compacts the
// survey the link names: the link stays a link, the target is whole.
TEST(RepairScan, ThroughASymbolicLinkTheTargetIsRepairedAndTheLinkStays) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 shell is needed";
  nuvtest::CTempFolder dir;
  fs::create_directory(dir.File("real"));
  const std::string target = dir.File("real/cafe.qes"), link = dir.File("lien.qes");
  {
    std::string error;
    auto survey = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(survey) << error;
    ASSERT_TRUE(survey->SaveToQesFormat(target)) << survey->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(target, 150, work)) << work.error;
  }
  // A statement of the table list with one byte changed.
  std::string bytes;
  {
    std::ifstream in(target, std::ios::binary);
    bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  const std::size_t at = bytes.find("CREATE TABLE \"NUV Reponse2\"");
  ASSERT_NE(at, std::string::npos);
  bytes[bytes.find("BETWEEN", at) + 6] = 'M';
  std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
  fs::create_symlink(fs::path("real") / "cafe.qes", link);
  std::vector<std::string> argv{"NuvraTools", link, "compact"};
  std::ostringstream out;
  nuvratools::RunBatchCommand(argv, nuvratools::StandardBatchOperations(), out);
  EXPECT_TRUE(fs::is_symlink(link)) << out.str();
  EXPECT_EQ(fs::read_symlink(link), fs::path("real") / "cafe.qes");
  EXPECT_EQ(Shell(target, "PRAGMA integrity_check"), "ok") << out.str();
  EXPECT_EQ(Shell(target, "SELECT count(*) FROM \\\"NUV Reponse1\\\""), "150");
  EXPECT_FALSE(fs::exists(target + ".repair"));
  EXPECT_FALSE(fs::exists(link + ".repair"));
}

namespace {

// In one copy: a character at a time took seconds a file under the sanitizers.
std::string FileBytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  return bytes.str();
}
void PutBytes(const std::string& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}
int Be16(const std::string& b, std::size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

// A table leaf's cells: where each cell's row number sits and its value
// (row numbers of two bytes, 128 to 16383, the ones the cases rewrite).
struct LeafCell {
  std::size_t at;  // the row number's first byte in the file
  std::int64_t rowid;
};
std::vector<LeafCell> TwoByteCells(const std::string& bytes, int page) {
  std::vector<LeafCell> cells;
  const std::size_t base = static_cast<std::size_t>(page - 1) * kPage;
  if (bytes[base] != 0x0D) return cells;
  const int n = Be16(bytes, base + 3);
  for (int i = 0; i < n; ++i) {
    std::size_t at = base + static_cast<std::size_t>(Be16(bytes, base + 8 + 2 * i));
    while (static_cast<unsigned char>(bytes[at]) & 0x80) ++at;  // the payload size
    ++at;
    const auto b0 = static_cast<unsigned char>(bytes[at]), b1 = static_cast<unsigned char>(bytes[at + 1]);
    if (!(b0 & 0x80) || (b1 & 0x80)) return {};
    cells.push_back({at, ((b0 & 0x7F) << 7) | b1});
  }
  return cells;
}
void SetTwoByteRowid(std::string& bytes, std::size_t at, std::int64_t v) {
  bytes[at] = static_cast<char>(0x80 | ((v >> 7) & 0x7F));
  bytes[at + 1] = static_cast<char>(v & 0x7F);
}

// Where a table leaf's cell keeps its values (a cell whose record sits on
// its page): the file offset and serial type of each.
struct CellValues {
  int page;
  std::int64_t rowid;
  std::vector<std::size_t> at;
  std::vector<std::uint64_t> type;
};
std::vector<CellValues> CellsOf(const std::string& bytes, const std::vector<int>& pages) {
  std::vector<CellValues> out;
  auto varint = [&](std::size_t& i) {
    std::uint64_t v = 0;
    for (int k = 0; k < 9; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i++]);
      if (k == 8) return (v << 8) | c;
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) break;
    }
    return v;
  };
  for (const int page : pages) {
    const std::size_t base = static_cast<std::size_t>(page - 1) * kPage;
    if (bytes[base] != 0x0D) continue;
    const int n = Be16(bytes, base + 3);
    for (int c = 0; c < n; ++c) {
      std::size_t i = base + static_cast<std::size_t>(Be16(bytes, base + 8 + 2 * c));
      const std::uint64_t size = varint(i);
      CellValues cell{page, static_cast<std::int64_t>(varint(i)), {}, {}};
      if (size > kPage - 35) continue;
      const std::size_t start = i;
      const std::size_t headEnd = start + static_cast<std::size_t>(varint(i));
      std::size_t body = headEnd;
      while (i < headEnd) {
        const std::uint64_t t = varint(i);
        static const std::size_t kLen[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
        cell.at.push_back(body);
        cell.type.push_back(t);
        body += t >= 12 ? (t - 12) / 2 : kLen[t];
      }
      out.push_back(std::move(cell));
    }
  }
  return out;
}

// What Python's sqlite3 module reads in each table (every value: a text
// that is not UTF-8 fails there).
std::map<std::string, std::int64_t> PythonCounts(const std::string& path, const std::vector<std::string>& tables) {
  std::map<std::string, std::int64_t> out;
  std::string names;
  for (const auto& t : tables) names += "'" + t + "',";
  const std::string cmd = "python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                          "[print(t+chr(9)+str(len(c.execute('SELECT * FROM \\\"'+t+'\\\"').fetchall()))) "
                          "for t in [" + names + "] if c.execute('SELECT 1 FROM sqlite_master WHERE name=?',(t,)).fetchone()]\" '" +
                          path + "' 2>&1";
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string l(line);
      const auto tab = l.find('\t');
      if (tab != std::string::npos) out[l.substr(0, tab)] = std::atoll(l.c_str() + tab + 1);
    }
    ::pclose(p);
  }
  return out;
}

// The records of a CSV file (a quoted field may hold a line break), its
// header left out.
std::vector<std::string> CsvRecords(const std::string& path) {
  std::vector<std::string> out;
  const std::string text = FileBytes(path);
  std::string record;
  bool quoted = false;
  for (const char ch : text) {
    if (ch == '"') quoted = !quoted;
    if (ch == '\n' && !quoted) {
      out.push_back(record);
      record.clear();
      continue;
    }
    record += ch;
  }
  if (!record.empty()) out.push_back(record);
  if (!out.empty()) out.erase(out.begin());
  return out;
}

// The survey's SPSS export (every interview) as PSPP and R read it: per
// reader, each interview's record by its number. `why` says what failed.
struct SavRead {
  std::map<std::string, std::string> pspp, r;
  std::string why;
};
SavRead ReadSavExport(const std::string& survey, const std::string& stem) {
  SavRead read;
  const std::string sav = stem + ".sav", fromPspp = stem + ".pspp.csv", fromR = stem + ".r.csv";
  std::vector<std::string> argv{"NuvraTools", survey, "exportsav", "datafile:" + sav, "completes", "incompletes"};
  std::ostringstream out;
  nuvratools::RunBatchCommand(argv, nuvratools::StandardBatchOperations(), out);
  if (!fs::exists(sav)) {
    read.why = "no export: " + out.str();
    return read;
  }
  // The export writes the interviews in the order of their numbers.
  std::vector<std::string> ids = Plain(survey).Column("SELECT Cle1 FROM \"NUV Reponse1\" ORDER BY Cle1");
  if (std::system(("pspp-convert '" + sav + "' '" + fromPspp + "' >/dev/null 2>&1").c_str()) != 0 ||
      std::system(("Rscript -e \"d <- haven::zap_labels(haven::read_sav('" + sav + "')); write.csv(d, '" + fromR +
                   "', row.names = FALSE)\" >/dev/null 2>&1")
                      .c_str()) != 0) {
    read.why = "PSPP or R could not read " + sav;
    return read;
  }
  for (auto [into, file] : {std::pair{&read.pspp, fromPspp}, std::pair{&read.r, fromR}}) {
    const auto records = CsvRecords(file);
    if (records.size() != ids.size()) {
      read.why = file + ": " + std::to_string(records.size()) + " records for " + std::to_string(ids.size()) +
                 " interviews";
      return read;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) (*into)[ids[i]] = records[i];
  }
  for (const auto& f : {sav, fromPspp, fromR}) fs::remove(f);
  return read;
}

// The interviews a repair's message names ("interviews 12 45").
std::set<std::string> NamedInterviews(const std::string& messages) {
  std::set<std::string> named;
  const std::string word = "interviews ";
  for (std::size_t at = messages.find(word); at != std::string::npos; at = messages.find(word, at + 1)) {
    std::size_t i = at + word.size();
    while (i < messages.size() && std::isdigit(static_cast<unsigned char>(messages[i]))) {
      const std::size_t from = i;
      while (i < messages.size() && std::isdigit(static_cast<unsigned char>(messages[i]))) ++i;
      named.insert(messages.substr(from, i - from));
      if (i + 1 < messages.size() && messages[i] == ' ' && std::isdigit(static_cast<unsigned char>(messages[i + 1])))
        ++i;
    }
  }
  return named;
}

}  // namespace

// One damage at a time on the sample, each through the batch compaction:
// every row a rowid-by-rowid read of the damaged file returns is kept (or
// counted as refused), the damaged file is kept beside byte for byte, and
// the repaired file passes the shell's check and reads the same in Python.
TEST(RepairScan, DamageCasesOfTheSampleKeepEveryReadableRowAndTheDamagedFile) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the sqlite3 shell and Python are needed";
  nuvtest::CTempFolder dir;
  const std::string sample = dir.File("sample.qes");
  {
    std::string error;
    auto survey = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(survey) << error;
    ASSERT_TRUE(survey->SaveToQesFormat(sample)) << survey->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(sample, 500, work)) << work.error;
  }
  std::vector<std::string> tables;
  std::map<std::string, std::int64_t> last;
  std::map<std::string, int> root;
  std::string biggest;  // the response table with the most rows
  {
    Plain p(sample);
    tables = p.Column("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'");
    for (const auto& t : tables) {
      last[t] = std::atoll(p.Column("SELECT max(rowid) FROM " + Quote(t))[0].c_str());
      root[t] = std::atoi(p.Column("SELECT rootpage FROM sqlite_master WHERE name='" + t + "'")[0].c_str());
      if (t.rfind("NUV Reponse", 0) == 0 && t != "NUV Reponse1" && (biggest.empty() || last[t] > last[biggest]))
        biggest = t;
    }
  }
  ASSERT_FALSE(biggest.empty());
  ASSERT_LT(last[biggest], 16383);
  const std::string whole = FileBytes(sample);
  // The undamaged sample's SPSS export as PSPP and R read it, where they are
  // here (needed where NUV_REQUIRE_ORACLES or CI is set).
  const bool oracles =
      std::system("command -v pspp-convert >/dev/null 2>&1 && Rscript -e 'library(haven)' >/dev/null 2>&1") == 0;
  if (!oracles && (std::getenv("NUV_REQUIRE_ORACLES") || std::getenv("CI")))
    ADD_FAILURE() << "PSPP and R's haven are needed to read the exports";
  SavRead sound;
  if (oracles) {
    sound = ReadSavExport(sample, dir.File("sound"));
    ASSERT_TRUE(sound.why.empty()) << sound.why;
    ASSERT_EQ(sound.pspp.size(), 500u);
  }
  // Pages of a table's tree as dbstat tells them.
  auto pagesOf = [&](const std::string& name, const std::string& type) {
    std::vector<int> pages;
    Plain p(sample);
    for (const auto& v : p.Column("SELECT pageno FROM dbstat WHERE name='" + name + "' AND pagetype='" + type +
                                  "' ORDER BY pageno"))
      pages.push_back(std::atoi(v.c_str()));
    return pages;
  };
  // A leaf in the middle of the biggest table with two-byte row numbers.
  int leaf = 0;
  std::vector<LeafCell> cells;
  for (int page : pagesOf(biggest, "leaf")) {
    cells = TwoByteCells(whole, page);
    if (cells.size() >= 6 && cells.front().rowid > 200) {
      leaf = page;
      break;
    }
  }
  ASSERT_GT(leaf, 0);
  ASSERT_GT(root["NUV Reponse1"], 0);
  ASSERT_EQ(whole[static_cast<std::size_t>(root["NUV Reponse1"] - 1) * kPage], 0x05)
      << "the interview table's root is an interior page";
  std::string loopTable;
  for (const auto& t : tables)
    if (t.rfind("NUV Reponse", 0) == 0 && t != "NUV Reponse1" && !pagesOf(t, "internal").empty()) loopTable = t;
  ASSERT_FALSE(loopTable.empty());
  std::string index;
  {
    Plain p(sample);
    index = p.Column("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='" + biggest + "' LIMIT 1")[0];
  }
  std::mt19937 rng(7);
  auto randomise = [&](std::string& b, int page) {
    for (int i = 0; i < kPage; ++i) b[static_cast<std::size_t>(page - 1) * kPage + i] = static_cast<char>(rng());
  };
  const std::size_t mid = cells.size() / 2;
  // Two interviews' main rows on different pages whose keys are one byte
  // each (2 to 127): the lower one's key byte will read as the other's.
  const auto interviewCells = CellsOf(whole, pagesOf("NUV Reponse1", "leaf"));
  const CellValues* damagedInterview = nullptr;
  const CellValues* soundInterview = nullptr;
  for (const auto& c : interviewCells)
    if (!c.type.empty() && c.type[0] == 1 && whole[c.at[0]] >= 2) {
      if (!damagedInterview) damagedInterview = &c;
      else if (c.page != damagedInterview->page) soundInterview = &c;
    }
  ASSERT_TRUE(damagedInterview && soundInterview);
  // The same in the biggest loop: two turns of one number, of two
  // interviews with one-byte keys, on different pages.
  const auto turnCells = CellsOf(whole, pagesOf(biggest, "leaf"));
  const CellValues* damagedTurn = nullptr;
  const CellValues* soundTurn = nullptr;
  auto turnKey = [&](const CellValues& c) { return c.type.size() > 1 && c.type[0] == 1 && c.type[1] == 1; };
  for (const auto& a : turnCells) {
    if (!turnKey(a) || whole[a.at[0]] < 2) continue;
    for (const auto& b : turnCells)
      if (turnKey(b) && b.page != a.page && whole[b.at[1]] == whole[a.at[1]] && whole[b.at[0]] != whole[a.at[0]] &&
          whole[b.at[0]] >= 2) {
        damagedTurn = &a;
        soundTurn = &b;
        break;
      }
    if (damagedTurn) break;
  }
  ASSERT_TRUE(damagedTurn && soundTurn);
  // A text of the biggest loop's, one of whose ASCII letters will read as a
  // Windows byte.
  std::size_t textAt = 0, textColumn = 0;
  std::string recodedText;  // the text as the repair keeps it
  for (const auto& c : turnCells) {
    for (std::size_t k = 0; k < c.type.size() && !textAt; ++k)
      if (c.type[k] >= 19 && c.type[k] % 2 == 1 && std::isalpha(static_cast<unsigned char>(whole[c.at[k] + 2]))) {
        textAt = c.at[k] + 2;
        textColumn = k;
        recodedText = whole.substr(c.at[k], (c.type[k] - 13) / 2).replace(2, 1, "\xC3\xA9");
      }
    if (textAt) break;
  }
  ASSERT_GT(textAt, 0u);
  auto keyOf = [&](const CellValues& c) { return std::to_string(static_cast<int>(whole[c.at[0]])); };
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    bool refusesARow = false;
    // One record refused in this table, named by this interview; the
    // sound record of the key it claimed keeps the sample's values.
    std::string refusedIn = {}, named = {}, soundKey = {};
    bool recodes = false, moves = false;
    // Without the first page's tree the table list and the catalogue are
    // both out of reach: the repair is refused, naming the table list.
    bool refused = false;
  };
  const std::vector<Case> cases = {
      {"a row number above the table's last", [&](std::string& b) { SetTwoByteRowid(b, cells[mid].at, 16383); }},
      {"a row number below the previous cell's",
       [&](std::string& b) { SetTwoByteRowid(b, cells[mid].at, cells.front().rowid - 50); }},
      {"a row number equal to a neighbour's",
       [&](std::string& b) { SetTwoByteRowid(b, cells[mid].at, cells[mid - 1].rowid); }, false, {}, {}, {}, false,
       true},
      {"an interview's key set to another's",
       [&](std::string& b) { b[damagedInterview->at[0]] = whole[soundInterview->at[0]]; }, false,
       "NUV Reponse1", keyOf(*damagedInterview), "Cle1=" + keyOf(*soundInterview)},
      {"a loop turn's key set to another interview's",
       [&](std::string& b) { b[damagedTurn->at[0]] = whole[soundTurn->at[0]]; }, false, biggest,
       keyOf(*damagedTurn),
       "Cle1=" + keyOf(*soundTurn) + " AND Cle2=" + std::to_string(static_cast<int>(whole[soundTurn->at[1]]))},
      {"the interview table's root: a child pointer sent to a loop table's leaf",
       [&](std::string& b) {
         const std::size_t base = static_cast<std::size_t>(root["NUV Reponse1"] - 1) * kPage;
         const std::size_t cell = base + static_cast<std::size_t>(Be16(b, base + 12));
         const std::uint32_t to = static_cast<std::uint32_t>(leaf);
         for (int k = 0; k < 4; ++k) b[cell + k] = static_cast<char>(to >> (24 - 8 * k));
       }},
      {"a table's statement with one byte changed",
       [&](std::string& b) {
         const std::size_t at = b.find("CREATE TABLE \"" + biggest + "\"");
         ASSERT_NE(at, std::string::npos);
         b[b.find("BETWEEN", at) + 6] = 'M';
       }},
      {"a text that is not UTF-8", [&](std::string& b) { b[textAt] = '\xE9'; }, false, {}, {}, {}, true},
      {"garbled cell pointers",
       [&](std::string& b) {
         for (int i = 0; i < 6; ++i) b[static_cast<std::size_t>(leaf - 1) * kPage + 8 + 2 * mid + i] ^= 0x5A;
       }},
      {"a blob in an integer column", [&](std::string&) {}, true},
      {"a page cut off", [&](std::string& b) { b.resize(b.size() - kPage / 2); }},
      {"the interview table's root randomised", [&](std::string& b) { randomise(b, root["NUV Reponse1"]); }},
      {"the interview table's root zeroed",
       [&](std::string& b) {
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(root["NUV Reponse1"] - 1) * kPage, kPage, '\0');
       }},
      {"an interior page of a loop table", [&](std::string& b) { randomise(b, pagesOf(loopTable, "internal")[0]); }},
      {"an index page", [&](std::string& b) { randomise(b, pagesOf(index, "leaf")[0]); }},
      {"the catalogue", [&](std::string& b) { randomise(b, pagesOf("__jet_field", "leaf")[0]); }},
      {"the file cut at a third", [&](std::string& b) { b.resize(b.size() / 3); }},
  };
  // Each page of the table list randomised, and zeroed (the first page
  // past the file's header).
  std::vector<Case> all = cases;
  std::vector<std::string> names;
  for (const auto* type : {"leaf", "internal", "overflow"})
    for (const int page : pagesOf("sqlite_schema", type))
      for (const bool zero : {false, true}) names.push_back(std::string("the table list's ") + type + " page " +
                                                            std::to_string(page) + (zero ? " zeroed" : " randomised"));
  std::size_t named = 0;
  for (const auto* type : {"leaf", "internal", "overflow"})
    for (const int page : pagesOf("sqlite_schema", type))
      for (const bool zero : {false, true})
        all.push_back({names[named++].c_str(),
                       [&, page, zero](std::string& b) {
                         const std::size_t from = static_cast<std::size_t>(page - 1) * kPage + (page == 1 ? 100 : 0);
                         for (std::size_t i = from; i < static_cast<std::size_t>(page) * kPage; ++i)
                           b[i] = zero ? '\0' : static_cast<char>(rng());
                       },
                       false, {}, {}, {}, false, false, page == 1});
  int n = 0;
  for (const auto& c : all) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("case" + std::to_string(++n) + ".qes");
    std::string bytes = whole;
    c.damage(bytes);
    PutBytes(path, bytes);
    if (c.refusesARow) {
      // Written past the rules, as a damaged value reads.
      Plain p(sample);
      const auto col = p.Column("SELECT name FROM pragma_table_info('" + biggest + "') WHERE type='INTEGER' AND name LIKE '%;%' LIMIT 1");
      ASSERT_EQ(col.size(), 1u);
      sqlite3* w = nullptr;
      sqlite3_open(path.c_str(), &w);
      sqlite3_exec(w, ("PRAGMA ignore_check_constraints=1; UPDATE " + Quote(biggest) + " SET " + Quote(col[0]) +
                       "=x'00ff' WHERE rowid=" + std::to_string(cells[mid].rowid))
                          .c_str(),
                   nullptr, nullptr, nullptr);
      sqlite3_close(w);
      EXPECT_NE(Shell(path, "PRAGMA integrity_check").find("CHECK constraint failed in " + biggest),
                std::string::npos);
      EXPECT_NE(platform::jet::Database::CheckIntegrity(path), "");
    }
    const std::string damaged = FileBytes(path);
    const Rows readable = ReadEachRowid(path, last);
    std::vector<std::string> argv{"NuvraTools", path, "compact"};
    std::ostringstream out;
    nuvratools::RunBatchCommand(argv, nuvratools::StandardBatchOperations(), out);
    const std::string messages = out.str();
    const std::string kept = dir.File("case" + std::to_string(n) + ".endommage.qes");
    if (c.refused) {
      EXPECT_FALSE(fs::exists(kept)) << messages;
      EXPECT_NE(messages.find("liste des tables"), std::string::npos) << messages;
      EXPECT_EQ(FileBytes(path), damaged);
      continue;
    }
    ASSERT_TRUE(fs::exists(kept)) << messages;
    EXPECT_EQ(FileBytes(kept), damaged);
    EXPECT_NE(messages.find(kept), std::string::npos) << messages;
    EXPECT_EQ(Shell(path, "PRAGMA integrity_check"), "ok") << messages;
    const Rows now = ReadAll(path, tables);
    const auto python = PythonCounts(path, tables);
    const auto layout = LayoutOf(sample, tables);
    for (const auto& [table, rows] : readable) {
      if (table == "__jet_table") continue;  // its counters are stored again by the compaction
      if (table == "__jet_field" || table == "__jet_index" || table == "__jet_db") {
        EXPECT_EQ(Described(path, table, path), Described(sample, table, path)) << table;
        continue;
      }
      const auto& have = now.count(table) ? now.at(table) : std::multiset<std::string>{};
      const std::size_t missing = CheckByValue(path, damaged, layout, table, rows, have).size();
      if ((c.refusesARow && table == biggest) || table == c.refusedIn) {
        EXPECT_EQ(missing, 1u) << table;
        EXPECT_NE(messages.find(table == biggest ? biggest : std::string("NUV Reponse1")), std::string::npos)
            << messages;
      } else {
        EXPECT_EQ(missing, 0u) << table << ": " << missing << " records were not kept; " << messages;
      }
      if (now.count(table)) EXPECT_EQ(python.count(table) ? python.at(table) : -1, static_cast<std::int64_t>(have.size())) << table;
    }
    // (A loss the message cannot count names no interview: there is
    // nothing to hold the export to.)
    if (oracles && messages.find("lignes perdues non comptées") == std::string::npos) {
      // The SPSS export after the repair, read by PSPP and by R: every
      // interview the message does not name reads as in the undamaged
      // sample's (a text read as Windows-1252 aside).
      const SavRead repaired = ReadSavExport(path, dir.File("repaired"));
      ASSERT_TRUE(repaired.why.empty()) << repaired.why;
      const auto named = NamedInterviews(messages);
      for (auto [reader, before, after] : {std::tuple{"PSPP", &sound.pspp, &repaired.pspp},
                                           std::tuple{"R", &sound.r, &repaired.r}}) {
        std::vector<std::string> differ;
        for (const auto& [id, record] : *before) {
          if (named.count(id)) continue;
          const auto now = after->find(id);
          if (now == after->end() || now->second != record) differ.push_back(id);
        }
        EXPECT_LE(differ.size(), c.recodes ? 1u : 0u)
            << reader << ": interview " << (differ.empty() ? "" : differ.front()) << " differs, not named; "
            << messages;
      }
    }
    if (c.refusesARow && std::system("command -v pspp-convert >/dev/null 2>&1 && command -v Rscript >/dev/null 2>&1") == 0) {
      // The SPSS export after the repair: PSPP and R read every interview.
      const std::string sav = dir.File("refused.sav"), csv = dir.File("refused.csv");
      std::vector<std::string> exportArgs{"NuvraTools", path, "exportsav", "datafile:" + sav, "completes", "incompletes"};
      std::ostringstream exportOut;
      nuvratools::RunBatchCommand(exportArgs, nuvratools::StandardBatchOperations(), exportOut);
      ASSERT_TRUE(fs::exists(sav)) << exportOut.str();
      ASSERT_EQ(std::system(("pspp-convert '" + sav + "' '" + csv + "' >/dev/null 2>&1").c_str()), 0);
      std::ifstream lines(csv);
      int cases = -1;
      for (std::string line; std::getline(lines, line);) ++cases;
      EXPECT_EQ(cases, 500);
      std::string r;
      if (FILE* p = ::popen(("Rscript -e 'cat(nrow(foreign::read.spss(\"" + sav +
                             "\", to.data.frame = TRUE)))' 2>/dev/null").c_str(), "r")) {
        char buf[64];
        for (std::size_t k; (k = std::fread(buf, 1, sizeof buf, p)) > 0;) r.append(buf, k);
        ::pclose(p);
      }
      EXPECT_EQ(r, "500");
    }
    if (!c.named.empty()) {
      // The refused record's interview is named, as the damaged file's
      // index knows it; the sound record of the key keeps its values.
      EXPECT_NE(messages.find("interviews " + c.named), std::string::npos) << messages;
      Plain before(sample), after(path);
      const std::string q = "SELECT * FROM " + Quote(c.refusedIn) + " WHERE " + c.soundKey;
      auto one = [&](Plain& p) {
        sqlite3_stmt* s = nullptr;
        std::string row;
        sqlite3_prepare_v2(p.db, q.c_str(), -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW) row = RowText(s, 0);
        sqlite3_finalize(s);
        return row;
      };
      EXPECT_FALSE(one(before).empty());
      EXPECT_EQ(one(after), one(before)) << c.soundKey;
    }
    if (c.recodes) {
      EXPECT_NE(messages.find("Windows-1252"), std::string::npos) << messages;
      Plain p(path);
      const auto column = p.Column("SELECT name FROM pragma_table_info('" + biggest + "') WHERE cid=" +
                                   std::to_string(textColumn));
      ASSERT_EQ(column.size(), 1u);
      const auto texts = p.Column("SELECT " + Quote(column[0]) + " FROM " + Quote(biggest));
      EXPECT_EQ(std::count(texts.begin(), texts.end(), recodedText), 1) << recodedText;
    }
    if (c.moves) EXPECT_NE(messages.find("déplacé"), std::string::npos) << messages;
    if (std::string(c.name).find("interview table's root") != std::string::npos)
      EXPECT_EQ(now.count("NUV Reponse1") ? now.at("NUV Reponse1").size() : 0u, 500u) << messages;
  }
}
