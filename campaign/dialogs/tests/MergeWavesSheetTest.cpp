// Edit > Merge Waves... as a user meets it: the bundled sample's three
// differing waves built by commands and saved, the wizard driven with the
// mouse, the export checked against the sources by Python's sqlite3, then
// Undo, a save and a reopen; and the runs that must leave the campaign as it
// was (a source that cannot be read or is gone, a cancel while the export
// works, an unsaved campaign); waves of 10,000 interviews checked field by
// field by the oracle and read back by R and PSPP; and the wave after a merge
// added through the wizards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <thread>
#include <tuple>

#include "campaign/dialogs/MergeWavesSheet.h"
#include "campaign/dialogs/NewVolumeSheet.h"
#include "campaign/dialogs/NewWaveDlg.h"
#include "campaign/dialogs/tests/SampleWaves.h"
#include "campaign/dialogs/ReportDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/MatchCreationCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/LeftView.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/ServerWindow.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"
#include "tools/datastore/ToolsData.h"
#include "tools/spss/SPSSTools.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using tide::CMergeWavesFinalPage;
using tide::CMergeWavesOptionsPage;
using tide::CMergeWavesSheet;

constexpr int kUndo = 57643;

// The oracle: every field of the sources' interview records and every
// answer, under the campaign's identifiers, against the export's, read with
// Python's sqlite3 alone.
constexpr const char* kOracle = R"(
import json, sqlite3, sys
spec = json.load(open(sys.argv[1]))
def answers(path, questions, responses):
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    other = dict(db.execute('select CodeReponseSO, LibelleSO from "NUV SemiOuverte"'))
    def code(v):
        if v is None or v == -2: return None
        if v < -3: return ("other", other.get(-v))
        if v > 0: return responses.get(str(v), ("unmatched", v)) if responses is not None else v
        return v
    tables = [r[0] for r in db.execute("select name from sqlite_master where type='table' and name like 'NUV Reponse%'")]
    out = {}
    head = {}
    for table in tables:
        info = list(db.execute('pragma table_info("%s")' % table))
        names = [c[1] for c in info]
        kinds = {c[1]: c[2] for c in info}
        keys = [n for n in names if n.startswith("Cle")]
        for row in db.execute('select * from "%s"' % table):
            r = dict(zip(names, row))
            interview = r["Cle1"]
            # Every field of the interview record but its number, which the
            # export gives afresh: a field dropped or left empty fails.
            if "Seed" in r: head[interview] = sorted((n, r[n]) for n in names if ";" not in n and n != "Cle1")
            loop = tuple(code(r[k]) for k in keys[1:])
            for n in names:
                if ";" not in n: continue
                q, k = n.split(";")
                v = r[n]
                if v is None or v == -2 or v == -2.0: continue
                if int(k) > 0 and kinds[n] == "INTEGER": v = code(v)
                if v is None: continue
                campaign = questions.get(q, ("unmatched", q)) if questions is not None else int(q)
                out.setdefault(interview, []).append((str(campaign), k, loop, repr(v)))
    return [(head.get(i), sorted(out.get(i, []))) for i in sorted(set(out) | set(head))]
expected = []
for source in spec["sources"]:
    expected += answers(source["path"], source["questions"], source["responses"])
got = answers(spec["output"], None, None)
if len(expected) != len(got):
    print("interviews: %d expected, %d exported" % (len(expected), len(got))); sys.exit(1)
for n, (e, g) in enumerate(zip(expected, got)):
    if e != g:
        q = sorted(set(e[1]) ^ set(g[1]))[0][0]
        print("interview %d differs at question %s:" % (n + 1, q), [a for a in e[1] if a[0] == q],
              [a for a in g[1] if a[0] == q], e[0], g[0]); sys.exit(1)
versions = sorted(set(dict(g[0]).get("VersionId") for g in got), key=str)
print("%d interviews, %d answers, versions %s" % (len(got), sum(len(g[1]) for g in got), versions))
)";

// The merged interviews as PSPP and R read them from an SPSS export of the
// merged questionnaire, against the sources read with Python's sqlite3: the
// number of cases, AGE's count and total, REGION's cases per label.
constexpr const char* kReadBack = R"py(
import collections, csv, io, sqlite3, subprocess, sys
sav, output = sys.argv[1], sys.argv[2]
sources = sys.argv[3:]
def source_figures():
    cases, ages, regions = 0, [], collections.Counter()
    for path in sources:
        db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
        code = dict(db.execute("select LibelleCourt, CodeQuestion from Questionnaire"))
        labels = dict(db.execute("select CodeModalite, LibelleModalite from Modalite where CodeQuestion = ?", (code["REGION"],)))
        for age, region in db.execute('select "%d;1", "%d;1" from "NUV Reponse1"' % (code["AGE"], code["REGION"])):
            cases += 1
            if age is not None and age != -999999.99: ages.append(age)
            if region is not None and region > 0: regions[labels[region]] += 1
            if region == -1: regions["Non-Réponse"] += 1  # the model's own no-answer caption
    return cases, len(ages), round(sum(ages), 6), dict(regions)
def figures(rows):
    ages = [float(r["AGE"]) for r in rows if r["AGE"].strip() not in ("", "NA", ".")]
    regions = collections.Counter(r["REGION"].strip() for r in rows if r["REGION"].strip() not in ("", "NA", "."))
    return len(rows), len(ages), round(sum(ages), 6), dict(regions)
pspp = subprocess.run(["pspp-convert", "--labels", sav, output + ".pspp.csv"], capture_output=True, text=True)
if pspp.returncode != 0: print("pspp-convert:", pspp.stderr); sys.exit(1)
r = subprocess.run(["Rscript", "-e", "library(foreign); d <- read.spss(commandArgs(TRUE)[1], to.data.frame = TRUE); "
                    "write.csv(d[, c('AGE', 'REGION')], commandArgs(TRUE)[2], row.names = FALSE)", sav, output + ".r.csv"],
                   capture_output=True, text=True)
if r.returncode != 0: print("R:", r.stderr); sys.exit(1)
expected = source_figures()
for name in ("pspp", "r"):
    got = figures(list(csv.DictReader(open(output + "." + name + ".csv", encoding="utf-8"))))
    if got != expected: print(name, "read", got, "the sources hold", expected); sys.exit(1)
print("%d cases read back by PSPP and R" % expected[0])
)py";

// Forty copies of a survey file's interviews, under new ids.
constexpr const char* kGrow = R"py(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
tables = db.execute("select name from sqlite_master where type = 'table' and name like 'NUV Reponse%'").fetchall()
for (table,) in tables:
    names = ['"%s"' % c[1] for c in db.execute('pragma table_info("%s")' % table)]
    for n in range(1, int(sys.argv[2]) if len(sys.argv) > 2 else 40):
        select = ", ".join("Cle1 + %d" % (n * 100000) if c == '"Cle1"' else c for c in names)
        db.execute('insert into "%s" select %s from "%s" where Cle1 < 100000' % (table, select, table))
db.commit()
)py";

