// What the screen test driver and the run windows share about an interview
// being keyed: its geographic questions and whether the geographic program runs.
#pragma once

#include <cstdint>

namespace duvodi {

struct CNuvraEntryInfo {
  bool m_hasGeographic = false;          // the questionnaire has geographic questions
  std::int32_t m_lastGeographicData = 0; // highest interview position of their data questions
  std::uint8_t m_programStarted = 0;     // 1 once the geographic program was started
};

}  // namespace duvodi
