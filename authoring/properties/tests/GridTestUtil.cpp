/*
 * Builds a sample property tree and a real window around the grid, then drives it with simulated
 * mouse and keyboard input. The fixture's constructor wires the host panel as receiver of the
 * grid's messages before the grid gets its items, and the handlers record what arrives in fixture
 * members that tests compare. Each input helper pumps event rounds after acting, so a test can
 * check the effect on its next line.
 */
#include "authoring/properties/tests/GridTestUtil.h"

#include <wx/uiaction.h>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/document/DuvodiStrings.h"
#include "nuvcmn/InternetTheme.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"

namespace gridtest {

using namespace duvodi;
namespace ui = platform::ui;

CTestManager::CTestManager() {
  CPropertyItemCategory* general = AddCategory("Général");
  // Hands back what AddItem returns, typed as the base item, so calls needing a concrete setter
  // cast it down.
  auto add = [](CPropertyItemCategory* c, std::unique_ptr<CPropertyItem> item, std::int16_t id) {
    item->SetIdentifier(id);
    return c->AddItem(std::move(item));
  };
  add(general, std::make_unique<CPropertyItemString>("Nom"), kName)->SetValueText("Cafe");
  add(general, std::make_unique<CPropertyItemStringMultiLine>("Texte"), kText)->SetValueText("Bonjour");
  static_cast<CPropertyItemStringInherited*>(
      add(general, std::make_unique<CPropertyItemStringInherited>("Police"), kFont))
      ->SetValue("Verdana", kStyleOwn, "Arial");
  static_cast<CPropertyItemInt*>(add(general, std::make_unique<CPropertyItemInt>("Largeur"), kWidth))->SetValue(12);
  static_cast<CPropertyItemDouble*>(add(general, std::make_unique<CPropertyItemDouble>("Marge"), kMargin))
      ->SetValue(0.1);
  add(general, std::make_unique<CPropertyItemListYesNoKvc>("Visible"), kVisible);
  // Takes no row: "Général" fills rows 0 to 6 with its six visible items, and "Couleurs" starts at
  // row 7.
  add(general, std::make_unique<CPropertyItemString>("Caché"), kHidden)->SetVisible(false);
  CPropertyItemCategory* colours = AddCategory("Couleurs");
  static_cast<CPropertyItemColor*>(add(colours, std::make_unique<CPropertyItemColor>("Fond"), kBack))
      ->SetColour(0x102030);
  static_cast<CPropertyItemColorInherited*>(
      add(colours, std::make_unique<CPropertyItemColorInherited>("Bordure"), kBorder))
      ->SetValue(0x0000FF, kStyleInherited, 0x00FF00);
  CInternetTheme theme;
  theme.SetPropertyColor(CInternetTheme::Error, 0x0000C8);
  static_cast<CPropertyItemThemeColor*>(add(colours, std::make_unique<CPropertyItemThemeColor>("Thème"), kTheme))
      ->SetValue("12,34,56", theme);
  // No window exists yet to answer for the choices, so the source starts null and the fixture sets
  // it later.
  add(colours, std::make_unique<CPropertyItemDynamicList>("Langue", nullptr), kLanguage);
  add(colours, std::make_unique<CPropertyItemDynamicListInherited>("Langue héritée", nullptr), kInheritedLanguage);
  // A category hidden with a visible item: no row at all.
  CPropertyItemCategory* hidden = AddCategory("Invisible");
  add(hidden, std::make_unique<CPropertyItemString>("Orphelin"), kOrphan);
  hidden->SetVisible(false);
}

// The identifier is recorded even when the grid has no parent; only the message depends on one.
void CTestManager::OnItemChanged(CPropertyItem* item, CPropertyListCtrl& grid, int) {
  changed.push_back(item->GetIdentifier());
  if (grid.GetParent()) ui::SendMessage(grid.GetParent(), WM_PROPERTY_ITEM_CHANGED, 0, 0);
}

CGridFixture::CGridFixture() {
  RegisterDuvodiStrings();
  frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(50, 50), wxSize(420, 520));
  host = new wxPanel(frame, wxID_ANY);
  grid = new CPropertyListCtrl(host, 1002, wxPoint(10, 10), wxSize(316, 400));
  // Fixes the client width itself, whatever the borders take; the tests count on rows 316 wide
  // with the separator at 216.
  grid->SetClientSize(316, 400);
  manager = std::make_unique<CTestManager>();
  manager->source = host;
  // The dynamic lists ask the host for their choices.
  for (auto id : {kLanguage, kInheritedLanguage}) manager->As<CPropertyItemDynamicList>(id)->SetSource(host);
  // Reads the language list at request time, so a test that clears it gets no choices from the
  // next request, which is still counted.
  ui::BindMessage(*host, WM_PROPERTY_REQUEST_CHOICES, [this](ui::WPARAM, ui::LPARAM lParam) {
    ++requests;
    auto* choices = ui::FromParam<std::vector<std::string>>(lParam);
    for (const std::string& c : languages) choices->push_back(c);
    return ui::LRESULT(0);
  });
  ui::BindMessage(*host, WM_PROPERTY_ITEM_CHANGED, [this](ui::WPARAM, ui::LPARAM) {
    ++itemChangedMessages;
    return ui::LRESULT(0);
  });
  ui::BindMessage(*host, WM_PROPERTY_ROW_SELECTED, [this](ui::WPARAM row, ui::LPARAM) {
    rowsSelected.push_back(static_cast<int>(row));
    return ui::LRESULT(0);
  });
  frame->Show();
  nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); });
  nuvtest::PumpRounds(20);
  grid->ResetContent();
  grid->SetPropertyItemManager(manager.get());
}