// The merged file's SPSS export as R and PSPP read it, cell by cell, against
// the sources' own exports united in R: each wave's variables renamed to the
// campaign's shortcuts, a response compared by its label, a number within
// the decimals PSPP prints, a question a wave lacks empty in its rows.
constexpr const char* kUnited = R"r(
suppressMessages(library(foreign))
a <- commandArgs(TRUE)
read <- function(path) suppressWarnings(read.spss(path, to.data.frame = TRUE, use.value.labels = TRUE))
merged <- read(a[1])
pspp <- read.csv(a[2], colClasses = "character", check.names = FALSE, na.strings = character(0), encoding = "UTF-8")
names <- read.csv(a[3], colClasses = "character")
waves <- lapply(seq_len(length(a) - 3), function(w) {
  d <- read(a[3 + w])
  map <- names[names$wave == w, ]
  map <- map[order(-nchar(map$source)), ]
  renamed <- vapply(names(d), function(n) {
    # A question's variables: its shortcut, then "_" or a number.
    if (n %in% map$source) return(map$merged[match(n, map$source)])
    for (i in seq_len(nrow(map))) {
      s <- map$source[i]
      if (startsWith(n, s) && grepl("^[_0-9]", substring(n, nchar(s) + 1)))
        return(paste0(map$merged[i], substring(n, nchar(s) + 1)))
    }
    n
  }, "")
  names(d) <- renamed
  d
})
cells <- function(v) if (is.factor(v)) as.character(v) else if (is.character(v)) sub(" +$", "", v) else v
fail <- function(...) { cat(..., "\n"); quit(status = 1) }
rows <- sum(vapply(waves, nrow, 0L))
if (nrow(merged) != rows) fail("cases:", nrow(merged), "merged,", rows, "in the waves")
if (nrow(pspp) != rows) fail("cases:", nrow(pspp), "read by PSPP,", rows, "in the waves")
for (w in seq_along(waves)) for (n in setdiff(names(waves[[w]]), names(merged))) fail("wave", w, "variable", n, "is not merged")
compared <- 0
for (n in names(merged)) {
  expected <- unlist(lapply(waves, function(d) if (n %in% names(d)) cells(d[[n]]) else rep(NA, nrow(d))))
  got <- cells(merged[[n]])
  text <- sub("^ +", "", sub(" +$", "", pspp[[n]]))
  if (is.numeric(got)) {
    expected <- suppressWarnings(as.numeric(expected))
    same <- ifelse(is.na(got), is.na(expected), !is.na(expected) & abs(got - expected) <= 1e-9 * pmax(1, abs(got)))
    number <- suppressWarnings(as.numeric(text))
    # A date as PSPP prints it (mm/dd/yyyy), in SPSS's seconds from 14 October 1582.
    date <- grepl("^[0-9]{2}/[0-9]{2}/[0-9]{4}$", text)
    number[date] <- as.numeric(as.Date(text[date], "%m/%d/%Y") - as.Date("1582-10-14")) * 86400
    decimals <- ifelse(grepl("\\.", text), nchar(sub("^[^.]*\\.", "", text)), 0)
    printed <- ifelse(is.na(expected), text %in% c("", "."), !is.na(number) & abs(number - expected) <= 0.5 * 10^-decimals + 1e-9)
  } else {
    same <- ifelse(is.na(got), is.na(expected), !is.na(expected) & got == expected)
    printed <- ifelse(is.na(expected), text == "", text == sub("^ +", "", expected))
  }
  if (!all(same)) { i <- which(!same)[1]; fail("R: case", i, "variable", n, "holds", got[i], "for", expected[i]) }
  if (!all(printed)) { i <- which(!printed)[1]; fail("PSPP: case", i, "variable", n, "holds", text[i], "for", expected[i]) }
  compared <- compared + length(got)
}
cat(rows, "cases,", compared, "cells read back by R and PSPP as the waves' own exports\n")
)r";

// A survey file without its last N interviews.
constexpr const char* kShorten = R"py(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
keys = [r[0] for r in db.execute('select Cle1 from "NUV Reponse1" order by Cle1 desc limit ?', (int(sys.argv[2]),))]
for (table,) in db.execute("select name from sqlite_master where type = 'table' and name like 'NUV Reponse%'").fetchall():
    db.execute('delete from "%s" where Cle1 >= ?' % table, (min(keys),))
db.commit()
)py";

// The sources of waves 2 and 3 with their matchings, as the oracle reads them.
std::string WriteOracleSpec(const nuvra_wave::CCampaign& campaign, const std::string& output,
                            const std::string& path) {
  std::string json = "{\"output\": \"" + output + "\", \"sources\": [";
  for (int w = 1; w <= 2; ++w) {
    const nuvra_wave::CVolume& volume = *campaign.Waves[static_cast<std::size_t>(w)]->Volumes[0];
    std::multimap<std::int32_t, std::string> sources;
    volume.GetQuestionSourceIDs(volume.VolumeID, sources);
    std::string questions, responses;
    for (const auto& [questionID, sourceID] : sources) {
      if (sourceID == "-1") continue;
      questions += (questions.empty() ? "" : ", ") + ("\"" + sourceID + "\": " + std::to_string(questionID));
      std::map<std::int32_t, std::string> modalities;
      volume.GetModalitySourceIDs(volume.VolumeID, questionID, modalities, true);
      for (const auto& [modalityID, source] : modalities)
        responses += (responses.empty() ? "" : ", ") + ("\"" + source + "\": " + std::to_string(modalityID));
    }
    json += std::string(w > 1 ? ", " : "") + "{\"path\": \"" + volume.CaseData.SourceString +
            "\", \"questions\": {" + questions + "}, \"responses\": {" + responses + "}}";
  }
  json += "]}";
  std::ofstream(path) << json;
  return path;
}

struct SMergeRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;
  nuvtest::CTempFolder folder;
  std::string campaignPath, output;
  std::vector<std::string> sources;

  // `prepare` changes each wave's copy before the campaign reads it.
  explicit SMergeRig(bool save = true, const std::function<void(const std::string&)>& prepare = {}) {
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    frame = new tide::CMainFrame(core, recent);
    EXPECT_TRUE(core.NewCampaign());
    // The bundled sample's three waves, each with its fieldwork.
    for (int w = 1; w <= 3; ++w) {
      const std::string name = "cafe-wave" + std::to_string(w) + ".qes";
      sources.push_back(folder.File(name));
      fs::copy_file(nuvtest::BuildDir() + "samples/" + name, sources.back());
      if (prepare) prepare(sources.back());
    }
    nuvra_wave::CCampaign& c = *core.GetCampaign();
    std::int32_t ancestor = -1;
    int w = 0;
    for (const char* name : {"January", "February", "March"}) {
      const std::string& source = sources[static_cast<std::size_t>(w++)];
      const nuvra_wave::CVolume* volume = mergetest::AddReconciledWave(
          c, [this](std::unique_ptr<tide::CCmdVirtual> command) { return Run(std::move(command)); }, name,
          std::string(name) + " wave", std::string("Volume of ") + name, source, ancestor);
      if (!volume) return;
      ancestor = volume->VolumeID;
    }
    campaignPath = folder.File("coffee.vad");
    std::string error;
    if (save) {
      EXPECT_TRUE(core.SaveCampaignTo(campaignPath, error)) << error;
    }
    output = folder.File("Wave Merged from 2-3.qes");
    frame->Show();
    nuvtest::PumpRounds();
  }
  ~SMergeRig() {
    frame->Destroy();
    nuvtest::PumpRounds();
  }
  bool Run(std::unique_ptr<tide::CCmdVirtual> command) {
    std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
    return core.ExecuteCommand(command, delegates);
  }
  std::string Waves() const {
    std::string text;
    for (const auto& wave : core.GetCampaign()->Waves) {
      text += wave->Name + "(";
      for (const auto& volume : wave->Volumes) text += std::to_string(volume->Status);
      text += ") ";
    }
    return text;
  }
};

// What the folder holds besides the campaign, its sources and its backups:
// no copy, no half-written export.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("cafe-wave", 0) == 0 || name.rfind("coffee.", 0) == 0 ||
        name == "Tide Backups" || name.find(".keep") != std::string::npos)
      continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A survey file as Python's sqlite3 dumps it, every row of every table.
std::string DumpFile(const std::string& path, const std::string& out) {
  const std::string command = "python3 -c 'import sqlite3, sys; "
                              "print(\"\\n\".join(sqlite3.connect(sys.argv[1]).iterdump()))' '" +
                              path + "' > '" + out + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << path;
  std::ifstream in(out);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// An Edit menu item chosen from the frame's bar with the pointer, a greyed
// one refused.
void ChooseEditItem(tide::CMainFrame& frame, int id) {
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, ui::WxId(id))) << id << " not on the bar or greyed";
}

void ClickBox(ui::CCheckListCtrl& list, long row) {
  const wxRect box = list.GetCheckRect(row);
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  nuvtest::PumpUntil([&] { return list.IsChecked(row); });
}

struct SRun {
  std::vector<std::string> rows;
  bool nextWithOne = true, nextWithTwo = false, backupEnabled = false;
  std::string nextLabel, status, error;
  std::vector<std::string> titles;
  int progress = 0;
  bool closed = false;
};

