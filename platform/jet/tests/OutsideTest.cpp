// Real Jet files made by other programs, read through mdbtools.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#if defined(NUV_ASAN)
#include <sanitizer/allocator_interface.h>
#endif

#include "platform/jet/Database.h"
#include "platform/jet/tests/JetFixtures.h"

using namespace platform::jet;
using namespace jettest;

namespace {
std::string FixtureOrSkip(const std::string& name) {
  std::string path = JetFixture(name);
  if (!std::filesystem::exists(path)) return {};
  return path;
}
}  // namespace

#define NEED_FIXTURE(var, name)                                                              \
  std::string var = FixtureOrSkip(name);                                                     \
  if (var.empty())                                                                           \
    FAIL() << "Jet fixture " << JetFixture(name)                                             \
           << " is absent (NUV_SHARED_DIR/fixtures/jet/, set by ctest)";

TEST(JetOutside, Jet3NorthwindTablesQueriesFieldsAndRows) {
  NEED_FIXTURE(path, "nwind.mdb");
  ASSERT_TRUE(Database::IsJetFile(path));
  Database db = Database::Open(path);
  EXPECT_TRUE(db.IsOutsideJet());
  EXPECT_TRUE(db.IsReadOnly());
  EXPECT_EQ(db.CreationOptions(), dbVersion30);
  auto tables = db.TableNames();
  for (const char* t : {"Customers", "Orders", "Order Details", "Products", "Employees", "Umsätze"})
    EXPECT_NE(std::find(tables.begin(), tables.end(), t), tables.end()) << t;
  auto all = db.TableNames(true);
  EXPECT_NE(std::find(all.begin(), all.end(), "MSysObjects"), all.end());  // system tables listed (31.103)
  auto queries = db.QueryNames();
  EXPECT_NE(std::find(queries.begin(), queries.end(), "Invoices"), queries.end());
  TableDef customers = db.GetTableDef("Customers");
  ASSERT_NE(customers.FindField("CompanyName"), nullptr);
  EXPECT_EQ(customers.FindField("CompanyName")->type, FieldType::Text);
  EXPECT_EQ(customers.FindField("CompanyName")->size, 40);
  TableDef orders = db.GetTableDef("Orders");
  EXPECT_TRUE(orders.FindField("OrderID")->IsAutoIncrement());
  EXPECT_EQ(orders.FindField("OrderDate")->type, FieldType::Date);
  EXPECT_EQ(orders.FindField("Freight")->type, FieldType::Currency);
  Recordset rs = db.OpenRecordset("Customers");
  EXPECT_EQ(rs.RecordCount(), 91);
  rs.SetIndex("PrimaryKey");
  ASSERT_TRUE(rs.SeekKeys("=", "ALFKI"));
  EXPECT_EQ(rs.GetField("CompanyName").AsText(), "Alfreds Futterkiste");
  // The selects the importers run (32.201): DISTINCTROW with GROUP BY, [q].*.
  Recordset g = db.OpenRecordset("SELECT DISTINCTROW [Customers].[Country] FROM [Customers] GROUP BY [Customers].[Country]",
                                 dbOpenSnapshot);
  EXPECT_EQ(g.RecordCount(), 21);
  Recordset j = db.OpenRecordset(
      "SELECT Count([Orders].[OrderID]) FROM [Customers] INNER JOIN [Orders] ON [Customers].CustomerID = "
      "[Orders].CustomerID WHERE [Customers].[Country] = 'Germany'");
  EXPECT_GT(j.GetField(0).AsLong(), 100);
  Recordset o = db.OpenRecordset("SELECT OrderDate FROM Orders WHERE OrderID = 10248");
  EXPECT_EQ(o.GetField(0).Type(), VarType::Date);
  EXPECT_EQ(o.GetField(0).ToText().substr(0, 4), "1994");
}

