// The "Ressources" tab on the sample, as a designer meets it: resources
// inserted from the Resources menu, the tab's own commands from its context
// menu, library updates that fail leaving every file whole, undo, and the
// resources kept by a save and reopen.
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "authoring/media/MediaDlg.h"
#include "authoring/media/MediaWindow.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/propertybar/ResourceView.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/document/Startup.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Zip.h"
#include "platform/files/Files.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CResourceView;

namespace {

std::string Package(const std::string& path, const std::string& version) {
  HZIP zip = CreateZipZ(path);
  ZipAdd(zip, "package.xml",
         "<KvxPackage Kind=\"control\" Name=\"Jauge\" Version=\"" + version +
             "\" Single=\"1\" Numeric=\"1\"><Property Name=\"Couleur\" Default=\"0,0,0\" Type=\"2\"/></KvxPackage>");
  EXPECT_EQ(CloseZipZ(zip), ZR_OK);
  std::string bytes;
  EXPECT_TRUE(platform::files::ReadFile(path, bytes));
  return bytes;
}

class ResourcesPane : public QuestionPageTest {
 protected:
  void SetUp() override {
    // The installed control library, read when the program starts.
    library = folder.File("controls/");
    platform::files::CreateFolders(library);
    Package(library + "jauge.kvc", "1.0");
    // The settings the program reads are the ones its start names.
    duvodi::InitStartupCore();
    duvodi::CIniFile().SetKvxLibraryPath(library);
    QuestionPageTest::SetUp();
  }
  void TearDown() override {
    duvodi::CIniFile().SetKvxLibraryPath("");
    QuestionPageTest::TearDown();
  }
  CResourceView& Pane() { return *dynamic_cast<CResourceView*>(frame->GetResourcesPane()); }
  wxTreeCtrl& Tree() { return *Pane().GetTree(); }
  CQuestionnaire& Q() { return *app->GetEditedQuestionnaire(); }
  void ChooseMenu(unsigned id) {
    duvodi::testing::ChooseFromBar(*frame, id);
    nuvtest::PumpRounds(5);
  }
  // The pane's context menu a right click on `item` opens: whether the
  // command is enabled there, and, when it is, the command chosen.
  bool ChooseInPopup(const wxTreeItemId& item, unsigned id) {
    Tree().UnselectAll();
    Tree().SelectItem(item);
    Tree().SetFocusedItem(item);
    // The pane's tab brought forward, as a user sees the tree first.
    if (!Tree().IsShownOnScreen()) frame->SetActiveTab(2);
    frame->Raise();
    nuvtest::PumpUntil([&] { return Tree().IsShownOnScreen(); });
    const bool chosen = nuvtest::CMenuUser().ChoosePopupId(Tree(), nuvtest::ItemPoint(Tree(), item), ui::WxId(id));
    nuvtest::PumpRounds(5);
    return chosen;
  }
  std::string library;
};

}  // namespace

