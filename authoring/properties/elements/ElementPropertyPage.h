// CElementPropertyPage: what every page of the element property sheet shares.
// Each page edits the sheet's copies of the selected elements; a field whose
// value differs between them follows the mixed-selection rule (nothing shown,
// the first element's value while it has the focus, every element's value
// once edited). A page that changed something pushes the copies to the
// screen view when the sheet applies, and becoming active it is remembered
// as the page the next sheet opens on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/elements/ElementEdits.h"
#include "platform/ui/PropertySheet.h"

class CElement;

namespace duvodi {

class CElementPropertyPage : public platform::ui::CPropertyPage {
 public:
  CElementPropertyPage(platform::ui::CDialogTemplate pageTemplate, std::shared_ptr<CElementEditSet> set);

  CElementEdits& Edits() { return m_edits; }
  const CElementEdits& Edits() const { return m_edits; }
  bool IsChanged() const { return m_edits.IsChanged(); }
  // Beeps given so far (Enter on a value that does not read).
  int BeepCount() const { return m_beeps; }

 protected:
  bool OnSetActive() override;
  bool OnApply() override;

  // Writes `change` into every copy, marks the page changed and enables Apply.
  void Edit(const std::function<void(CElement&)>& change);
  void Beep();

  using TextGetter = std::function<std::string(const CElement&)>;
  using TextSetter = std::function<void(CElement&, const std::string&)>;
  using IndexGetter = std::function<int(const CElement&)>;
  using IndexSetter = std::function<void(CElement&, int)>;
  using FlagGetter = std::function<bool(const CElement&)>;
  using FlagSetter = std::function<void(CElement&, bool)>;
  using TextCheck = std::function<bool(const std::string&)>;
  // The edit `id` over `get`; every change of its text goes through `set` to
  // every copy. `selectAll`: the focus selects the whole text. `accepts`,
  // when given, says which texts are values: any other changes nothing.
  void BindText(int id, TextGetter get, TextSetter set, bool selectAll = false, TextCheck accepts = {});
  // The combo or list box `id` whose item index is the value.
  void BindIndex(int id, IndexGetter get, IndexSetter set);
  // The check box `id`; a three-state box shows differing values as its third state.
  void BindFlag(int id, FlagGetter get, FlagSetter set);
  // Enter in control `id`: `handler` says whether it took the key (it goes
  // no further then); otherwise the key takes its normal course.
  void MapEnter(int id, std::function<bool()> handler);
  // The bound controls shown again from the copies, no change recorded.
  void LoadBoundFields();
  // Whether the bound field `id` shows one value for every element.
  bool IsAllEqual(int id) const;

 private:
  struct SBinding {
    int id = 0;
    enum class Kind { Text, Index, Flag } kind = Kind::Text;
    TextGetter getText;
    TextSetter setText;
    IndexGetter getIndex;
    IndexSetter setIndex;
    FlagGetter getFlag;
    FlagSetter setFlag;
    TextCheck accepts;
    bool selectAll = false;
    bool allEqual = true;
    bool loading = false;
  };
  void Load(SBinding& binding);
  void Focus(SBinding& binding, bool gained);
  void Changed(SBinding& binding);
  SBinding* Find(int id);

  CElementEdits m_edits;
  std::vector<std::unique_ptr<SBinding>> m_bindings;
  int m_beeps = 0;
};

}  // namespace duvodi
