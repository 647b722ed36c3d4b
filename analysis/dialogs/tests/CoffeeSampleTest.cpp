// The definition dialogs on the coffee sample as the build writes it (500
// seeded interviews, samples/SampleFieldwork.h), then again on the coffee
// questionnaire with 100,000 generated interviews written through the store:
// the real Zizuzoz started on the survey, FREQ selected, Tableaux > Tri à plat with a calculation
// ticked by Space, Tri croisé with DIPLOME chosen by keys, Statistiques croisées of TASSES; every
// cell against what Python's sqlite3 reads in the response tables, the cross's text export read
// back by Python's csv, and the independence test of FREQ x DIPLOME against R's chisq.test.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>

#include "analysis/dialogs/tests/CoffeeFixture.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/MainFrame.h"
#include "analysis/data/TablesReponses.h"
#include "analysis/dialogs/CalculationCheckList.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/Panes.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/shell/ListeModalites.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/dialogs/CountDlgs.h"
#include "analysis/mvresults/DirectRun.h"
#include "analysis/mvwindows/AnalyseDirecteView.h"
#include "analysis/mvwindows/TstIndependanceView.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/output/RtfFile.h"
#include "analysis/output/TableauGrid.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/PrintPreview.h"
#include "analysis/tablewindow/TableauView.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/WxPrompter.h"
#include "platform/ui/testing/FileChooser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "analysis/tables/Traitement.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zizuzoz;

namespace {


// The coffee questionnaire with interviews written straight into the response
// tables, the way a large survey comes from the field: FREQ and DIPLOME
// answered by everyone (DIPLOME's "no answer" now and then), TASSES by those
// who drink coffee, one in ten interviews incomplete. The rest stays unasked.
class LargeCoffeeSurvey : public CoffeeSample {
 protected:
  static constexpr int kInterviews = 100000;
  void WriteInterviews() override {
    m_pictures = "zizuzoz-large-";
    CQuestionnaire q;
    {
      CDBStructure store(m_survey);
      ASSERT_TRUE(q.Read(m_survey)) << q.GetLastError();
      ASSERT_TRUE(store.Open(false)) << store.GetLastError();
      ASSERT_TRUE(store.VerifyResponseStructure(q)) << store.GetLastError();
    }
    const CQuestion *freq = nullptr, *diploma = nullptr, *cups = nullptr;
    for (int k = 0; k < q.GetNbreQuestion(); ++k) {
      const CQuestion& question = q.GetQuestion(k);
      if (question.GetShortcut() == "FREQ") freq = &question;
      if (question.GetShortcut() == "DIPLOME") diploma = &question;
      if (question.GetShortcut() == "TASSES") cups = &question;
    }
    ASSERT_TRUE(freq && diploma && cups);
    for (const CQuestion* question : {freq, diploma, cups})
      ASSERT_EQ(question->m_responseTable, 1) << question->GetShortcut();
    // Every table at the interviews' level gets a record per interview; the
    // loops' tables stay empty.
    std::set<int> interviewTables, loopTables;
    for (int k = 0; k < q.GetNbreQuestion(); ++k) {
      const CQuestion& question = q.GetQuestion(k);
      if (question.m_responseTable > 0)
        (question.GetLevel() > freq->GetLevel() ? loopTables : interviewTables)
            .insert(question.m_responseTable);
    }
    for (int t : loopTables) interviewTables.erase(t);
    ASSERT_TRUE(interviewTables.count(1));
    auto codes = [](const CQuestion& question) {
      std::vector<std::int32_t> out;
      for (int k = 0; k < question.GetNbreModalite(); ++k)
        if (question.GetModalite(k).GetCode() > 0) out.push_back(question.GetModalite(k).GetCode());
      return out;
    };
    const std::vector<std::int32_t> freqCodes = codes(*freq), diplomaCodes = codes(*diploma);
    ASSERT_FALSE(freqCodes.empty() || diplomaCodes.empty());
    const std::int32_t never = freqCodes.back();  // "Jamais"
    auto field = [](const CQuestion& question, int position) {
      return CTablesReponses::FieldName(question.GetCodeQuestion(), position);
    };
    platform::jet::Database db = platform::jet::Database::Open(m_survey);
    std::mt19937 rng(90);
    db.BeginTrans();
    for (int t : interviewTables) {
      platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(t));
      for (int i = 1; i <= kInterviews; ++i) {
        rs.AddNew();
        rs.SetField("Cle1", i);
        if (t == 1) {
          rs.SetField("Completed", rng() % 10 != 0);
          const std::int32_t often = freqCodes[rng() % freqCodes.size()];
          rs.SetField(field(*freq, 0), 0);
          rs.SetField(field(*freq, 1), often);
          ++m_writtenFreq[often];
          rs.SetField(field(*diploma, 0), 0);
          rs.SetField(field(*diploma, 1), rng() % 20 == 0
                                              ? nuv::kCodeNoAnswer
                                              : diplomaCodes[rng() % diplomaCodes.size()]);
          if (often != never) {
            rs.SetField(field(*cups, 0), 0);
            rs.SetField(field(*cups, 1), static_cast<double>(rng() % 201) / 10);
          }
        }
        rs.Update();
      }
    }
    db.CommitTrans();
    m_interviews = kInterviews;
  }
};


// Each row of a tab-delimited export as Python's csv module reads it, its fields joined by \x1f.
std::vector<std::string> CsvRows(const std::string& path) {
  std::vector<double> unused;
  const std::string out = path + ".rows";
  const std::string script =
      "import csv, sys\n"
      "src = open(sys.argv[1]).read().split('\\n')\n"
      "with open(src[0], newline='', encoding='utf-8') as f, open(src[1], 'w') as dst:\n"
      "    for row in csv.reader(f, delimiter='\\t'):\n"
      "        dst.write('\\x1f'.join(row) + '\\n')\n";
  std::string error;
  EXPECT_TRUE(nuvtest::RunOracle("python3", script, path + "\n" + out, unused, error)) << error;
  std::string text;
  EXPECT_TRUE(platform::files::ReadFile(out, text));
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    rows.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return rows;
}

// The fields of a row CsvRows gave.
std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  for (std::size_t at = 0;;) {
    const std::size_t end = row.find('\x1f', at);
    fields.push_back(row.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return fields;
    at = end + 1;
  }
}

