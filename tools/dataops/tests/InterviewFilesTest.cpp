// Interview files out and in: the file frame, the numbering, the readers'
// refusals, the data-file choice by seed and end, and an import that stops
// part-way leaving the survey as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "InvertedFixture.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

using namespace nuvratools;
namespace fs = std::filesystem;

namespace {

struct SSurvey {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
};

// The loop survey with other-specify answers as a .qes, with `count`
// random interviews of the given seeds (seed i+1 unless `sameSeed`); with
// `texts`, S has two typed other-specify texts and every other interview
// names one.
SSurvey MakeSurvey(const std::string& path, int count, bool sameSeed = false, bool texts = false) {
  SSurvey s;
  s.path = path;
  auto built = invtest::MakeLoopSurvey(0, true);
  {
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
    if (texts) {
      const CQuestion& q = built->GetQuestion(built->FindQuestionByShortcut("S"));
      std::vector<std::unique_ptr<CSemiOpen>> made;
      std::vector<CModalite*> rows;
      for (const char* text : {"Autre chose", "Rien de tout ça"}) {
        made.push_back(std::make_unique<CSemiOpen>(0, text));
        made.back()->SetShortCaption(1036, text);
        made.back()->m_questionId = q.GetCodeQuestion();
        rows.push_back(made.back().get());
      }
      EXPECT_TRUE(db.Open(false) && db.SaveSemiOpenResponses(rows, *built)) << db.GetLastError();
    }
  }
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(path));
  s.q->PreparerSaisie();
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  std::mt19937 rng(77);
  for (int i = 0; i < count; ++i) {
    CMasqueSaisie m(s.q.get());
    const std::int32_t seed = sameSeed ? 5 : 100001 + i;
    invtest::FillRandom(m, rng, seed);
    m.SetEndTime(45000.5);
    const CQuestion& so = s.q->GetQuestion(s.q->FindQuestionByShortcut("S"));
    if (texts && i % 2 == 0 && so.GetSemiOpenCount() == 2) {
      CReponse& r = *m.GetAdrReponse(m.TrouverCodeQuestion(so.GetCodeQuestion(), 2, 0));
      r.SetReponseAModalite(-so.GetSemiOpen(i / 2 % 2).GetId());
      r.SetState(CReponse::kAnswered);
    }
    std::int32_t id = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, seed, 1, m.IsCompleted(), false)) << db.GetLastError();
  }
  return s;
}

// Every interview's answers by seed, slot by slot.
std::map<std::int32_t, std::string> Stored(const SSurvey& s) {
  CDBStructure db(s.path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed));
  std::map<std::int32_t, std::string> out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(s.q.get());
    EXPECT_TRUE(db.ReadMasque(m, ids[i], false));
    std::string texts;
    for (int k = 0; k < m.GetNbreReponse(); ++k)
      for (const std::int32_t c : m.GetReponse(k).m_codes)
        if (c <= -11)
          for (const auto& so : s.q->GetQuestion(m.GetReponse(k).m_questionIndex).GetSemiOpens())
            if (so->GetId() == -c) texts += " " + so->GetShortCaption();
    out[seeds[i]] = std::to_string(completed[i]) + invtest::View(m) + texts;
  }
  return out;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  platform::files::ReadFile(path, bytes);
  return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class CCancelAfter : public IProgress {
 public:
  explicit CCancelAfter(int at) : m_at(at) {}
  void SetText(const std::string&) override {}
  void SetRange(int, int) override {}
  void SetPos(int position) override { m_pos = position; }
  bool IsCancelRequested() const override { return m_pos >= m_at; }

 private:
  int m_at, m_pos = 0;
};

}  // namespace