TEST_F(ResourcesPane, InsertCheckUpdateDeleteUndoAndKeepBySaving) {
  // The left pane with its tabs belongs to screen mode.
  ChooseMenu(32838);  // Affichage › Ecrans
  ASSERT_TRUE(frame->IsPaneBarShown());
  frame->SetActiveTab(duvodi::CMainFrame::kTabResources);
  nuvtest::PumpRounds(10);
  ASSERT_TRUE(Pane().IsShownOnScreen());
  // The library: one control, filed under each question kind it suits.
  const wxTreeItemId folder99 = Pane().FindFolder(CResourceView::kLibraryKind);
  ASSERT_TRUE(folder99.IsOk());
  EXPECT_EQ(Tree().GetChildrenCount(folder99, false), 2u) << "Numérique, Simple";
  ASSERT_EQ(app->GetKvcControlCount(), 1);
  const int resources = Q().GetResourceCount();
  const int steps = Steps();

  // A picture and an extension control from the Resources menu.
  const std::string picture = folder.File("logo.png");
  ASSERT_TRUE(platform::files::WriteFileAtomic(picture, "png bytes"));
  nuvtest::Prompter().AnswerFile({picture});
  ChooseMenu(32812);
  ASSERT_EQ(Q().GetResourceCount(), resources + 1);
  EXPECT_EQ(Q().GetResource(resources).GetName(), "logo.png");
  EXPECT_EQ(Q().GetResource(resources).GetMemory(), "png bytes");
  EXPECT_TRUE(Pane().FindResourceItem(resources, CMediaResource::kPicture).IsOk());
  const std::string older = folder.File("jauge.kvc");
  Package(older, "0.9");
  nuvtest::Prompter().AnswerFile({older});
  ChooseMenu(33101);
  ASSERT_EQ(Q().GetResourceCount(), resources + 2);
  const int control = resources + 1;
  EXPECT_EQ(Q().GetResource(control).GetName(), "Jauge");
  EXPECT_EQ(Steps(), steps + 2);
  const wxTreeItemId controlItem = Pane().FindResourceItem(control, CMediaResource::kKvc);
  ASSERT_TRUE(controlItem.IsOk());
  EXPECT_EQ(Tree().GetItemImage(controlItem), CResourceView::kImageOutdated) << "the library's is newer";
  EXPECT_NE(Pane().ItemTip(controlItem).find("0.9"), std::string::npos);
  KeepPicture(*frame, "duvodi-resources-pane");

  // "Vérifier fichiers": the picture's file is gone; its item is selected.
  ASSERT_TRUE(platform::files::RemoveFile(picture));
  nuvtest::Prompter().AnswerMessage(IDOK, "Il manque 1 fichiers");
  ASSERT_TRUE(ChooseInPopup(controlItem, 33099));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  wxArrayTreeItemIds selected;
  ASSERT_EQ(Tree().GetSelections(selected), 1u);
  EXPECT_EQ(selected[0], Pane().FindResourceItem(resources));

  // The control updated from the library: one step, the library's version.
  ASSERT_TRUE(ChooseInPopup(controlItem, 33066));
  EXPECT_EQ(Q().GetResource(control).GetKvxObject()->m_version, "1.0");
  EXPECT_EQ(Tree().GetItemImage(Pane().FindResourceItem(control)), CResourceView::kImageUpToDate);
  EXPECT_EQ(Steps(), steps + 3);

  // Deleting the picture, then undoing the deletion and the update.
  EXPECT_FALSE(ChooseInPopup(folder99, 32813)) << "a folder is no resource";
  ASSERT_TRUE(ChooseInPopup(Pane().FindResourceItem(resources), 32813));
  EXPECT_TRUE(Q().GetResource(resources).IsDeleted());
  EXPECT_FALSE(Pane().FindResourceItem(resources).IsOk());
  Undo();
  EXPECT_FALSE(Q().GetResource(resources).IsDeleted());
  EXPECT_TRUE(Pane().FindResourceItem(resources).IsOk());
  Undo();
  EXPECT_EQ(Q().GetResource(control).GetKvxObject()->m_version, "0.9");
  EXPECT_EQ(Tree().GetItemImage(Pane().FindResourceItem(control)), CResourceView::kImageOutdated)
      << "the item follows the undone update";

  // Saved as .qex and reopened: both resources, the control at 0.9.
  duvodi::CQuestionnaireDocument& document = app->GetDocument();
  ASSERT_TRUE(document.ChangeFilePath(folder.File("resources.qex"), true));
  ASSERT_TRUE(document.SaveQuestionnaire());
  ASSERT_TRUE(app->OpenQuestionnaire(folder.File("resources.qex"), false));
  nuvtest::PumpRounds(10);
  ASSERT_EQ(Q().GetResourceCount(), resources + 2);
  EXPECT_EQ(Q().GetResource(resources).GetName(), "logo.png");
  EXPECT_EQ(Q().GetResource(control).GetKvxObject()->m_version, "0.9");
  EXPECT_TRUE(Pane().FindResourceItem(resources, CMediaResource::kPicture).IsOk());
  EXPECT_TRUE(Pane().FindResourceItem(control, CMediaResource::kKvc).IsOk());
}