// Ticks the 2nd and 3rd waves, ticks the backup, Next, Next, Merge; `during`
// runs while the final page works; Finish.
void DriveWizard(SMergeRig& rig, SRun& run,
                 const std::function<void(nuvtest::CDialogUser&, CMergeWavesSheet&)>& during = {},
                 const std::string& picture = {}) {
  // The driver runs later, from the menu command: it keeps its own copies.
  nuvtest::Prompter().AnswerDialog([&rig, &run, during, picture](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<CMergeWavesSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    ui::CCheckListCtrl& list = *sheet.Selection().List();
    run.titles.push_back(sheet.GetWindowText());
    for (long row = 0; row < list.GetRowCount(); ++row)
      run.rows.push_back(list.GetItemText(row, 1).utf8_string() + "|" +
                         list.GetItemText(row, 2).utf8_string() +
                         (list.IsRowEnabled(row) ? "" : "|off"));
    ClickBox(list, 1);
    run.nextWithOne = sheet.GetDlgItem(ui::ID_WIZNEXT)->IsEnabled();
    ClickBox(list, 2);
    run.nextWithTwo = sheet.GetDlgItem(ui::ID_WIZNEXT)->IsEnabled();
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    CMergeWavesOptionsPage& options = sheet.Options();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &options; }));
    wxWindow* backup = options.GetDlgItem(CMergeWavesOptionsPage::IDC_BACKUP);
    run.backupEnabled = backup->IsEnabled();
    run.titles.push_back(sheet.GetWindowText());
    // An unsaved campaign has no file to back up.
    if (run.backupEnabled) {
      ASSERT_TRUE(user.Click(*backup));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return static_cast<wxCheckBox*>(backup)->GetValue(); }));
    }
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActiveIndex() == 2; }));
    run.nextLabel = sheet.GetDlgItem(ui::ID_WIZNEXT)->GetLabel().utf8_string();
    run.titles.push_back(sheet.GetWindowText());
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    CMergeWavesFinalPage& final = sheet.Final();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return final.HasStarted(); }));
    if (during) during(user, sheet);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !final.IsRunning(); }, 60000));
    run.status = final.GetDlgItemText(CMergeWavesFinalPage::IDC_STATUS);
    run.error = final.ErrorText();
    run.progress =
        final.Item<tide::CMergeProgressBar>(CMergeWavesFinalPage::IDC_PROGRESS)->GetValue();
    run.titles.push_back(sheet.GetWindowText());
    if (!picture.empty()) nuvtest::KeepPicture(*sheet.GetSafeHwnd(), picture);
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    run.closed = user.WaitClosed();
  });
}

TEST(MergeWaves, TheMenuItemWantsAWaveAndNoWorker) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  ui::CRecentFiles recent{10, "Recent File List"};
  auto* frame = new tide::CMainFrame(core, recent);
  ASSERT_TRUE(core.NewCampaign());
  EXPECT_FALSE(nuvtest::CMenuUser().ShowMenuId(*frame, ui::WxId(tide::ID_MERGE_WAVES)).enabled) << "no wave";
  std::unique_ptr<tide::CCmdVirtual> add =
      std::make_unique<tidecore::CAddWaveCmd>(core.GetCampaign(), "one");
  std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
  ASSERT_TRUE(core.ExecuteCommand(add, delegates));
  EXPECT_TRUE(nuvtest::CMenuUser().ShowMenuId(*frame, ui::WxId(tide::ID_MERGE_WAVES)).enabled);
  ASSERT_TRUE(core.StartWorkerCommand(
      std::make_unique<tidecore::CAddWaveCmd>(core.GetCampaign(), "long", 300), nullptr, {}));
  // Read from the update alone: opening the menu could outlast the worker.
  EXPECT_FALSE(ui::QueryUpdate(*frame, tide::ID_MERGE_WAVES).m_enabled) << "a worker holds it";
  ASSERT_TRUE(core.FinishWorkerCommand());
  EXPECT_TRUE(nuvtest::CMenuUser().ShowMenuId(*frame, ui::WxId(tide::ID_MERGE_WAVES)).enabled);
  frame->Destroy();
  nuvtest::PumpRounds();
}

