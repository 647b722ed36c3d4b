// Show Reconciliation Summary: the wave's summary in a report window.
#pragma once

#include <cstdint>

class wxWindow;

namespace tide {

class CReportDlg;
class CWaveAppCore;

// Builds the summary of the wave and shows it, modeless, over `parent`; a
// source that cannot be used is told in a message box and shows nothing.
CReportDlg* ShowReconciliationSummary(CWaveAppCore& core, std::int32_t waveID, wxWindow* parent);

}  // namespace tide