TEST(InterviewFiles, ExportThenImportGivesTheSameInterviews) {
  nuvtest::CTempFolder dir;
  SSurvey from = MakeSurvey(dir.File("from.qes"), 12, false, true);
  SSurvey into = MakeSurvey(dir.File("into.qes"), 0);
  const std::string folder = dir.File("xml");
  fs::create_directory(folder);
  CToolsData source(from.q.get(), from.path, 0);
  CMergeSurvey engine;
  std::string summary;
  ASSERT_TRUE(engine.ExportInterviewsToXml(source, folder, summary)) << engine.GetLastError();
  EXPECT_EQ(summary, "Export terminé. 12 interviews - 0 erreurs");
  const std::string bytes = ReadAll(folder + "/intvw100001.xml");
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
  EXPECT_TRUE(fs::exists(folder + "/ExportReport.txt"));

  CToolsData target(into.q.get(), into.path, 0);
  ASSERT_TRUE(engine.ImportXmlInterviews(target, folder, true, summary)) << engine.GetLastError();
  EXPECT_EQ(summary, "Importation terminée. 12 interview(s) - 0 erreur(s)");
  EXPECT_EQ(ReadAll(folder + "/ImportReport.txt"), summary);
  // The other-specify texts came along and were saved with the interviews.
  into.q = std::make_unique<CQuestionnaire>();
  ASSERT_TRUE(into.q->Read(into.path));
  into.q->PreparerSaisie();
  const auto got = Stored(into);
  EXPECT_EQ(got, Stored(from));
  EXPECT_NE(got.begin()->second.find("Autre chose"), std::string::npos);
}

