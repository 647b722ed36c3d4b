// The whole of Tide run through wxEntry for the start tests: once the frame
// is up it prints what it shows, then leaves by File > Exit.
//
//   tide_start_helper [campaign file]
//
// Lines: "title <t>", "outer <width>", "left <column 0>", "inner <height>",
// "top <row 0>", "bottom <summary height>", "edit <items of the Edit menu>",
// "sources <volumes whose source was read> <volumes>", "validation dialog"
// (closed at once) when an opened campaign fails its checks; for an opened
// campaign, "first-wave-date <text>" as the summary pane shows the campaign
// and "wave-start <text>" as it shows the first wave (the pane is kept as
// tide-summary-pane-<language of LC_ALL> under NUV_SCREENSHOT_DIR); with
// NUV_TIDE_HELPER_RECONCILE set, the first wave reconciled again from its
// tree item and "report-date <text>", the reconciliation report's run date
// as the window would show it.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/treectrl.h>
#include <wx/splitter.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/shell/BottomView.h"
#include "campaign/shell/LeftView.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/ViewLayout.h"
#include "campaign/shell/WaveApp.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"

namespace {

// The program's events served until `done` holds (5 s at most).
void ServeUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 500 && !done(); ++round) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
}

// The window as it is on the screen, as the window tests keep theirs.
void KeepShown(wxWindow& window, const std::string& name) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  window.Refresh();
  window.Update();
  for (int round = 0; round < 150; ++round) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
  const wxRect rect(window.GetScreenPosition(), window.GetSize());
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    nuvtest::ForgetScreenCopy(screen);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class CStartApp : public tide::CWaveApp {
 public:
  bool OnInit() override {
    // An opened campaign that fails its checks brings up the validation
    // dialog: it is closed as the user would, and said.
    Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
      event.Skip();
      for (wxWindow* top : wxTopLevelWindows) {
        if (top->GetLabel() != "Campaign Validation" || !top->IsShown()) continue;
        for (wxWindow* child : top->GetChildren())
          if (auto* button = dynamic_cast<wxButton*>(child);
              button && button->GetLabel() == "Close") {
            Say("validation dialog");
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            return;
          }
      }
    });
    if (!CWaveApp::OnInit()) {
      Say("start failed");
      return false;
    }
    Say(ConsoleAttached() ? "console attached" : "console not attached");
    CallAfter([this] { Report(); });
    return true;
  }

 private:
  void Report() {
    tide::CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    if (!frame->IsShownOnScreen()) {
      CallAfter([this] { Report(); });
      return;
    }
    Say("title " + frame->GetTitle().utf8_string());
    Say("size " + std::to_string(frame->GetSize().x) + " " + std::to_string(frame->GetSize().y));
    Say("outer " + std::to_string(frame->GetOuterSplitter()->GetClientSize().x));
    Say("left " + std::to_string(frame->GetOuterSplitter()->GetSashPosition()));
    Say("inner " + std::to_string(frame->GetInnerSplitter()->GetClientSize().y));
    Say("top " + std::to_string(frame->GetInnerSplitter()->GetSashPosition()));
    Say("bottom " + std::to_string(frame->GetBottomView()->GetSize().y));
    std::string edit;
    if (wxMenuBar* bar = frame->GetMenuBar())
      for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (bar->GetMenuLabel(i) == "&Edit")
          for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
            if (!item->IsSeparator())
              edit += std::to_string(platform::ui::CommandId(item->GetId())) + " ";
    Say("edit " + edit);
    int read = 0, volumes = 0;
    if (nuvra_wave::CCampaign* campaign = Core().GetCampaign())
      for (const auto& wave : campaign->Waves)
        for (const auto& volume : wave->Volumes) {
          ++volumes;
          if (tide::ReadVolumeSourceIfEmpty(*volume, 3, 1033) &&
              volume->SourceQuestionnaire->GetNbreQuestion() > 0)
            ++read;
        }
    Say("sources " + std::to_string(read) + " " + std::to_string(volumes));
    if (volumes > 0) ReportSummaryDates(*frame);
    if (volumes > 0 && std::getenv("NUV_TIDE_HELPER_RECONCILE")) ReportReconciliationDate(*frame);
    // File > Exit, chosen from the bar with the pointer.
    if (!nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(platform::ui::ID_APP_EXIT))) {
      Say("exit not chosen");
      platform::ui::SendCommand(*frame, platform::ui::ID_APP_EXIT);
    }
  }

  // The report the window would show, caught on its way to the dialog.
  void ReportReconciliationDate(tide::CMainFrame& frame) {
    nuvra_wave::CCampaign* campaign = Core().GetCampaign();
    if (!campaign || campaign->Waves.empty()) return;
    std::string report;
    auto shown = Core().Hooks().showReport;
    Core().Hooks().showReport = [&report](const std::string&, const std::string& html) { report = html; };
    frame.GetCampaignTree()->ReconcileWave(campaign->Waves.front()->WaveID, false);
    Core().Hooks().showReport = shown;
    const std::size_t at = report.find("Reconciliation run ");
    Say("report-date " + (at == std::string::npos ? std::string("<none>") : report.substr(at + 19, 19)));
  }

  // The campaign, then its first wave, selected in the tree as a click
  // does; the date items as the pane shows them.
  void ReportSummaryDates(tide::CMainFrame& frame) {
    wxTreeCtrl& tree = frame.GetCampaignTree()->Tree();
    tide::CBottomView& pane = *frame.GetSummaryPane();
    auto shown = [&](const char* label) {
      wxPGProperty* item = pane.Grid().GetPropertyByName(label);
      return item ? item->GetValueAsString().utf8_string() : std::string("<missing>");
    };
    const wxTreeItemId root = tree.GetRootItem();
    tree.SelectItem(root);
    ServeUntil([&] { return pane.GetKind() == 0; });
    Say("first-wave-date " + shown("First wave date"));
    wxTreeItemIdValue cookie;
    const wxTreeItemId wave = tree.GetFirstChild(root, cookie);
    if (!wave.IsOk()) return;
    tree.SelectItem(wave);
    ServeUntil([&] { return pane.GetKind() == 1; });
    Say("wave-start " + shown("Start date"));
    tree.SelectItem(root);
    ServeUntil([&] { return pane.GetKind() == 0; });
    std::string language = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    language = language.substr(0, language.find_first_of("_."));
    KeepShown(frame, "tide-summary-pane-" + (language.empty() ? std::string("default") : language));
  }
};

}  // namespace

// Questions are told and get their default button; dialogs are cancelled.
class CTellingPrompter : public platform::ui::CPrompter {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned type) override {
    Say("asked " + text);
    return platform::ui::DefaultButton(type);
  }
  bool FileDialog(const platform::ui::FileDialogRequest&, std::vector<std::string>&) override {
    return false;
  }
  bool FolderDialog(const platform::ui::FolderDialogRequest&, std::string&) override {
    return false;
  }
  bool ColourDialog(std::uint32_t&) override { return false; }
};

int main(int argc, char** argv) {
  platform::ui::SetPrompter(std::make_unique<CTellingPrompter>());
  wxApp::SetInstance(new CStartApp);
  return wxEntry(argc, argv);
}
