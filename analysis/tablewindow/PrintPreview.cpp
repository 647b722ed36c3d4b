/*
 * Opens a window-modal print preview whose buttons are replaced by an application tool bar.
 * OpenPrintPreview builds the toolkit's preview from two printouts and wraps it in a
 * CPreviewFrame; initializing that frame calls CreateControlBar, which makes the bar and binds its
 * commands. Page and zoom commands act on the toolkit's preview, while printing and the exports go
 * back to the window that opened it. The print job and the number of pages shown live in function
 * statics, so they outlast a single preview.
 */
#include "analysis/tablewindow/PrintPreview.h"

#include <wx/aui/auibar.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <iterator>

#include "analysis/shell/ToolPictures.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandState.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

constexpr unsigned kPreviewFailed = 63964;

// The preview's bar: tool bar 178 in place of the toolkit's buttons.
class CPreviewBar : public wxPreviewControlBar {
 public:
  CPreviewBar(wxPrintPreview* preview, CPreviewFrame& frame, std::function<void()> print, wxWindow* view)
      : wxPreviewControlBar(preview, 0, &frame), m_frame(frame), m_print(std::move(print)), m_view(view) {
    SetName("PreviewBar");
  }
  void CreateButtons() override {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
    bar->SetName("PreviewToolBar");
    bar->SetToolBitmapSize(wxSize(16, 15));
    platform::ui::BuildToolBar(*bar, platform::strings::CommandTable(), CPreviewFrame::kToolBar, ToolPicture);
    // The pages shown at a time: the tool of the current one shows pressed
    // (the bar draws a tick only on a tool that can hold one).
    for (unsigned id : {CPreviewFrame::kOnePage, CPreviewFrame::kTwoPages})
      if (wxAuiToolBarItem* tool = bar->FindTool(platform::ui::WxId(id))) tool->SetKind(wxITEM_RADIO);
    sizer->Add(bar, 1, wxEXPAND);
    SetSizer(sizer);
    BindCommands();
  }

 private:
  void BindCommands() {
    using platform::ui::BindCommand;
    using platform::ui::BindUpdate;
    using platform::ui::CCmdUI;
    // The preview closes after the print callback returns, whether or not something was printed,
    // since the callback reports no result.
    BindCommand(*this, CPreviewFrame::kPrint, [this] {
      // Prints through the window that opened the preview, then ends it.
      if (m_print) m_print();
      m_frame.Close();
    });
    // The exports belong to the window behind the preview, which says whether it has them.
    for (unsigned id : {CPreviewFrame::kWordExport, CPreviewFrame::kExcelExport}) {
      BindCommand(*this, id, [this, id] {
        if (wxWindow* view = m_view.get()) platform::ui::SendCommand(*view, id);
      });
      // The export buttons follow the state the opening window gives the same command, and go grey
      // once that window is gone.
      BindUpdate(*this, id, [this, id](CCmdUI& ui) {
        wxWindow* view = m_view.get();
        ui.Enable(view && platform::ui::CommandState(*view, id).m_enabled);
      });
    }
    BindCommand(*this, CPreviewFrame::kPrevious, [this] { OnPrevious(); });
    BindCommand(*this, CPreviewFrame::kNext, [this] { OnNext(); });
    BindUpdate(*this, CPreviewFrame::kPrevious, [this](CCmdUI& ui) {
      ui.Enable(GetPrintPreview()->GetCurrentPage() > GetPrintPreview()->GetMinPage());
    });
    BindUpdate(*this, CPreviewFrame::kNext, [this](CCmdUI& ui) {
      ui.Enable(GetPrintPreview()->GetCurrentPage() < GetPrintPreview()->GetMaxPage());
    });
    for (int pages : {1, 2}) {
      const unsigned id = pages == 1 ? CPreviewFrame::kOnePage : CPreviewFrame::kTwoPages;
      // The count is written to the shared static, so the next preview opened starts with the same
      // choice.
      BindCommand(*this, id, [this, pages] {
        PreviewPageCount() = pages;
        GetPrintPreview()->SetCurrentPage(GetPrintPreview()->GetCurrentPage());
      });
      BindUpdate(*this, id, [pages](CCmdUI& ui) { ui.SetRadio(PreviewPageCount() == pages); });
    }
    BindCommand(*this, CPreviewFrame::kZoomIn, [this] { Zoom(+1); });
    BindCommand(*this, CPreviewFrame::kZoomOut, [this] { Zoom(-1); });
    BindUpdate(*this, CPreviewFrame::kZoomIn,
               [this](CCmdUI& ui) { ui.Enable(GetPrintPreview()->GetZoom() < kZooms[std::size(kZooms) - 1]); });
    BindUpdate(*this, CPreviewFrame::kZoomOut,
               [this](CCmdUI& ui) { ui.Enable(GetPrintPreview()->GetZoom() > kZooms[0]); });
    BindCommand(*this, CPreviewFrame::kClose, [this] { m_frame.Close(); });
  }