TEST(MergeWaves, MergesTheSecondAndThirdWavesAsOneUndoStep) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SMergeRig rig;
  // An unsaved change: the merge works on the campaign in memory, and the
  // save after Undo keeps it.
  rig.core.GetCampaign()->Waves[0]->Description = "changed after the save";
  const std::string before = rtest::Dump(*rig.core.GetCampaign());
  ASSERT_EQ(rig.Waves(), "January(2) February(2) March(2) ");
  // The oracle: the merged wave covers what the second and third covered.
  const auto matched = [](const nuvra_wave::CVolume& volume) {
    std::set<std::int32_t> ids;
    volume.GetMatchedQuestionIDsAt(volume.VolumeID, ids);
    return ids;
  };
  const nuvra_wave::CCampaign& campaign = *rig.core.GetCampaign();
  std::set<std::int32_t> covered[3];
  for (int w = 0; w < 3; ++w) covered[w] = matched(*campaign.Waves[w]->Volumes[0]);
  std::set<std::int32_t> expectedMerged = covered[1];
  expectedMerged.insert(covered[2].begin(), covered[2].end());
  // The waves differ as the sample's waves do.
  const auto in = [&](int w, const char* shortcut) {
    const nuvra_wave::CQuestion* question = campaign.FindQuestionByShortcut(shortcut);
    return question && covered[w].count(question->QuestionID) > 0;
  };
  EXPECT_TRUE(in(0, "MOULIN") && !in(1, "MOULIN") && !in(2, "MOULIN"));
  EXPECT_TRUE(!in(0, "CAPSULES") && in(1, "CAPSULES") && in(2, "CAPSULES"));
  EXPECT_TRUE(in(0, "DECA") && in(1, "DECA") && !in(2, "DECA"));
  const std::size_t questionCount = campaign.Questions.size();
  const std::string spec =
      WriteOracleSpec(campaign, rig.output, rig.folder.File("oracle.json.keep"));
  // What a save and a reopen make of the campaign before the merge (a load
  // numbers response orders afresh and names languages in its own words).
  std::string reopenedBefore, error;
  {
    ASSERT_TRUE(rig.core.WriteCampaignCopy(rig.folder.File("before.vad.keep"), error)) << error;
    tide::CWaveAppCore reader;
    ASSERT_TRUE(reader.OpenCampaign(rig.folder.File("before.vad.keep")));
    reopenedBefore = rtest::Dump(*reader.GetCampaign());
  }

  wxMenuBar* bar = rig.frame->GetMenuBar();
  wxMenu* edit = bar->GetMenu(bar->FindMenu("&Edit"));
  wxMenuItem* item = edit->FindChildItem(ui::WxId(tide::ID_MERGE_WAVES));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabelText(), "Merge Waves...");
  EXPECT_TRUE(nuvtest::CMenuUser().ShowMenuId(*rig.frame, ui::WxId(tide::ID_MERGE_WAVES)).enabled);

  SRun run;
  DriveWizard(rig, run, {}, "tide-merge-waves-final");
  ChooseEditItem(*rig.frame, tide::ID_MERGE_WAVES);
  nuvtest::PumpRounds();

  EXPECT_TRUE(run.closed);
  EXPECT_EQ(run.rows, (std::vector<std::string>{"January|Available", "February|Available",
                                                "March|Available"}));
  EXPECT_FALSE(run.nextWithOne);
  EXPECT_TRUE(run.nextWithTwo);
  EXPECT_TRUE(run.backupEnabled);
  EXPECT_EQ(run.nextLabel, "Merge");
  EXPECT_EQ(run.status, "The merge has completed successfully!") << run.error;
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.progress, 100);
  EXPECT_EQ(run.titles,
            (std::vector<std::string>{"Merge Waves - Wave Selection", "Merge Waves - Options",
                                      "Merge Waves - Confirmation", "Merge Waves"}));
  EXPECT_EQ(rig.Waves(), "January(2) Wave Merged from 2;3(2) ");
  ASSERT_EQ(rig.core.GetCampaign()->Waves.back()->Volumes.size(), 1u);
  EXPECT_EQ(rig.core.GetCampaign()->Waves.back()->Volumes[0]->Name, "Volume Merged from 2;3");
  EXPECT_EQ(matched(*rig.core.GetCampaign()->Waves.back()->Volumes[0]), expectedMerged);
  EXPECT_EQ(matched(*rig.core.GetCampaign()->Waves.front()->Volumes[0]), covered[0]);
  EXPECT_TRUE(fs::exists(rig.folder.File("Tide Backups/Backup00000001.vad")));
  EXPECT_EQ(Leftovers(rig.folder.Path()), std::vector<std::string>{"Wave Merged from 2-3.qes"});
  // No campaign question was made twice: the merged volume matched them all.
  const nuvra_wave::CCampaign& merged = *rig.core.GetCampaign();
  EXPECT_EQ(merged.Questions.size(), questionCount);
  std::set<std::string> shortcuts;
  for (const auto& question : merged.Questions) shortcuts.insert(question->Shortcut);
  EXPECT_EQ(shortcuts.size(), merged.Questions.size());
  // The export holds the union of the two waves' interviews, answer by answer.
  const std::string oracle = rig.folder.File("oracle.py.keep");
  std::ofstream(oracle) << kOracle;
  const std::string command = "python3 '" + oracle + "' '" + spec + "' > '" +
                              rig.folder.File("oracle.out.keep") + "' 2>&1";
  const int oracleResult = std::system(command.c_str());
  std::ifstream oracleOut(rig.folder.File("oracle.out.keep"));
  const std::string verdict((std::istreambuf_iterator<char>(oracleOut)), {});
  EXPECT_EQ(oracleResult, 0) << verdict;
  EXPECT_NE(verdict.find("200 interviews"), std::string::npos) << verdict;
  EXPECT_NE(verdict.find("versions [1, 2]"), std::string::npos) << verdict;
  // PSPP and R are outside programs: without them the read-back is skipped.
  if (std::system("command -v pspp-convert >/dev/null 2>&1 && "
                  "Rscript -e 'library(foreign)' >/dev/null 2>&1") != 0) {
    std::cout << "PSPP or R's foreign is not installed: the read-back is skipped\n";
  } else {
    CQuestionnaire exported;
    ASSERT_TRUE(tide::ReadQuestionnaireFile(exported, rig.output, 0, 1, 1033));
    std::vector<std::int32_t> ids;
    {
      CDBStructure store(rig.output);
      ASSERT_TRUE(store.Open(true) && store.GetInterviewIds(ids)) << store.GetLastError();
    }
    nuvratools::CToolsData data(&exported, rig.output, 0);
    nuvratools::CSPSSTools tools;
    nuvratools::SSavExportOptions options;
    options.silent = true;
    options.language = exported.GetCurrentLanguage();
    const std::string sav = rig.folder.File("merged.sav.keep");
    ASSERT_TRUE(tools.ExportSav(sav, data, exported, {"AGE", "REGION"}, ids, options))
        << (tools.GetMessages().empty() ? "" : tools.GetMessages().back());
    const std::string script = rig.folder.File("readback.py.keep");
    std::ofstream(script) << kReadBack;
    const std::string out = rig.folder.File("readback.out.keep");
    const std::string readBack = "python3 '" + script + "' '" + sav + "' '" + out + "' '" +
                                 rig.sources[1] + "' '" + rig.sources[2] + "' > '" + out + "' 2>&1";
    const int readBackResult = std::system(readBack.c_str());
    std::ifstream readBackOut(out);
    const std::string said((std::istreambuf_iterator<char>(readBackOut)), {});
    EXPECT_EQ(readBackResult, 0) << said;
    EXPECT_NE(said.find("200 cases read back by PSPP and R"), std::string::npos) << said;
  }

  EXPECT_EQ(nuvtest::CMenuUser().ShowMenuId(*rig.frame, ui::WxId(kUndo)).text, "Undo merge waves\tCtrl+Z");
  ChooseEditItem(*rig.frame, kUndo);
  nuvtest::PumpRounds();
  EXPECT_EQ(rtest::Dump(*rig.core.GetCampaign()), before);

  ASSERT_TRUE(rig.core.SaveCampaign(error)) << error;
  ASSERT_TRUE(rig.core.OpenCampaign(rig.campaignPath));
  EXPECT_EQ(rtest::Dump(*rig.core.GetCampaign()), reopenedBefore);
}

TEST(MergeWaves, AFailingOrCancelledExportLeavesTheCampaignAsItWas) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct {
    const char* mode;
    const char* status;
    const char* error;
  } cases[] = {
      {"unreadable", "The merge did not succeed.", "Tide could not export the selected waves."},
      {"missing", "The merge did not succeed.", "Tide could not export the selected waves."},
      {"cancel", "Merge cancelled. The campaign has not been modified.", ""},
      {"unsaved", "The merge did not succeed.", "Unable to duplicate the current campaign file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string mode = c.mode;
    const bool unsaved = mode == "unsaved";
    SMergeRig rig(!unsaved);
    const std::string before = rtest::Dump(*rig.core.GetCampaign());
    if (mode == "unreadable") std::ofstream(rig.sources[2], std::ios::trunc) << "not a survey\n";
    if (mode == "missing") fs::remove(rig.sources[2]);
    // Four hundred copies of the third wave's interviews keep the export at
    // work long after the click, however late a busy machine delivers it.
    if (mode == "cancel") {
      const std::string script = rig.folder.File("grow.py.keep");
      std::ofstream(script) << kGrow;
      const std::string grow = "python3 '" + script + "' '" + rig.sources[2] + "' 400";
      ASSERT_EQ(std::system(grow.c_str()), 0);
    }
    SRun run;
    bool cancelledWhileExporting = false;
    DriveWizard(rig, run, [&](nuvtest::CDialogUser& user, CMergeWavesSheet& sheet) {
      if (mode != "cancel") return;
      cancelledWhileExporting = sheet.Final().IsExporting();
      ASSERT_TRUE(user.Click(IDCANCEL));
    });
    ChooseEditItem(*rig.frame, tide::ID_MERGE_WAVES);
    nuvtest::PumpRounds();
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(run.backupEnabled, !unsaved);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    if (mode == "cancel") EXPECT_TRUE(cancelledWhileExporting);
    {
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.error.find(c.error), 0u) << run.error;
      EXPECT_LT(run.progress, 100) << "the bar is full only for a merge done";
      EXPECT_EQ(rtest::Dump(*rig.core.GetCampaign()), before);
      EXPECT_NE(nuvtest::CMenuUser().ShowMenuId(*rig.frame, ui::WxId(kUndo)).text, "Undo merge waves\tCtrl+Z");
      EXPECT_EQ(Leftovers(rig.folder.Path()), std::vector<std::string>{})
          << "no copy, no export left";
    }
    EXPECT_EQ(run.error.find("Zizuzoz"), std::string::npos) << "one name for the exporter";
  }
}

