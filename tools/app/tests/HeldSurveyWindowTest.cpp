// NuvraTools' imports, exports and compaction on a copy of the bundled
// sample that another program (Python's sqlite3) holds, in a write
// transaction, then exclusively: each from the real menus and dialogs, the
// shared wait window up while the survey's window paints; Annuler (or the
// store's limit) gives one box in French naming the file and the other
// program, the file byte for byte as it was; once the other program let go
// the same command works, as Python's sqlite3 reads it back, and the
// sqlite3 shell finds the file whole.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "nuvcmn/Zip.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/testing/DriveDialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/HeldCommand.h"
#include "platform/ui/testing/MenuUser.h"
#include "tools/app/ImportTripleSDlg.h"
#include "tools/app/ToolsFrame.h"

extern const char* const kCommands_nuvratools_fr;
extern const char* const kCommands_nuvratools_en;

using namespace nuvratools;
using nuvtest::HeldMode;

// Named: the test sources are compiled together in batches.
namespace heldsurvey {

// Python's sqlite3 on `path`: the first value `sql` gives.
std::string Python(const std::string& path, const std::string& sql) {
  const std::string command = "python3 -c 'import sqlite3, sys\n"
                              "print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])' '" +
                              path + "' \"" + sql + "\"";
  FILE* f = ::popen(command.c_str(), "r");
  if (!f) return "no python";
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, f)) out += buffer;
  ::pclose(f);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TypeInto(nuvtest::CDialogUser& u, int id, const std::string& text) {
  if (auto* e = u.Dialog().Item<wxTextCtrl>(id)) e->SetValue(wxString::FromUTF8(text));
  if (auto* c = u.Dialog().Item<wxComboBox>(id)) c->SetValue(wxString::FromUTF8(text));
}

using nuvtest::DriveDialog;

// A Triple-S survey of one variable, two interviews.
constexpr const char* kTripleS =
    "SSS\r\nVERSION 1.1\r\nSURVEY\r\n  RECORD A\r\n"
    "    VARIABLE 1\r\n      NAME \"S\"\r\n      TYPE SINGLE\r\n      POSITION 1 TO 1\r\n"
    "      VALUES\r\n        1 \"Un\"\r\n        2 \"Deux\"\r\n      END VALUES\r\n    END VARIABLE\r\n"
    "  END RECORD\r\nEND SURVEY\r\nEND SSS\r\n";

class HeldSurveyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_nuvratools_fr, &error));
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_nuvratools_en, &error));
    m_survey = m_dir.File("cafe.qes");
    std::filesystem::copy_file(nuvtest::BuildDir() + "samples/cafe.qes", m_survey);
  }
  void TearDown() override {
    m_app.ExitInstance();
    wxYield();
  }
  CMainFrame& Start(std::vector<std::string> arguments) {
    EXPECT_TRUE(m_app.InitInstance(arguments));
    wxYield();
    return *m_app.GetMainFrame();
  }
  void FromMenu(unsigned id) {
    CMainFrame& frame = *m_app.GetMainFrame();
    ASSERT_FALSE(nuvtest::MenuPath(frame, platform::ui::WxId(id)).empty()) << id;
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(id))) << id;
  }
  nuvtest::SHeldCommand Held(const std::string& file, HeldMode mode, const std::string& name, bool cancel = true) {
    nuvtest::SHeldCommand c;
    c.file = file;
    c.mode = mode;
    c.said = platform::ui::FileText(true, platform::ui::filetexts::kAnotherProgram);
    c.detail = platform::ui::FileText(true, platform::ui::filetexts::kDetail, {""});
    c.picture = "nuvratools_held_" + name + (mode == HeldMode::kWrite ? "_write" : "_exclusive");
    c.cancel = cancel;
    return c;
  }
  // The window the user sees painting during the wait.
  wxWindow* Painted() {
    CMainFrame* frame = m_app.GetMainFrame();
    return frame && frame->ActiveChild() ? static_cast<wxWindow*>(frame->ActiveChild()) : frame;
  }

  nuvtest::CTempFolder m_dir;
  std::string m_survey;
  CNuvraToolsApp m_app;
};

const char* ModeName(HeldMode m) { return m == HeldMode::kWrite ? "write transaction" : "exclusive lock"; }

}  // namespace heldsurvey

using heldsurvey::HeldSurveyWindowTest;
using heldsurvey::ModeName;
using heldsurvey::Python;