TEST(JetOutside, WritesFailClearlyAndAConversionCopiesIntoOurFormat) {
  NEED_FIXTURE(path, "nwind.mdb");
  nuvtest::CTempFolder dir;
  Database db = Database::Open(path, false);  // whatever the flag says
  try {
    db.Execute("DELETE FROM Customers");
    ADD_FAILURE();
  } catch (const JetError& e) {
    EXPECT_EQ(e.Number(), err::ReadOnly);
    EXPECT_NE(e.Description().find("read-only"), std::string::npos);
    EXPECT_NE(e.Description().find("convert"), std::string::npos);
  }
  Recordset rs = db.OpenRecordset("Customers");
  EXPECT_JET_ERROR(rs.AddNew(), err::ReadOnly);
  EXPECT_JET_ERROR(rs.Edit(), err::ReadOnly);
  EXPECT_JET_ERROR(db.AddField("Customers", FieldDef("IsLevelLink", FieldType::Boolean)), err::ReadOnly);
  std::string copy = dir.File("nwind-converted.mdb");
  db.ConvertTo(copy);
  Database own = Database::Open(copy);
  EXPECT_FALSE(own.IsOutsideJet());
  EXPECT_FALSE(own.IsReadOnly());
  own.AddField("Customers", FieldDef("IsLevelLink", FieldType::Boolean));
  EXPECT_EQ(own.Execute("UPDATE Customers SET IsLevelLink = True WHERE Country = 'France'"), 11);
  EXPECT_EQ(own.OpenRecordset("Customers").RecordCount(), 91);
}

TEST(JetOutside, Jet4DatesAndAccess2007File) {
  NEED_FIXTURE(jet4, "DateTestDatabase.mdb");
  Database d = Database::Open(jet4);
  EXPECT_EQ(d.CreationOptions(), dbVersion40);
  TableDef t = d.GetTableDef("DateTest");
  EXPECT_EQ(t.FindField("DateTimeCol")->type, FieldType::Date);
  EXPECT_EQ(t.FindField("ShortTextCol")->size, 255);
  Recordset rs = d.OpenRecordset("SELECT * FROM DateTest", dbOpenSnapshot);
  ASSERT_GT(rs.RecordCount(), 0);
  EXPECT_EQ(rs.GetField("DateTimeCol").Type(), VarType::Date);

  NEED_FIXTURE(accdb, "ASampleDatabase.accdb");
  Database a = Database::Open(accdb);
  auto tables = a.TableNames();
  EXPECT_NE(std::find(tables.begin(), tables.end(), "Asset Items"), tables.end());
  Recordset items = a.OpenRecordset("Asset Items");
  EXPECT_GT(items.FieldCount(), 3);
  Database viaAdo = Database::OpenConnection("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + accdb +
                                             ";Persist Security Info=False;");
  EXPECT_TRUE(viaAdo.IsOutsideJet());
}

TEST(JetOutside, SavedSelectQueriesReadTheirRows) {
  NEED_FIXTURE(path, "nwind.mdb");
  Database db = Database::Open(path);
  std::string sql = db.QuerySql("Current Product List");
  EXPECT_NE(sql.find("FROM [Products] AS [Product List]"), std::string::npos) << sql;
  // 32.201: the rows of a query through "SELECT DISTINCTROW [q].* FROM [q]".
  Recordset q = db.OpenRecordset("SELECT DISTINCTROW [Current Product List].* FROM [Current Product List]", dbOpenSnapshot);
  Recordset active = db.OpenRecordset("SELECT Count(*) FROM Products WHERE Discontinued = False");
  EXPECT_EQ(q.RecordCount(), active.GetField(0).AsLong());
  EXPECT_GT(q.RecordCount(), 0);
  Recordset byName = db.OpenRecordset("Products Above Average Price");  // a dynaset on a query (31.130)
  EXPECT_GT(byName.RecordCount(), 0);
  EXPECT_JET_ERROR(db.OpenRecordset("Current Product List", dbOpenTable), 3219);
}

