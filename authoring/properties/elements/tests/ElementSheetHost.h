// A stand-in for the screen view in the element sheet's tests: the bundled
// sample survey, one screen holding an element of every kind (1 to 26) tied
// to a question of the sample that suits it, and every apply recorded as the
// view would record its undo step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/elements/ElementEdits.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"

class CQuestionnaire;

namespace duvodi::test {

class CElementSheetHost : public IElementSheetHost {
 public:
  // Throws when the sample cannot be read.
  CElementSheetHost();
  ~CElementSheetHost() override;

  CQuestionnaire& Questionnaire() { return *m_questionnaire; }
  CEcran& Screen() { return m_screen; }
  // The position of the element of `kind` in the screen.
  int PositionOf(std::int16_t kind) const;
  // A second element of `kind`, added with other values (caption, colours,
  // rectangle, font) so that a selection of the two differs everywhere.
  int AddDifferent(std::int16_t kind);

  struct SRecord {
    std::vector<int> positions;
    std::vector<CElement> values;
  };
  // One record per accepted apply: the view's undo steps.
  std::vector<SRecord> records;
  // Refuses the next applies (a view that is dragging).
  bool refuse = false;

  bool ApplyElementChanges(const std::vector<const CElement*>& values, const std::vector<int>& positions) override;
  CQuestionnaire* GetEditedQuestionnaire() override { return m_questionnaire.get(); }

 private:
  std::unique_ptr<CQuestionnaire> m_questionnaire;
  CEcran m_screen;
};

}  // namespace duvodi::test
