// The web settings pages without their windows: what each control of a page
// edits in the settings, when it is enabled, which texts it refuses and what
// Enter does on it. A page edits a list of targets (the dialog's working
// copy, a screen group's settings, one or several screens' own settings):
// it shows the first and writes every change into all of them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/InternetOptions.h"

namespace duvodi::websettings {

// The private messages of the pages: modified (to a host dialog) and apply
// (to the screen view, with the positions and the screen copies).
inline constexpr int kWebPageModified = 1144;
inline constexpr int kWebPageApply = 1145;

struct SPlace {
  int x = 0, y = 0, cx = 0, cy = 0;
  bool Empty() const { return cx == 0; }
};

// A group box or a caption of a page laid out at fixed places.
struct SFrame {
  int id = -1;  // -1: a static that nothing refers to
  bool group = true;
  std::string caption;
  SPlace place;
};

enum class EControl {
  Check,   // "0" or "1"
  Line,    // one-line edit
  Multi,   // multi-line edit (with an enlarge button)
  List,    // drop-down list: the entry index
  Combo,   // drop-down with an edit field: the text
  Number,  // one-line edit holding a whole number
};

struct SControl {
  int id = 0;
  EControl kind = EControl::Line;
  std::string label;
  std::vector<std::string> entries;  // lists and combos
  // Entries read when the page is made (the skins found on disk).
  std::function<std::vector<std::string>()> entriesFrom;
  // The first target's value as the control shows it.
  std::function<std::string(const CInternetOptions&)> get;
  // Writes the control's value into one target; false when the value is
  // refused (a whole number that does not read): nothing is written then.
  std::function<bool(CInternetOptions&, const std::string&)> set;
  bool defaultBox = false;     // a "Utiliser défaut" box, shown only where a default level exists
  int followsBox = 0;          // the "Utiliser défaut" box that disables this control
  bool enterConsumed = true;   // after Enter ran the change: consumed, or left to the dialog
  bool reshowOnLeave = false;  // a path: shown again as stored when the field loses focus
  // The enlarge button beside a text field (0: none): its id, and whether
  // the editor it opens is multi-line.
  int enlarge = 0;
  bool enlargeMultiLine = true;
  // Where a page laid out at fixed places puts the control and its label
  // (dialog units; an empty place for none).
  SPlace place, labelPlace;
};

class CPageState;

struct SPageRules {
  std::string key;       // "Header", "Css", ...
  unsigned titleId = 0;  // the tab title's string
  std::string title;     // its French text
  std::vector<SControl> controls;
  // Further enabling rules beyond the control's "Utiliser défaut" box.
  std::function<bool(const CPageState&, int id)> enabled;
  // A page with frames is laid out at its controls' places, with these group
  // boxes and captions; the others one control under the other.
  std::vector<SFrame> frames;

  const SControl* Find(int id) const;
};

// The pages of the classic set, in the dialog's creation order: Header,
// Content, PageLayout, Button, Error, Javascript, FinalPages, Other, Css.
const std::vector<SPageRules>& Pages();
const SPageRules& Page(std::string_view key);

class CPageState {
 public:
  // `inherit`: the page's settings can fall back on a default level, so its
  // "Utiliser défaut" boxes are shown.
  CPageState(const SPageRules& rules, std::vector<CInternetOptions*> targets, bool inherit);

  // The first target's values into the controls; std::invalid_argument
  // without a target.
  void Load();
  const std::string& Value(int id) const;
  bool Enabled(int id) const;
  bool Visible(int id) const;
  // A control's new value: written into every target and notified, unless
  // refused (the targets keep theirs and nothing is notified). The control
  // keeps showing what was typed either way.
  bool Change(int id, const std::string& value);
  // Enter on `id` with the control's text: runs its change; true when the
  // key is consumed, false when it goes on to the dialog.
  bool Enter(int id, const std::string& value);
  // The field `id` lost focus: a path is shown again as its first target
  // stores it (with forward slashes). True when the shown value changed.
  bool Leave(int id);
  // Apply of a sheet: true when the page was modified (the view then gets
  // kWebPageApply); the flag is cleared.
  bool Apply();
  bool IsModified() const { return m_modified; }

  const SPageRules& Rules() const { return m_rules; }
  const std::vector<CInternetOptions*>& Targets() const { return m_targets; }
  // Called after every written change (the host's kWebPageModified, or the
  // sheet's modified mark).
  std::function<void()> m_notify;

 private:
  const SPageRules& m_rules;
  std::vector<CInternetOptions*> m_targets;
  bool m_inherit;
  bool m_modified = false;
  std::vector<std::string> m_values;  // by control, in the rules' order
};

// The response skins offered on the Javascript page: the entries without an
// extension in the "skins" folder of `scriptPath`, or of `programFolder`'s
// "scripts" folder when `scriptPath` is empty; sorted, none hidden.
std::vector<std::string> SkinNames(const std::string& scriptPath, const std::string& programFolder);
// The same for the program's settings (the script path) and folder.
std::vector<std::string> InstalledSkins();

// The web pages of a screen's own settings, in their order: those of the
// screen properties opened on several screens from the screen list, and of
// the screen-group dialog's web tabs; the designer's sheet of one screen
// (`withCss`) starts with the CSS page.
std::vector<const SPageRules*> ScreenWebPages(bool withCss);

// The screen property sheet opens on the page last shown in one.
int LastSheetPage();
void SetLastSheetPage(int index);

// The theme page: the 22 properties of CInternetTheme as a property list.
struct SThemeProperty {
  int id;
  std::string name;  // the key of the text form
  bool colour;
};
std::vector<SThemeProperty> ThemeProperties();

}  // namespace duvodi::websettings
