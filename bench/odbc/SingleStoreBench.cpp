// Writing and reading N interviews (default 10,000) of the test survey
// through the field survey store and the live-survey store over the SQLite ODBC driver, with open
// answers enciphered or clear. Prints seconds and interviews/s.
#include "BenchSize.h"
#include "nuvcmn/Encryption.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using nuvtest::SurveyIds;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Makes interview n with four answers that depend on n alone, so every store is given the same
// data.
CMasqueSaisie Interview(CQuestionnaire& q, int n) {
  CMasqueSaisie m(&q);
  m.Creer(n);
  CMasqueSaisie::ErrorPtr e;
  const CQuestion* single;
  q.FindQuestionById(SurveyIds::kSingle, single);
  // Goes round the responses in turn: with 3 responses, interview 7 takes the one at index 1.
  m.StockerReponseModalite(m.FindResponse(SurveyIds::kSingle, {}), false,
                           {single->GetModalite(n % single->GetNbreModalite()).GetCode()}, e);
  m.StockerReponseNumerique(m.FindResponse(SurveyIds::kNumber, {}), std::to_string(n % 90), true, e);
  m.StockerReponseOuverte(m.FindResponse(SurveyIds::kOpen, {}), "réponse ouverte " + std::to_string(n), true, e);
  m.StockerReponseDate(m.FindResponse(SurveyIds::kDate, {}), "2024-02-29 13:05:09", true, e);
  // Marks the four answers as stored once all of them are filled in.
  for (int id : {SurveyIds::kSingle, SurveyIds::kNumber, SurveyIds::kOpen, SurveyIds::kDate})
    m.GetAdrReponse(m.FindResponse(id, {}))->SetState(CReponse::kStored);
  return m;
}

// Runs one store through the same steps: optional keys, opening, untimed preparation, timed
// writes, timed reads. Any failure prints the store's last error and ends the program, so a
// printed line stands for a complete run.
template <class Store>
void Run(const char* label, Store& store, CQuestionnaire& q, long count, bool keyed) {
  if (keyed) {
    std::string priv, pub, sealed;
    CEncryptionKey::GeneratePublicPrivateKeyPairRSA(priv, pub, true);
    // A 32-byte key is sealed with a fresh public key; the key object then receives the sealed
    // bytes along with the private key that opens them.
    CEncryptionKey::EncryptWithPublicKey(pub, std::string(32, '\x42'), sealed);
    auto key = std::make_shared<CEncryptionKey>(reinterpret_cast<const std::uint8_t*>(sealed.data()), sealed.size(), priv);
    // Only CDBStructureSingle takes keys here. The compile-time test drops the call for the other
    // store type, so that type need not have the method. The keys are set before the store is
    // opened.
    if constexpr (std::is_same_v<Store, CDBStructureSingle>) store.SetEncryptionKeys(key, key);
  }
  if (!store.Open(false) || !store.VerifyResponseStructure(q)) {
    std::fprintf(stderr, "%s\n", store.GetLastError().c_str());
    std::exit(1);
  }
  std::vector<CMasqueSaisie> interviews;
  // All interviews are built before the clock starts, so the write time covers the store alone.
  for (long i = 0; i < count; ++i) interviews.push_back(Interview(q, static_cast<int>(i)));
  auto t0 = Clock::now();
  for (long i = 0; i < count; ++i) {
    std::int32_t id = 0;
    if (!store.WriteMasque(q, interviews[static_cast<std::size_t>(i)], id, static_cast<int>(i), 1, true, false)) {
      std::fprintf(stderr, "%s\n", store.GetLastError().c_str());
      std::exit(1);
    }
  }
  double write = Seconds(t0);
  t0 = Clock::now();
  CMasqueSaisie back(&q);
  // Reads by identifier from 1 to count, which relies on a new store numbering its interviews from
  // 1. Each run therefore needs a database file of its own.
  for (long i = 1; i <= count; ++i)
    if (!store.ReadMasque(back, static_cast<std::int32_t>(i), false)) {
      std::fprintf(stderr, "%s\n", store.GetLastError().c_str());
      std::exit(1);
    }
  double read = Seconds(t0);
  std::printf("%-22s write %ld in %7.3f s (%8.0f/s)   read in %7.3f s (%8.0f/s)\n", label, count, write, count / write,
              read, count / read);
}

}  // namespace

int main(int argc, char** argv) {
  long count = nuvbench::TakeSize(argc, argv, 10000);
  const char* driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
  if (!std::filesystem::exists(driver)) {
    std::printf("skipped: the SQLite ODBC driver is not installed\n");
    return 0;
  }
  // The final slash matters: the connection text ends with this folder, and each store's file name
  // is appended directly to it.
  std::string dir = "/tmp/nuv_bench_single_" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "odbcinst.ini") << "[NuvSQLite]\nDriver=" << driver << "\n";
  // Points the driver manager at the private driver file; this has to come before any store
  // connects.
  setenv("ODBCSYSINI", dir.c_str(), 1);
  setenv("ODBCINSTINI", "odbcinst.ini", 1);
  auto q = nuvtest::MakeSurvey();
  // SyncPragma=NORMAL: the SQLite driver's own setting, as a server's log would commit.
  const std::string text = "Driver=NuvSQLite;SyncPragma=NORMAL;Database=" + dir;
  CDBStructureAdo field(text + "field.db");
  field.SetSurveyId(7);
  Run("kind 1 (tables)", field, *q, count, false);
  // Same store type and survey number in two files, so the two runs differ by the encryption keys
  // alone.
  CDBStructureSingle clear(text + "clear.db", 7), keyed(text + "keyed.db", 7);
  Run("kind 3, clear", clear, *q, count, false);
  Run("kind 3, enciphered", keyed, *q, count, true);
  std::filesystem::remove_all(dir);
  return 0;
}
