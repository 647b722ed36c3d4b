// How fast the property pane follows a selection: the questionnaire view
// (the 22 theme rows and a page extension of --size=N properties, 200 by
// default, in ten categories) is built, filled and bound to the grid, then
// painted; then the element view of 200 selected entry fields of one screen.
// The milliseconds of each of 20 runs are printed, then the medians.
// Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/propertybar/SizingPropertyBar.h"
#include "authoring/document/DuvodiStrings.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Zip.h"

namespace {

using Clock = std::chrono::steady_clock;

// Types go by i % 4 and categories by i % 10, so property 13 gets types[1], "2", in category 3.
// Both cycles are even in length, so an even category only ever holds types "0" and "3", an odd
// one "2" and "1". Below ten properties the last categories stay empty.
std::string PackageXml(int properties) {
  std::string xml = "<KvxPackage Kind=\"page\" Name=\"Banc\" Version=\"1\">";
  for (int c = 0; c < 10; ++c) xml += "<Category Name=\"Groupe " + std::to_string(c) + "\"/>";
  const char* types[] = {"0", "2", "3", "1"};
  for (int i = 0; i < properties; ++i)
    xml += "<Property Name=\"P" + std::to_string(i) + "\" Default=\"1\" Type=\"" + types[i % 4] + "\" Category=\"" +
           std::to_string(i % 10) + "\" Visible=\"1\"/>";
  return xml + "</KvxPackage>";
}

// A screen editor as the pane sees it: one screen, every element selected.
class CBenchView : public duvodi::IScreenSelectionView {
 public:
  // The questionnaire and window are borrowed and must outlive the view; the screen and its
  // elements are its own.
  CBenchView(CQuestionnaire& q, wxWindow* window) : m_q(q), m_screen(&q), m_window(window) {
    for (int i = 0; i < 200; ++i) {
      auto e = std::make_unique<CElement>(kElemNumeric);
      // Ten elements to a row: i = 37 is column 7, row 3, so the first two arguments are 6300 and
      // 1125. The division i / 10 must stay an integer one for a row to share its second value.
      e->m_rect = CRectDouble(15.0 * (i % 10) * 60, 15.0 * (i / 10) * 25, 15 * 50, 15 * 20);
      // Odd and even elements differ here, so the selection does not agree on this field.
      e->m_htmlBefore = i % 2 ? "<b>" : "";
      m_screen.AddElement(std::move(e));
      m_selection.push_back(i);
    }
  }
  // The interface wants a mutable pointer from a const method; the cast is valid because the view
  // in main is not const.
  CEcran* SelectionScreen() const override { return const_cast<CEcran*>(&m_screen); }
  int SelectionScreenIndex() const override { return 0; }
  std::vector<int> SelectedElements() const override { return m_selection; }
  wxWindow* SelectionWindow() override { return m_window; }
  // Reports success without touching the elements, so the selection stays the same from run to
  // run.
  bool ApplyElementChanges(const std::vector<const CElement*>&, const std::vector<int>&) override { return true; }
  CQuestionnaire* GetEditedQuestionnaire() override { return &m_q; }

 private:
  CQuestionnaire& m_q;
  CEcran m_screen;
  wxWindow* m_window;
  std::vector<int> m_selection;
};

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 200);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  duvodi::RegisterDuvodiStrings();
  // Clamped while still a long, so the cast cannot overflow: --size=0 gives 1 property,
  // --size=9000 gives 5000.
  const int properties = static_cast<int>(std::clamp(size, 1L, 5000L));
  {
    // This scope ends the questionnaire and the view before the toolkit is shut down below.
    CQuestionnaire q;
    const std::string folder = wxFileName::GetTempDir().utf8_string() + "/";
    const std::string path = folder + "bench-property-bar.kvp";
    HZIP zip = CreateZipZ(path);
    ZipAdd(zip, "package.xml", PackageXml(properties));
    // Closing completes the archive, which has to be done before the resource reads it back.
    CloseZipZ(zip);
    auto resource = std::make_unique<CMediaResource>();
    resource->m_type = CMediaResource::kKvp;
    resource->SetName("Banc");
    resource->SetPath(path);
    if (!resource->ReadToMemory(folder) || !resource->PrepareKvxObject(folder)) {
      std::fprintf(stderr, "the package does not read\n");
      return 1;
    }
    q.AddResource(std::move(resource));
    q.GetInternetOptions().MainKvp = "Banc";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(400, 1000));
    duvodi::SPropertyBarHost host;
    // The callback holds q by reference and moves into the bar, so q must outlive the bar.
    host.questionnaire = [&q] { return &q; };
    auto* bar = new duvodi::CSizingPropertyBar(frame, 102, std::move(host));
    frame->Show();
    std::vector<double> runs;
    for (int i = 0; i < 20; ++i) {
      const auto start = Clock::now();
      bar->ShowQuestionnaire();
      const auto built = Clock::now();
      // The rows in sight painted, as the display will.
      bar->GetGrid()->Refresh();
      // Refresh only marks the grid as stale; Update paints it at once. No event loop runs here,
      // so without it the painting would fall outside the time.
      bar->GetGrid()->Update();
      runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      std::printf("run %d: %d rows in %.2f ms (built in %.2f ms)\n", i + 1, bar->GetGrid()->GetRowCount(), runs.back(),
                  std::chrono::duration<double, std::milli>(built - start).count());
    }
    std::sort(runs.begin(), runs.end());
    // Index 10 of the 20 sorted times, the upper of the two middle ones.
    std::printf("median: questionnaire view with %d extension properties %.2f ms\n", properties, runs[runs.size() / 2]);
    CBenchView view(q, frame);
    std::vector<double> elementRuns;
    for (int i = 0; i < 20; ++i) {
      const auto start = Clock::now();
      // Puts the pane back on the questionnaire view, so that ShowSelection has to switch views in
      // each run. The time counts from after this call.
      bar->ShowQuestionnaire();
      const auto between = Clock::now();
      bar->ShowSelection(&view);
      bar->GetGrid()->Refresh();
      bar->GetGrid()->Update();
      elementRuns.push_back(std::chrono::duration<double, std::milli>(Clock::now() - between).count());
      (void)start;
    }
    std::sort(elementRuns.begin(), elementRuns.end());
    std::printf("median: element view of 200 selected elements %.2f ms\n", elementRuns[elementRuns.size() / 2]);
    frame->Destroy();
    // Destroy only queues the frame; this idle pass deletes it with the bar, while q and the view
    // they point to still exist.
    wxTheApp->ProcessIdle();
  }
  // wxEntryCleanup does not call OnExit, so the counterpart of CallOnInit is called by hand first.
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