// `path` opened by LibreOffice's spreadsheet (through `filter` when given)
// and saved as tab-separated UTF-8 text in `folder`; the text's path.
std::string LibreOfficeCsv(const std::string& folder, const std::string& path, const std::string& filter) {
  const std::string out = folder + "lo-out/";
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string csv = out + name.substr(0, name.rfind('.')) + ".csv";
  std::string command = "cd '" + folder + "' && soffice -env:UserInstallation=file://" + folder + "lo --headless";
  if (!filter.empty()) command += " '--infilter=" + filter + (filter.starts_with("Text") ? ":9,34,76,1" : "") + "'";
  command += " --convert-to 'csv:Text - txt - csv (StarCalc):9,34,76,1' --outdir '" + out + "' '" + path +
             "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_TRUE(platform::files::PathExists(csv)) << "LibreOffice did not read " << name;
  return csv;
}

// The toolkit's own save dialog, answered as a person does: once it is up,
// the folder and the name are put in it and Save is pressed. Every other
// question goes on to the scripted prompter.
class CRealSaveDialog : public platform::ui::CPrompter {
 public:
  explicit CRealSaveDialog(std::string path) : m_path(std::move(path)) {
    m_scripted = platform::ui::SetPrompter(std::unique_ptr<platform::ui::CPrompter>(this));
  }
  // Puts the scripted prompter back; `this` is gone afterwards.
  void Uninstall() { platform::ui::SetPrompter(std::move(m_scripted)).release(); }

  int shown = 0;

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    return m_scripted->MessageBox(text, caption, type);
  }
  bool FileDialog(const platform::ui::FileDialogRequest& request, std::vector<std::string>& out) override {
    if (request.open) return m_scripted->FileDialog(request, out);
    wxTimer timer;
    bool named = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      void* chooser = nuvtest::MappedFileChooser();
      if (!chooser) return;
      const std::string folder = m_path.substr(0, m_path.rfind('/')), name = m_path.substr(m_path.rfind('/') + 1);
      if (!named) {
        ++shown;
        named = true;
        nuvtest::NameInChooser(chooser, folder, name);
        return;
      }
      // The folder is taken in a moment: Save once the chooser names the file.
      if (nuvtest::ChosenFile(chooser) != m_path) return;
      timer.Stop();
      nuvtest::AnswerChooser(chooser, nuvtest::kChooserAccept);
    });
    timer.Start(50);  // looks for the mapped chooser
    const bool ok = platform::ui::CWxPrompter().FileDialog(request, out);
    timer.Stop();
    return ok;
  }
  bool FolderDialog(const platform::ui::FolderDialogRequest& request, std::string& folder) override {
    return m_scripted->FolderDialog(request, folder);
  }
  bool ColourDialog(std::uint32_t& colour) override { return m_scripted->ColourDialog(colour); }
  int ModalDialog(platform::ui::CModalWindow& window) override { return m_scripted->ModalDialog(window); }

 private:
  std::string m_path;
  std::unique_ptr<platform::ui::CPrompter> m_scripted;
};

}  // namespace

