// The questionnaire with routings, screens, groups, resources and web
// settings: its three file forms, copies and the removal of deleted objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "Fixture.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/Zip.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// The builder below fills one questionnaire with five routings, two resources, web settings and
// two groups of two screens, and the tests start from it. They write and read it, copy it or
// delete parts of it, then compare by equality, by a second writing or by expected indexes.
// Questions are referred to by code, but resources, screens and groups by index, so the numbers
// expected in the tests rest on the order in which the builder adds things. Adding or moving a
// part there shifts them.
std::int32_t Id(const CQuestionnaire& q, const char* shortcut) {
  return q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetCodeQuestion();
}

// The order number ranks routings that share a start question. The code is left unset, so
// AddFiltre gives the number: the fifth routing added gets code 5.
std::unique_ptr<CFiltre> Routing(std::int16_t type, std::int32_t start, std::int32_t target, int order) {
  auto f = std::make_unique<CFiltre>();
  f->SetTypeFiltre(type);
  f->SetCodeQuestionDepart(start);
  f->SetCodeQuestionArrivee(target);
  f->m_orderNumber = order;
  return f;
}

// The first half's fixture with every later part.
CQuestionnaire MakeFullFixture() {
  CQuestionnaire q = MakeFixture();
  const std::int32_t q1 = Id(q, "Q1"), q2 = Id(q, "Q2"), q5 = Id(q, "Q5");

  // The routings go in by start as Q1, Q2, Q1, start of the questionnaire, Q5. That is not the
  // sorted order, which gives SortRoutings something to move, and tests pick routings by these
  // places, such as index 1 for the message.
  auto go = Routing(CFiltre::kAllerA, q1, q5, 1);
  go->m_conditionKind = 0;
  go->SetModalites("1;2");
  q.AddFiltre(std::move(go));
  auto message = Routing(CFiltre::kMessage, q2, 0, 1);
  message->m_conditionKind = 6;
  message->SetBornes(18, 99);
  message->SetLocalisedMessage(1036, "Âge hors limites");
  message->SetLocalisedMessage(2057, "Age out of range");
  q.AddFiltre(std::move(message));
  auto ignore = Routing(CFiltre::kIgnorerReponses, q1, 0, 2);
  ignore->SetIgnoredReponses("3");
  q.AddFiltre(std::move(ignore));
  // A start of -1 stands for the start of the questionnaire, which sorts before the first
  // question.
  auto mail = Routing(CFiltre::kEnvoyerEmail, -1, 0, 1);
  mail->SetValueIfTrue("To=a@b.c;Subject=Nouvel entretien;");
  mail->m_versions = {1};
  q.AddFiltre(std::move(mail));
  auto script = Routing(CFiltre::kScriptNuvra, q5, -1, 1);
  script->m_conditionKind = 11;
  script->SetCondition("Q5 > 0");
  script->SetValueIfTrue("x := 1;\n");
  q.AddFiltre(std::move(script));

  auto picture = std::make_unique<CMediaResource>();
  picture->SetName("logo");
  picture->SetPath("res/logo.png");
  picture->m_number = 1;
  q.AddResource(std::move(picture));
  auto control = std::make_unique<CMediaResource>();
  control->m_type = CMediaResource::kKvc;
  control->SetName("slider");
  control->SetPath("res/slider.kvc");
  control->m_number = 2;
  q.AddResource(std::move(control));
  // The picture is given by its index among the resources, 0 for the logo, and not by m_number,
  // which is 1 there. The same goes for the background picture and the button's resource below.
  q.GetAdrQuestion(1)->GetAdrModalite(0)->m_picture = 0;

  CInternetOptions& web = q.GetInternetOptions();
  web.SetName("Web");
  web.SetMainKvp("modern.kvp");
  web.SetKvpProperty("Accent", "#123456");
  web.PageType = 2;
  web.SetFinalPage("<p>Merci !</p>");
  web.Theme.SetPropertyColor(CInternetTheme::Primary, 0x00AA00);
  web.Theme.SetPropertyString(CInternetTheme::FontFamily, "Verdana");

  // Screens 0 and 1 fall in the first group, 2 and 3 in the second. The group ids 100 and 101 are
  // apart from the group indexes 0 and 1, so a lookup that mixes them up fails.
  for (int g = 0; g < 2; ++g) {
    auto group = std::make_unique<CScreenGroup>();
    group->SetName(g == 0 ? "Ecrans" : "Web");
    group->GetGenerationSettings().SetID(100 + g);
    group->GetGenerationSettings().SetInternetScreens(g == 1);
    int gi = q.AddScreenGroup(std::move(group));
    for (int s = 0; s < 2; ++s) {
      // The screen holds a pointer to its questionnaire. A copy or a read must set it to the new
      // owner, which the tests check through GetQuestionnaire.
      auto screen = std::make_unique<CEcran>(&q);
      screen->SetGroup(gi);
      screen->SetCaption("Ecran " + std::to_string(g) + std::to_string(s), s == 0);
      if (s == 1) screen->m_backgroundPicture = 0;
      screen->SetThemeProperty(CInternetTheme::Error, "255", g == 0);
      // One element of each kind, added in order from 1, so the element of kind k sits at index k
      // - 1. Tests reach the button and the response block that way.
      for (std::int16_t k = kElemLabel; k <= kElemLastKind; ++k) {
        auto e = std::make_unique<CElement>(k);
        e->SetCodeQuestion(k % 2 ? q1 : q2);
        e->SetLibelle("<b>" + std::to_string(k) + "</b>");
        e->m_rect = CRectDouble(0, 300.0 * k, 3000, 300);
        if (k == kElemResponseBlock) {
          // This replaces the whole response block part of the element, so the cell style is set
          // after it.
          static_cast<CResponseBlock&>(*e) = CResponseBlock::VerticalTable();
          e->SetRBStyleTD(0, 0, "class=\"rb\"");
        }
        if (k == kElemActionButton) {
          e->SetResource(1);
          // Target holds the code of Q1 as text. The extension test later expects to get that same
          // code back from the properties.
          e->SetMMInControl(CKvcControl::PropertiesToString({{"Target", std::to_string(q1)}}));
        }
        screen->AddElement(std::move(e));
      }
      // Membership is held on both sides: the screen has its group's index, and the group lists
      // the index that AddEcran returned.
      q.GetAdrScreenGroup(gi)->AddScreen(q.AddEcran(std::move(screen)));
    }
  }
  return q;
}

}  // namespace