// An export killed at random moments, or cancelled, leaves in its folder
// only files equal to those of a whole export, the report and temporaries.
TEST(InterviewFiles, AKilledOrCancelledExportLeavesWholeFilesOnly) {
  nuvtest::CTempFolder dir;
  SSurvey from = MakeSurvey(dir.File("from.qes"), 300);
  CToolsData source(from.q.get(), from.path, 0);
  auto exportTo = [&](const std::string& folder, IProgress* progress = nullptr) {
    fs::create_directory(folder);
    CMergeSurvey engine;
    engine.SetProgress(progress);
    std::string summary;
    return engine.ExportInterviewsToXml(source, folder, summary);
  };
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(exportTo(dir.File("whole")));
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::map<std::string, std::string> whole;
  for (const auto& e : fs::directory_iterator(dir.File("whole")))
    whole[e.path().filename().string()] = ReadAll(e.path().string());
  ASSERT_EQ(whole.size(), 301u);
  auto expectWholeFilesOnly = [&](const std::string& folder) {
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name == "ExportReport.txt") continue;
      if (name[0] == '.') {
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
        continue;
      }
      ASSERT_TRUE(whole.count(name)) << name;
      EXPECT_TRUE(ReadAll(e.path().string()) == whole[name]) << name << " is not whole";
    }
  };
  std::mt19937 rng(5);
  for (int round = 0; round < 8; ++round) {
    const std::string folder = dir.File("killed" + std::to_string(round));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(exportTo(folder) ? 0 : 1);
    usleep(static_cast<useconds_t>(rng() % static_cast<std::uint32_t>(took.count() + 1)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    SCOPED_TRACE("round " + std::to_string(round));
    if (fs::exists(folder)) expectWholeFilesOnly(folder);
  }
  CCancelAfter cancel(120);
  EXPECT_FALSE(exportTo(dir.File("cancelled"), &cancel));
  expectWholeFilesOnly(dir.File("cancelled"));
}

TEST(InterviewFiles, SharedSeedsNumberByPositionAndBadFoldersAreSaid) {
  nuvtest::CTempFolder dir;
  SSurvey s = MakeSurvey(dir.File("s.qes"), 3, true);
  CToolsData source(s.q.get(), s.path, 0);
  CMergeSurvey engine;
  std::string summary;
  fs::create_directory(dir.File("out"));
  ASSERT_TRUE(engine.ExportInterviewsToXml(source, dir.File("out"), summary));
  for (const char* name : {"intvw1.xml", "intvw2.xml", "intvw3.xml"})
    EXPECT_TRUE(fs::exists(dir.File("out/") + name));
  EXPECT_FALSE(fs::exists(dir.File("out/intvw5.xml")));
  // A folder that is not there: the reason is given, nothing else is written.
  EXPECT_FALSE(engine.ExportInterviewsToXml(source, dir.File("missing"), summary));
  EXPECT_NE(engine.GetLastError().find("ExportReport.txt"), std::string::npos)
      << engine.GetLastError();
  EXPECT_FALSE(engine.ImportXmlInterviews(source, dir.File("missing"), true, summary));
  EXPECT_FALSE(engine.GetLastError().empty());
  // No interview file at all: the data-file import says so and writes no report.
  fs::create_directory(dir.File("none"));
  EXPECT_FALSE(engine.ImportInterviewFiles(source, dir.File("none"), false, true, summary));
  EXPECT_EQ(engine.GetLastError(), "Aucun fichier interview trouvé");
  EXPECT_FALSE(fs::exists(dir.File("none/ImportReport.txt")));
  // The XML import of an empty folder still reports.
  ASSERT_TRUE(engine.ImportXmlInterviews(source, dir.File("none"), true, summary));
  EXPECT_EQ(summary, "Importation terminée. 0 interview(s) - 0 erreur(s)");
}

// Hostile and foreign files cost a line each and never an interview; the
// good file among them still comes in.
TEST(InterviewFiles, HostileXmlFilesEndInAnErrorLine) {
  nuvtest::CTempFolder dir;
  SSurvey from = MakeSurvey(dir.File("from.qes"), 1);
  SSurvey into = MakeSurvey(dir.File("into.qes"), 0);
  const std::string folder = dir.File("xml");
  fs::create_directory(folder);
  CToolsData source(from.q.get(), from.path, 0);
  CMergeSurvey engine;
  std::string summary;
  ASSERT_TRUE(engine.ExportInterviewsToXml(source, folder, summary));
  const std::string good = ReadAll(folder + "/intvw100001.xml");
  // The same document as UTF-8 without a signature is taken too.
  std::string doc;
  ASSERT_TRUE(CQuestionnaire::DecodeXMLFile(good, doc));
  WriteAll(folder + "/b_utf8.xml", doc);
  const struct {
    const char* name;
    std::string bytes;
  } hostile[] = {
      {"c_truncated.xml", good.substr(0, good.size() / 2)},
      {"d_deep.xml", std::string(200000, '<')},
      {"e_nested.xml",
       [] {
         std::string t;
         for (int i = 0; i < 50000; ++i) t += "<a>";
         return t;
       }()},
      {"f_utf16_no_signature.xml", good.substr(2)},
      {"g_not_interview.xml", "<?xml version=\"1.0\"?><Other/>"},
      {"h_bad_question.xml",
       "<Interview Seed=\"9\"><Answer Question=\"999999\" Codes=\"1\"/></Interview>"},
      {"i_huge_text.xml", "<Interview Seed=\"x" + std::string(3'000'000, '9') + "\"/>"},
      {"j_empty.xml", ""},
  };
  for (const auto& h : hostile) WriteAll(folder + "/" + h.name, h.bytes);
  CToolsData target(into.q.get(), into.path, 0);
  ASSERT_TRUE(engine.ImportXmlInterviews(target, folder, true, summary)) << engine.GetLastError();
  const std::string report = ReadAll(folder + "/ImportReport.txt");
  EXPECT_NE(report.find("Fichier XML invalide"), std::string::npos) << report;
  // The exported file, its UTF-8 copy, and the two documents whose bad
  // parts were left out (each said); the UTF-16 text without its signature
  // is passed over; every line stays short.
  EXPECT_EQ(summary, "Importation terminée. 4 interview(s) - 7 erreur(s)");
  EXPECT_LT(report.size(), 4000u);
  EXPECT_EQ(Stored(into).at(100001), Stored(from).at(100001));
}

// An import stopped part-way (here by Annuler; a kill ends the same open
// transaction) adds none of its interviews.
TEST(InterviewFiles, AnImportStoppedPartWayLeavesTheSurveyAsItWas) {
  nuvtest::CTempFolder dir;
  SSurvey from = MakeSurvey(dir.File("from.qes"), 8);
  SSurvey into = MakeSurvey(dir.File("into.qes"), 2);
  const std::string folder = dir.File("xml");
  fs::create_directory(folder);
  CToolsData source(from.q.get(), from.path, 0);
  CMergeSurvey engine;
  std::string summary;
  ASSERT_TRUE(engine.ExportInterviewsToXml(source, folder, summary));
  const auto before = Stored(into);
  CCancelAfter cancel(5);
  engine.SetProgress(&cancel);
  CToolsData target(into.q.get(), into.path, 0);
  EXPECT_FALSE(engine.ImportXmlInterviews(target, folder, true, summary));
  EXPECT_EQ(Stored(into), before);
}

// The data files: a stored copy stays unless the file ends later or
// completes it; "all as new" adds each file; a damaged header costs a line.
TEST(InterviewFiles, DataFilesReplaceOnlyOlderCopies) {
  nuvtest::CTempFolder dir;
  SSurvey s = MakeSurvey(dir.File("s.qes"), 3);
  const std::string folder = dir.File("dat");
  fs::create_directory(folder);
  CDBStructure db(s.path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  std::vector<CInterviewTime> starts, ends;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewDetails(ids, seeds, agents, completed, starts, ends));
  // For each stored interview a file of its seed, ending one second later
  // for the first, at the same time for the others; and one new seed.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(s.q.get());
    ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
    CInterviewTime end = ends[i];
    if (i == 0) end.m_date += 1.0 / 86400.0;
    m.SetEndTime(end);
    ASSERT_TRUE(
        m.Save(folder + "/INTVW" + std::to_string(seeds[i]) + "_"));  // in progress by its name
  }
  db.Close();
  {
    CMasqueSaisie m(s.q.get());
    std::mt19937 rng(5);
    invtest::FillRandom(m, rng, 4242);
    ASSERT_TRUE(m.Save(folder + "/intvw4242.dat"));
  }
  WriteAll(folder + "/intvw_damaged.dat", std::string("\xFE\xFF\xFF\xFF\x01", 5));
  std::int32_t seed = 0;
  CInterviewTime end;
  ASSERT_TRUE(CMergeSurvey::ReadInterviewFileHeader(folder + "/intvw4242.dat", seed, end));
  EXPECT_EQ(seed, 4242);
  CToolsData data(s.q.get(), s.path, 0);
  CMergeSurvey engine;
  std::string summary;
  ASSERT_TRUE(engine.ImportInterviewFiles(data, folder, false, true, summary))
      << engine.GetLastError();
  // The first file replaces its interview, the new seed is added, the damaged file is a line.
  EXPECT_EQ(summary, "Importation terminée. 2 interview(s) - 1 erreur(s)");
  EXPECT_EQ(Stored(s).size(), 4u);
  const std::string report = ReadAll(folder + "/ImportReport.txt");
  EXPECT_NE(report.find("Importation réussie d'interview 4242 - nombre de questions = "),
            std::string::npos)
      << report;
  ASSERT_TRUE(engine.ImportInterviewFiles(data, folder, true, true, summary));
  EXPECT_EQ(summary, "Importation terminée. 4 interview(s) - 1 erreur(s)");
  EXPECT_EQ(Stored(s).size(), 4u);  // by seed: the copies share them
  CDBStructure after(s.path);
  ASSERT_TRUE(after.Open(true) && after.GetInterviewIds(ids));
  EXPECT_EQ(ids.size(), 8u);
}

TEST(InterviewFiles, HostileDataFileHeadersAreRefused) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("intvw1.dat");
  const std::string lyingText =
      std::string("\xFC\xFF\xFF\xFF", 4) + std::string(14, '\0') + "\xFF\xFF\xFF\xFF\xFF\x7F";
  for (const std::string& bytes :
       {std::string(), std::string("\x01\x00", 2), lyingText, std::string(100, '\xFF')}) {
    WriteAll(path, bytes);
    std::int32_t seed = 0;
    CInterviewTime end;
    EXPECT_FALSE(CMergeSurvey::ReadInterviewFileHeader(path, seed, end)) << bytes.size();
  }
}