  // The next step of the zoom list up or down from the preview's zoom.
  void Zoom(int direction) {
    // The current zoom need not be in the list: from 42, zooming in gives 45 and zooming out gives
    // 40. At either end no step is found, next stays equal to now and the preview is left alone.
    const int now = GetPrintPreview()->GetZoom();
    int next = now;
    if (direction > 0) {
      for (int z : kZooms)
        if (z > now) {
          next = z;
          break;
        }
    } else {
      // There is no break here: the list ascends, so the last value below the current zoom is the
      // nearest one.
      for (int z : kZooms)
        if (z < now) next = z;
    }
    if (next != now) GetPrintPreview()->SetZoom(next);
  }

  // Must stay in ascending order. Zoom searches it in that order, and the first and last entries
  // decide when the zoom buttons are disabled.
  static constexpr int kZooms[] = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75,
                                   80, 85, 90, 95, 100, 110, 120, 150, 200};
  CPreviewFrame& m_frame;
  std::function<void()> m_print;
  // A weak reference, which becomes null when the window is destroyed, so the export handlers test
  // it before each use.
  wxWeakRef<wxWindow> m_view;
};

}  // namespace

PrintJob& CurrentPrintJob() {
  // Returned by reference, so assigning to the result replaces the job for later callers. The
  // default one shows the print dialog first, which is what the true argument asks for.
  static PrintJob job = [](wxWindow* parent, wxPrintout& printout) {
    wxPrinter printer;
    return printer.Print(parent, &printout, true);
  };
  return job;
}

int& PreviewPageCount() {
  static int pages = 1;
  return pages;
}

// The members are set before CreateControlBar needs them, because the toolkit calls it from the
// frame's initialization and not from the base constructor.
CPreviewFrame::CPreviewFrame(wxPrintPreview* preview, wxWindow* parent, const std::string& title,
                             std::function<void()> print, wxWindow* view)
    : wxPreviewFrame(preview, parent, wxString::FromUTF8(title), wxDefaultPosition, wxSize(800, 700)),
      m_preview(preview),
      m_print(std::move(print)),
      m_view(view) {
  SetName("PrintPreview");
}

void CPreviewFrame::CreateControlBar() {
  m_controlBar = new CPreviewBar(m_preview, *this, m_print, m_view);
  m_controlBar->CreateButtons();
}

CPreviewFrame* OpenPrintPreview(wxWindow* view, const std::function<wxPrintout*()>& make, const std::string& title,
                                  std::function<void()> print) {
  // The preview takes ownership of both printouts, so deleting it on failure frees them too. The
  // order of the two make() calls is unspecified; both must yield equivalent pages.
  auto* preview = new wxPrintPreview(make(), make());
  if (!preview->IsOk()) {
    delete preview;
    AfxMessageBox(kPreviewFailed, MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  auto* frame = new CPreviewFrame(preview, wxGetTopLevelParent(view), title, std::move(print), view);
  // Has to come before Show: this step creates the canvas and the control bar. From here on the
  // frame owns the preview and deletes it when it closes.
  frame->InitializeWithModality(wxPreviewFrame_WindowModal);
  frame->Show();
  return frame;
}

}  // namespace zizuzoz