void CoffeeSample::TableCommands() {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  CQuestionAna* diploma = m_app->FindQuestionByName("DIPLOME");
  CQuestionAna* cups = m_app->FindQuestionByName("TASSES");
  ASSERT_TRUE(freq && diploma && cups);
  ASSERT_TRUE(SelectInTree(freq));
  const auto freqCodes = CodesByCaption(*freq), diplomaCodes = CodesByCaption(*diploma);

  // The interviews that answered FREQ, which the response pane's Total line shows.
  double freqAnswered = 0;
  {
    const std::vector<double> rows =
        Python("SELECT COUNT(*) FROM [NUV Reponse1] WHERE " + Field(*freq) + " > 0");
    ASSERT_EQ(rows.size(), 1u);
    freqAnswered = rows[0];
  }
  auto totalShown = [](CResponseListPane& pane) {
    CListeModalites& list = *pane.CheckList();
    const long last = list.GetItemCount() - 1;
    EXPECT_GE(last, 0);
    return std::make_pair(list.GetItemText(last, 0).utf8_string(), list.GetItemText(last, 1).utf8_string());
  };
  const std::string totalCaption = m_app->GetTotalModalite(0)->GetCaption();

  // Tableaux > Tri à plat: "Cumulative percentage" ticked with Space.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCountDlg&>(user.Dialog());
        EXPECT_EQ(totalShown(*dialog.ResponsePane(0)),
                  std::make_pair(totalCaption, std::to_string(static_cast<long>(freqAnswered))));
        CCalculationCheckList& list = *dialog.CalculationPane()->CheckList();
        ASSERT_EQ(list.ItemAt(2).m_selected, 0);
        list.SetFocus();
        for (long r = 0; r < list.GetItemCount(); ++r)
          list.SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list.SetItemState(2, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        nuvtest::PumpRounds(3);
        user.Key(WXK_SPACE);
        EXPECT_EQ(list.ItemAt(2).m_selected, 1);
        Screenshot(*dialog.GetSafeHwnd(), m_pictures + "count-dialog.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCountDlg::IDD);
  EXPECT_TRUE(FromMenu(32771));
  CTableau* table = LastTable();
  ASSERT_TRUE(table);
  std::map<std::int32_t, double> flat;
  const std::vector<double> flatRows =
      Python("SELECT " + Field(*freq) + ", COUNT(*) FROM [NUV Reponse1] WHERE " + Field(*freq) +
             " > 0 GROUP BY 1");
  double answered = 0;
  for (std::size_t i = 0; i + 1 < flatRows.size(); i += 2) {
    flat[static_cast<std::int32_t>(flatRows[i])] = flatRows[i + 1];
    answered += flatRows[i + 1];
  }
  ASSERT_EQ(flat.size(), freqCodes.size());
  // Generated answers: the file holds what was written.
  if (!m_writtenFreq.empty()) EXPECT_EQ(flat, m_writtenFreq);
  int matched = 0;
  double cumulative = 0;
  for (int r = 0; r < table->m_rows; ++r) {
    const CLigne* line = table->GetLineHeader(table->m_lineHeaderLevels - 1, r);
    if (!line || !freqCodes.count(line->m_caption)) continue;
    const double n = flat[freqCodes.at(line->m_caption)];
    cumulative += n;
    EXPECT_DOUBLE_EQ(table->GetValue(r, 0), n) << line->m_caption;
    EXPECT_NEAR(table->GetValue(r, 1), 100 * n / answered, 1e-9) << line->m_caption;
    EXPECT_NEAR(table->GetValue(r, 2), 100 * cumulative / answered, 1e-9) << line->m_caption;
    ++matched;
  }
  EXPECT_EQ(matched, static_cast<int>(freqCodes.size()));

  // Tableaux > Tri croisé: DIPLOME clicked in dialog 166, then OK; counts alone.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ChooseByClick(user, diploma);
      },
      CSelectQuestionDlg::IDD);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCrossedTabDlg&>(user.Dialog());
        EXPECT_EQ(totalShown(*dialog.ResponsePane(0)).second, std::to_string(static_cast<long>(freqAnswered)));
        CCalculationCheckList& list = *dialog.CalculationPane()->CheckList();
        for (int r = 1; r < list.RowCount(); ++r)
          if (list.ItemAt(r).m_selected) list.ToggleRow(r);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedTabDlg::IDD);
  EXPECT_TRUE(FromMenu(32789));
  table = LastTable();
  ASSERT_TRUE(table);
  std::map<std::pair<std::int32_t, std::int32_t>, double> cross;
  const std::vector<double> crossRows = Python(
      "SELECT " + Field(*freq) + ", " + Field(*diploma) + ", COUNT(*) FROM [NUV Reponse1] WHERE " +
      Field(*freq) + " > 0 AND " + Field(*diploma) + " > 0 GROUP BY 1, 2");
  for (std::size_t i = 0; i + 2 < crossRows.size(); i += 3)
    cross[{static_cast<std::int32_t>(crossRows[i]), static_cast<std::int32_t>(crossRows[i + 1])}] =
        crossRows[i + 2];
  ASSERT_FALSE(cross.empty());
  matched = 0;
  for (int r = 0; r < table->m_rows; ++r) {
    const CLigne* line = table->GetLineHeader(table->m_lineHeaderLevels - 1, r);
    if (!line || !freqCodes.count(line->m_caption)) continue;
    for (int c = 0; c < table->m_columns; ++c) {
      const CLigne* column = table->GetColumnHeader(table->m_columnHeaderLevels - 1, c);
      if (!column || !diplomaCodes.count(column->m_caption)) continue;
      const auto key =
          std::make_pair(freqCodes.at(line->m_caption), diplomaCodes.at(column->m_caption));
      EXPECT_DOUBLE_EQ(table->GetValue(r, c), cross.count(key) ? cross.at(key) : 0.0)
          << line->m_caption << " x " << column->m_caption;
      ++matched;
    }
  }
  EXPECT_EQ(matched, static_cast<int>(freqCodes.size() * diplomaCodes.size()));
  Screenshot(*Frame().TableWindows().back(), m_pictures + "cross-table.png");

  // Its print preview from the main tool bar's button: one page, the table at its fonts' size.
  {
    wxAuiToolBar& bar = *Frame().GetToolBar128();
    const wxRect tool = bar.GetToolRect(platform::ui::WxId(CMainFrame::kPrintPreview));
    ASSERT_FALSE(tool.IsEmpty());
    wxUIActionSimulator hand;
    hand.MouseMove(bar.ClientToScreen(tool.GetPosition() + wxPoint(tool.width / 2, tool.height / 2)));
    nuvtest::PumpRounds(5);
    hand.MouseClick();
    wxWindow* previewBar = nullptr;
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return (previewBar = wxWindow::FindWindowByName("PreviewToolBar")) != nullptr; }, 5000));
    auto* preview = dynamic_cast<CPreviewFrame*>(wxGetTopLevelParent(previewBar));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Preview()->GetMaxPage(), 1);
    nuvtest::KeepPicture(*preview, m_pictures + "cross-tab-preview");
    preview->Close(true);
    nuvtest::PumpUntil([&] { return wxWindow::FindWindowByName("PreviewToolBar") == nullptr; }, 3000);
  }

  // Its text export: one record per grid row, as many as the grid has rows.
  const std::string exported = m_dir.File("cross.txt");
  nuvtest::Prompter().AnswerFile({exported});
  EXPECT_TRUE(FromPopup(*Frame().TableWindows().back(), CTableauView::kTextExport));
  const std::vector<std::string> records = CsvRows(exported);
  const CTableLayout& layout = Frame().TableWindows().back()->GetLayout();
  int gridRows = 0;
  for (std::size_t i = 0; i < layout.cells.size(); ++gridRows)
    i += static_cast<std::size_t>(CountCellsInRow(layout.cells, i));
  ASSERT_GE(records.size(), static_cast<std::size_t>(gridRows) + 2);
  EXPECT_EQ(records[0], table->m_title);
  for (int g = 0; g < gridRows; ++g) {
    const CLigne* line =
        g >= table->m_columnHeaderLevels
            ? table->GetLineHeader(table->m_lineHeaderLevels - 1, g - table->m_columnHeaderLevels)
            : nullptr;
    if (line && !line->m_caption.empty())
      EXPECT_EQ(records[static_cast<std::size_t>(g) + 2].rfind(line->m_caption, 0), 0u) << g;
  }

  // The three exports of the table's popup, each file opened by LibreOffice
  // and written out as tab-separated text, read by Python's csv: every FREQ
  // line holds its caption, then the table's cells in their order.
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    if (nuvtest::OraclesRequired()) FAIL() << "soffice is missing (scripts/install-deps)";
  } else {
    const struct {
      unsigned command;
      const char* file;
      const char* filter;  // LibreOffice's import filter, when it does not tell by itself
    } exports[] = {{CTableauView::kWordExport, "cross-word.rtf", "Rich Text Format (StarCalc)"},
                   {CTableauView::kExcelExport, "cross-excel.xlsx", ""},
                   {CTableauView::kTextExport, "cross-text.txt", "Text - txt - csv (StarCalc)"}};
    // Each through the toolkit's own save dialog where it runs (GTK).
    const bool gtk = dlsym(RTLD_DEFAULT, "gtk_dialog_response") != nullptr;
    for (const auto& e : exports) {
      const std::string path = m_dir.File(e.file);
      if (gtk) {
        auto* dialog = new CRealSaveDialog(path);
        ASSERT_TRUE(FromPopup(*Frame().TableWindows().back(), e.command)) << e.file;
        EXPECT_EQ(dialog->shown, 1) << e.file << ": the toolkit's dialog did not come";
        dialog->Uninstall();
        delete dialog;
      } else {
        nuvtest::Prompter().AnswerFile({path});
        ASSERT_TRUE(FromPopup(*Frame().TableWindows().back(), e.command)) << e.file;
      }
      std::string written;
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return platform::files::ReadFile(path, written) && !written.empty(); }, 10000))
          << e.file;
      const std::vector<std::string> rows = CsvRows(LibreOfficeCsv(m_dir.Path(), path, e.filter));
      int found = 0;
      for (int r = 0; r < table->m_rows; ++r) {
        const CLigne* line = table->GetLineHeader(table->m_lineHeaderLevels - 1, r);
        if (!line || !freqCodes.count(line->m_caption)) continue;
        // A line's cells, piece after piece where the document cuts the
        // table into several (the sheets hold it whole).
        std::vector<double> cells;
        for (const std::string& row : rows) {
          const std::vector<std::string> fields = Fields(row);
          if (fields.empty() || fields[0] != line->m_caption) continue;
          for (std::size_t f = 1; f < fields.size(); ++f)
            if (!fields[f].empty()) cells.push_back(std::stod(fields[f]));
          if (e.command != CTableauView::kWordExport) break;
        }
        std::vector<double> expected;
        for (int c = 0; c < table->m_columns; ++c) expected.push_back(table->GetValue(r, c));
        EXPECT_EQ(cells, expected) << e.file << ": " << line->m_caption;
        ++found;
      }
      EXPECT_EQ(found, static_cast<int>(freqCodes.size())) << e.file;
    }
  }

  // Tableaux > Statistiques croisées: the mean of TASSES by FREQ.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ChooseByKeys(user, cups);
      },
      CSelectQuestionDlg::IDD);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CMeanTabDlg::IDD);
  ASSERT_TRUE(SelectInTree(freq));
  EXPECT_TRUE(FromMenu(32797));
  table = LastTable();
  ASSERT_TRUE(table);
  std::map<std::int32_t, double> means;
  const std::string value = "[" + std::to_string(cups->GetCodeQuestion()) + ";1]",
                    status = "[" + std::to_string(cups->GetCodeQuestion()) + ";0]";
  const std::vector<double> meanRows =
      Python("SELECT " + Field(*freq) + ", AVG(" + value + ") FROM [NUV Reponse1] WHERE " +
             Field(*freq) + " > 0 AND " + status + " = 0 AND " + value + " IS NOT NULL GROUP BY 1");
  for (std::size_t i = 0; i + 1 < meanRows.size(); i += 2)
    means[static_cast<std::int32_t>(meanRows[i])] = meanRows[i + 1];
  matched = 0;
  for (int r = 0; r < table->m_rows; ++r) {
    const CLigne* line = table->GetLineHeader(table->m_lineHeaderLevels - 1, r);
    if (!line || !freqCodes.count(line->m_caption)) continue;
    // A line where nobody gave a number (the generated survey's "Jamais")
    // has no mean.
    const std::int32_t code = freqCodes.at(line->m_caption);
    EXPECT_NEAR(table->GetValue(r, 0), means.count(code) ? means.at(code) : nuv::kNotSet, 1e-9)
        << line->m_caption;
    ++matched;
  }
  EXPECT_EQ(matched, static_cast<int>(freqCodes.size()));

  // The independence test of FREQ x DIPLOME over the responses its window
  // shows (DIPLOME's "No answer" among them): R's chisq.test on the same
  // counts read by Python, its empty lines and columns left out.
  // Test > Test d'indépendance with FREQ selected, DIPLOME chosen by keys.
  ASSERT_TRUE(SelectInTree(freq));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ChooseByKeys(user, diploma);
      },
      CSelectQuestionDlg::IDD);
  ASSERT_TRUE(FromMenu(kIndependenceCommand));
  nuvtest::PumpRounds();
  CTstIndependanceView* test = nullptr;
  for (wxDocument* d : m_app->GetDocTemplate(CAnalyseApp::kIndependenceTemplate)->GetOpenDocuments())
    if (wxView* v = d->GetFirstView())
      if (auto* shown = dynamic_cast<CTstIndependanceView*>(v->GetFrame())) test = shown;
  ASSERT_TRUE(test);
  const std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript");
  std::map<std::pair<std::int32_t, std::int32_t>, double> shown;
  std::set<std::int32_t> shownColumns;
  const std::vector<double> shownRows = Python(
      "SELECT " + Field(*freq) + ", " + Field(*diploma) + ", COUNT(*) FROM [NUV Reponse1] WHERE " +
      Field(*freq) + " > 0 AND " + Field(*diploma) + " <> -2 GROUP BY 1, 2");
  for (std::size_t i = 0; i + 2 < shownRows.size(); i += 3) {
    const auto b = static_cast<std::int32_t>(shownRows[i + 1]);
    shown[{static_cast<std::int32_t>(shownRows[i]), b}] = shownRows[i + 2];
    shownColumns.insert(b);
  }
  std::string input;
  int lines = 0;
  for (const auto& [captionA, a] : freqCodes) {
    ++lines;
    for (std::int32_t b : shownColumns) {
      const auto key = std::make_pair(a, b);
      input += nuvtest::ExactText(shown.count(key) ? shown.at(key) : 0.0) + "\n";
    }
  }
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(
      r,
      "x <- scan(commandArgs(TRUE)[1], quiet = TRUE)\n"
      "m <- matrix(x, nrow = " +
          std::to_string(lines) +
          ", byrow = TRUE)\n"
          "m <- m[rowSums(m) > 0, colSums(m) > 0, drop = FALSE]\n"
          "t <- suppressWarnings(chisq.test(m, correct = FALSE))\n"
          "cat(format(c(t$statistic, t$parameter, t$p.value), digits = 17), sep = '\\n')\n",
      input, out, error))
      << error;
  ASSERT_EQ(out.size(), 3u);
  std::printf(
      "FREQ x DIPLOME: chi-square %.6f, df %d, P(X <= chi-square) %.4f (R: %.6f, %g, %.4f)\n",
      test->Test().chiSquare, test->Test().degrees, test->Test().distribution, out[0], out[1],
      1 - out[2]);
  EXPECT_NEAR(test->Test().chiSquare, out[0], 1e-9 * std::max(1.0, out[0]));
  EXPECT_EQ(test->Test().degrees, static_cast<int>(out[1]));
  EXPECT_NEAR(test->Test().distribution, 1 - out[2], 1e-9);
  // The degrees follow the non-empty lines and columns of the real answers:
  // DIPLOME's "Non réponse" is answered in both surveys, so its column counts
  // (4 x 6 answered: 15), where a survey leaving it empty gives 12.
  std::set<std::int32_t> freqCodesByCode, answeredLines, answeredColumns;
  for (const auto& entry : freqCodes) freqCodesByCode.insert(entry.second);
  for (const auto& [cell, count] : shown)
    if (count > 0 && freqCodesByCode.count(cell.first)) {
      answeredLines.insert(cell.first);
      answeredColumns.insert(cell.second);
    }
  EXPECT_EQ(test->Test().degrees, (static_cast<int>(answeredLines.size()) - 1) *
                                      (static_cast<int>(answeredColumns.size()) - 1));
  EXPECT_TRUE(answeredColumns.count(-1)) << "DIPLOME's Non réponse is answered";
  EXPECT_EQ(test->Test().degrees, 15);

  // PSPP's CROSSTABS on the same answered cells (it prints two decimals, P three).
  if (std::system("command -v pspp >/dev/null 2>&1") != 0) {
    if (nuvtest::OraclesRequired()) FAIL() << "pspp is missing (scripts/install-deps)";
    return;
  }
  const std::string syntax = m_dir.File("crosstabs.sps"), result = m_dir.File("crosstabs.csv");
  {
    std::string text = "DATA LIST LIST /r c w.\nBEGIN DATA.\n";
    for (const auto& [cell, count] : shown)
      if (count > 0 && freqCodesByCode.count(cell.first))
        text += std::to_string(cell.first) + " " + std::to_string(cell.second) + " " +
                nuvtest::ExactText(count) + "\n";
    text += "END DATA.\nWEIGHT BY w.\nCROSSTABS /TABLES=r BY c /STATISTICS=CHISQ.\n";
    FILE* f = std::fopen(syntax.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  ASSERT_EQ(
      std::system(
          // PSPP words its tables in English whatever language the program gave its process.
          ("LANGUAGE= pspp -O format=csv -o '" + result + "' '" + syntax + "' >/dev/null 2>&1").c_str()),
      0);
  std::string csv;
  ASSERT_TRUE(platform::files::ReadFile(result, csv));
  const std::size_t at = csv.find("Pearson Chi-Square,");
  ASSERT_NE(at, std::string::npos) << csv;
  double pearson = 0, degrees = 0, sig = 0;
  ASSERT_EQ(
      std::sscanf(csv.c_str() + at, "Pearson Chi-Square,%lf,%lf,%lf", &pearson, &degrees, &sig), 3)
      << csv;
  EXPECT_NEAR(test->Test().chiSquare, pearson, 0.005);
  EXPECT_EQ(test->Test().degrees, static_cast<int>(degrees));
  EXPECT_NEAR(1 - test->Test().distribution, sig, 0.0005);
}

namespace {

TEST_F(CoffeeSample, FlatCountCrossTabAndCrossStatisticsFromTheMenu) { TableCommands(); }

TEST_F(LargeCoffeeSurvey, TheSameCommandsOnAHundredThousandInterviews) { TableCommands(); }

// The sample marked as written by a newer program (Python's sqlite3 sets its
// file version): it opens with one notice in the program's language, and
// after a flat count and Fichier > Quitter its bytes are those it had.
class NewerCoffeeSurvey : public CoffeeSample {
 protected:
  void WriteInterviews() override {
    CoffeeSample::WriteInterviews();
    std::vector<double> none;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle("python3",
                                   "import sqlite3, sys\n"
                                   "db = sqlite3.connect(open(sys.argv[1]).read().strip())\n"
                                   "db.execute(\"UPDATE Propriete SET Version = '9.5' WHERE Cle = 1\")\n"
                                   "db.commit()\n",
                                   m_survey, none, error))
        << error;
    ASSERT_EQ(Python("SELECT Version = '9.5' FROM Propriete WHERE Cle = 1"), std::vector<double>{1});
    ASSERT_TRUE(platform::files::ReadFile(m_survey, m_written));
    m_shown = nuvtest::Prompter().History().size();
    nuvtest::Prompter().AnswerMessage(IDOK, "plus récente");
  }
  std::string m_written;
  std::size_t m_shown = 0;
};

TEST_F(NewerCoffeeSurvey, OpensWithOneNoticeAndIsNeverRewritten) {
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "no notice of the newer program";
  int notices = 0;
  for (std::size_t i = m_shown; i < nuvtest::Prompter().History().size(); ++i) {
    const auto& shown = nuvtest::Prompter().History()[i];
    if (shown.kind != platform::ui::CTestPrompter::Kind::Message) continue;
    ++notices;
    EXPECT_NE(shown.text.find("cafe.qes"), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("9.5"), std::string::npos) << shown.text;
  }
  EXPECT_EQ(notices, 1);
  // Opened again through Fichier > Ouvrir in English: the notice in English.
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  nuvtest::Prompter().AnswerFile({m_survey});
  nuvtest::Prompter().AnswerMessage(IDOK, "newer version");
  EXPECT_TRUE(FromMenu(CMainFrame::kFileOpen));
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "no notice in English";
  ASSERT_TRUE(m_app->IsStudyOpen());
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(freq);
  auto d = std::make_unique<CTraitement>(&m_app->GetEtude());
  d->m_lineKind = 0;
  d->m_columnKind = 4;
  d->m_tableKind = 1;
  d->m_dims[0].question = freq;
  for (const auto& r : freq->GetModalites()) {
    auto line = std::make_unique<CLigne>(r->GetShortCaption(1036));
    line->m_code = r->GetCode();
    d->m_dims[0].lines.push_back(std::move(line));
  }
  d->m_calculations.push_back(std::make_unique<CCalcul>("Effectifs", 0, true));
  ASSERT_EQ(m_app->RunTraitement(std::move(d)), 1);
  ASSERT_FALSE(Frame().TableWindows().empty());
  EXPECT_TRUE(FromMenu(CMainFrame::kExit));
  nuvtest::PumpRounds(5);
  m_app->ExitInstance();
  m_app.reset();
  std::string now;
  ASSERT_TRUE(platform::files::ReadFile(m_survey, now));
  EXPECT_TRUE(now == m_written) << "the survey was rewritten";
  EXPECT_EQ(Python("SELECT Version FROM Propriete WHERE Cle = 1"), std::vector<double>{9.5});
}

// A survey that cannot be opened is refused with one box naming the file and
// what is wrong with it, in French: a path that is not there is missing, a
// file the user may not read is refused to them.
TEST_F(CoffeeSample, ASurveyMissingOrRefusedIsWordedAsSuch) {
  const std::string unreadable = m_dir.File("interdite.qes");
  ASSERT_TRUE(platform::files::ReadFile(m_survey, m_pictures));  // any bytes will do
  ASSERT_TRUE(platform::files::WriteFileAtomic(unreadable, m_pictures));
  ::chmod(unreadable.c_str(), 0);
  const bool rootReads = ::access(unreadable.c_str(), R_OK) == 0;  // root reads whatever the mode
  const struct {
    std::string path;
    const char* said;
  } cases[] = {{m_dir.File("absente.qes"), "le fichier est introuvable"},
               {unreadable, "l'accès au fichier est refusé"}};
  for (const auto& c : cases) {
    if (c.path == unreadable && rootReads) continue;
    const std::size_t before = nuvtest::Prompter().History().size();
    nuvtest::Prompter().AnswerFile({c.path});
    nuvtest::Prompter().AnswerMessage(IDOK, c.said);
    EXPECT_TRUE(FromMenu(CMainFrame::kFileOpen));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.said;
    int boxes = 0;
    for (std::size_t i = before; i < nuvtest::Prompter().History().size(); ++i)
      if (nuvtest::Prompter().History()[i].kind == platform::ui::CTestPrompter::Kind::Message) {
        ++boxes;
        EXPECT_NE(nuvtest::Prompter().History()[i].text.find(c.path), std::string::npos);
        EXPECT_EQ(nuvtest::Prompter().History()[i].text.find("ne peut pas être lu"), std::string::npos);
      }
    EXPECT_EQ(boxes, 1) << c.said;
    EXPECT_TRUE(m_app->IsStudyOpen()) << "the open survey stays";
  }
  ::chmod(unreadable.c_str(), 0600);
}

// FREQ x DIPLOME with the first four calculations of a catalogue (the flat
// count's, or the cross's), under their own names, side by side in columns,
// as the merge options default to.
CTableauView* RunFourCalculations(CAnalyseApp& app, CMainFrame& frame, bool crossCatalogue = false) {
  CQuestionAna* freq = app.FindQuestionByName("FREQ");
  CQuestionAna* diploma = app.FindQuestionByName("DIPLOME");
  EXPECT_TRUE(freq && diploma);
  if (!freq || !diploma) return nullptr;
  auto d = std::make_unique<CTraitement>(&app.GetEtude());
  d->m_lineKind = 0;
  d->m_columnKind = 0;
  d->m_tableKind = 2;
  d->m_dims[0].question = freq;
  d->m_dims[1].question = diploma;
  for (int dim : {0, 1})
    for (const auto& r : d->m_dims[dim].question->GetModalites()) {
      auto line = std::make_unique<CLigne>(r->GetShortCaption(1036));
      line->m_code = r->GetCode();
      d->m_dims[dim].lines.push_back(std::move(line));
    }
  std::vector<std::unique_ptr<CCalcul>> catalogue;
  if (crossCatalogue) app.GetEtude().GetDefaultCalculations(catalogue);
  else app.GetEtude().GetCountCalculations(catalogue);
  EXPECT_GE(catalogue.size(), 4u);
  if (catalogue.size() < 4) return nullptr;
  for (std::size_t k = 0; k < 4; ++k) {
    d->m_calculations.push_back(std::make_unique<CCalcul>(*catalogue[k]));
    d->m_calculations.back()->m_selected = 1;
  }
  EXPECT_EQ(app.RunTraitement(std::move(d)), 1);
  if (frame.TableWindows().empty()) return nullptr;
  nuvtest::PumpRounds();
  return frame.TableWindows().back();
}

// The cross with the cross's first four calculations in the main window at
// 1600 x 1000: the column captions of the calculations are on the screen with
// no word cut inside (the table wider than the window where it must be), and
// the text export, read by Python's csv, holds them as the table does.
TEST_F(CoffeeSample, FourCalculationsKeepTheirWordsWholeOnScreenAndInTheTextExport) {
  CTableauView* shown = RunFourCalculations(*m_app, Frame(), true);
  ASSERT_TRUE(shown);
  CTableauView& view = *shown;
  Frame().Maximize(false);
  Frame().SetSize(0, 0, 1600, 1000);
  nuvtest::PumpUntil([&] { return Frame().GetSize() == wxSize(1600, 1000); }, 3000);
  view.Refresh();
  nuvtest::PumpRounds(5);
  ASSERT_GE(view.GetClientSize().x, 1400);
  const CTableLayout& layout = view.GetLayout();
  const std::vector<std::string> wanted = {"Pourcentage ligne", "Pourcentage colonne", "Pourcentage total"};
  std::set<std::string> onScreen;
  ASSERT_EQ(layout.heldTexts.size(), layout.cells.size());
  for (std::size_t k = 0; k < layout.cells.size(); ++k) {
    const std::string& held = layout.heldTexts[k];
    EXPECT_EQ(layout.cells[k]->m_text, held) << "a word cut inside on the screen";
    if (std::find(wanted.begin(), wanted.end(), held) != wanted.end()) onScreen.insert(held);
  }
  EXPECT_EQ(onScreen.size(), wanted.size());
  // The view's own drawing of its client area (the window may pass the
  // test display's edge).
  {
    const wxSize size = view.GetClientSize();
    wxBitmap bitmap(size);
    {
      wxMemoryDC memory(bitmap);
      memory.SetBackground(*wxWHITE_BRUSH);
      memory.Clear();
      view.DrawCells(memory, layout, 0, size.y, 0);
    }
    const char* shots = std::getenv("NUV_SCREENSHOT_DIR");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    bitmap.ConvertToImage().SaveFile(
        wxString::FromUTF8((shots ? std::string(shots) + "/" : m_dir.Path()) + m_pictures + "four-calculations.png"),
        wxBITMAP_TYPE_PNG);
  }

  const std::string exported = m_dir.File("four.txt");
  nuvtest::Prompter().AnswerFile({exported});
  ASSERT_TRUE(FromPopup(view, CTableauView::kTextExport));
  std::set<std::string> fields;
  for (const std::string& row : CsvRows(exported))
    for (const std::string& field : Fields(row)) fields.insert(field);
  for (const std::string& text : wanted) EXPECT_TRUE(fields.count(text)) << "\"" << text << "\" is not a field of the export";
  for (const std::string& field : fields)
    for (const char* cut : {"Pourcent ", "colon ne", "\n"})
      EXPECT_EQ(field.find(cut), std::string::npos) << field;
}

// A flat count of FREQ whose captions hold a word of 100 letters and a URL of
// 70 characters beside the sample's own, sent to Word from the table's popup:
// the export says once that it broke a word at its column's edge, and
// LibreOffice's PDF of the document holds every count and percentage of the
// table within the page's right margin.
TEST_F(CoffeeSample, WordExportOfAFlatCountWithLongWordsKeepsItsNumbersOnThePage) {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(freq);
  auto d = std::make_unique<CTraitement>(&m_app->GetEtude());
  d->m_lineKind = 0;
  d->m_columnKind = 4;
  d->m_tableKind = 1;
  d->m_dims[0].question = freq;
  const std::string word(100, 'W');
  const std::string url = "https://www.exemple-de-panel.fr/questionnaires/cafe/frequence?id=12345";
  ASSERT_EQ(url.size(), 70u);
  int k = 0;
  for (const auto& r : freq->GetModalites()) {
    auto line = std::make_unique<CLigne>(r->GetShortCaption(1036));
    if (k == 0) line->m_caption = word;
    if (k == 1) line->m_caption = "Voir " + url;
    line->m_code = r->GetCode();
    d->m_dims[0].lines.push_back(std::move(line));
    ++k;
  }
  std::vector<std::unique_ptr<CCalcul>> catalogue;
  m_app->GetEtude().GetCountCalculations(catalogue);
  ASSERT_GE(catalogue.size(), 2u);
  for (std::size_t c = 0; c < 2; ++c) {
    d->m_calculations.push_back(std::make_unique<CCalcul>(*catalogue[c]));
    d->m_calculations.back()->m_selected = 1;
  }
  ASSERT_EQ(m_app->RunTraitement(std::move(d)), 1);
  ASSERT_FALSE(Frame().TableWindows().empty());
  CTableauView& view = *Frame().TableWindows().back();
  nuvtest::PumpRounds();
  const std::string path = m_dir.File("long.rtf");
  nuvtest::Prompter().AnswerFile({path});
  nuvtest::Prompter().AnswerMessage(IDOK, "long.rtf");
  ASSERT_TRUE(FromPopup(view, CTableauView::kWordExport));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }, 5000));
  int notices = 0;
  for (const auto& shown : nuvtest::Prompter().History())
    if (shown.text.find(platform::strings::LoadString(kStrWordsBroken).substr(0, 11)) != std::string::npos) ++notices;
  EXPECT_EQ(notices, 1) << "the broken word is said once";
  std::string doc;
  ASSERT_TRUE(platform::files::ReadFile(path, doc));
  for (std::size_t at = doc.find("\\cellx"); at != std::string::npos; at = doc.find("\\cellx", at + 1))
    EXPECT_LE(std::atoi(doc.c_str() + at + 6), 10433) << "a cell past the page's text width";

  if (std::system("command -v soffice >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") != 0) {
    if (nuvtest::OraclesRequired()) FAIL() << "soffice or pdftotext is missing (scripts/install-deps)";
    return;
  }
  const std::string out = m_dir.File("longpdf/");
  const std::string convert = "cd '" + m_dir.Path() + "' && soffice -env:UserInstallation=file://" + m_dir.Path() +
                              "lo --headless --convert-to pdf --outdir '" + out + "' '" + path +
                              "' >/dev/null 2>&1 && pdftotext -bbox '" + out + "long.pdf' '" + out + "long.html'";
  ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
  std::string html;
  ASSERT_TRUE(platform::files::ReadFile(out + "long.html", html));
  // Each word of the pages with its right edge, in points.
  std::multimap<std::string, double> words;
  double pageWidth = 0;
  if (const std::size_t p = html.find("<page width=\""); p != std::string::npos) pageWidth = std::atof(html.c_str() + p + 13);
  ASSERT_GT(pageWidth, 500);
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const std::size_t xMax = html.find("xMax=\"", at), open = html.find('>', at), close = html.find("</word>", at);
    if (xMax == std::string::npos || close == std::string::npos) break;
    words.emplace(html.substr(open + 1, close - open - 1), std::atof(html.c_str() + xMax + 6));
  }
  const double rightMargin = pageWidth - 737 / 20.0;
  for (const auto& [text, right] : words) EXPECT_LE(right, rightMargin + 1) << "\"" << text << "\" passes the right margin";
  const CTableau& table = view.Table();
  int checked = 0;
  for (int r = 0; r < GetDataRowCount(table); ++r)
    for (int c = 0; c < GetDataColumnCount(table); ++c) {
      std::string value = GetScreenValueText(table, r, c);
      if (const std::size_t blank = value.find(' '); blank != std::string::npos) value.resize(blank);
      if (value.empty()) continue;
      // The document writes a percentage with its sign against the number.
      EXPECT_TRUE(words.count(value) || words.count(value + "%")) << value << " (row " << r << ", column " << c
                                                                   << ") is on no page";
      ++checked;
    }
  EXPECT_GE(checked, 2 * static_cast<int>(freq->GetModalites().size()));
}