// A missing library folder and a damaged package each give one message
// and change nothing: the installed control and the questionnaire's
// resources stay as they were.
TEST_F(ResourcesPane, AMissingLibraryOrADamagedPackageSaysSoOnceAndKeepsEverything) {
  ChooseMenu(32838);  // Affichage › Ecrans, where the pane shows
  const int resources = Q().GetResourceCount();
  const int steps = Steps();
  const std::string damaged = folder.File("casse.kvc");
  ASSERT_TRUE(platform::files::WriteFileAtomic(damaged, "not a package"));
  nuvtest::Prompter().AnswerFile({damaged});
  nuvtest::Prompter().AnswerMessage(IDOK);
  ChooseMenu(33101);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Q().GetResourceCount(), resources);
  EXPECT_EQ(Steps(), steps);

  const std::string newer = folder.File("jauge.kvc");
  Package(newer, "2.0");
  nuvtest::Prompter().AnswerFile({newer});
  ChooseMenu(33101);
  const int control = Q().GetResourceCount() - 1;
  const wxTreeItemId item = Pane().FindResourceItem(control);
  ASSERT_TRUE(item.IsOk());
  EXPECT_EQ(Tree().GetItemImage(item), CResourceView::kImageNewer);
  const std::string missing = folder.File("gone/");
  duvodi::CIniFile().SetKvxLibraryPath(missing);
  for (unsigned command : {33064u, 33066u}) {
    SCOPED_TRACE(command);
    // Updating the control from the library asks first: the questionnaire's is newer.
    if (command == 33066) nuvtest::Prompter().AnswerMessage(IDYES, "plus r\xC3\xA9" "cente");
    nuvtest::Prompter().AnswerMessage(IDOK, "Ne peut pas cr\xC3\xA9" "er le fichier");
    ASSERT_TRUE(ChooseInPopup(item, command));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_FALSE(platform::files::PathExists(missing));
    EXPECT_EQ(Q().GetResource(control).GetKvxObject()->m_version, "2.0");
  }
  duvodi::CIniFile().SetKvxLibraryPath(library);
  EXPECT_EQ(app->GetKvcControl(0).m_version, "1.0");
  EXPECT_EQ(Steps(), steps + 1);
}

