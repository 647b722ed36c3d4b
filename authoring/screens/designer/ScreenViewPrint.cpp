// The screen view's printing: the whole screen drawn without the selection
// into a picture, printed, printed without the dialog, or previewed.
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/designer/ScreenViewParts.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ElementPreview.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/designer/ControlClipboard.h"
#include "authoring/screens/document/ScreenSheet.h"
#include "authoring/screens/designer/TrackerGeometry.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/FrameServices.h"
#include "authoring/screens/document/ScreenDoc.h"
#include "authoring/document/QuestionClipboard.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DocTemplates.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TextMeasurer.h"

namespace duvodi {

using namespace screen_view;

namespace {

// Beyond this the printed picture keeps the screen's top left part.
constexpr int kMaxPrintPixels = 8000;

// A one-page printout that renders the screen on first use and keeps the picture for later draws.
// It holds the view by reference, so the view must outlive the printout.
class CScreenPrintout : public wxPrintout {
 public:
  CScreenPrintout(CScreenView& view, const wxString& title) : wxPrintout(title), m_view(view) {}
  bool HasPage(int page) override { return page == 1; }
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *maxPage = *from = *to = 1;
  }
  // Returning false tells wxWidgets that the page failed, which happens for another page number, a
  // missing DC or a picture that could not be created.
  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    if (page != 1 || !dc) return false;
    // The page can be requested more than once, for instance when the preview is zoomed, so the
    // picture is rendered once and reused.
    if (!m_picture.IsOk()) m_picture = m_view.RenderForPrint();
    if (!m_picture.IsOk()) return false;
    // This sets the DC's scale and origin from the picture's size, so it has to come before the
    // bitmap is drawn at 0, 0.
    FitThisSizeToPage(m_picture.GetSize());
    dc->DrawBitmap(m_picture, 0, 0);
    return true;
  }

 private:
  CScreenView& m_view;
  wxBitmap m_picture;
};

}  // namespace

wxBitmap CScreenView::RenderForPrint() {
  const wxSize size = GetVirtualSize();
  // Each side is clamped separately: a 12000 by 600 screen gives an 8000 by 600 picture, and an
  // empty side becomes 1 because a bitmap needs a positive size.
  wxBitmap picture(std::clamp(size.x, 1, kMaxPrintPixels), std::clamp(size.y, 1, kMaxPrintPixels));
  if (!picture.IsOk()) return picture;
  {
    // The inner scope ends the memory DC, which releases the bitmap before it is returned and
    // drawn elsewhere.
    wxMemoryDC dc(picture);
    PaintScreen(dc, wxPoint(0, 0), picture.GetSize(), true);
  }
  return picture;
}

// The caller owns the returned printout.
wxPrintout* CScreenView::MakePrintout() {
  return new CScreenPrintout(*this, m_document.GetTitle());
}

// Returns a reference to the one shared job, so assigning to the result replaces how later calls
// to Print do their printing. The default runs a wxPrinter.
CScreenView::PrintJob& CScreenView::PrintJobHook() {
  static PrintJob job = [](wxWindow* parent, wxPrintout& printout, bool prompt) {
    wxPrinter printer;
    return printer.Print(parent, &printout, prompt);
  };
  return job;
}

void CScreenView::Print(bool prompt) {
  // The job borrows the printout by reference, and it is freed here when the job returns.
  std::unique_ptr<wxPrintout> printout(MakePrintout());
  PrintJobHook()(this, *printout, prompt);
}

void CScreenView::OpenPreview() {
  // The preview takes ownership of both printouts, one for display and one for printing from the
  // preview window. Each renders its own picture.
  auto* preview = new wxPrintPreview(MakePrintout(), MakePrintout());
  if (!preview->IsOk()) {
    // No frame owns the preview yet, so it is deleted here, and its two printouts go with it.
    delete preview;
    AfxMessageBox("L'aper\xC3\xA7u avant impression n'a pas pu \xC3\xAAtre ouvert.",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // From here the frame owns the preview and deletes it on closing.
  auto* frame = new wxPreviewFrame(preview, wxGetTopLevelParent(this), m_document.GetTitle(),
                                   wxDefaultPosition, wxSize(900, 700));
  // Initialize builds the frame's canvas and control bar, so it must run before Show.
  frame->Initialize();
  frame->Show();
}

}  // namespace duvodi