TEST(QuestionnaireParts, XmlRoundTripIsEqualAndStable) {
  CQuestionnaire q = MakeFullFixture();
  std::string doc = Xml(q);
  for (const char* part : {"<Routings>", "<Resources>", "<ScreenGroups>", "<Screens>", "<InternetOptions "})
    EXPECT_NE(doc.find(part), std::string::npos) << part;
  CMarkup m;
  ASSERT_TRUE(m.SetDoc(doc));
  CQuestionnaire back;
  ASSERT_TRUE(back.FromXML(m)) << back.GetLastError();
  EXPECT_EQ(back.GetLastErrorCode(), 0) << back.GetLastError();
  EXPECT_TRUE(back == q);
  // Writing the result again and comparing the text also catches a difference that the equality
  // operator might not look at.
  EXPECT_EQ(Xml(back), doc);
  EXPECT_EQ(back.GetEcran(0).GetQuestionnaire(), &back);
  EXPECT_EQ(Xml(q, false).find("<Screens>"), std::string::npos) << "screens only with the screens flag";
}

TEST(QuestionnaireParts, ArchiveRoundTripIsEqualAndStable) {
  CQuestionnaire q = MakeFullFixture();
  // The bytes are set here because the builder gives the resources paths but no content, and the
  // archive must carry content too.
  q.GetAdrResource(0)->SetMemory("PNGDATA");
  std::string bytes = Archive(q);
  CMemoryArchiveStream s(bytes);
  CArchiveVersion ar(&s, CArchiveVersion::load);
  ar.m_version = CQuestionnaire::kNewestFileVersion;
  CQuestionnaire back;
  back.Serialize(ar, ".\\");
  EXPECT_TRUE(back == q);
  EXPECT_EQ(back.GetResource(0).GetMemory(), "PNGDATA");
  EXPECT_EQ(Archive(back), bytes);
}