// Two campaigns of one folder merge their waves 2 and 3: the second takes
// the first free name, and neither file is touched by the other's merge.
TEST(MergeWaves, TwoCampaignsOfOneFolderKeepTheirOwnMergedFiles) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SMergeRig rig;
  const std::string first = rig.folder.File("first.vad");
  const std::string second = rig.folder.File("second.vad");
  const std::string secondOutput = rig.folder.File("Wave Merged from 2-3 (2).qes");
  const auto mergedSource = [](const std::string& campaign) {
    tide::CWaveAppCore reader;
    EXPECT_TRUE(reader.OpenCampaign(campaign)) << campaign;
    const auto& waves = reader.GetCampaign()->Waves;
    return waves.empty() || waves.back()->Volumes.empty()
               ? std::string()
               : waves.back()->Volumes[0]->CaseData.SourceString;
  };
  std::string error;

  SRun one;
  DriveWizard(rig, one);
  ChooseEditItem(*rig.frame, tide::ID_MERGE_WAVES);
  nuvtest::PumpRounds();
  ASSERT_EQ(one.status, "The merge has completed successfully!") << one.error;
  ASSERT_TRUE(rig.core.WriteCampaignCopy(first, error)) << error;
  const std::string firstDump = DumpFile(rig.output, rig.folder.File("first.dump.keep"));
  ASSERT_NE(firstDump.find("NUV Reponse1"), std::string::npos) << firstDump.substr(0, 500);

  // The second campaign: the one before the merge, its third wave forty
  // times as large.
  ASSERT_TRUE(one.closed);
  ASSERT_EQ(nuvtest::CMenuUser().ShowMenuId(*rig.frame, ui::WxId(kUndo)).text,
            "Undo merge waves\tCtrl+Z");
  ChooseEditItem(*rig.frame, kUndo);
  nuvtest::PumpRounds();
  ASSERT_EQ(rig.Waves(), "January(2) February(2) March(2) ");
  const std::string script = rig.folder.File("grow.py.keep");
  std::ofstream(script) << kGrow;
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + rig.sources[2] + "'").c_str()), 0);
  SRun other;
  DriveWizard(rig, other);
  ChooseEditItem(*rig.frame, tide::ID_MERGE_WAVES);
  nuvtest::PumpRounds();
  ASSERT_EQ(other.status, "The merge has completed successfully!") << other.error;
  ASSERT_TRUE(rig.core.WriteCampaignCopy(second, error)) << error;

  EXPECT_EQ(Leftovers(rig.folder.Path()),
            (std::vector<std::string>{"Wave Merged from 2-3 (2).qes", "Wave Merged from 2-3.qes",
                                      "first.vad", "second.vad"}));
  EXPECT_EQ(DumpFile(rig.output, rig.folder.File("first.after.keep")), firstDump)
      << "the second merge changed the first campaign's file";
  const std::string secondDump = DumpFile(secondOutput, rig.folder.File("second.dump.keep"));
  const auto interviews = [](const std::string& path) {
    std::vector<std::int32_t> ids;
    CDBStructure store(path);
    EXPECT_TRUE(store.Open(true) && store.GetInterviewIds(ids)) << store.GetLastError();
    return ids.size();
  };
  EXPECT_EQ(interviews(rig.output), 200u);
  EXPECT_EQ(interviews(secondOutput), 4100u);
  // Each campaign reads its own merged file.
  EXPECT_EQ(fs::path(mergedSource(first)), fs::path(rig.output));
  EXPECT_EQ(fs::path(mergedSource(second)), fs::path(secondOutput));
  EXPECT_EQ(DumpFile(secondOutput, rig.folder.File("second.after.keep")), secondDump);
}

}  // namespace