// FREQ x DIPLOME with four calculations, sent to Word from the table's popup
// with the settings as they come: no cell of the document is narrower than
// 1.5 cm, the table coming in as many pieces as that takes.
TEST_F(CoffeeSample, WordExportOfACrossTabWithFourCalculationsKeepsCellsWide) {
  CTableauView* shown = RunFourCalculations(*m_app, Frame());
  ASSERT_TRUE(shown);
  CTableauView& view = *shown;
  nuvtest::PumpRounds();
  const std::string path = m_dir.File("four.rtf");
  nuvtest::Prompter().AnswerFile({path});
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(view, wxPoint(60, 60), "Exporter vers Word..."));
  std::string doc;
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return platform::files::ReadFile(path, doc) && doc.find("\\trowd") != std::string::npos; }, 5000));
  int rows = 0, least = 1 << 30;
  for (std::size_t at = doc.find("\\trowd"); at != std::string::npos; at = doc.find("\\trowd", at + 1)) {
    ++rows;
    const std::size_t end = doc.find("\\pard", at);
    int left = 0;
    for (std::size_t e = doc.find("\\cellx", at); e < end; e = doc.find("\\cellx", e + 1)) {
      const int right = std::atoi(doc.c_str() + e + 6);
      least = std::min(least, right - left);
      left = right;
    }
  }
  EXPECT_GT(rows, 2 * 7) << "in several pieces";
  EXPECT_GE(least, 851) << "the narrowest cell, in twips";  // 1.5 cm
  // The rows of whole cells (no header spanning columns): one width for
  // every data column of every piece.
  std::set<int> dataWidths;
  std::vector<std::vector<int>> edges;
  for (std::size_t at = doc.find("\\trowd"); at != std::string::npos; at = doc.find("\\trowd", at + 1)) {
    const std::size_t end = doc.find("\\pard", at);
    std::vector<int> row;
    for (std::size_t e = doc.find("\\cellx", at); e < end; e = doc.find("\\cellx", e + 1))
      row.push_back(std::atoi(doc.c_str() + e + 6));
    edges.push_back(std::move(row));
  }
  // A row's narrowest data cell is one column wide (a header cell over
  // several columns is wider).
  for (const auto& row : edges) {
    if (row.size() < 3) continue;  // the header over the columns
    int narrowest = 1 << 30;
    for (std::size_t k = 1; k < row.size(); ++k) narrowest = std::min(narrowest, row[k] - row[k - 1]);
    if (row.size() > 1) dataWidths.insert(narrowest);
  }
  EXPECT_EQ(dataWidths.size(), 1u) << "data columns of unequal widths";

  // LibreOffice lays the document out: every header word stays whole on its line.
  if (std::system("command -v soffice >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") != 0) {
    if (nuvtest::OraclesRequired()) FAIL() << "soffice or pdftotext is missing (scripts/install-deps)";
    return;
  }
  const std::string out = m_dir.File("pdf/");
  const std::string convert = "cd '" + m_dir.Path() + "' && soffice -env:UserInstallation=file://" + m_dir.Path() +
                              "lo --headless --convert-to pdf --outdir '" + out + "' '" + path +
                              "' >/dev/null 2>&1 && pdftotext '" + out + "four.pdf' '" + out + "four.txt'";
  ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
  std::string text;
  ASSERT_TRUE(platform::files::ReadFile(out + "four.txt", text));
  std::set<std::string> tokens;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find_first_of(" \n\f\t", at);
    if (end != at) tokens.insert(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  const CTableau& table = view.Table();
  int checked = 0;
  for (int level = 0; level < table.m_columnHeaderLevels; ++level)
    for (int c = 0; c < table.m_columns; ++c)
      if (const CLigne* header = table.GetColumnHeader(level, c)) {
        const std::string& caption = header->m_caption;
        for (std::size_t at = 0; at < caption.size();) {
          const std::size_t end = caption.find(' ', at);
          const std::string word = caption.substr(at, end == std::string::npos ? std::string::npos : end - at);
          if (word.size() >= 4) {
            EXPECT_TRUE(tokens.count(word)) << "\"" << word << "\" is cut in the laid-out document";
            ++checked;
          }
          if (end == std::string::npos) break;
          at = end + 1;
        }
      }
  EXPECT_GT(checked, 4);
}

}  // namespace

