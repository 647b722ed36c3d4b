// The print job replaced for tests: the printout is printed into a bitmap of
// a page of the given size; the pages it announced and the page image stay
// for the test to read. The real job comes back at the end of the scope.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/print.h>

#include "analysis/tablewindow/PrintPreview.h"

namespace zizuzoz::test {

class CBitmapPrintJob {
 public:
  CBitmapPrintJob(int width, int height) : m_real(CurrentPrintJob()) {
    CurrentPrintJob() = [this, width, height](wxWindow*, wxPrintout& printout) {
      ++jobs;
      wxBitmap bitmap(width, height, 24);
      {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout.SetDC(&dc);
        printout.SetPageSizePixels(width, height);
        printout.SetPPIPrinter(96, 96);
        printout.SetPPIScreen(96, 96);
        printout.SetPaperRectPixels(wxRect(0, 0, width, height));
        printout.OnPreparePrinting();
        printout.OnBeginPrinting();
        int from = 0, to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        for (int p = minPage; p <= maxPage && p == minPage; ++p) printout.OnPrintPage(p);
        printout.OnEndPrinting();
      }
      page = bitmap.ConvertToImage();
      return true;
    };
  }
  ~CBitmapPrintJob() { CurrentPrintJob() = m_real; }
  CBitmapPrintJob(const CBitmapPrintJob&) = delete;
  CBitmapPrintJob& operator=(const CBitmapPrintJob&) = delete;

  int jobs = 0, minPage = 0, maxPage = 0;
  wxImage page;  // the first page

 private:
  PrintJob m_real;
};

}  // namespace zizuzoz::test