// Importer › Triple S › Classic, Fichier Excel and Base de données (ADO)
// over a survey another program holds: asked first, then the wait; the
// survey is replaced only once the other let go.
TEST_F(HeldSurveyWindowTest, AnImportOverAHeldSurveyWaitsThenReplacesItOnceFree) {
  CMainFrame& frame = Start({});
  const std::string meta = m_dir.File("deux.sss"), book = m_dir.File("deux.xlsx"), table = m_dir.File("deux.mdb");
  std::ofstream(meta, std::ios::binary) << heldsurvey::kTripleS;
  std::ofstream(m_dir.File("deux.asc"), std::ios::binary) << "1\r\n2\r\n";
  {
    HZIP zip = CreateZipZ(book);
    ZipAdd(zip, "xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
    ZipAdd(zip, "xl/_rels/workbook.xml.rels",
           "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    ZipAdd(zip, "xl/worksheets/sheet1.xml",
           "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>S</t></is></c></row><row><c><v>1</v></c></row>"
           "<row><c><v>2</v></c></row></sheetData></worksheet>");
    ASSERT_EQ(CloseZipZ(zip), ZR_OK);
    platform::jet::Database db = platform::jet::Database::Create(table);
    db.Execute("CREATE TABLE t (S LONG)");
    db.Execute("INSERT INTO t VALUES (1)");
    db.Execute("INSERT INTO t VALUES (2)");
  }
  struct {
    const char* name;
    unsigned command;
    int dialog;
    std::function<void(nuvtest::CDialogUser&)> fill;
  } importers[] = {
      {"triples_import", CMainFrame::kImportTripleS, CImportTripleSDlg::IDD,
       [&](nuvtest::CDialogUser& u) {
         heldsurvey::TypeInto(u, 1000, meta);
         heldsurvey::TypeInto(u, 1002, m_survey);
       }},
      {"excel_import", CMainFrame::kImportExcel, 351,
       [&](nuvtest::CDialogUser& u) {
         heldsurvey::TypeInto(u, 1101, book);
         heldsurvey::TypeInto(u, 1030, m_survey);
       }},
      {"ado_import", CMainFrame::kImportDatabase, 224,
       [&](nuvtest::CDialogUser& u) {
         heldsurvey::TypeInto(u, 1019, table);
         heldsurvey::TypeInto(u, 1020, "SELECT * FROM [t]");
         heldsurvey::TypeInto(u, 1030, m_survey);
       }},
  };
  for (const auto& importer : importers) {
    SCOPED_TRACE(importer.name);
    const auto dialog = [&](bool held) {
      // The question whether to replace it comes before the wait's box.
      nuvtest::Prompter().AnswerMessage(IDYES, "existe déjà");
      heldsurvey::DriveDialog(importer.dialog, [&, held](nuvtest::CDialogUser& u) {
        importer.fill(u);
        EXPECT_TRUE(u.Click(IDOK));
        if (held) {
          ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }, 30000));
          EXPECT_TRUE(u.Dialog().IsOpen()) << "the dialog went with the failed import";
          EXPECT_TRUE(u.Click(IDCANCEL));
        }
      });
    };
    struct {
      HeldMode mode;
      bool cancel;
    } cases[] = {{HeldMode::kWrite, true}, {HeldMode::kExclusive, false}, {HeldMode::kExclusive, true}};
    for (const auto& c : cases) {
      // One import runs to the limit. Its dialog closes as soon as the wait
      // failed, taking the wait window with it: the next wait found that
      // window gone (and crashed).
      if (!c.cancel && importer.command != CMainFrame::kImportTripleS) continue;
      SCOPED_TRACE(std::string(ModeName(c.mode)) + (c.cancel ? ", Annuler" : ", past the limit"));
      nuvtest::SHeldCommand held = Held(m_survey, c.mode, std::string(importer.name) + (c.cancel ? "" : "_limit"), c.cancel);
      // The Triple-S dialog then says again that the survey is as it was.
      if (importer.command == CMainFrame::kImportTripleS) held.then = "Importation annulée : '" + m_survey + "' est inchangé";
      const std::string before = Python(m_survey, "SELECT COUNT(*) FROM [NUV Reponse1]");
      nuvtest::ExpectHeldCommand(held, [&] { return Painted(); }, nullptr, [&] { dialog(true); },
                                 [&] { FromMenu(importer.command); });
      EXPECT_TRUE(frame.IsEnabled());
      EXPECT_EQ(Python(m_survey, "SELECT COUNT(*) FROM [NUV Reponse1]"), before);
    }
    dialog(false);
    FromMenu(importer.command);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(Python(m_survey, "SELECT COUNT(*) FROM [NUV Reponse1]"), "2");
    EXPECT_EQ(nuvtest::IntegrityOf(m_survey), "ok\n");
    // The imported survey opened in a tab, which would refuse the next import over it.
    if (!frame.Children().empty()) FromMenu(CMainFrame::kFileClose);
  }
}

