/*
 * Converts between a question's stored import settings and the flat fields a dialog edits.
 * LoadImportFields splits the import string into one field, two fields or a cell per loop item,
 * depending on the type; TakeImportFields checks the edited fields and joins them again, or
 * returns a message instead. Both go through the radio table, so an unknown type becomes type 0.
 */
#include "authoring/properties/ImportSettings.h"

#include <string_view>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"

namespace duvodi {

namespace {

// The position is the radio index and the value the import type: radio 2 is type 5, and type 2 is
// radio 3.
constexpr std::int16_t kRadioTypes[kImportRadioCount] = {0, 3, 5, 2, 4, 6, 7, 1};
constexpr unsigned kNeedField = 63586, kNeedDsn = 63587, kNeedQuery = 63588, kNeedParameter = 64064;
constexpr std::string_view kPanelKey = "PanelReadWrite";

std::string ItemKey(std::int32_t id) { return "N" + std::to_string(id); }

unsigned MissingFieldMessage(std::int16_t type) { return type == 5 ? kNeedParameter : kNeedField; }

}  // namespace

std::int16_t ImportTypeFromRadio(int radio) {
  return radio >= 0 && radio < kImportRadioCount ? kRadioTypes[radio] : 0;
}

int RadioFromImportType(std::int16_t type) {
  for (int i = 0; i < kImportRadioCount; ++i)
    if (kRadioTypes[i] == type) return i;
  return 0;
}

bool ImportTypeUsesGrid(std::int16_t type) { return type == 1 || type == 3 || type == 5 || type == 6 || type == 7; }

CImportFields LoadImportFields(const CQuestion& question, const CQuestion* loop) {
  CImportFields f;
  std::int16_t type = question.m_importType;
  f.vorcallAllowed = question.EstNumeriqueLibre();
  if (!f.vorcallAllowed && type == 4) type = 0;
  if (loop)
    for (int i = 0; i < loop->GetNbreModalite(); ++i) f.items.push_back(loop->GetModalite(i).GetCode());
  f.cells.assign(f.items.size(), std::string());
  f.radio = RadioFromImportType(type);
  // Reading the type back from the radio turns a type missing from the table into 0, so the text
  // below is not loaded for it.
  type = ImportTypeFromRadio(f.radio);
  const std::string& text = question.GetChaineImportation();
  if (type == 2) {
    f.field1 = question.GetBaseImportation().substr(0, 255);
    f.field2 = text;
  } else if (type == 4) {
    f.field1 = text;
  } else if (type != 0) {
    if (!loop || f.items.empty() || text.empty()) {
      f.field1 = text;
    } else {
      // Our property-list text reads a plain name as a key of its own, so a
      // string with none of the items' keys counts as a plain field name.
      const CPropertyList list(text);
      bool keyed = false;
      // For items 1 and 2, the text "AGE" holds neither N1 nor N2, so it goes whole into the first
      // cell and the second stays empty.
      for (std::int32_t id : f.items) keyed = keyed || list.HasProperty(ItemKey(id));
      if (!keyed) {
        f.cells[0] = text;
        f.field1 = text;
      } else {
        for (std::size_t i = 0; i < f.items.size(); ++i) f.cells[i] = list.GetPropertyString(ItemKey(f.items[i]));
      }
    }
  }
  f.closedChoice = question.m_importMatching;
  f.hide = question.m_hideWhenImported != 0;
  if (type == 6) f.panelAccess = CPropertyList(question.GetBaseImportation()).GetPropertyShort(kPanelKey, 0);
  return f;
}

CImportResult TakeImportFields(const CImportFields& f) {
  CImportResult r;
  r.type = ImportTypeFromRadio(f.radio);
  if (r.type == 4 && !f.vorcallAllowed) r.type = 0;
  if (r.type == 2) {
    // Both returns use the comma operator: the message is set, then r is returned with its strings
    // still empty.
    if (f.field1.empty()) return r.message = kNeedDsn, r;
    if (f.field2.empty()) return r.message = kNeedQuery, r;
    r.importBase = f.field1.substr(0, 255);
    r.importString = f.field2;
  } else if (r.type == 4) {
    r.importString = f.field1;
  } else if (r.type != 0) {
    if (!f.items.empty()) {
      CPropertyList list;
      for (std::size_t i = 0; i < f.items.size(); ++i) {
        const std::string cell = i < f.cells.size() ? f.cells[i] : std::string();
        // Every item needs a name. The first empty cell ends the check, and its index tells the
        // dialog which one to select.
        if (cell.empty()) {
          r.message = MissingFieldMessage(r.type);
          r.cell = static_cast<int>(i);
          return r;
        }
        list.SetProperty(ItemKey(f.items[i]), cell);
      }
      r.importString = list.GetString();
    } else {
      if (f.field1.empty()) return r.message = MissingFieldMessage(r.type), r;
      r.importString = f.field1;
    }
    if (r.type == 6) {
      CPropertyList panel;
      panel.SetProperty(kPanelKey, f.panelAccess);
      r.importBase = panel.GetString();
    }
  }
  return r;
}

}  // namespace duvodi