// "&Ouvrir" (and a double click) shows the resource's window; "&Editer"
// edits it in the media dialog as one undo step, the item following its name.
TEST_F(ResourcesPane, OpenShowsTheResourceWindowAndEditRenamesInOneStep) {
  ChooseMenu(32838);  // Affichage › Ecrans
  frame->SetActiveTab(duvodi::CMainFrame::kTabResources);
  nuvtest::PumpRounds(10);
  wxImage image(24, 16);
  image.SetRGB(wxRect(0, 0, 24, 16), 30, 120, 200);
  const std::string picture = folder.File("logo.png");
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_PNG));
  nuvtest::Prompter().AnswerFile({picture});
  ChooseMenu(32812);
  const int resource = Q().GetResourceCount() - 1;
  const wxTreeItemId item = Pane().FindResourceItem(resource, CMediaResource::kPicture);
  ASSERT_TRUE(item.IsOk());
  EXPECT_FALSE(ChooseInPopup(Pane().FindFolder(CResourceView::kLibraryKind), 32814)) << "a folder opens nothing";
  EXPECT_FALSE(ChooseInPopup(Pane().FindFolder(CResourceView::kLibraryKind), 32916));

  // A double click on the item opens the picture's window; the menu's command finds the same one.
  wxRect label;
  ASSERT_TRUE(Tree().GetBoundingRect(item, label, true));
  wxUIActionSimulator user;
  user.MouseMove(Tree().ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2)));
  nuvtest::PumpRounds(5);
  user.MouseDblClick();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return app->GetMediaView(resource, false) != nullptr; }, 3000));
  wxView* view = app->GetMediaView(resource, false);
  auto* window = dynamic_cast<duvodi::media::CMediaWindow*>(view->GetFrame());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->HasPicture());
  ASSERT_TRUE(ChooseInPopup(item, 32814));
  EXPECT_EQ(app->GetMediaView(resource, false), view) << "one window per resource";

  // "&Editer": the name changed in the dialog, one step, undone in one.
  const int steps = Steps();
  nuvtest::Prompter().AnswerDialog(
      [](ui::CModalWindow& dialog) {
        nuvtest::CDialogUser user(dialog);
        ASSERT_TRUE(user.Ready());
        ASSERT_TRUE(user.Click(duvodi::media::CMediaDlg::IDC_NAME));
        user.Key('A', wxMOD_CONTROL);
        user.Type("Logo de la marque");
        ASSERT_TRUE(user.Click(IDOK));
        if (!user.WaitClosed()) user.Dialog().End(IDCANCEL);
      },
      duvodi::media::CMediaDlg::IDD);
  ASSERT_TRUE(ChooseInPopup(item, 32916));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Q().GetResource(resource).GetName(), "Logo de la marque");
  EXPECT_EQ(Tree().GetItemText(Pane().FindResourceItem(resource)), "Logo de la marque");
  EXPECT_EQ(Steps(), steps + 1);
  // Cancelled, the dialog changes nothing.
  nuvtest::Prompter().AnswerDialog([](ui::CModalWindow& dialog) { dialog.End(IDCANCEL); },
                                   duvodi::media::CMediaDlg::IDD);
  ASSERT_TRUE(ChooseInPopup(Pane().FindResourceItem(resource), 32916));
  EXPECT_EQ(Steps(), steps + 1);
  Undo();
  EXPECT_EQ(Q().GetResource(resource).GetName(), "logo.png");
  EXPECT_EQ(Tree().GetItemText(Pane().FindResourceItem(resource)), "logo.png");
}

namespace {

// A real drag with the mouse, from one screen point to another.
// `taken`, when given, says whether the pane showed the drop as taken just before the release.
void MouseDrag(const wxPoint& from, const wxPoint& to, CResourceView* pane = nullptr, bool* taken = nullptr) {
  wxUIActionSimulator mouse;
  mouse.MouseMove(from);
  nuvtest::PumpRounds(5);
  mouse.MouseDown();
  nuvtest::PumpRounds(5);
  for (int i = 1; i <= 12; ++i) {
    mouse.MouseMove(from + (to - from) * i / 12);
    nuvtest::PumpRounds(3);
  }
  if (pane && taken) *taken = pane->IsDragging() && pane->IsDropTaken();
  mouse.MouseUp();
  nuvtest::PumpRounds(20);
}

wxPoint ItemCentre(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect label;
  tree.GetBoundingRect(item, label, true);
  return tree.ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2));
}

// The element sheet a drop opens, answered with `button`: it must open on
// "Multimédia" over one element holding `resource`.
void AnswerDropSheet(int button, int resource) {
  nuvtest::Prompter().AnswerDialog([button, resource](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    auto* media = dynamic_cast<duvodi::CMultimediaPropertyPage*>(sheet.GetActivePage());
    ASSERT_NE(media, nullptr) << "the sheet opens on the media page";
    ASSERT_EQ(media->Edits().Copies().size(), 1u);
    EXPECT_EQ(media->Edits().First().GetResource(), resource);
    ASSERT_TRUE(user.Click(button));
  });
}

}  // namespace