namespace {

// A survey file's interviews, every question, in a .sav as NuvraTools writes it.
void ExportEverything(const std::string& survey, const std::string& sav) {
  CQuestionnaire questionnaire;
  ASSERT_TRUE(tide::ReadQuestionnaireFile(questionnaire, survey, 0, 1, 1033)) << survey;
  std::vector<std::int32_t> ids;
  {
    CDBStructure store(survey);
    ASSERT_TRUE(store.Open(true) && store.GetInterviewIds(ids)) << store.GetLastError();
  }
  std::set<std::string> shortcuts;
  for (int q = 0; q < questionnaire.GetNbreQuestion(); ++q)
    shortcuts.insert(questionnaire.GetQuestion(q).GetShortcut());
  nuvratools::CToolsData data(&questionnaire, survey, 0);
  nuvratools::CSPSSTools tools;
  nuvratools::SSavExportOptions options;
  options.silent = true;
  options.language = questionnaire.GetCurrentLanguage();
  ASSERT_TRUE(tools.ExportSav(sav, data, questionnaire, shortcuts, ids, options))
      << (tools.GetMessages().empty() ? "" : tools.GetMessages().back());
}

// Each wave's source shortcuts with the campaign questions they are matched to.
using SShortcuts = std::vector<std::tuple<int, std::string, std::int32_t>>;
SShortcuts MatchedShortcuts(const nuvra_wave::CCampaign& campaign) {
  SShortcuts matched;
  for (int w = 1; w <= 2; ++w) {
    const nuvra_wave::CVolume& volume = *campaign.Waves[static_cast<std::size_t>(w)]->Volumes[0];
    CQuestionnaire source;
    EXPECT_TRUE(tide::ReadQuestionnaireFile(source, volume.MetaData.SourceString, 0, 1, 1033));
    std::multimap<std::int32_t, std::string> sources;
    volume.GetQuestionSourceIDs(volume.VolumeID, sources);
    for (const auto& [questionID, sourceID] : sources) {
      const CQuestion* question = nullptr;
      if (sourceID != "-1" && source.FindQuestionById(std::stoi(sourceID), question))
        matched.emplace_back(w, question->GetShortcut(), questionID);
    }
  }
  return matched;
}

// Those shortcuts under the merged file's, whose questions carry the campaign's ids.
std::string WriteShortcuts(const SShortcuts& matched, const std::string& merged, const std::string& path) {
  CQuestionnaire questionnaire;
  EXPECT_TRUE(tide::ReadQuestionnaireFile(questionnaire, merged, 0, 1, 1033));
  std::ofstream out(path);
  out << "wave,source,merged\n";
  for (const auto& [wave, shortcut, questionID] : matched) {
    const CQuestion* question = nullptr;
    EXPECT_TRUE(questionnaire.FindQuestionById(questionID, question)) << shortcut;
    if (question) out << wave << "," << shortcut << "," << question->GetShortcut() << "\n";
  }
  return path;
}

std::string Said(const std::string& command, const std::string& out, int& result) {
  result = std::system((command + " > '" + out + "' 2>&1").c_str());
  std::ifstream in(out);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// Waves of study size through the wizard: the merged export checked by the
// oracle and read back by R and PSPP as the waves' own exports, then a second campaign's merge of the
// same waves beside it leaving the first's file as it was.
TEST(MergeWaves, WavesOfTenThousandInterviewsReadBackByRAndPsppAsTheirOwnExports) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // PSPP and R are outside programs: without them their read-back is skipped.
  const bool readers = std::system("command -v pspp-convert >/dev/null 2>&1 && "
                                   "Rscript -e 'library(foreign)' >/dev/null 2>&1") == 0;
  SMergeRig rig;
  for (int w = 1; w <= 2; ++w) {
    const std::string grow = "python3 '" + nuvtest::SourceDir() + "bench/tide_reconcile/grow_interviews.py' '" +
                             rig.sources[static_cast<std::size_t>(w)] + "' 10000 >/dev/null";
    ASSERT_EQ(std::system(grow.c_str()), 0) << grow;
  }
  const SShortcuts matched = MatchedShortcuts(*rig.core.GetCampaign());
  const std::string spec =
      WriteOracleSpec(*rig.core.GetCampaign(), rig.output, rig.folder.File("oracle.json.keep"));
  SRun run;
  DriveWizard(rig, run);
  ChooseEditItem(*rig.frame, tide::ID_MERGE_WAVES);
  nuvtest::PumpRounds();
  ASSERT_EQ(run.status, "The merge has completed successfully!") << run.error;
  // Every field of every interview record, version included, and every
  // answer through the campaign's matchings, read by Python's sqlite3.
  {
    const std::string oracle = rig.folder.File("oracle.py.keep");
    std::ofstream(oracle) << kOracle;
    int result = 0;
    const std::string verdict =
        Said("python3 '" + oracle + "' '" + spec + "'", rig.folder.File("oracle.out.keep"), result);
    EXPECT_EQ(result, 0) << verdict;
    EXPECT_NE(verdict.find("20000 interviews"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("versions [1, 2]"), std::string::npos) << verdict;
  }

  if (!readers) {
    std::cout << "PSPP or R's foreign is not installed: the read-back is skipped\n";
  } else {
    const std::string shortcuts = WriteShortcuts(matched, rig.output, rig.folder.File("shortcuts.csv.keep"));
    std::vector<std::string> savs;
    for (const std::string& survey : {rig.output, rig.sources[1], rig.sources[2]}) {
      savs.push_back(rig.folder.File("export" + std::to_string(savs.size()) + ".sav.keep"));
      ExportEverything(survey, savs.back());
    }
    const std::string psppCsv = rig.folder.File("merged.pspp.csv.keep");
    int result = 0;
    std::string said = Said("pspp-convert -O csv --labels '" + savs[0] + "' '" + psppCsv + "'",
                            rig.folder.File("pspp.out.keep"), result);
    ASSERT_EQ(result, 0) << said;
    const std::string script = rig.folder.File("united.R.keep");
    std::ofstream(script) << kUnited;
    said = Said("LC_ALL=C.UTF-8 Rscript '" + script + "' '" + savs[0] + "' '" + psppCsv + "' '" + shortcuts +
                    "' '" + savs[1] + "' '" + savs[2] + "'",
                rig.folder.File("united.out.keep"), result);
    EXPECT_EQ(result, 0) << said;
    EXPECT_NE(said.find("20000 cases,"), std::string::npos) << said;
  }

  // A second campaign: the one before the merge, its third wave a thousand
  // interviews short, merged beside the first's file.
  const std::string first = rig.folder.File("first.vad"), second = rig.folder.File("second.vad");
  const std::string secondOutput = rig.folder.File("Wave Merged from 2-3 (2).qes");
  std::string error;
  ASSERT_TRUE(rig.core.WriteCampaignCopy(first, error)) << error;
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string firstBytes = bytes(rig.output);
  ASSERT_TRUE(run.closed);
  ASSERT_EQ(nuvtest::CMenuUser().ShowMenuId(*rig.frame, ui::WxId(kUndo)).text, "Undo merge waves\tCtrl+Z");
  ChooseEditItem(*rig.frame, kUndo);
  nuvtest::PumpRounds();
  ASSERT_EQ(rig.Waves(), "January(2) February(2) March(2) ");
  const std::string script2 = rig.folder.File("shorten.py.keep");
  std::ofstream(script2) << kShorten;
  const std::string shorten = "python3 '" + script2 + "' '" + rig.sources[2] + "' 1000";
  ASSERT_EQ(std::system(shorten.c_str()), 0) << shorten;
  SRun other;
  DriveWizard(rig, other);
  ChooseEditItem(*rig.frame, tide::ID_MERGE_WAVES);
  nuvtest::PumpRounds();
  ASSERT_EQ(other.status, "The merge has completed successfully!") << other.error;
  ASSERT_TRUE(rig.core.WriteCampaignCopy(second, error)) << error;
  EXPECT_TRUE(bytes(rig.output) == firstBytes) << "the second merge changed the first campaign's file";
  const auto interviews = [](const std::string& path) {
    std::vector<std::int32_t> ids;
    CDBStructure store(path);
    EXPECT_TRUE(store.Open(true) && store.GetInterviewIds(ids)) << store.GetLastError();
    return ids.size();
  };
  EXPECT_EQ(interviews(rig.output), 20000u);
  EXPECT_EQ(interviews(secondOutput), 19000u);
  for (const auto& [campaign, merged] : {std::pair{first, rig.output}, std::pair{second, secondOutput}}) {
    tide::CWaveAppCore reader;
    ASSERT_TRUE(reader.OpenCampaign(campaign)) << campaign;
    EXPECT_EQ(fs::path(reader.GetCampaign()->Waves.back()->Volumes.at(0)->CaseData.SourceString), fs::path(merged));
  }
}

namespace {

// The sample's wave with `count` closed questions of five responses added
// at its end, the same in every wave, its interviews kept (unanswered there).
void Enlarge(const std::string& path, int count) {
  CQuestionnaire q;
  ASSERT_TRUE(tide::ReadQuestionnaireFile(q, path, 0, 1, 1033));
  const std::uint32_t language = q.GetCurrentLanguage();
  for (int i = 0; i < count; ++i) {
    auto question = std::make_unique<CQuestion>(1, 1, "GEN" + std::to_string(i));
    question->SetCodeQuestion(10000 + i);
    question->SetShortCaption(language, "Generated question " + std::to_string(i));
    for (int r = 1; r <= 5; ++r)
      question->AddModalite(std::make_unique<CModalite>(r, "Response " + std::to_string(r) + " of " + std::to_string(i)));
    q.AddQuestion(std::move(question));
  }
  q.PreparerSaisie();
  CDBStructure store(path);
  ASSERT_TRUE(store.Open(false)) << store.GetLastError();
  ASSERT_TRUE(store.DoSaveQuestionnaire(q)) << store.GetLastError();
  ASSERT_TRUE(store.VerifyResponseStructure(q)) << store.GetLastError();
}

// What SMergeRig's waves are made of at study size: the sample's second
// wave enlarged once by `count` questions (the longest step of the set-up),
// with `interviews` interviews when not 0, and the same file in each wave.
std::function<void(const std::string&)> EnlargedWaves(int count, int interviews) {
  auto enlarged = std::make_shared<std::string>();
  return [enlarged, count, interviews](const std::string& source) {
    if (!enlarged->empty()) {
      fs::copy_file(*enlarged, source, fs::copy_options::overwrite_existing);
      return;
    }
    fs::copy_file(nuvtest::BuildDir() + "samples/cafe-wave2.qes", source, fs::copy_options::overwrite_existing);
    Enlarge(source, count);
    if (interviews > 0) {
      const std::string grow = "python3 '" + nuvtest::SourceDir() + "bench/tide_reconcile/grow_interviews.py' '" +
                               source + "' " + std::to_string(interviews) + " >/dev/null";
      ASSERT_EQ(std::system(grow.c_str()), 0) << grow;
    }
    *enlarged = source + ".enlarged";
    fs::copy_file(source, *enlarged);
  };
}

// Whether the X server shows `window` and the windows it lies in.
bool OnScreen(wxWindow& window) { return nuvtest::ViewableOnServer(window.GTKGetDrawingWindow()); }

// What the screen shows of `window` now.
wxImage OnScreenPixels(wxWindow& window) {
  const wxRect rect(window.GetScreenPosition(), window.GetSize());
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    nuvtest::ForgetScreenCopy(screen);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  return shot.ConvertToImage();
}

bool SamePixels(const wxImage& a, const wxImage& b) {
  return a.GetSize() == b.GetSize() &&
         std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// The wizard's status line shows `text` alone: its last repaint covered all
// of it with that text, and the screen shows it as a new line of the same
// text drawn in the page's empty part does.
void ExpectStatusAlone(wxWindow& status, const std::vector<std::pair<std::string, bool>>& paints,
                       const std::string& text) {
  EXPECT_EQ(status.GetLabel().utf8_string(), text);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !paints.empty() && paints.back().first == text; }))
      << "the status line was not drawn again with its new text";
  EXPECT_TRUE(paints.back().second) << "the repaint with the new text left part of the line as it was";
  wxWindow* page = status.GetParent();
  auto* fresh = new tide::CMergeStatusText(page, wxID_ANY, status.GetLabel());
  const wxRect at = status.GetRect();
  fresh->SetSize(at.x, page->GetClientSize().GetHeight() / 2, at.width, at.height);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return SamePixels(OnScreenPixels(status), OnScreenPixels(*fresh)); }, 20000))
      << "the status line shows more than its text";
  fresh->Destroy();
  nuvtest::PumpRounds();
}

}  // namespace

