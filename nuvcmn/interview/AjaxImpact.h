// CMasqueAjaxImpact: what a routing pass changed on a page, for live
// routing (the page updates itself without a round trip) and for the edit
// runs' messages. The pass records, for the positions the impact watches
// (the page's entry positions, or all), the answers it changed and the
// slots it hid or showed; messages and language changes are recorded
// whatever their position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/Liste.h"

class CDataObject;
class CMasqueSaisie;

class CMasqueAjaxImpact {
 public:
  // Entry kinds. 6 (a message to show) is the one edit runs collect.
  enum : std::int16_t {
    kAnswerChanged = 1,  // text: the new answer (codes joined with ';', or the text)
    kHidden = 2,
    kShown = 3,
    kIgnoredResponses = 4,  // text: the codes now ignored, joined with ';'
    kLanguageChanged = 5,   // text: the new language id; position -1
    kMessage = 6,           // text: the message
    kBlockingMessage = 7,   // a message that stops the page going on
  };
  struct SImpact {
    std::int16_t m_kind = 0;
    std::string m_text;
    std::int32_t m_position = -1;
    bool operator==(const SImpact&) const = default;
  };

  // Watches the given positions.
  explicit CMasqueAjaxImpact(const CListeTriee& positions) : m_positions(positions) {}
  explicit CMasqueAjaxImpact(const std::vector<std::int32_t>& positions);
  // Watches positions 0 .. count-1.
  static CMasqueAjaxImpact ForAllPositions(int count);

  bool IsWatched(int position) const { return m_all || m_positions.EstElement(position); }
  const CListeTriee& GetPositions() const { return m_positions; }
  void Add(std::int16_t kind, std::string text, std::int32_t position);
  const std::vector<SImpact>& GetImpacts() const { return m_impacts; }
  bool IsEmpty() const { return m_impacts.empty(); }
  void RemoveAll() { m_impacts.clear(); }

  // One script call per entry for the page ("NuvraScript.<action>(...);").
  void CreateAjaxCalls(const CMasqueSaisie& interview, std::vector<std::string>& texts) const;
  // The "actions" of the live-routing answer: one object per entry with
  // "action", "position" and, where it has one, "value".
  CDataObject GetJsonObject(const CMasqueSaisie& interview) const;
  // The messages (kinds 6 and 7) and their positions; true when there is one.
  static bool CollectMessageImpacts(const CMasqueAjaxImpact& impact, std::vector<std::string>& texts,
                                    std::vector<std::int32_t>& positions);

 private:
  CMasqueAjaxImpact() = default;
  CListeTriee m_positions;
  bool m_all = false;
  std::vector<SImpact> m_impacts;
};