// A picture dragged out of the pane onto a screen: onto free space, after
// the question, a new label shows it; onto an element, the element sheet
// opens on "Multimédia" with the picture chosen and OK gives it to the
// element, Cancel leaves it; a library control needs a question it suits.
// Each one undo step.
TEST_F(ResourcesPane, ResourcesDraggedOntoAScreenBecomeItsElements) {
  ChooseMenu(32838);  // Affichage › Ecrans
  ChooseMenu(32975);  // Génerer tout
  frame->SetActiveTab(duvodi::CMainFrame::kTabResources);
  nuvtest::PumpRounds(10);
  CQuestionnaire& edited = Q();
  // A screen with a response of a single-choice question, which the library's control suits.
  int screenIndex = -1, single = -1;
  for (int s = 0; s < edited.GetNbreEcran() && screenIndex < 0; ++s) {
    const CEcran& candidate = edited.GetEcran(s);
    if (candidate.IsDeleted()) continue;
    for (int e = 0; e < candidate.GetNbreElement() && single < 0; ++e) {
      const CElement& element = *candidate.GetAdrElement(e);
      const CQuestion* question = nullptr;
      if (element.m_type == kElemSingle && !element.EstSupprime() &&
          edited.FindQuestionById(element.GetCodeQuestion(), question) && question && !question->EstMultiple())
        single = e;
    }
    if (single >= 0) screenIndex = s;
  }
  ASSERT_GE(screenIndex, 0);
  wxView* view = app->GetScreenView(screenIndex, true);
  nuvtest::PumpRounds(20);
  ASSERT_NE(view, nullptr);
  duvodi::CScreenView* editor = duvodi::FindScreenEditor(view->GetFrame());
  ASSERT_NE(editor, nullptr);
  editor->GetParent()->Layout();
  nuvtest::PumpRounds(10);
  CEcran& screen = *edited.GetAdrEcran(screenIndex);

  const std::string picture = folder.File("logo.png");
  ASSERT_TRUE(platform::files::WriteFileAtomic(picture, "png bytes"));
  nuvtest::Prompter().AnswerFile({picture});
  ChooseMenu(32812);
  const int resource = Q().GetResourceCount() - 1;
  frame->SetActiveTab(duvodi::CMainFrame::kTabResources);
  nuvtest::PumpRounds(10);
  const wxTreeItemId item = Pane().FindResourceItem(resource, CMediaResource::kPicture);
  ASSERT_TRUE(item.IsOk());

  // Free space: asked first; No leaves the screen as it was.
  int freeX = 0, freeY = 0;
  {
    const wxSize size = editor->GetClientSize();
    bool found = false;
    for (int y = size.y - 20; y > 10 && !found; y -= 15)
      for (int x = size.x - 20; x > 10 && !found; x -= 15)
        if (editor->HitTestElement(wxPoint(x, y)) < 0) found = true, freeX = x, freeY = y;
    ASSERT_TRUE(found);
  }
  const wxPoint free = editor->ClientToScreen(wxPoint(freeX, freeY));
  const int elements = screen.GetNbreElement(), steps = Steps();
  nuvtest::Prompter().AnswerMessage(IDNO, "Souhaitez-vous cr\xC3\xA9" "er un contr\xC3\xB4le");
  bool over = false;
  MouseDrag(ItemCentre(Tree(), item), free, &Pane(), &over);
  EXPECT_TRUE(over) << "a screen takes the drop";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(screen.GetNbreElement(), elements);
  EXPECT_EQ(Steps(), steps);
  nuvtest::Prompter().AnswerMessage(IDYES, "Souhaitez-vous cr\xC3\xA9" "er un contr\xC3\xB4le");
  AnswerDropSheet(IDOK, resource);
  MouseDrag(ItemCentre(Tree(), item), free);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(screen.GetNbreElement(), elements + 1);
  const CElement& added = *screen.GetAdrElement(elements);
  EXPECT_EQ(added.m_type, kElemLabel);
  EXPECT_EQ(added.GetResource(), resource);
  EXPECT_EQ(added.GetCodeQuestion(), 0);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(editor->GetSelection(), std::vector<int>{elements});

  // Onto an element: it shows the picture.
  const int target = editor->HitTestElement(wxPoint(
      (editor->GetTrackerRect(0).left + editor->GetTrackerRect(0).right) / 2 - editor->GetViewStart().x,
      (editor->GetTrackerRect(0).top + editor->GetTrackerRect(0).bottom) / 2 - editor->GetViewStart().y));
  ASSERT_GE(target, 0);
  const CRectPixels r = editor->GetTrackerRect(target);
  const wxPoint onTarget = editor->ClientToScreen(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  const std::int32_t shown = screen.GetAdrElement(target)->GetResource();
  ASSERT_NE(shown, resource);
  AnswerDropSheet(IDCANCEL, resource);
  MouseDrag(ItemCentre(Tree(), item), onTarget);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(screen.GetAdrElement(target)->GetResource(), shown) << "Cancel leaves the element";
  EXPECT_EQ(Steps(), steps + 1);
  AnswerDropSheet(IDOK, resource);
  MouseDrag(ItemCentre(Tree(), item), onTarget);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(screen.GetAdrElement(target)->GetResource(), resource);
  EXPECT_EQ(Steps(), steps + 2);
  // Ctrl+Z in the screen editor, as the designer undoes there.
  ASSERT_TRUE(Focus(*editor));
  Key('z', wxMOD_CONTROL);
  EXPECT_NE(screen.GetAdrElement(target)->GetResource(), resource);
  Key('z', wxMOD_CONTROL);
  EXPECT_TRUE(screen.GetAdrElement(elements)->EstSupprime());

  // The library control needs an element to stand on: free space refuses it.
  const wxTreeItemId library = Pane().FindFolder(CResourceView::kLibraryKind);
  wxTreeItemIdValue cookie;
  const wxTreeItemId group = Tree().GetFirstChild(library, cookie);
  ASSERT_TRUE(group.IsOk());
  wxTreeItemIdValue inner;
  const wxTreeItemId control = Tree().GetFirstChild(group, inner);
  ASSERT_TRUE(control.IsOk());
  const int before = Q().GetResourceCount();
  ASSERT_LT(editor->HitTestElement(wxPoint(freeX, freeY)), 0);
  nuvtest::Prompter().AnswerMessage(IDOK, "doit \xC3\xAAtre utilis\xC3\xA9 avec un \xC3\xA9l\xC3\xA9ment existant");
  MouseDrag(ItemCentre(Tree(), control), free);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Q().GetResourceCount(), before) << "a refused control does not join the questionnaire";
  // Onto the single-choice response: the control joins the questionnaire and the element shows it.
  const CRectPixels onSingle = editor->GetTrackerRect(single);
  const wxPoint singleAt((onSingle.left + onSingle.right) / 2 - editor->GetViewStart().x,
                         (onSingle.top + onSingle.bottom) / 2 - editor->GetViewStart().y);
  ASSERT_EQ(editor->HitTestElement(singleAt), single);
  const int stepsBefore = Steps();
  AnswerDropSheet(IDOK, before);
  MouseDrag(ItemCentre(Tree(), control), editor->ClientToScreen(singleAt));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(Q().GetResourceCount(), before + 1);
  EXPECT_EQ(Q().GetResource(before).GetType(), CMediaResource::kKvc);
  EXPECT_EQ(screen.GetAdrElement(single)->GetResource(), before);
  EXPECT_EQ(Steps(), stepsBefore + 1);
  // Released over the pane itself, nothing happens; the pointer said so.
  bool taken = true;
  MouseDrag(ItemCentre(Tree(), item), ItemCentre(Tree(), library), &Pane(), &taken);
  EXPECT_FALSE(taken);
  EXPECT_FALSE(Pane().IsDragging());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