// The merge of waves of 2,000 more questions each, as the benchmark makes
// them, and 5,000 interviews: while it works, the server shows the wizard
// and the main window throughout and the bar rises through the export's
// part and then the command's; pictures of both parts are kept
// (NUV_SCREENSHOT_DIR).
TEST(MergeWaves, OnTwoThousandQuestionsTheBarRisesThroughTheExportAndTheCommandInShownWindows) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SMergeRig rig(true, EnlargedWaves(2000, 5000));
  ASSERT_GT(rig.core.GetCampaign()->Questions.size(), 2000u);
  std::vector<int> seen;
  // The values the bar was painted with, a picture's wait included.
  auto drawn = std::make_shared<std::vector<int>>();
  bool shown = true;
  std::set<std::string> kept;
  SRun run;
  DriveWizard(rig, run, [&](nuvtest::CDialogUser&, CMergeWavesSheet& sheet) {
    CMergeWavesFinalPage& final = sheet.Final();
    auto* bar = final.Item<tide::CMergeProgressBar>(CMergeWavesFinalPage::IDC_PROGRESS);
    ASSERT_NE(bar, nullptr);
    wxWindow* status = final.GetDlgItem(CMergeWavesFinalPage::IDC_STATUS);
    ASSERT_NE(status, nullptr);
    // Each repaint of the status line: its text, and whether it covered the
    // whole line (kept while the wizard lives).
    auto paints = std::make_shared<std::vector<std::pair<std::string, bool>>>();
    status->Bind(wxEVT_PAINT, [paints, status](wxPaintEvent& event) {
      const wxRect whole(status->GetClientSize());
      paints->emplace_back(status->GetLabel().utf8_string(), status->GetUpdateRegion().Contains(whole) == wxInRegion);
      event.Skip();
    });
    bar->Bind(wxEVT_PAINT, [drawn, bar](wxPaintEvent& event) {
      if (drawn->empty() || drawn->back() != bar->GetValue()) drawn->push_back(bar->GetValue());
      event.Skip();
    });
    wxWindow& wizard = *sheet.GetSafeHwnd();
    EXPECT_TRUE(nuvtest::PumpUntil([&] {
      const int value = bar->GetValue();
      if (!seen.empty() && value == seen.back()) return !final.IsRunning();
      seen.push_back(value);
      shown = shown && OnScreen(wizard) && OnScreen(*rig.frame);
      const std::string part = value > 10 && value < 50 ? "export" : value > 50 && value < 99 ? "command" : "";
      if (!part.empty() && kept.insert(part).second) {
        nuvtest::KeepPicture(wizard, "tide-merge-2000-" + part);
        nuvtest::KeepPicture(*rig.frame, "tide-merge-2000-" + part + "-main");
      }
      return !final.IsRunning();
    }, 300000));
    // The status after the run replaces the one before it on the screen.
    ExpectStatusAlone(*status, *paints, "The merge has completed successfully!");
    nuvtest::KeepPicture(wizard, "tide-merge-2000-finished");
  });
  ChooseEditItem(*rig.frame, tide::ID_MERGE_WAVES);
  nuvtest::PumpRounds();
  ASSERT_EQ(run.status, "The merge has completed successfully!") << run.error;
  EXPECT_TRUE(shown) << "a window was not on the screen while the merge worked";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  const auto within = [&](int low, int high) {
    const auto between = [&](int v) { return v > low && v < high; };
    return std::max(std::count_if(seen.begin(), seen.end(), between),
                    std::count_if(drawn->begin(), drawn->end(), between));
  };
  std::string values;
  for (int v : seen) values += std::to_string(v) + " ";
  values += "; painted ";
  for (int v : *drawn) values += std::to_string(v) + " ";
  EXPECT_GE(within(10, 50), 2) << "the export's part: " << values;
  // The command's part is short at this size: a step of it between the
  // export's end and the finish.
  EXPECT_GE(within(50, 100), 1) << "the command's part: " << values;
  EXPECT_EQ(run.progress, 100);
}

namespace {

using mergetest::HeldMatchings;

// The entry `id` chosen from the popup a right click on the tree's selected
// item opens: false when it is not there or greyed.
bool FromTreePopup(tide::CMainFrame& frame, unsigned id) {
  wxTreeCtrl& tree = frame.GetCampaignTree()->Tree();
  if (!tree.GetSelection().IsOk()) return false;
  frame.Raise();
  tree.EnsureVisible(tree.GetSelection());
  nuvtest::PumpRounds();
  wxRect r;
  if (!tree.GetBoundingRect(tree.GetSelection(), r, true)) return false;
  const bool chosen = nuvtest::CMenuUser().ChoosePopupId(tree, wxPoint(r.x + r.width / 2, r.y + r.height / 2),
                                                         ui::WxId(id));
  nuvtest::PumpRounds();
  return chosen;
}

// A new wave `name` added from the campaign's popup, then its volume from
// the wave's popup through the New Volume wizard with `source` and every
// default kept: the wave's id and the ancestor the wizard chose.
void AddWaveThroughPopups(SMergeRig& rig, const std::string& name, const std::string& source, std::int32_t& waveID,
                          std::string& ancestorRow) {
  nuvra_wave::CCampaign& c = *rig.core.GetCampaign();
  const std::size_t waves = c.Waves.size();
  rig.frame->GetCampaignTree()->RebuildTree();
  rig.frame->GetCampaignTree()->SelectCampaign(true);
  nuvtest::Prompter().AnswerDialog(
      [name](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Type(name);
        ASSERT_TRUE(nuvtest::PumpUntil(
            [&] { return user.Dialog().GetDlgItemText(tide::CNewWaveDlg::IDC_NAME) == name; }));
        ASSERT_TRUE(user.Click(tide::CNewWaveDlg::IDC_OK));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CNewWaveDlg::IDD);
  ASSERT_TRUE(FromTreePopup(*rig.frame, tide::ID_ADD_NEW_WAVE));
  ASSERT_EQ(c.Waves.size(), waves + 1);
  waveID = c.Waves.back()->WaveID;
  ASSERT_EQ(c.Waves.back()->Name, name);
  bool closed = false;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<tide::CNewVolumeSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    nuvtest::Prompter().AnswerFile({source});
    ASSERT_TRUE(user.Click(tide::CNewVolumeSourcePage::IDC_QUESTION_BROWSE));
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      return sheet.Source().GetDlgItemText(tide::CNewVolumeSourcePage::IDC_QUESTION_PATH) == source;
    }));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetDlgItem(ui::ID_WIZNEXT)->IsEnabled(); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    tide::CNewVolumeInheritsFromPage* inheritance = sheet.Inheritance();
    ASSERT_TRUE(inheritance);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == inheritance; }));
    wxListView& list = *inheritance->List();
    const long chosen = list.GetFirstSelected();
    if (chosen >= 0) ancestorRow = list.GetItemText(chosen).utf8_string();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetDlgItem(ui::ID_WIZNEXT)->IsEnabled(); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &sheet.Matching(); }));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetDlgItem(ui::ID_WIZFINISH)->IsEnabled(); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    closed = user.WaitClosed();
  });
  rig.frame->GetCampaignTree()->SelectWave(waveID, true);
  nuvtest::PumpRounds();
  ASSERT_TRUE(FromTreePopup(*rig.frame, tide::ID_ADD_NEW_VOLUME));
  ASSERT_TRUE(closed);
}

}  // namespace