// The exports of the open survey (reads: they wait under an exclusive lock
// only), the imports into it (delimited, XML interviews) and its compaction
// and repair, each while another program holds it.
TEST_F(HeldSurveyWindowTest, ExportsImportsAndTheCompactionOfAHeldSurveyWaitThenWorkOnceFree) {
  CMainFrame& frame = Start({m_survey});
  ASSERT_NE(frame.ActiveChild(), nullptr);
  const std::string exported = m_dir.File("export.txt");
  const auto exportDialog = [&](bool held) {
    if (!held) nuvtest::Prompter().AnswerMessage(IDOK, exported);
    heldsurvey::DriveDialog(227, [&, held](nuvtest::CDialogUser& u) {
      heldsurvey::TypeInto(u, 1014, exported);
      EXPECT_TRUE(u.Click(1036));
      EXPECT_TRUE(u.Click(IDOK));
      if (held) {
        ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }, 30000));
        EXPECT_TRUE(u.Dialog().IsOpen());
        EXPECT_TRUE(u.Click(IDCANCEL));
      }
    });
  };
  SCOPED_TRACE("delimited export");
  nuvtest::ExpectHeldCommand(Held(m_survey, HeldMode::kExclusive, "delimited_export"), [&] { return Painted(); },
                             &frame, [&] { exportDialog(true); }, [&] { FromMenu(CMainFrame::kExportDelimited); });
  EXPECT_FALSE(std::filesystem::exists(exported)) << "an export left behind";
  exportDialog(false);
  FromMenu(CMainFrame::kExportDelimited);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(std::filesystem::exists(exported));
  // The exports that ask for a file or a folder alone.
  const std::string folder = m_dir.File("xml"), timing = m_dir.File("timing.txt");
  std::filesystem::create_directory(folder);
  const auto opener = platform::files::SetAssociatedProgramOpener([](const std::string&, std::string*) { return true; });
  struct {
    const char* name;
    unsigned command;
    std::function<void()> ask;
    std::function<bool()> written;
  } exports[] = {
      {"xml_interviews_export", CMainFrame::kExportXmlInterviews, [&] { nuvtest::Prompter().AnswerFolder(folder); },
       [&] { return !std::filesystem::is_empty(folder); }},
      {"timing_export", CMainFrame::kExportTiming, [&] { nuvtest::Prompter().AnswerFile({timing}); },
       [&] { return std::filesystem::exists(timing); }},
  };
  for (const auto& e : exports) {
    SCOPED_TRACE(e.name);
    nuvtest::ExpectHeldCommand(Held(m_survey, HeldMode::kExclusive, e.name), [&] { return Painted(); }, &frame, e.ask,
                               [&] { FromMenu(e.command); });
    EXPECT_FALSE(e.written()) << "an export left behind";
    e.ask();
    nuvtest::Prompter().AnswerMessage(IDOK);
    FromMenu(e.command);
    EXPECT_TRUE(e.written());
    nuvtest::Prompter().Reset();
  }
  platform::files::SetAssociatedProgramOpener(opener);
  const auto importDialog = [&](bool held) {
    if (!held) nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 500 interview(s)");
    heldsurvey::DriveDialog(226, [&, held](nuvtest::CDialogUser& u) {
      heldsurvey::TypeInto(u, 1014, exported);
      EXPECT_TRUE(u.Click(IDOK));
      if (held) {
        ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }, 30000));
        if (u.Dialog().IsOpen()) EXPECT_TRUE(u.Click(IDCANCEL));
      }
    });
  };
  for (const HeldMode mode : {HeldMode::kWrite, HeldMode::kExclusive}) {
    SCOPED_TRACE(std::string("delimited import, ") + ModeName(mode));
    nuvtest::ExpectHeldCommand(Held(m_survey, mode, "delimited_import"), [&] { return Painted(); }, &frame,
                               [&] { importDialog(true); }, [&] { FromMenu(CMainFrame::kImportDelimitedInto); });
  }
  importDialog(false);
  FromMenu(CMainFrame::kImportDelimitedInto);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Python(m_survey, "SELECT COUNT(*) FROM [NUV Reponse1]"), "1000");
  // The interviews exported as XML come back in.
  for (const HeldMode mode : {HeldMode::kWrite, HeldMode::kExclusive}) {
    SCOPED_TRACE(std::string("XML interviews import, ") + ModeName(mode));
    nuvtest::ExpectHeldCommand(Held(m_survey, mode, "xml_interviews_import"), [&] { return Painted(); }, &frame,
                               [&] { nuvtest::Prompter().AnswerFolder(folder); },
                               [&] { FromMenu(CMainFrame::kImportXmlInterviews); });
  }
  nuvtest::Prompter().AnswerFolder(folder);
  nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 500 interview(s) - 0 erreur(s)");
  FromMenu(CMainFrame::kImportXmlInterviews);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Python(m_survey, "SELECT COUNT(*) FROM [NUV Reponse1]"), "1500");
  for (const HeldMode mode : {HeldMode::kWrite, HeldMode::kExclusive}) {
    SCOPED_TRACE(std::string("compaction and repair, ") + ModeName(mode));
    nuvtest::ExpectHeldCommand(Held(m_survey, mode, "compact"), [&] { return Painted(); }, &frame, nullptr,
                               [&] { FromMenu(CMainFrame::kCompact); });
  }
  nuvtest::Prompter().AnswerMessage(IDOK);
  FromMenu(CMainFrame::kCompact);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Python(m_survey, "SELECT COUNT(*) FROM [NUV Reponse1]"), "1500");
  EXPECT_EQ(nuvtest::IntegrityOf(m_survey), "ok\n");
}