namespace {

// A cross of FREQ sent from the table's popup to a direct analysis: the axis
// dialog offers the eigenvalue table's axes, no more, its bars at that
// table's percentages, which FactoMineR gives for the same table (the Total
// line and column active, as the analysis takes them).
struct SDirectCase {
  const char* column;
  int command;  // the popup's Send to ACP or Send to AFC
};

class DirectFromTable : public CoffeeSample, public testing::WithParamInterface<SDirectCase> {};

TEST_P(DirectFromTable, TheAxisDialogOffersTheAxesOfTheEigenvalueTable) {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  CQuestionAna* other = m_app->FindQuestionByName(GetParam().column);
  ASSERT_TRUE(freq && other);
  auto d = std::make_unique<CTraitement>(&m_app->GetEtude());
  d->m_lineKind = 0;
  d->m_columnKind = 0;
  d->m_tableKind = 2;
  d->m_dims[0].question = freq;
  d->m_dims[1].question = other;
  for (int dim : {0, 1})
    for (const auto& r : d->m_dims[dim].question->GetModalites()) {
      auto line = std::make_unique<CLigne>(r->GetShortCaption(1036));
      line->m_code = r->GetCode();
      d->m_dims[dim].lines.push_back(std::move(line));
    }
  d->m_calculations.push_back(std::make_unique<CCalcul>("c", 0, true));
  ASSERT_EQ(m_app->RunTraitement(std::move(d)), 1);
  ASSERT_FALSE(Frame().TableWindows().empty());
  nuvtest::PumpRounds();

  const std::size_t pages = Frame().GetNotebook()->GetPageCount();
  ASSERT_TRUE(FromPopup(*Frame().TableWindows().back(), GetParam().command));
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().GetNotebook()->GetPageCount(), pages + 1);
  auto* direct = dynamic_cast<CAnalyseDirecteView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(direct);
  std::vector<std::pair<double, double>> bars;
  std::string largest;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CSelectAxisCountDlg&>(user.Dialog());
        bars = dialog.Chart()->Points();
        // A count past the last axis is brought back to it.
        dialog.SetDlgItemText(CSelectAxisCountDlg::IDC_COUNT, "99");
        largest = dialog.GetDlgItemText(CSelectAxisCountDlg::IDC_COUNT);
        dialog.SetDlgItemText(CSelectAxisCountDlg::IDC_COUNT, "2");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectAxisCountDlg::IDD);
  Click(*direct, CAnalyseDirecteView::kRecalculate);
  ASSERT_FALSE(direct->Run().Tables().empty());
  const CTableau& eigen = *direct->Run().Tables().front();
  ASSERT_EQ(eigen.m_title, platform::strings::LoadString(63970));
  ASSERT_EQ(bars.size(), static_cast<std::size_t>(eigen.m_rows));
  EXPECT_EQ(largest, std::to_string(std::max(2, eigen.m_rows)));
  for (int r = 0; r < eigen.m_rows; ++r) {
    EXPECT_NEAR(bars[static_cast<std::size_t>(r)].second, eigen.GetValue(r, 1), 1e-9) << r;
    EXPECT_GT(eigen.GetValue(r, 0), 1e-9) << "a null axis offered: " << r;
  }

  // The active part of the analysed data, to FactoMineR.
  const CDirectRun& run = direct->Run();
  const CTableau* data = nullptr;
  for (const auto& t : run.Tables())
    if (t->m_title == platform::strings::LoadString(63966)) data = t.get();
  ASSERT_TRUE(data);
  const int rows = static_cast<int>(run.m_activeLines.size()), columns = static_cast<int>(run.m_activeColumns.size());
  std::string input = std::to_string(rows) + " " + std::to_string(columns) + "\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) input += nuvtest::ExactText(data->GetValue(r, c)) + " ";
    input += "\n";
  }
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript (r-cran-factominer)");
  const bool pca = GetParam().command == CTableauView::kSendToAcp;
  std::vector<double> percents;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(
      rscript,
      std::string("suppressPackageStartupMessages(library(FactoMineR))\n"
                  "l <- readLines(commandArgs(TRUE)[1]); h <- as.integer(strsplit(trimws(l[1]), ' +')[[1]])\n"
                  "x <- as.data.frame(matrix(scan(text = l[-1], quiet = TRUE), nrow = h[1], byrow = TRUE))\n") +
          (pca ? "r <- PCA(x, ncp = 2, graph = FALSE)\n" : "r <- CA(x, ncp = 2, graph = FALSE)\n") +
          "e <- r$eig[r$eig[, 1] > 1e-12 * max(r$eig[, 1]), 2]\n"
          "cat(format(e, digits = 17), '\\n')\n",
      input, percents, error))
      << error;
  ASSERT_EQ(percents.size(), bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i) EXPECT_NEAR(bars[i].second, percents[i], 1e-7) << i;
}

INSTANTIATE_TEST_SUITE_P(Crosses, DirectFromTable,
                         testing::Values(SDirectCase{"REGION", CTableauView::kSendToAfc},
                                         SDirectCase{"PROFESSION", CTableauView::kSendToAcp}),
                         [](const testing::TestParamInfo<SDirectCase>& info) {
                           return std::string(info.param.column) +
                                  (info.param.command == CTableauView::kSendToAfc ? "ToTheCorrespondenceAnalysis"
                                                                                   : "ToThePrincipalComponents");
                         });

}  // namespace