// Empties the grid while its manager is still alive. A frame's Destroy is deferred, so the rounds
// let it go before the members its handlers use.
CGridFixture::~CGridFixture() {
  grid->ResetContent();
  frame->Destroy();
  nuvtest::PumpRounds(3);
}

int CGridFixture::Row(std::int16_t id) const { return grid->FindRow(manager->Item(id)); }

// The key goes to whichever window has the focus, so set that first.
void CGridFixture::Key(int code, int modifiers) {
  wxUIActionSimulator user;
  user.Char(code, modifiers);
  nuvtest::PumpRounds(10);
}

void CGridFixture::Type(const std::string& text) {
  wxUIActionSimulator user;
  user.Text(text.c_str());
  nuvtest::PumpRounds(10);
}

// The point is in the window's client coordinates. The rounds between move and click let the move
// be handled first.
void CGridFixture::Click(wxWindow& window, wxPoint at) {
  wxUIActionSimulator user;
  user.MouseMove(window.ClientToScreen(at));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds(10);
}

void CGridFixture::DoubleClick(wxWindow& window, wxPoint at) {
  wxUIActionSimulator user;
  user.MouseMove(window.ClientToScreen(at));
  nuvtest::PumpRounds(5);
  user.MouseDblClick();
  nuvtest::PumpRounds(10);
}

bool CGridFixture::FocusGrid() {
  grid->SetFocusIgnoringChildren();
  wxUIActionSimulator user;
  user.MouseMove(grid->ClientToScreen(wxPoint(grid->GetClientSize().x - 4, grid->GetClientSize().y - 4)));
  return nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == grid; }, 3000);
}

// 40 pixels in is right of the expander, clicked at 8, and left of the separator, so the click
// neither folds a category nor lands in the value cell.
void CGridFixture::SelectRow(int row) {
  const wxRect r = grid->GetRowRect(row);
  Click(*grid, wxPoint(r.x + 40, r.y + r.height / 2));
}

wxWindow* CGridFixture::Focus() const { return wxWindow::FindFocus(); }

}  // namespace gridtest
