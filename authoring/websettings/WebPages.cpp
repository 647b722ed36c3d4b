/*
 * Builds a table of controls for each web settings page and runs the edits made through it. A
 * control's get and set functions turn one member of CInternetOptions into text and back, so the
 * page logic needs no knowledge of single settings. MakePages fills the tables once, and the
 * lookups hand out references or pointers into that one copy. A CPageState joins a table to the
 * options being edited: Load takes the shown texts from the first target, and Change writes a new
 * text to the targets. Enabling rules read the shown texts, so Load has to come first.
 */
#include "authoring/websettings/WebPages.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <stdexcept>

#include "authoring/settings/IniFile.h"
#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"

namespace duvodi::websettings {

namespace {

using O = CInternetOptions;

// The enlarge button of a multi-line field whose page names none.
constexpr int kEnlargeBase = 20000;

// The literal is cut after \xA9 because a hex escape takes in as many hex digits as follow, and
// the "f" of "faut" is one. The other split literals below, before a, c, d, e or f, are cut for
// the same reason.
constexpr const char* kDefault =
    "Utiliser d\xC3\xA9"
    "faut";
// Both the entry shown in the version list and the exact text that ScriptVersion compares with, so
// the two uses have to stay one constant.
constexpr const char* kNewest =
    "Le plus r\xC3\xA9"
    "cent";

// The member pointer is captured rather than an object, so one control works on whichever options
// object it is handed. The setter never refuses: "1" gives true and other text, the empty one
// included, gives false.
SControl Box(int id, bool O::*member) {
  SControl c;
  c.id = id;
  c.kind = EControl::Check;
  c.label = kDefault;
  c.defaultBox = true;
  c.enterConsumed = false;
  c.get = [member](const O& o) { return std::string(o.*member ? "1" : "0"); };
  c.set = [member](O& o, const std::string& v) {
    o.*member = v == "1";
    return true;
  };
  return c;
}

// Takes its get and set from Box but clears defaultBox, since Visible would otherwise hide the
// control on a page without a default level. A box of 0 means that no default box governs it.
SControl Check(int id, std::string label, bool O::*member, int box = 0) {
  SControl c = Box(id, member);
  c.label = std::move(label);
  c.defaultBox = false;
  c.followsBox = box;
  return c;
}

// Common base of the one-line and multi-line fields. Its setter takes whatever is typed, so an
// empty text is stored as an empty setting and is not refused.
SControl Text(int id, EControl kind, std::string label, std::string O::*member, int box,
              bool enterConsumed) {
  SControl c;
  c.id = id;
  c.kind = kind;
  c.label = std::move(label);
  c.followsBox = box;
  c.enterConsumed = enterConsumed;
  c.get = [member](const O& o) { return o.*member; };
  c.set = [member](O& o, const std::string& v) {
    o.*member = v;
    return true;
  };
  return c;
}

SControl Line(int id, std::string label, std::string O::*member, int box = 0,
              bool enterConsumed = true) {
  return Text(id, EControl::Line, std::move(label), member, box, enterConsumed);
}

SControl Multi(int id, std::string label, std::string O::*member, int box = 0,
               bool enterConsumed = false) {
  SControl c = Text(id, EControl::Multi, std::move(label), member, box, enterConsumed);
  // The button id is derived from the field's own id, so it is unique within a page as long as the
  // field ids are: field 1349 gets button 21349. Enlarged replaces it where the page has its own
  // id.
  c.enlarge = kEnlargeBase + id;
  return c;
}

// A field's enlarge button by the id its page gives it.
SControl Enlarged(SControl c, int button, bool multiLine) {
  c.enlarge = button;
  c.enlargeMultiLine = multiLine;
  return c;
}

// A list's index; a negative or out-of-range index is refused.
template <class T>
SControl List(int id, std::string label, std::vector<std::string> entries, T O::*member,
              int box = 0, bool enterConsumed = true) {
  SControl c;
  c.id = id;
  c.kind = EControl::List;
  c.label = std::move(label);
  c.followsBox = box;
  c.enterConsumed = enterConsumed;
  // Counted before the entries are moved into the control; after the move the vector could no
  // longer be relied on for its size. The setter keeps the number by value because it outlives
  // this call.
  const long count = static_cast<long>(entries.size());
  c.entries = std::move(entries);
  // The stored index is shown without a range check; only a new value is checked, in the setter.
  // With three entries, "0" to "2" are accepted and "3" is refused.
  c.get = [member](const O& o) { return std::to_string(o.*member); };
  c.set = [member, count](O& o, const std::string& v) {
    long index = 0;
    if (!CStaticTools::EstLong(v, index) || index < 0 || index >= count) return false;
    o.*member = static_cast<T>(index);
    return true;
  };
  return c;
}

// A whole number (CStaticTools::EstLong), at least `minimum`; a 16-bit
// member keeps the low 16 bits.
template <class T>
SControl Number(int id, std::string label, T O::*member, int box = 0, long minimum = LONG_MIN) {
  SControl c;
  c.id = id;
  c.kind = EControl::Number;
  c.label = std::move(label);
  c.followsBox = box;
  c.get = [member](const O& o) { return std::to_string(o.*member); };
  // An empty field is refused, not read as zero. The minimum is compared while the number is still
  // a long, before the cast to the member's type, and its default of LONG_MIN sets no lower limit.
  c.set = [member, minimum](O& o, const std::string& v) {
    long number = 0;
    if (v.empty() || !CStaticTools::EstLong(v, number) || number < minimum) return false;
    o.*member = static_cast<T>(number);
    return true;
  };
  return c;
}

// A path whose backslashes are stored as "/".
SControl Path(int id, std::string label, std::string O::*member, int box) {
  // Starts as an ordinary line and then swaps in its own setter; the getter stays, so it returns
  // the stored form. Typing C:\web\res stores C:/web/res, and reshowOnLeave lets CPageState::Leave
  // bring that form into the field.
  SControl c = Line(id, std::move(label), member, box, false);
  c.set = [member](O& o, const std::string& v) {
    std::string path = v;
    std::replace(path.begin(), path.end(), '\\', '/');
    o.*member = path;
    return true;
  };
  c.reshowOnLeave = true;
  return c;
}

// The sizes are compared first because std::equal with three iterators reads as many characters
// from b as a has. The casts are needed since std::tolower is undefined for negative values, which
// a plain char can hold.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The script version: "Le plus récent" is the empty (newest) version; any
// other text is stored only as three whole numbers.
SControl ScriptVersion() {
  SControl c;
  c.id = 1224;
  c.kind = EControl::Combo;
  c.label = "Version script javascript:";
  c.entries = {kNewest, "1.2.0", "1.1.0", "1.0.0"};
  // The lambda holds its own copy of the entries, as the local control is gone when it runs. The
  // search starts at 1 because entry 0 is a label and not a version; a stored text that matches no
  // listed version, the empty one included, shows as entry 0.
  c.get = [entries = c.entries](const O& o) {
    for (std::size_t i = 1; i < entries.size(); ++i)
      if (EqualNoCase(entries[i], o.JSVersion)) return entries[i];
    return entries[0];
  };
  c.set = [](O& o, const std::string& v) {
    if (v == kNewest) {
      o.JSVersion.clear();
      return true;
    }
    // Both the dots and the numbers are counted: "1.2.0" has two dots and three numbers, while
    // "1.2" fails on the dots. An empty text fails too, so the newest version is chosen by its
    // label and not by clearing the field.
    std::size_t dots = std::count(v.begin(), v.end(), '.');
    if (dots != 2 || CStaticTools::FindTokensLong(v, '.').size() != 3) return false;
    o.JSVersion = v;
    return true;
  };
  return c;
}

// Compares with the text on show, not with the stored setting. An id the page lacks reads as an
// empty text and so matches none of the values used below.
bool Is(const CPageState& s, int id, const char* value) { return s.Value(id) == value; }

// A control's place and its label's on a page laid out at fixed places.
void Place(SPageRules& page, int id, SPlace control, SPlace label = {}) {
  // An id that is not on the page changes nothing and raises no error. Without a label place, the
  // label's place stays empty, as for boxes that carry their own text.
  for (SControl& c : page.controls)
    if (c.id == id) c.place = control, c.labelPlace = label;
}

// Control ids are unique only within a page: 1002 is a list on several pages, each time for
// another setting. A followsBox or an enabling rule therefore always refers to a control of its
// own page.
std::vector<SPageRules> MakePages() {
  std::vector<SPageRules> pages;

  SPageRules header{"Header", 63763, "En-tete/ Pied-de-page", {}, nullptr};
  // Each field names the box that governs it, so box 1050 rules list 1002 and box 1048 rules the
  // HTML tag. With no frames and no further rule, this page is laid out in sequence and its boxes
  // alone disable fields.
  header.controls = {
      Box(1050, &O::UseDefaultGeneration),
      List(1002, "G\xC3\xA9n\xC3\xA9ration:", {"HTML 4", "XHTML 1.0 transitional"},
           &O::GenerationType, 1050, false),
      Box(1048, &O::UseDefaultHtmlTag),
      Enlarged(Line(1104, "HTML tag:", &O::HtmlTag, 1048, false), 1094, false),
      Box(1049, &O::UseDefaultHeadTag),
      Enlarged(Multi(1105, "Head:", &O::HeadTag, 1049), 1334, true),
      Box(1044, &O::UseDefaultBodyTag),
      Enlarged(Line(1103, "Body tag :", &O::BodyTag, 1044, false), 1326, false),
      Box(1045, &O::UseDefaultHeader),
      Enlarged(Multi(1023, "En-t\xC3\xAAte:", &O::Header, 1045), 1327, true),
      Box(1046, &O::UseDefaultFooter),
      Enlarged(Multi(1024, "Pied de page:", &O::Footer, 1046), 1328, true),
  };
  pages.push_back(std::move(header));

  SPageRules content{"Content", 64033, "Contenu", {}, nullptr};
  content.controls = {
      Box(1051, &O::UseDefaultBeforeContent),
      Enlarged(Multi(1025, "Avant contenu:", &O::BeforeContent, 1051), 1329, true),
      Box(1052, &O::UseDefaultAfterContent),
      Enlarged(Multi(1027, "Apr\xC3\xA8s contenu :", &O::AfterContent, 1052), 1330, true),
      Box(1047, &O::UseDefaultResourcePath),
      Path(1305, "Chemin en live:", &O::ResourceLivePath, 1047),
      Path(1026, "Chemin en test:", &O::ResourceTestPath, 1047),
  };
  content.frames = {
      {1300, false, "Utiliser d\xC3\xA9" "faut", {43, 6, 45, 9}},
      {-1, true, "Chemin des ressources (accessible avec ?" "?ResPath ?" "?)", {7, 170, 366, 60}}};
  Place(content, 1051, {66, 25, 14, 12});
  Place(content, 1025, {88, 25, 274, 63}, {8, 25, 49, 17});
  Place(content, 1052, {65, 98, 14, 12});
  Place(content, 1027, {87, 98, 274, 63}, {7, 98, 49, 17});
  Place(content, 1047, {22, 179, 163, 9});
  Place(content, 1305, {88, 193, 265, 12}, {15, 193, 68, 12});
  Place(content, 1026, {88, 207, 265, 12}, {15, 207, 66, 12});
  // An extension package draws the content itself.
  content.enabled = [](const CPageState& s, int id) {
    // The answer comes from the first target itself because MainKvp has no control on this page to
    // read it from. The checks before it cover a state without targets, where the two fields count
    // as enabled.
    if ((id == 1025 || id == 1027) && !s.Targets().empty() && s.Targets().front())
      return s.Targets().front()->MainKvp.empty();
    return true;
  };
  pages.push_back(std::move(content));

  SPageRules layout{"PageLayout", 63862, "Page", {}, nullptr};
  // A list stores the position of its entry, so moving or inserting entries changes the meaning of
  // settings already saved, and of the indexes tested in the enabling rule below. The assumed
  // width has a minimum of 1 and refuses "0"; the margins have none and accept negative numbers.
  layout.controls = {
      Box(1048, &O::UseDefaultHtmlGeneration),
      List(1002, "Type de page:", {"Tableau HTML", "Fixe", "Flow", "Champ XML"}, &O::PageType,
           1048),
      List(1004, "Etiquette pour mode flow:",
           {"Aucun", "<BR>", "<P>", "<SPAN>", "<DIV>", "<TABLE>"}, &O::FlowTag, 1048),
      List(1003, "Unit\xC3\xA9:", {"Pixels", "Pourcentages"}, &O::SizeUnit, 1048),
      Check(1043, "G\xC3\xA9n\xC3\xA9rer la largeur des colonnes :", &O::GenerateColumnWidths,
            1048),
      Number(1103,
             "Largeur suppos\xC3\xA9"
             "e :",
             &O::AssumedWidth, 1048, 1),
      Number(1104, "Marge gauche:", &O::LeftMargin, 1048),
      Number(1105, "Marge haute:", &O::TopMargin, 1048),
      Check(1044, "G\xC3\xA9n\xC3\xA9rer la couleur de fond", &O::GenerateBackColor, 1048),
      Box(1045, &O::UseDefaultTable),
      Line(1172, "Etiquette table:", &O::TableTag, 1045),
      Multi(1297,
            "<TD> par d\xC3\xA9"
            "faut:",
            &O::DefaultTD, 1045),
      Check(1026, "Colonne d'en-t\xC3\xAAte", &O::HeaderColumn, 1045),
      Line(1298, "Texte de l'en-t\xC3\xAAte:", &O::HeaderColumnText, 1045),
      Multi(1299, "<TD>de l'en-t\xC3\xAAte:", &O::HeaderColumnTD, 1045),
  };
  layout.frames = {{-1, true, "HTML generation", {6, 7, 367, 119}}, {-1, true, "Table", {6, 129, 367, 120}}};
  Place(layout, 1048, {15, 17, 163, 9});
  Place(layout, 1002, {120, 28, 150, 12}, {15, 30, 100, 10});
  Place(layout, 1004, {120, 45, 150, 12}, {15, 47, 100, 10});
  Place(layout, 1003, {120, 62, 150, 12}, {15, 64, 100, 10});
  Place(layout, 1043, {15, 80, 170, 10});
  Place(layout, 1103, {290, 78, 60, 12}, {195, 80, 90, 10});
  Place(layout, 1104, {120, 94, 60, 12}, {15, 96, 100, 10});
  Place(layout, 1105, {290, 94, 60, 12}, {195, 96, 90, 10});
  Place(layout, 1044, {15, 110, 200, 10});
  Place(layout, 1045, {15, 139, 163, 9});
  Place(layout, 1172, {120, 150, 244, 12}, {15, 152, 100, 10});
  Place(layout, 1297, {120, 165, 230, 22}, {15, 167, 100, 10});
  Place(layout, 1026, {15, 190, 200, 10});
  Place(layout, 1298, {120, 203, 244, 12}, {15, 205, 100, 10});
  Place(layout, 1299, {120, 218, 230, 22}, {15, 220, 100, 10});
  // The compared texts are list positions in 1002: "0" is the HTML table, "1" the fixed page and
  // "2" the flow page. The rule runs after the default box check in CPageState::Enabled, so it can
  // only disable further and never override a ticked box.
  layout.enabled = [](const CPageState& s, int id) {
    switch (id) {
      case 1004:
        return Is(s, 1002, "2");
      case 1104:
      case 1105:
        return Is(s, 1002, "1");
      case 1172:
      case 1297:
      case 1026:
        return Is(s, 1002, "0");
      // The header column's fields need two conditions. With 1002 at "0" and 1026 at "0" the check
      // 1026 can be ticked but 1298 and 1299 stay disabled; ticking it enables them.
      case 1298:
      case 1299:
        return Is(s, 1002, "0") && Is(s, 1026, "1");
      default:
        return true;
    }
  };
  pages.push_back(std::move(layout));

  SPageRules buttons{"Button", 63765, "Boutons", {}, nullptr};
  buttons.controls = {
      Box(1043, &O::UseDefaultPrevious),
      Check(1019, "Visible", &O::PreviousVisible, 1043),
      Line(1003, "Chemin bitmap:", &O::PreviousBitmap, 1043),
      Line(1004, "Propriet\xC3\xA9s:", &O::PreviousProperties, 1043),
      Box(1044, &O::UseDefaultPause),
      Check(1020, "Visible", &O::PauseVisible, 1044),
      Line(1008, "Chemin bitmap:", &O::PauseBitmap, 1044),
      Line(1009, "Propriet\xC3\xA9s:", &O::PauseProperties, 1044),
      Box(1045, &O::UseDefaultNext),
      Line(1005, "Chemin bitmap:", &O::NextBitmap, 1045),
      Line(1006, "Propriet\xC3\xA9s:", &O::NextProperties, 1045),
      Box(1046, &O::UseDefaultButtonPosition),
      List(1002, "Position:", {"Haut du formulaire", "Bas du formulaire", "Jamais dans une layer"},
           &O::ButtonPosition, 1046),
      Number(1103, "Position X du layer:", &O::LayerX, 1046),
      Number(1104, "Position Y du layer:", &O::LayerY, 1046),
      Multi(1075, "Code avant les boutons:", &O::BeforeButtons, 1046),
      Multi(1025, "Code entre les boutons:", &O::BetweenButtons, 1046),
      Multi(1076, "Code apr\xC3\xA8s les boutons:", &O::AfterButtons, 1046),
  };
  // The groups are stacked with little room to spare: the first ends at 7 + 36 = 43 and the next
  // starts at 44. Making one taller means moving the later groups and the controls placed in them.
  buttons.frames = {{-1, true, "Pr\xC3\xA9" "c\xC3\xA9" "dent", {6, 7, 367, 36}},
                    {-1, true, "Pause", {6, 44, 367, 36}},
                    {-1, true, "Suivant", {6, 81, 367, 36}},
                    {-1, true, "Position des boutons", {6, 119, 367, 132}}};
  Place(buttons, 1043, {15, 17, 58, 8});
  Place(buttons, 1019, {15, 27, 58, 10});
  Place(buttons, 1003, {97, 27, 128, 12}, {97, 17, 62, 10});
  Place(buttons, 1004, {230, 27, 128, 12}, {230, 17, 62, 10});
  Place(buttons, 1044, {15, 54, 58, 8});
  Place(buttons, 1020, {15, 64, 65, 10});
  Place(buttons, 1008, {97, 64, 128, 12}, {97, 54, 62, 10});
  Place(buttons, 1009, {230, 64, 128, 12}, {230, 54, 62, 10});
  Place(buttons, 1045, {15, 91, 58, 8});
  Place(buttons, 1005, {97, 101, 128, 12}, {97, 91, 62, 10});
  Place(buttons, 1006, {230, 101, 128, 12}, {230, 91, 62, 10});
  Place(buttons, 1046, {15, 129, 58, 8});
  Place(buttons, 1002, {107, 141, 257, 12}, {15, 141, 76, 11});
  Place(buttons, 1103, {107, 156, 63, 12}, {15, 156, 88, 8});
  Place(buttons, 1104, {301, 156, 63, 12}, {207, 156, 88, 8});
  Place(buttons, 1075, {107, 171, 257, 24}, {15, 171, 88, 21});
  Place(buttons, 1025, {107, 198, 257, 24}, {15, 198, 86, 21});
  Place(buttons, 1076, {107, 225, 257, 24}, {17, 225, 87, 21});
  buttons.enabled = [](const CPageState& s, int id) {
    // Entry "2" of the position list keeps the buttons out of a layer, so the layer's X and Y have
    // no use then. Other controls pass this rule whatever the position.
    return (id != 1103 && id != 1104) || !Is(s, 1002, "2");
  };
  pages.push_back(std::move(buttons));

  SPageRules errors{"Error", 63766, "Erreurs", {}, nullptr};
  errors.controls = {
      Box(1043, &O::UseDefaultErrorDisplay),
      List(1002, "Display type:",
           {"Ne pas afficher les erreurs dans l\xE2\x80\x99"
            "en-t\xC3\xAAte ",
            "Afficher toutes les erreurs", "Afficher la premi\xC3\xA8re erreur",
            "Afficher une alerte avec toutes les erreurs",
            "Afficher une alerte avec la premi\xC3\xA8re erreur"},
           &O::ErrorDisplayType, 1043),
      Multi(1075, "Code avant les erreurs:", &O::BeforeError, 1043),
      Multi(1025, "Code entre les erreurs:", &O::BetweenError, 1043),
      Multi(1076, "Code apr\xC3\xA8s les erreurs:", &O::AfterError, 1043),
      Number(1103, "Fixe:", &O::ErrorShiftFixed, 1043),
      Number(1104, "Proportionnel:", &O::ErrorShiftProportional, 1043),
      Box(1044, &O::UseDefaultErrorControl),
      Multi(1301, "Code dans ligne (<TR>):", &O::ErrorControlTR, 1044),
      Multi(1294, "Code dans cellule (<TD>):", &O::ErrorControlTD, 1044),
      Multi(1079, "Code avant:", &O::ErrorControlBefore, 1044),
      Multi(1078, "Code apr\xC3\xA8s:", &O::ErrorControlAfter, 1044),
      Multi(1173, "Code dans contr\xC3\xB4le:", &O::ErrorControlInControl, 1044),
  };
  // The frames group by sight only. The two shift numbers, 1103 and 1104, lie in the first frame
  // but follow box 1043, which is placed above it, while the second frame holds box 1044 together
  // with its fields.
  errors.frames = {
      {-1, true, "D\xC3\xA9placer les contr\xC3\xB4le vers le bas si erreurs", {6, 98, 367, 32}},
      {-1, true, "Contr\xC3\xB4le d'erreur ", {6, 133, 367, 107}}};
  Place(errors, 1043, {6, 7, 163, 9});
  Place(errors, 1002, {99, 20, 265, 12}, {6, 20, 70, 10});
  Place(errors, 1075, {99, 33, 265, 20}, {6, 33, 89, 21});
  Place(errors, 1025, {99, 54, 265, 20}, {6, 54, 91, 21});
  Place(errors, 1076, {99, 75, 265, 20}, {7, 76, 89, 21});
  Place(errors, 1103, {97, 112, 62, 12}, {13, 112, 73, 9});
  Place(errors, 1104, {301, 113, 62, 12}, {213, 113, 73, 9});
  Place(errors, 1044, {15, 146, 163, 9});
  // The edits of the group sit a little right of their places, so that
  // "Code dans cellule (<TD>):" is whole.
  Place(errors, 1301, {106, 161, 258, 12}, {16, 161, 81, 12});
  Place(errors, 1294, {106, 175, 258, 12}, {16, 175, 86, 12});
  Place(errors, 1079, {106, 189, 258, 12}, {16, 189, 70, 12});
  Place(errors, 1078, {106, 203, 258, 12}, {16, 203, 70, 12});
  Place(errors, 1173, {106, 217, 258, 12}, {16, 217, 70, 12});
  pages.push_back(std::move(errors));

  SPageRules script{"Javascript", 63888, "Javascript", {}, nullptr};
  // The version and the skin are finished here because the table's initializer list copies them: a
  // field set on these locals after that would not reach the page.
  SControl version = ScriptVersion();
  version.followsBox = 1304;
  version.enterConsumed = false;
  // Built as a line and then turned into a combo, so it keeps the plain text setter and accepts a
  // skin name that is not in the list. entriesFrom holds the function and not its result, so the
  // disk is not read while the tables are built.
  SControl skin = Line(1002, "Nom du skin:", &O::ResponseSkin, 1307, false);
  skin.kind = EControl::Combo;
  skin.entriesFrom = InstalledSkins;
  script.controls = {
      Box(1304, &O::UseDefaultJavascript),
      Check(1045, "G\xC3\xA9n\xC3\xA9rer le code JavaScript d'Nuvra", &O::GenerateJavascript, 1304),
      version,
      Check(1049,
            "Ex\xC3\xA9"
            "cuter les filtres  en live avec ajax",
            &O::LiveRoutingAjax, 1304),
      List(1306, "Type de validation:",
           {"Pas de validation cot\xC3\xA9 client ", "Validation par alertes",
            "Validation dans un conteneur HTML (id=validationSummary)"},
           &O::ValidationType, 1304),
      Check(1046, "Validation au vol", &O::LiveValidation, 1304),
      Check(1048,
            "Utiliser les erreurs d\xC3\xA9"
            "finies dans le questionnaire",
            &O::UseQuestionnaireErrors, 1304),
      Check(1047, "G\xC3\xA9n\xC3\xA9rer une layer summary de validation", &O::ValidationSummary,
            1304),
      Line(1305, "Chemin Javascript en live:", &O::JSLivePath, 1304),
      Line(1026, "Chemin Javascript en test:", &O::JSTestPath, 1304),
      Box(1307, &O::UseDefaultSkin),
      skin,
  };
  script.frames = {{-1, true, "Code de validation", {6, 50, 367, 104}},
                   {-1, true, "Skin des r\xC3\xA9ponses", {6, 159, 367, 46}}};
  Place(script, 1304, {7, 7, 163, 9});
  Place(script, 1045, {7, 19, 250, 10});
  Place(script, 1224, {120, 32, 120, 12}, {7, 34, 110, 10});
  Place(script, 1049, {15, 62, 250, 10});
  Place(script, 1306, {120, 76, 244, 12}, {15, 78, 100, 10});
  Place(script, 1046, {15, 93, 250, 10});
  Place(script, 1048, {15, 106, 250, 10});
  Place(script, 1047, {200, 93, 160, 10});  // never shown
  Place(script, 1305, {120, 119, 244, 12}, {15, 121, 100, 10});
  Place(script, 1026, {120, 135, 244, 12}, {15, 137, 100, 10});
  Place(script, 1307, {15, 171, 163, 9});
  Place(script, 1002, {120, 185, 244, 12}, {15, 187, 100, 10});
  // Two levels of dependence: with 1045 off, the script fields are disabled. With it on, the three
  // validation details also need a validation type other than "0", the entry for no client check.
  // The skin and its box fall to the default case, as they do not depend on the generated script.
  script.enabled = [](const CPageState& s, int id) {
    switch (id) {
      case 1224:
      case 1306:
      case 1305:
      case 1026:
      case 1049:
        return Is(s, 1045, "1");
      case 1046:
      case 1048:
      case 1047:
        return Is(s, 1045, "1") && !Is(s, 1306, "0");
      default:
        return true;
    }
  };
  pages.push_back(std::move(script));

  SPageRules final{"FinalPages", 63892, "Pages de fin", {}, nullptr};
  // These fields name no default box, so CPageState::Enabled is true for them with or without a
  // default level.
  final.controls = {
      Multi(1307, "Page de fin:", &O::FinalPage),
      Multi(1309, "Page de pause:", &O::PausePage),
      Multi(1025, "Page hors quota:", &O::OutOfQuotaPage),
      Multi(1310, "Screen-out:", &O::ScreenOutPage),
      Multi(1308, "Enqu\xC3\xAAte off-line", &O::OfflinePage),
      Multi(1026, "D\xC3\xA9j\xC3\xA0 rempli:", &O::AlreadyCompletedPage),
      Multi(1027, "Erreur interne:", &O::InternalErrorPage),
  };
  pages.push_back(std::move(final));

  SPageRules other{"Other", 63893, "Autres param\xC3\xA8tres", {}, nullptr};
  other.controls = {
      Check(1043, "Utiliser des cookies", &O::UseCookies),
      Number(1103,
             "Dur\xC3\xA9"
             "e (jours):",
             &O::CookieDays),
      Check(1044, "Stocker les quotas dans les fichiers interview", &O::StoreQuotasInInterviews),
  };
  // Picks the number of days by its position in the list above, so inserting or moving a control
  // there means changing this index. Number leaves enterConsumed at true, and here Enter is to go
  // on to the dialog.
  other.controls[1].enterConsumed = false;
  other.enabled = [](const CPageState& s, int id) { return id != 1103 || Is(s, 1043, "1"); };
  pages.push_back(std::move(other));

  SPageRules css{"Css", 64225, "CSS", {}, nullptr};
  css.controls = {
      Box(1348, &O::UseDefaultMainCss),
      Multi(1349, "CSS principale:", &O::MainCss, 1348),
      Box(1351, &O::UseDefaultMainJavaScript),
      Multi(1352, "JavaScript:", &O::MainJavaScript, 1351),
  };
  pages.push_back(std::move(css));

  // Enter runs the change handler of these controls only; the others leave
  // the key to the dialog untouched.
  for (auto& page : pages)
    for (auto& c : page.controls)
      if (c.kind == EControl::Check) c.enterConsumed = false;
  return pages;
}

// Held in memory only, so each run of the program starts again at the first page.
int g_lastSheetPage = 0;

}  // namespace

// The pointer leads into the controls vector and stays good only while that vector is unchanged.
// Callers have to handle nullptr for an unknown id.
const SControl* SPageRules::Find(int id) const {
  for (const auto& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

const std::vector<SPageRules>& Pages() {
  // Built on the first call and const from then on. The references held by CPageState and the
  // pointers from ScreenWebPages rely on this: they stay valid because the vector is never resized
  // or rebuilt.
  static const std::vector<SPageRules> pages = MakePages();
  return pages;
}

// The key has to match exactly, case included. A wrong key throws instead of returning an empty
// page, so callers need no check of the result.
const SPageRules& Page(std::string_view key) {
  for (const auto& p : Pages())
    if (p.key == key) return p;
  throw std::invalid_argument("no web settings page " + std::string(key));
}

// The rules are kept by reference and the targets as bare pointers, so both must outlive this
// object, which deletes neither. m_values gets one slot per control, and the same index serves
// both vectors in the methods below.
CPageState::CPageState(const SPageRules& rules, std::vector<CInternetOptions*> targets,
                       bool inherit)
    : m_rules(rules),
      m_targets(std::move(targets)),
      m_inherit(inherit),
      m_values(rules.controls.size()) {}

void CPageState::Load() {
  // Only the first target is checked, as it alone is read here. Change writes through each
  // pointer, so none of the others may be null either.
  if (m_targets.empty() || !m_targets.front())
    throw std::invalid_argument("a web settings page needs a target");
  for (std::size_t i = 0; i < m_rules.controls.size(); ++i)
    m_values[i] = m_rules.controls[i].get(*m_targets.front());
}

const std::string& CPageState::Value(int id) const {
  // A static, so that the reference returned for an unknown id still refers to a living string
  // after the call.
  static const std::string none;
  for (std::size_t i = 0; i < m_rules.controls.size(); ++i)
    if (m_rules.controls[i].id == id) return m_values[i];
  return none;
}

bool CPageState::Visible(int id) const {
  const SControl* c = m_rules.Find(id);
  if (!c) return false;
  if (m_rules.key == "Javascript" && id == 1047) return false;  // kept, never shown
  return !c->defaultBox || m_inherit;
}

bool CPageState::Enabled(int id) const {
  const SControl* c = m_rules.Find(id);
  if (!c) return false;
  // Without a default level the flags have nothing to fall back on: they
  // disable nothing (their boxes are not shown either).
  if (m_inherit && c->followsBox && Value(c->followsBox) == "1") return false;
  return !m_rules.enabled || m_rules.enabled(*this, id);
}

bool CPageState::Change(int id, const std::string& value) {
  for (std::size_t i = 0; i < m_rules.controls.size(); ++i) {
    const SControl& c = m_rules.controls[i];
    if (c.id != id) continue;
    // Stored before the check so that a refused text stays on show. Typing "0" as the assumed
    // width leaves "0" here while the targets keep their old width.
    m_values[i] = value;
    // Every target or none: the value is tried on a copy first.
    CInternetOptions probe;
    // The setters judge the text alone and not the object they write to, so success on this
    // default-built copy means success on each target. A setter that looked at the target's other
    // settings would break the all-or-none promise.
    if (!c.set(probe, value)) return false;
    for (CInternetOptions* t : m_targets) c.set(*t, value);
    // Set before the callback runs, so a handler that asks IsModified already gets true. Writing
    // the same value again counts as a change as well.
    m_modified = true;
    if (m_notify) m_notify();
    return true;
  }
  return false;
}

bool CPageState::Enter(int id, const std::string& value) {
  const SControl* c = m_rules.Find(id);
  // A check returns here before Change, so Enter never alters it. For other controls the result of
  // Change is not used: even a refused text returns the control's enterConsumed.
  if (!c || c->kind == EControl::Check) return false;
  Change(id, value);
  return c->enterConsumed;
}

bool CPageState::Leave(int id) {
  if (m_targets.empty() || !m_targets.front()) return false;
  for (std::size_t i = 0; i < m_rules.controls.size(); ++i) {
    const SControl& c = m_rules.controls[i];
    if (c.id != id || !c.reshowOnLeave) continue;
    // After C:\web is typed, m_values holds that text and the target holds C:/web. The difference
    // makes this call copy the stored form and return true; a second call finds them equal and
    // returns false. No notice is sent, as no target changes.
    std::string stored = c.get(*m_targets.front());
    if (stored == m_values[i]) return false;
    m_values[i] = std::move(stored);
    return true;
  }
  return false;
}

bool CPageState::Apply() {
  // The settings were already written by Change, so this only hands over the flag. A second call
  // without a change in between returns false.
  const bool was = m_modified;
  m_modified = false;
  return was;
}

std::vector<std::string> SkinNames(const std::string& scriptPath,
                                   const std::string& programFolder) {
  namespace fs = std::filesystem;
  const fs::path folder = scriptPath.empty() ? fs::path(programFolder) / "scripts" / "skins"
                                             : fs::path(scriptPath) / "skins";
  std::vector<std::string> names;
  std::error_code ec;
  // The error code forms keep a missing or unreadable folder from throwing: the loop is then
  // skipped and the list is empty. If a later step fails, the names read so far are returned.
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // Files and folders are treated alike, as only the name is tested: "classic" is kept, while
    // "classic.css" is left out.
    std::string name = it->path().filename().string();
    // No extension: no dot at all, which also leaves out the hidden entries.
    if (name.empty() || name.find('.') != std::string::npos) continue;
    names.push_back(std::move(name));
  }
  // A directory is read in no promised order, so the sort gives a steady list. It compares bytes,
  // which puts capitals before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> InstalledSkins() {
  return SkinNames(CIniFile().GetScriptPath(), platform::files::ProgramFolder());
}

std::vector<const SPageRules*> ScreenWebPages(bool withCss) {
  std::vector<const SPageRules*> pages;
  // The CSS page goes in front and shifts the rest by one: Header is at index 0 without it and at
  // 1 with it. FinalPages and Other are not in either set.
  if (withCss) pages.push_back(&Page("Css"));
  for (const char* key : {"Header", "Content", "PageLayout", "Button", "Error", "Javascript"})
    pages.push_back(&Page(key));
  return pages;
}

int LastSheetPage() { return g_lastSheetPage; }
// The index is stored unchecked, and the sheets differ in length: 6 is the last page with the CSS
// page and past the end without it. Whoever opens a sheet has to fit the index to its own pages.
void SetLastSheetPage(int index) { g_lastSheetPage = index; }

std::vector<SThemeProperty> ThemeProperties() {
  std::vector<SThemeProperty> out;
  // The ids run from 0 without gaps, so a property's id is also its position in the returned
  // vector.
  for (int id = 0; id < CInternetTheme::PropCount; ++id)
    out.push_back({id, CInternetTheme::GetPropertyName(id), CInternetTheme::IsPropertyColor(id)});
  return out;
}

}  // namespace duvodi::websettings