// The wave after a merge as a user adds it: the campaign's popup, the new
// wave's name, the wave's Add New Volume with the sample's third wave and
// the wizard's defaults (the merged volume as the ancestor), then Reconcile.
// The report finds every inherited matching valid, and a hand fix made in
// the merged wave on a question no method matches holds in the new wave.
TEST(MergeWaves, TheWaveAfterAMergeAddedThroughTheWizardsKeepsTheMergedMatchings) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SMergeRig rig;
  nuvra_wave::CCampaign& c = *rig.core.GetCampaign();
  const std::map<std::string, std::string> third = HeldMatchings(*c.Waves[2]->Volumes[0]);
  SRun run;
  DriveWizard(rig, run);
  ChooseEditItem(*rig.frame, tide::ID_MERGE_WAVES);
  nuvtest::PumpRounds();
  ASSERT_EQ(run.status, "The merge has completed successfully!") << run.error;
  ASSERT_EQ(c.Waves.size(), 2u);
  nuvra_wave::CVolume& merged = *c.Waves[1]->Volumes[0];

  // The hand fix: the grinder question of the first wave taken for the
  // descaling one.
  nuvra_wave::CQuestion* grinder = c.FindQuestionByShortcut("MOULIN");
  nuvra_wave::CQuestion* descaling = c.FindQuestionByShortcut("DETARTRAGE");
  ASSERT_TRUE(grinder && descaling);
  ASSERT_TRUE(tide::ReadVolumeSourceIfEmpty(merged, 1, 1033));
  CQuestion* descalingSource = nullptr;
  ASSERT_TRUE(merged.SourceQuestionnaire->FindQuestionById(descaling->QuestionID, descalingSource));
  ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdBreakQuesMatching>(&c, &merged, descaling,
                                                                    std::to_string(descaling->QuestionID))));
  ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdCreateQuesMatching>(rtest::Context(c), &merged, grinder,
                                                                     descalingSource)));
  std::map<std::string, std::string> expected;
  const std::string grinderKey = "Q" + std::to_string(grinder->QuestionID);
  const std::string descalingKey = "Q" + std::to_string(descaling->QuestionID);
  for (const auto& [key, source] : third)
    if (key.rfind(descalingKey, 0) != 0) expected.emplace(key, source);
  expected[grinderKey] = third.at(descalingKey);

  // The new wave, from the campaign's popup, and its volume: the sample's
  // third wave again, every default kept.
  const std::string again = rig.folder.File("cafe-wave4.qes");
  fs::copy_file(rig.sources[2], again);
  std::int32_t april = -1;
  std::string ancestorRow;
  ASSERT_NO_FATAL_FAILURE(AddWaveThroughPopups(rig, "April", again, april, ancestorRow));
  ASSERT_EQ(c.Waves.size(), 3u);
  EXPECT_EQ(ancestorRow, "Wave Merged from 2;3 - Volume Merged from 2;3");
  ASSERT_EQ(c.Waves.back()->Volumes.size(), 1u);
  nuvra_wave::CVolume& next = *c.Waves.back()->Volumes[0];
  EXPECT_EQ(next.InheritsFromVolumeID, merged.VolumeID);

  // Reconcile, from the wave's popup; the page its report window shows.
  std::string report;
  const auto show = rig.core.Hooks().showReport;
  ASSERT_TRUE(show);
  rig.core.Hooks().showReport = [&report, show](const std::string& title, const std::string& html) {
    report = html;
    show(title, html);
  };
  rig.frame->GetCampaignTree()->SelectWave(april, true);
  nuvtest::Prompter().AnswerMessage(IDNO, "Do you want to apply a caption library during reconciliation?");
  ASSERT_TRUE(FromTreePopup(*rig.frame, tide::ID_RECONCILE_QUESTIONS));
  nuvtest::PumpRounds(3);
  rig.core.Hooks().showReport = show;
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(next.Status, nuvra_wave::CVolume::kStatusReconciled);
  bool windowShown = false;
  for (wxWindow* window : wxTopLevelWindows) windowShown |= window->GetLabel().utf8_string().find("April") != std::string::npos;
  EXPECT_TRUE(windowShown) << "no report window";
  const std::regex valid("(\\d+) of (\\d+) inherited matchings are still valid");
  int checks = 0;
  for (auto it = std::sregex_iterator(report.begin(), report.end(), valid); it != std::sregex_iterator();
       ++it, ++checks)
    EXPECT_EQ((*it)[1], (*it)[2]) << (*it)[0];
  EXPECT_GT(checks, 1);
  EXPECT_EQ(report.find("Broken inherited response"), std::string::npos);
  // The same file as the third wave: its matchings, the hand fix's question too.
  std::map<std::string, std::string> held = HeldMatchings(next);
  for (auto it = held.begin(); it != held.end();)
    it = it->first.rfind(grinderKey + " R", 0) == 0 ? held.erase(it) : std::next(it);
  EXPECT_EQ(held, expected);
}

namespace {

// The shown top-level window titled `title`; null when there is none.
wxWindow* ShownWindow(const std::string& title) {
  for (wxWindow* window : wxTopLevelWindows)
    if (window->IsShown() && window->GetLabel().utf8_string() == title) return window;
  return nullptr;
}

tide::CProgressBar* GaugeIn(wxWindow& window) {
  for (wxWindow* child : window.GetChildren()) {
    if (auto* gauge = dynamic_cast<tide::CProgressBar*>(child)) return gauge;
    if (tide::CProgressBar* inner = GaugeIn(*child)) return inner;
  }
  return nullptr;
}

// A progress window of the program's, watched at each move of its bar.
class CWatchedProgress : public tide::CProgressSink {
 public:
  CWatchedProgress(std::unique_ptr<tide::CProgressSink> real, std::function<void()> moved)
      : m_real(std::move(real)), m_moved(std::move(moved)) {}
  void SetText(const std::string& text) override { m_real->SetText(text); }
  void SetPos(int pos) override {
    m_real->SetPos(pos);
    m_moved();
  }
  int GetPos() const override { return m_real->GetPos(); }
  void Close() override { m_real->Close(); }

 private:
  std::unique_ptr<tide::CProgressSink> m_real;
  std::function<void()> m_moved;
};

}  // namespace

// Reconcile chosen from the popup of a new wave on a campaign of 2,000 more
// questions, as a user starts it after adding the wave and its volume from
// the popups: while it works the server shows the progress window and the
// main window, the progress window's bar rises, and the main window is
// painted before the first picture is taken; pictures of the progress
// window and the main window are kept (NUV_SCREENSHOT_DIR).
TEST(MergeWaves, OnTwoThousandQuestionsTheReconciliationOfANewVolumeShowsItsBarRisingInShownWindows) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SMergeRig rig(true, EnlargedWaves(2000, 0));
  nuvra_wave::CCampaign& c = *rig.core.GetCampaign();
  ASSERT_GT(c.Questions.size(), 2000u);
  const std::string again = rig.folder.File("cafe-wave4.qes");
  fs::copy_file(rig.sources[2], again);
  std::int32_t april = -1;
  std::string ancestorRow;
  ASSERT_NO_FATAL_FAILURE(AddWaveThroughPopups(rig, "April", again, april, ancestorRow));
  ASSERT_EQ(c.Waves.back()->Volumes.size(), 1u);
  nuvra_wave::CVolume& next = *c.Waves.back()->Volumes[0];

  const std::string title = "Reconciliation Progress...";
  std::vector<int> seen;
  std::set<std::string> kept;
  int opened = 0, painted = -1;
  bool shown = true, paintedFirst = true;
  wxTreeCtrl& tree = rig.frame->GetCampaignTree()->Tree();
  tree.Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
    if (painted >= 0) ++painted;
    event.Skip();
  });
  const auto real = rig.core.Hooks().makeProgress;
  ASSERT_TRUE(real);
  rig.core.Hooks().makeProgress = [&](const std::string& caption, const std::string& text, int range) {
    ++opened;
    auto sink = real(caption, text, range);
    // Drawn again from now on only if the work lets the display's events through.
    painted = 0;
    tree.Refresh();
    return std::make_unique<CWatchedProgress>(std::move(sink), [&] {
      wxWindow* dialog = ShownWindow(title);
      tide::CProgressBar* gauge = dialog ? GaugeIn(*dialog) : nullptr;
      if (!gauge) {
        shown = false;
        return;
      }
      const int value = gauge->GetValue() * 100 / std::max(gauge->GetRange(), 1);
      if (!seen.empty() && value == seen.back()) return;
      seen.push_back(value);
      shown = shown && OnScreen(*dialog) && OnScreen(*rig.frame);
      const std::string part = value >= 30 && value < 60 ? "middle" : value >= 60 && value < 95 ? "late" : "";
      if (part.empty() || !kept.insert(part).second) return;
      paintedFirst = paintedFirst && painted > 0;
      nuvtest::KeepPicture(*dialog, "tide-reconcile-2000-" + part);
      nuvtest::KeepPicture(*rig.frame, "tide-reconcile-2000-" + part + "-main");
    });
  };
  rig.frame->GetCampaignTree()->SelectWave(april, true);
  nuvtest::Prompter().AnswerMessage(IDNO, "Do you want to apply a caption library during reconciliation?");
  ASSERT_TRUE(FromTreePopup(*rig.frame, tide::ID_RECONCILE_QUESTIONS));
  nuvtest::PumpRounds(3);
  rig.core.Hooks().makeProgress = real;
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(next.Status, nuvra_wave::CVolume::kStatusReconciled);
  EXPECT_TRUE(shown) << "a window was not on the screen while the reconciliation worked";
  std::string values;
  for (int v : seen) values += std::to_string(v) + " ";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << values;
  EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](int v) { return v > 0 && v < 95; }), 5) << values;
  EXPECT_EQ(kept.size(), 2u) << values;
  EXPECT_TRUE(paintedFirst) << "the main window was not painted while the reconciliation worked";
  EXPECT_FALSE(ShownWindow(title));
}