TEST(QuestionnaireParts, ExchangeRoundTripIsEqualAndStable) {
  nuvtest::CTempFolder folder;
  CQuestionnaire q = MakeFullFixture();
  ASSERT_TRUE(q.SaveToExchangeFormat(folder.File("a.qex"), "")) << q.GetLastError();
  CQuestionnaire back;
  ASSERT_TRUE(back.ReadFromExchangeFormat(folder.File("a.qex"), "")) << back.GetLastError();
  EXPECT_EQ(back.GetLastErrorCode(), 0);
  EXPECT_TRUE(back == q);
  ASSERT_TRUE(back.SaveToExchangeFormat(folder.File("b.qex"), ""));
  // The two files are compared byte for byte, so nothing in the written form may vary from one
  // save to the next.
  EXPECT_EQ(Slurp(folder.File("a.qex")), Slurp(folder.File("b.qex")));
}

TEST(QuestionnaireParts, CopiesAreDeepAndLookupsWork) {
  CQuestionnaire q = MakeFullFixture();
  CQuestionnaire copy(q);
  EXPECT_TRUE(copy == q);
  EXPECT_EQ(copy.GetEcran(1).GetQuestionnaire(), &copy);
  // If the copy shared its elements with the source, this edit would change both and they would
  // still compare equal.
  copy.GetAdrEcran(0)->GetAdrElement(0)->SetLibelle("autre");
  EXPECT_FALSE(copy == q);
  // Assigning again makes the two equal, so the next inequality comes from the theme colour alone.
  copy = q;
  copy.GetInternetOptions().Theme.SetPropertyColor(CInternetTheme::Black, 1);
  EXPECT_FALSE(copy == q);

  EXPECT_EQ(q.FindScreenGroupById(101), 1);
  EXPECT_EQ(q.FindScreenGroupById(7), -1);
  int index = -1;
  EXPECT_TRUE(q.FindScreenGroupByName("Web", index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(q.FindResourceByPath("res/slider.kvc"), 1);
  EXPECT_EQ(q.FindResourceByPath("none"), -1);
  EXPECT_EQ(q.FindRoutingById(q.GetFiltre(2).GetCodeFiltre()), 2);
  EXPECT_EQ(q.GetFiltre(4).GetCodeFiltre(), 5) << "routings without a code are numbered";

  // CreateID goes one past the highest group id held, 101, and gives 102. The fresh group is never
  // added, so 102 is still free when the next call, with true, makes a group from settings that
  // carry id 100.
  CScreenGroup fresh;
  EXPECT_EQ(fresh.CreateID(&q), 102);
  EXPECT_EQ(q.AddScreenGroupFromSettings(q.GetScreenGroup(0).GetGenerationSettings(), true), 2);
  EXPECT_EQ(q.GetScreenGroup(2).GetID(), 102);

  CQuestionnaire other;
  other.CopyScreenInformation(q);
  EXPECT_EQ(other.GetNbreEcran(), 4);
  EXPECT_EQ(other.GetEcran(3).GetQuestionnaire(), &other);
}

TEST(QuestionnaireParts, SortRoutingsFollowsTheQuestionOrder) {
  CQuestionnaire q = MakeFullFixture();
  // The sort goes by the place of the start question, then by order number. By their old indexes
  // the routings end up as 3, 0, 2, 1, 4.
  q.SortRoutings();
  std::vector<std::int16_t> types;
  for (int i = 0; i < q.GetNbreFiltre(); ++i) types.push_back(q.GetFiltre(i).GetTypeFiltre());
  // start of the questionnaire, Q1 (order 1, 2), Q2, Q5
  EXPECT_EQ(types, (std::vector<std::int16_t>{CFiltre::kEnvoyerEmail, CFiltre::kAllerA, CFiltre::kIgnorerReponses,
                                              CFiltre::kMessage, CFiltre::kScriptNuvra}));
}

TEST(QuestionnaireParts, RemovingDeletedObjectsKeepsTheReferencesRight) {
  CQuestionnaire q = MakeFullFixture();
  q.GetAdrFiltre(1)->SetDeleted();
  q.GetAdrResource(0)->SetDeleted();
  // The copy is taken while the deletions are still marks, so the variant that spares the screens
  // can be tried without touching q.
  CQuestionnaire keepScreens = q;
  keepScreens.GetAdrScreenGroup(1)->DeleteScreens(false);
  EXPECT_EQ(keepScreens.GetScreenGroup(1).GetScreensCount(), 0);
  EXPECT_FALSE(keepScreens.GetEcran(2).IsDeleted()) << "false drops the references only";
  q.GetAdrScreenGroup(0)->DeleteScreens();
  EXPECT_TRUE(q.GetEcran(0).IsDeleted());
  q.GetAdrScreenGroup(0)->SetDeleted();
  q.GetAdrEcran(2)->GetAdrElement(3)->SetDeleted();
  // SetDeleted leaves the indexes as they are; this call drops the marked objects and renumbers
  // what refers to the rest. Group 1 becomes 0, screens 2 and 3 become 0 and 1, and resource 1
  // becomes 0. A reference to a dropped resource becomes -1.
  q.RemoveDeletedObjects();
  EXPECT_EQ(q.GetNbreFiltre(), 4);
  EXPECT_EQ(q.GetResourceCount(), 1);
  EXPECT_EQ(q.GetResource(0).GetName(), "slider");
  EXPECT_EQ(q.GetQuestion(1).GetModalite(0).m_picture, -1) << "the dropped picture is no longer referred to";
  ASSERT_EQ(q.GetScreenGroupCount(), 1);
  ASSERT_EQ(q.GetNbreEcran(), 2);
  EXPECT_EQ(q.GetScreenGroup(0).m_screens, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(q.GetEcran(0).GetGroup(), 0);
  EXPECT_EQ(q.GetEcran(0).GetNbreElement(), kElemLastKind - 1);
  const CElement* button = nullptr;
  // The button is searched by type, because removing the element at index 3 moved the later ones
  // down by one and kind - 1 no longer finds it.
  for (const auto& e : q.GetEcran(0).GetElements())
    if (e->GetType() == kElemActionButton) button = e.get();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->GetResource(), 0) << "the kept resource moved to index 0";
}

TEST(QuestionnaireParts, SurveyPackageIsTheMainKvpResource) {
  CQuestionnaire q = MakeFullFixture();
  // The web settings name modern.kvp as the main package, but no resource holds it yet. Once one
  // is added, its path /pkg/modern.kvp matches although the settings give the bare file name.
  EXPECT_EQ(q.FindSurveyKvp(), -1);
  auto kvp = std::make_unique<CMediaResource>();
  kvp->m_type = CMediaResource::kKvp;
  kvp->SetPath("/pkg/modern.kvp");
  int index = q.AddResource(std::move(kvp));
  EXPECT_EQ(q.FindSurveyKvp(), index);
}

TEST(QuestionnaireParts, ExtensionsArePreparedFromTheirPackages) {
  nuvtest::CTempFolder folder;
  CQuestionnaire q = MakeFullFixture();
  q.SetTemporaryPath(folder.Path());
  EXPECT_FALSE(q.PrepareExtensions()) << "the package file does not exist";
  EXPECT_NE(q.GetLastError().find("slider"), std::string::npos);
  HZIP z = CreateZipZ(std::size_t{0});
  ZipAdd(z, "package.xml", "<KvxPackage Kind=\"control\" Name=\"Slider\"><Property Name=\"Target\" Type=\"5\"/></KvxPackage>");
  std::string bytes;
  // The bytes must be taken before CloseZipZ, which ends the handle.
  ASSERT_EQ(ZipGetMemory(z, bytes), ZR_OK);
  CloseZipZ(z);
  // With the package in memory the missing file no longer matters, and the same call that failed
  // above succeeds.
  q.GetAdrResource(1)->SetMemory(bytes);
  ASSERT_TRUE(q.PrepareExtensions()) << q.GetLastError();
  const auto* zod = dynamic_cast<const CZodObject*>(q.GetResource(1).GetKvxObject());
  ASSERT_TRUE(zod);
  const CElement& button = *q.GetEcran(0).GetAdrElement(kElemActionButton - 1);
  EXPECT_EQ(zod->GetQuestionsInProperties(button.m_mmInControl), (std::vector<std::int32_t>{Id(q, "Q1")}));
}

TEST(QuestionnaireParts, DamagedArchivesAndXmlNeverCrash) {
  CQuestionnaire q = MakeFullFixture();
  q.GetAdrResource(0)->SetMemory(std::string(300, 'm'));
  std::string bytes = Archive(q);
  // The step grows with the length: each cut is tried up to 40 bytes, while at 400 the step is 11.
  // The loop stops short of the full size, so the input is cut each time and must throw.
  for (std::size_t len = 0; len < bytes.size(); len += 1 + len / 40) {
    CMemoryArchiveStream s(bytes.substr(0, len));
    CArchiveVersion ar(&s, CArchiveVersion::load);
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    // The target starts with the fixture's 8 questions, so a read that fills it before failing
    // would show.
    CQuestionnaire back = MakeFixture();
    EXPECT_THROW(back.Serialize(ar, ".\\"), CArchiveException) << len;
    EXPECT_EQ(back.GetNbreQuestion(), 8) << "left as it was";
  }
  std::string doc = Xml(q);
  for (std::size_t len = 0; len < doc.size(); len += 1 + len / 30) {
    CMarkup m;
    CQuestionnaire back = MakeFixture();
    back.SetName("target");
    if (m.SetDocLenient(doc.substr(0, len))) ADD_FAILURE() << "a cut document is not well-formed: " << len;
    bool ok = back.FromXML(m);  // reads what it can
    int code = back.GetLastErrorCode();
    // A true result may come with code 0, 9 or 10. Codes 1 to 8 go with false, an error text and
    // an untouched target.
    if (ok) {
      EXPECT_TRUE(code == 0 || code == 9 || code == 10) << len << " code " << code;
    } else {
      EXPECT_TRUE(code >= 1 && code <= 8) << len << " code " << code;
      EXPECT_FALSE(back.GetLastError().empty()) << len;
      EXPECT_EQ(back.GetName(), "target") << len << ": a failed read leaves the target as it was";
    }
  }
}

namespace {

// `doc` with `suffix` put at the end of the value of the first attribute
// `attr` after the anchors, found one after the other.
std::string DamageAttribute(std::string doc, std::initializer_list<const char*> anchors, const std::string& attr,
                            const std::string& suffix) {
  // A missing anchor gives npos, and a search from npos gives npos again, so the one check after
  // the loop covers the whole chain.
  std::size_t from = 0;
  for (const char* a : anchors) from = doc.find(a, from);
  EXPECT_NE(from, std::string::npos);
  // The leading space keeps the search from matching the tail of a longer attribute name.
  std::size_t at = doc.find(" " + attr + "=\"", from);
  EXPECT_NE(at, std::string::npos) << attr;
  // The 3 skips the space, the equals sign and the opening quote: for Block the value starts at at
  // + 8. The search starts on the value's first character, so an empty value works too.
  std::size_t end = doc.find('"', at + attr.size() + 3);
  doc.insert(end, suffix);
  return doc;
}

}  // namespace

TEST(QuestionnaireParts, DamagedObjectTextsAreWarningsKeepingWhatReads) {
  CQuestionnaire q = MakeFullFixture();
  // Gives the first screen web options with a known name, which the WebOptions case below expects
  // to survive.
  q.GetAdrEcran(0)->EditWebOptions().SetName("Kept");
  const std::string doc = Xml(q);
  struct Case {
    std::initializer_list<const char*> from;
    const char* attr;
    const char* suffix;
    const char* named;
    std::function<void(const CQuestionnaire&)> kept;
  };
  // Each suffix follows text that is still intact, so what stands before it must be kept. The one
  // with a bracket is written as an entity, since the document itself has to stay well-formed for
  // SetDoc.
  const Case cases[] = {
      {{"<ScreenGroups"}, "Settings", "broken", "Settings",
       [](const CQuestionnaire& b) { EXPECT_EQ(b.GetScreenGroup(0).GetGenerationSettings().GetID(), 100); }},
      {{"<Screens"}, "WebOptions", "broken", "Screen.WebOptions",
       [](const CQuestionnaire& b) { EXPECT_EQ(b.GetEcran(0).GetWebOptions().Name, "Kept"); }},
      {{"<Screens", "Type=\"18\""}, "Block", "broken", "Element.Block",
       [](const CQuestionnaire& b) {
         const CElement& e = *b.GetEcran(0).GetAdrElement(kElemResponseBlock - 1);
         EXPECT_EQ(e.GetRBRows(), 1);
         EXPECT_TRUE(e.GetRBShowResponseCaptionInHeader());
       }},
      {{"<Screens", "Type=\"17\""}, "MMInControl", "&lt;Property", "Element.MMInControl",
       [](const CQuestionnaire& b) {
         EXPECT_NE(b.GetEcran(0).GetAdrElement(kElemActionButton - 1)->m_mmInControl.find("Target"), std::string::npos);
       }},
      {{"<InternetOptions "}, "KvpProperties", "Broken", "InternetOptions.KvpProperties",
       [](const CQuestionnaire& b) { EXPECT_EQ(b.GetInternetOptions().KvpProperties.at("Accent"), "#123456"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    CMarkup m;
    ASSERT_TRUE(m.SetDoc(DamageAttribute(doc, c.from, c.attr, c.suffix)));
    CQuestionnaire back;
    ASSERT_TRUE(back.FromXML(m)) << back.GetLastError();
    // Damage inside an attribute does not fail the read: FromXML returns true, and the warning
    // code and text tell which part was hurt.
    EXPECT_EQ(back.GetLastErrorCode(), 10);
    EXPECT_NE(back.GetLastError().find(c.named), std::string::npos) << back.GetLastError();
    c.kept(back);
  }
  // The undamaged document reads without warning.
  CMarkup m;
  ASSERT_TRUE(m.SetDoc(doc));
  CQuestionnaire back;
  ASSERT_TRUE(back.FromXML(m));
  EXPECT_EQ(back.GetLastErrorCode(), 0) << back.GetLastError();
}

TEST(QuestionnaireParts, ResourcesNewIndexSkipsTheDeleted) {
  CQuestionnaire q = MakeFullFixture();
  auto third = std::make_unique<CMediaResource>();
  third->SetPath("res/third.png");
  q.AddResource(std::move(third));
  q.GetAdrResource(1)->SetDeleted();
  // Returns the number of live resources and stores the numbering in them: with the middle one of
  // three deleted, they get 0, -1 and 1.
  EXPECT_EQ(q.FindResourcesNewIndex(), 2);
  const int expected[] = {0, -1, 1};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(q.GetResource(i).GetNewIndex(), expected[i]) << i;
  EXPECT_EQ(q.FindResourceByNewIndex(1), 2);
  EXPECT_EQ(q.FindResourceByNewIndex(2), -1);
  // The deleted resource holds -1 itself, so a plain comparison would find it here; the lookup
  // must still answer -1.
  EXPECT_EQ(q.FindResourceByNewIndex(-1), -1);
  CQuestionnaire copy(q);
  EXPECT_EQ(copy.GetResource(2).GetNewIndex(), 1) << "copies keep the numbering";
  // The numbering is worked out by the call, so it is made again after a mark changes.
  q.GetAdrResource(1)->SetDeleted(false);
  EXPECT_EQ(q.FindResourcesNewIndex(), 3);
  EXPECT_EQ(q.GetResource(2).GetNewIndex(), 2);
}

TEST(QuestionnaireParts, ExchangeCarriesTheResourcesInMemory) {
  nuvtest::CTempFolder folder;
  CQuestionnaire q = MakeFullFixture();
  // The length is given because the data has a zero byte in it; without it the string would end
  // after 4 bytes.
  q.GetAdrResource(0)->SetMemory(std::string("\x89PNG\0mem", 8));
  // This resource and the external one below both have bytes in memory, yet neither may reach the
  // unpacked folder: one is deleted, the other stored elsewhere.
  auto deleted = std::make_unique<CMediaResource>();
  deleted->SetPath("res/gone.png");
  deleted->SetMemory("gone");
  deleted->SetDeleted();
  q.AddResource(std::move(deleted));
  auto outside = std::make_unique<CMediaResource>();
  outside->SetPath("https://example.org/a.png");
  outside->m_storedExternally = true;
  outside->SetMemory("remote");
  q.AddResource(std::move(outside));
  // A stale file of the same name in the folder gives way to the memory.
  std::filesystem::create_directories(folder.File("res"));
  std::ofstream(folder.File("res/logo.png")) << "stale";
  std::ofstream(folder.File("res/other.txt")) << "other";
  struct Case {
    std::string folderArg;
    bool folderHasOther;
  };
  // A folder that has files, no folder at all, and a folder that does not exist before the save.
  // Just the first can bring other.txt along.
  for (const Case& c : {Case{folder.File("res"), true}, Case{"", false}, Case{folder.File("made"), false}}) {
    SCOPED_TRACE(c.folderArg);
    ASSERT_TRUE(q.SaveToExchangeFormat(folder.File("a.qex"), c.folderArg)) << q.GetLastError();
    EXPECT_EQ(q.GetLastErrorCode(), 0) << q.GetLastError();
    if (!c.folderArg.empty()) {
      EXPECT_EQ(Slurp(c.folderArg + "/logo.png"), q.GetResource(0).GetMemory());
    }
    // Without this, other.txt from the first case would still be there in the second and look as
    // if it had been carried.
    std::filesystem::remove_all(folder.File("out"));
    CQuestionnaire back;
    ASSERT_TRUE(back.ReadFromExchangeFormat(folder.File("a.qex"), folder.File("out"))) << back.GetLastError();
    EXPECT_EQ(Slurp(folder.File("out/logo.png")), q.GetResource(0).GetMemory());
    EXPECT_EQ(std::filesystem::exists(folder.File("out/other.txt")), c.folderHasOther);
    EXPECT_FALSE(std::filesystem::exists(folder.File("out/gone.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("out/a.png")));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("a.tmp"))) << "no folder is made beside the file";
}

// A new screen or routing takes the code after the highest the questionnaire
// holds, through adds with codes of their own, reads of the parts, copies
// and removals (which free the highest code again).
TEST(QuestionnaireParts, NewCodesFollowTheHighestHeld) {
  CQuestionnaire q = MakeFullFixture();
  // Code 0 asks for a new code. The helper returns what the questionnaire settled on, and it
  // indexes with the result of AddEcran, so it is no use where the add is refused.
  auto addScreen = [&](CQuestionnaire& in, std::int32_t code) {
    auto s = std::make_unique<CEcran>(&in);
    s->SetCodeEcran(code);
    return in.GetEcran(in.AddEcran(std::move(s))).GetCodeEcran();
  };
  auto addRouting = [&](CQuestionnaire& in, std::int32_t code) {
    auto f = Routing(CFiltre::kMessage, -1, 0, 1);
    f->SetCodeFiltre(code);
    return in.GetFiltre(in.AddFiltre(std::move(f))).GetCodeFiltre();
  };
  // The four screens of the fixture hold codes 1 to 4, so the next is 5. After a screen brings its
  // own 40, the next is 41, and the gap between is not filled.
  EXPECT_EQ(addScreen(q, 0), 5);
  EXPECT_EQ(addScreen(q, 40), 40);
  EXPECT_EQ(addScreen(q, 0), 41);
  EXPECT_EQ(addRouting(q, 0), 6);
  EXPECT_EQ(addRouting(q, 90), 90);
  EXPECT_EQ(addRouting(q, 0), 91);
  // Read back from its XML, a copy, and the questionnaire after a removal.
  CMarkup m;
  ASSERT_TRUE(m.SetDoc(Xml(q)));
  CQuestionnaire back;
  ASSERT_TRUE(back.FromXML(m));
  EXPECT_EQ(addScreen(back, 0), 42);
  EXPECT_EQ(addRouting(back, 0), 92);
  CQuestionnaire copy = q;
  EXPECT_EQ(addScreen(copy, 0), 42);
  // The last routing holds 91. With it gone the highest is 90, so the next code is 91 again and
  // not 92.
  q.RemoveRouting(q.GetNbreFiltre() - 1);
  EXPECT_EQ(addRouting(q, 0), 91) << "the removed highest code is free again";
  // The last code taken: none is left.
  EXPECT_EQ(addScreen(q, std::numeric_limits<std::int32_t>::max()), std::numeric_limits<std::int32_t>::max());
  auto last = std::make_unique<CEcran>(&q);
  // There is no code after the largest 32-bit value, so the add is refused with -1 instead of
  // overflowing.
  EXPECT_EQ(q.AddEcran(std::move(last)), -1);
}

// Deleted screens stay in memory for the undo list but no file form holds
// them: the XML, the exchange file and the .qes keep the live screens in
// order, and the groups name them by their new places.
TEST(QuestionnaireParts, DeletedScreensAreNotWritten) {
  nuvtest::CTempFolder folder;
  CQuestionnaire q = MakeFullFixture();
  // The screens are marked directly, so the groups still list them. The writer has to leave them
  // out of the groups' lists as well.
  q.GetAdrEcran(0)->SetDeleted();
  q.GetAdrEcran(2)->SetDeleted();
  auto& group = *q.GetAdrScreenGroup(1);
  group.m_screens = {2, 3};
  const std::string live1 = q.GetEcran(1).GetCaption(q), live3 = q.GetEcran(3).GetCaption(q);
  // Old screen 1 becomes 0 and old screen 3 becomes 1, so the lists {0, 1} and {2, 3} read back as
  // {0} and {1}.
  auto expectLive = [&](const CQuestionnaire& back, const std::string& form) {
    ASSERT_EQ(back.GetNbreEcran(), 2) << form;
    EXPECT_EQ(back.GetEcran(0).GetCaption(back), live1) << form;
    EXPECT_EQ(back.GetEcran(1).GetCaption(back), live3) << form;
    EXPECT_EQ(back.GetScreenGroup(0).m_screens, (std::vector<std::int32_t>{0})) << form;
    EXPECT_EQ(back.GetScreenGroup(1).m_screens, (std::vector<std::int32_t>{1})) << form;
  };
  q.GetAdrScreenGroup(0)->m_screens = {0, 1};
  CMarkup m;
  ASSERT_TRUE(m.SetDoc(Xml(q)));
  CQuestionnaire fromXml;
  ASSERT_TRUE(fromXml.FromXML(m));
  expectLive(fromXml, "xml");
  ASSERT_TRUE(q.SaveToExchangeFormat(folder.File("a.qex"), "")) << q.GetLastError();
  CQuestionnaire fromExchange;
  ASSERT_TRUE(fromExchange.ReadFromExchangeFormat(folder.File("a.qex"), ""));
  expectLive(fromExchange, "qex");
  // Writing must work on the side: the questionnaire in memory keeps its four screens and the old
  // indexes in its groups.
  EXPECT_EQ(q.GetNbreEcran(), 4) << "the sitting keeps them";
  EXPECT_EQ(q.GetScreenGroup(1).m_screens, (std::vector<std::int32_t>{2, 3}));
}