namespace {

std::map<std::string, long> RowCounts(Database& db) {
  std::map<std::string, long> out;
  for (auto& t : db.TableNames()) out[t] = db.OpenRecordset("SELECT Count(*) FROM [" + t + "]").GetField(0).AsLong();
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

enum Outcome { Whole = 0, ClearError = 2, Subset = 3 };

// Opens the file in a child with memory and time caps; what it printed on
// stdout or stderr comes back in printed.
int OpenInChild(const std::string& path, const std::map<std::string, long>& expected, std::string& printed) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
#if !defined(NUV_ASAN)  // AddressSanitizer reserves far more address space
    rlimit mem{2u << 30, 2u << 30};
    ::setrlimit(RLIMIT_AS, &mem);
#endif
    ::alarm(20);
    try {
      Database db = Database::Open(path);
      ::_exit(RowCounts(db) == expected ? Whole : Subset);
    } catch (const JetError& e) {
      bool named = e.Description().find(path) != std::string::npos || e.Number() == err::UnrecognizedFormat;
      ::_exit(named ? ClearError : 4);
    } catch (...) {
      ::_exit(5);
    }
  }
  ::close(out[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) printed.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 100 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

// A file cut short or with flipped bytes gives all its data or a clear error
// naming it, never a part of it, a hang, a crash or text on the streams.
TEST(JetOutside, DamagedFilesGiveAllTheirDataOrAClearError) {
  NEED_FIXTURE(path, "nwind.mdb");
  std::map<std::string, long> expected;
  {
    Database db = Database::Open(path);
    expected = RowCounts(db);
  }
  ASSERT_EQ(expected.size(), 9u);
  nuvtest::CTempFolder dir;
  std::string bytes = ReadAll(path);
  std::string damaged = dir.File("damaged.mdb");
  for (std::size_t cut : {std::size_t(1536 * 1024), std::size_t(64 * 1024)}) {
    ASSERT_LT(cut, bytes.size());
    WriteAll(damaged, bytes.substr(0, cut));
    std::string printed;
    EXPECT_EQ(OpenInChild(damaged, expected, printed), ClearError) << "cut at " << cut;
    EXPECT_EQ(printed, "") << "cut at " << cut;
    try {
      Database::Compact(damaged, dir.File("out.qes"));
      ADD_FAILURE() << "a damaged file was compacted";
    } catch (const JetError& e) {
      EXPECT_NE(e.Description().find(damaged), std::string::npos) << e.Description();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.qes")));
  }
  const char* env = std::getenv("NUV_SEEDS");
  int seeds = env ? std::max(1, std::atoi(env)) : 6;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    std::string copy = bytes;
    for (int k = 0; k < 16; ++k) copy[rng() % copy.size()] ^= static_cast<char>(1u << (rng() % 8));
    WriteAll(damaged, copy);
    std::string printed;
    int outcome = OpenInChild(damaged, expected, printed);
    EXPECT_TRUE(outcome == Whole || outcome == ClearError) << "seed " << seed << ": outcome " << outcome;
    EXPECT_EQ(printed, "") << "seed " << seed;
  }
}

TEST(JetOutside, SavedQueriesKeepTopAndDistinctRowOrFailByName) {
  NEED_FIXTURE(path, "nwind.mdb");
  Database db = Database::Open(path);
  EXPECT_EQ(db.OpenRecordset("Ten Most Expensive Products").RecordCount(), 10);
  long customers = db.OpenRecordset(
                         "SELECT Count(*) FROM (SELECT DISTINCT Customers.CustomerID FROM Customers INNER JOIN Orders ON "
                         "Customers.CustomerID = Orders.CustomerID WHERE Orders.OrderDate Between #1/1/95# And "
                         "#12/31/95#)")
                       .GetField(0)
                       .AsLong();
  EXPECT_EQ(db.OpenRecordset("Quarterly Orders").RecordCount(), customers);
  try {
    db.OpenRecordset("Quarterly Orders by Product");
    ADD_FAILURE() << "a crosstab query gave rows";
  } catch (const JetError& e) {
    EXPECT_NE(e.Description().find("Quarterly Orders by Product"), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find("crosstab"), std::string::npos) << e.Description();
  }
  EXPECT_JET_ERROR(db.OpenRecordset("Employee Sales by Country"), err::TooFewParameters);
}

// Rows are read on a table's first use: a file whose rows are damaged in one
// table still lists every table and field, gives the others whole, and names
// file and table when the damaged one is used, each time.
TEST(JetOutside, RowsAreReadOnFirstUseAndADamagedTableIsNamedWhenUsed) {
  NEED_FIXTURE(path, "nwind.mdb");
  std::map<std::string, long> expected;
  {
    Database db = Database::Open(path);
    expected = RowCounts(db);
  }
  nuvtest::CTempFolder dir;
  std::string damaged = dir.File("cut.mdb");
  WriteAll(damaged, ReadAll(path).substr(0, 1536 * 1024));
  Database db = Database::Open(damaged);
  ASSERT_EQ(db.TableNames().size(), expected.size());
  int whole = 0, named = 0;
  for (auto& t : db.TableNames()) {
    EXPECT_FALSE(db.GetTableDef(t).fields.empty()) << t;
    for (int use = 0; use < 2; ++use) {
      try {
        Recordset rs = use == 0 ? db.OpenRecordset(t, dbOpenTable) : db.OpenRecordset("SELECT * FROM [" + t + "]");
        if (use == 0) {
          EXPECT_EQ(rs.RecordCount(), expected[t]) << t;
          ++whole;
        }
      } catch (const JetError& e) {
        EXPECT_NE(e.Description().find(damaged), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find(t), std::string::npos) << e.Description();
        if (use == 1) ++named;
      }
    }
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(named, 0);
  EXPECT_THROW(db.ConvertTo(dir.File("copy.qes")), JetError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("copy.qes")));
}

namespace {

// The pages of an outside file's catalogue: MSysObjects' definition (page 2)
// and its data pages (type 1 pages whose owner is page 2).
struct CatalogueRegion {
  std::size_t pageSize = 0;
  std::vector<std::size_t> pages;
  std::size_t End() const { return pages.empty() ? 0 : (pages.back() + 1) * pageSize; }
};

CatalogueRegion FindCatalogue(const std::string& bytes) {
  CatalogueRegion r;
  r.pageSize = bytes.size() > 0x14 && bytes[0x14] == 0 ? 2048 : 4096;
  r.pages.push_back(2);
  for (std::size_t p = 3; (p + 1) * r.pageSize <= bytes.size(); ++p) {
    const auto* page = reinterpret_cast<const unsigned char*>(bytes.data() + p * r.pageSize);
    std::uint32_t owner =
        page[4] | (page[5] << 8) | (page[6] << 16) | (std::uint32_t(page[7]) << 24);
    if (page[0] == 1 && page[1] == 1 && owner == 2) r.pages.push_back(p);
  }
  return r;
}

// One damaged copy: cut at `cut` bytes, or one byte changed by `mask`.
struct DamagedCopy {
  std::string what;
  std::size_t cut = 0, at = 0;
  char mask = 0;
  std::string Apply(const std::string& bytes) const {
    if (cut) return bytes.substr(0, cut);
    std::string copy = bytes;
    copy[at] ^= mask;
    return copy;
  }
};

// Every cut at a 4 KB boundary up to the end of the catalogue, a flipped
// byte in each 4 KB block of that region, and flips spread over each page of
// the catalogue itself (NUV_JET_SCAN_WHOLE=1: over the whole file;
// NUV_JET_SCAN_SEED: other flips).
std::vector<DamagedCopy> CatalogueDamage(const std::string& bytes) {
  CatalogueRegion region = FindCatalogue(bytes);
  std::vector<DamagedCopy> out;
  std::size_t end =
      std::getenv("NUV_JET_SCAN_WHOLE") ? bytes.size() : std::min(bytes.size(), region.End());
  for (std::size_t cut = 4096; cut <= end; cut += 4096)
    out.push_back({"cut at " + std::to_string(cut), cut});
  const char* seed = std::getenv("NUV_JET_SCAN_SEED");
  std::mt19937 rng(seed ? static_cast<std::uint32_t>(std::atoi(seed)) : 66u);
  for (std::size_t block = 0; block < end; block += 4096) {
    std::size_t at = block + rng() % std::min<std::size_t>(4096, end - block);
    out.push_back({"flip at " + std::to_string(at), 0, at, static_cast<char>(1u << (rng() % 8))});
  }
  for (std::size_t page : region.pages) {
    for (std::size_t k = 0; k < 24; ++k) {
      std::size_t at =
          page * region.pageSize + (k < 8 ? k * 4 + rng() % 4 : rng() % region.pageSize);
      out.push_back({"catalogue page " + std::to_string(page) + " flip at " + std::to_string(at), 0,
                     at, static_cast<char>(0xff)});
    }
  }
  return out;
}

// The row counts of the tables, in order: a byte flipped inside a table's
// name gives the table under the changed name (as Jet would show it), still
// with all its rows.
std::vector<long> Counts(const std::map<std::string, long>& tables) {
  std::vector<long> out;
  for (auto& [t, n] : tables) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

// Opens the file in a child (1 GB of address space, 20 s) and reads every
// table whole: 0 every row of every table as in the intact file, 2 a clear
// error naming the file, 3 a part passed for the whole.
pid_t StartCheck(const std::string& path, const std::map<std::string, long>& expected) {
#if defined(NUV_ASAN)
  // The freed memory AddressSanitizer holds back goes to the system first:
  // otherwise each child copies those pages as it reuses them.
  __sanitizer_purge_allocator();
#endif
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::dup2(null, 2);
#if !defined(NUV_ASAN)
  rlimit mem{1u << 30, 1u << 30};
  ::setrlimit(RLIMIT_AS, &mem);
#endif
  ::alarm(20);
  try {
    Database db = Database::Open(path);
    ::_exit(Counts(RowCounts(db)) == Counts(expected) ? Whole : Subset);
  } catch (const JetError& e) {
    bool named = e.Description().find(path) != std::string::npos;
    ::_exit(named ? ClearError : 4);
  } catch (...) {
    ::_exit(5);
  }
}

}  // namespace

// Damage over the catalogue of each outside fixture: every copy gives all
// its tables whole or a clear error naming it, under 1 GB and a time cap.
TEST(JetOutside, DamagedCataloguesGiveAllTheirDataOrAClearError) {
  nuvtest::CTempFolder dir;
  for (const char* name : {"DateTestDatabase.mdb", "ASampleDatabase.accdb", "nwind.mdb"}) {
    NEED_FIXTURE(path, name);
    std::map<std::string, long> expected;
    {
      Database db = Database::Open(path);
      expected = RowCounts(db);
    }
    std::string bytes = ReadAll(path);
    std::vector<DamagedCopy> copies = CatalogueDamage(bytes);
    std::map<int, int> outcomes;
    // Four children at a time.
    std::map<pid_t, std::pair<std::string, std::string>> running;  // pid -> what, file
    std::size_t next = 0;
    while (next < copies.size() || !running.empty()) {
      while (next < copies.size() && running.size() < 4) {
        std::string file =
            dir.File("damaged" + std::to_string(next % 8) + "-" + std::to_string(next) +
                     std::filesystem::path(name).extension().string());
        WriteAll(file, copies[next].Apply(bytes));
        running[StartCheck(file, expected)] = {copies[next].what, file};
        ++next;
      }
      int status = 0;
      pid_t done = ::wait(&status);
      ASSERT_GT(done, 0);
      auto it = running.find(done);
      ASSERT_NE(it, running.end());
      int outcome = WIFSIGNALED(status) ? 100 + WTERMSIG(status) : WEXITSTATUS(status);
      ++outcomes[outcome];
      EXPECT_TRUE(outcome == Whole || outcome == ClearError)
          << name << ", " << it->second.first << ": outcome " << outcome;
      std::filesystem::remove(it->second.second);
      running.erase(it);
    }
    std::string summary;
    for (auto& [o, n] : outcomes) summary += " " + std::to_string(o) + ":" + std::to_string(n);
    std::printf("%s: %zu damaged copies,%s\n", name, copies.size(), summary.c_str());
  }
}
