// Screens: elements, response blocks, screens, groups, generation settings,
// rectangles and fonts, and the "NuvraControl" element stream.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PartsTestUtil.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/RectDouble.h"
#include "nuvcmn/ScreenGroup.h"

namespace {

// Builds elements and screens with many fields filled in, sends them through XML, text and the
// archive, and compares the results by equality, so a field lost on the way shows up. MakeElement
// derives its values from the kind, which makes neighbouring kinds differ, and MakeScreen adds one
// element of each kind in order. Kinds start at 1, so kind k sits at position k - 1. The remaining
// tests change copies and look at the source, to show which settings are shared and when they
// separate.
std::unique_ptr<CElement> MakeElement(std::int16_t kind) {
  auto e = std::make_unique<CElement>(kind);
  e->SetCodeQuestion(10 + kind);
  // Kinds divisible by 3 get a negative code and the others their own number, so both signs are
  // written and read.
  e->SetCodeModalite(kind % 3 == 0 ? -3 : kind);
  e->SetLibelle("<b>Élément</b> " + std::to_string(kind));
  e->m_rect = CRectDouble(15.0 * kind, 30, 1500, 300.5);
  e->m_police = CPolice("Verdana", 9 + kind % 4, kind % 2 == 0, true);
  e->m_border = static_cast<std::int16_t>(kind % 4);
  e->m_backColour = 0x00102030u + static_cast<std::uint32_t>(kind);
  // Just this kind gets block settings; the others travel with the block they were created with.
  if (kind == kElemResponseBlock) {
    e->SetRBRows(2);
    e->SetRBVerticalLoop(1);
    e->SetRBStyleInControl(0, 0, "<input type=radio>");
    e->SetRBStyleTD(0, 0, "class=\"rank\"");
    e->SetRBStyleAlignment(CResponseBlock::kResponses, 1234, 2);
    e->SetRBColumnWidth(1, 120);
  }
  // The value is itself XML with quotes, so it has to be escaped when the element is written as
  // XML.
  if (kind == kElemActionButton) e->SetMMInControl("<Control><Property Name=\"Color\" Value=\"255\"/></Control>");
  return e;
}

// Several tests rely on these exact values: toolbar position 4, the CSS text, the Primary theme
// property, Layout set to wide, and the order of the elements.
CEcran MakeScreen() {
  CEcran s;
  s.SetCodeEcran(7);
  s.SetCaption("Accueil", true);
  s.SetGroup(1);
  s.m_toolbarPosition = 4;
  s.m_backgroundPicture = 0;
  s.m_backgroundPlacement = 6;
  s.SetMaxSubForms("5");
  s.EditWebOptions().SetMainCss("body { color: red; }");
  s.SetThemeProperty(CInternetTheme::Primary, "255", false);
  s.SetKvpProperty("Layout", "wide", false);
  for (std::int16_t k = kElemLabel; k <= kElemLastKind; ++k) s.AddElement(MakeElement(k));
  return s;
}

}  // namespace

TEST(Screens, RectanglesConvertTwipsToPixelsTowardZero) {
  // Twips are x, y, width and height; pixels are left, top, right and bottom, at 15 twips each. In
  // the second case the right edge is 29 + 16 = 45, so 3. In the third, -29 gives -1 and -29 + 20
  // = -9 gives 0, where rounding down would give -2 and -1.
  struct Case { CRectDouble r; CRectPixels px; } cases[] = {
      {{0, 0, 150, 30}, {0, 0, 10, 2}},
      {{29, 14, 16, 1}, {1, 0, 3, 1}},
      {{-29, 0, 20, 0}, {-1, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.r.ToRect(), c.px) << c.r.m_x;
  CRectDouble r(15, 15, 150, 150);
  // SetRight keeps the left edge at 15 and makes the width 285. After the move by 15 the edges are
  // 30 and 315, which gives pixels 2 and 21.
  r.SetRight(300);
  r.Translate(15, 0);
  EXPECT_EQ(r.ToRect(), (CRectPixels{2, 1, 21, 11}));
  // The size comes from the difference of the edges: (11 - 1) * 15 = 150 wide and (22 - 2) * 15 =
  // 300 high.
  EXPECT_EQ(CRectDouble::FromPixels({1, 2, 11, 22}), CRectDouble(15, 30, 150, 300));
}

TEST(Screens, FontsRoundTripThroughLogFont) {
  CPolice f("Arial Unicode MS", 12, true, false, true, 238);
  CLogFont lf = f.ToLogFont(96);
  // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels. The minus sign is the LOGFONT way
  // of giving the character height instead of the cell height, and 700 is its bold weight.
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, 700);
  CPolice back;
  back.FromLogFont(lf, 96);
  EXPECT_EQ(back, f);
}

TEST(Screens, ElementsOfEveryKindRoundTripThroughXmlAndArchive) {
  for (std::int16_t k = kElemLabel; k <= kElemLastKind; ++k) {
    auto e = MakeElement(k);
    EXPECT_EQ(partstest::ThroughXml(*e), *e) << "kind " << k;
    auto back = partstest::ThroughArchive(*e);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *e) << "kind " << k;
  }
}

TEST(Screens, ResponseBlockTextReadsBackWhatItWrites) {
  CResponseBlock b = CResponseBlock::VerticalTable();
  // The value holds the characters that the text form uses itself, namely the semicolon, the
  // equals sign and the backslash, plus a line feed. Without escaping it would be split when read.
  b.SetRBMaxHorzItems("a;b=c\\d\n");
  b.SetRBStyleBackColor(CResponseBlock::kStyles, CResponseBlock::kLast, 0xFF00);
  b.SetRBRowHeight(3, 40);
  std::string text = b.GetResponseBlockAsString();
  EXPECT_EQ(text.rfind("Format=1;", 0), 0u);
  CResponseBlock read;
  std::string error;
  ASSERT_TRUE(read.SetResponseBlockFromString(text, &error)) << error;
  EXPECT_TRUE(read.SameDefinition(b));
  EXPECT_EQ(read.GetResponseBlockAsString(), text);
  // These two alignments are not set in this test; they come from VerticalTable and show that its
  // styles are carried too.
  EXPECT_EQ(read.FindRBStyle(0, 0)->m_alignment, 1);
  EXPECT_EQ(read.FindRBStyle(2, 0)->m_alignment, 0);
  EXPECT_EQ(read.GetRBRowHeight(3), 40);
  // A row without a height of its own reads as -1, and the same value passed to the setter removes
  // a height.
  EXPECT_EQ(read.GetRBRowHeight(4), -1);
}

TEST(Screens, ResponseBlockCopiesChangeApart) {
  const CResponseBlock table = CResponseBlock::VerticalTable();
  // Kept as text so that the original can be compared with its earlier state after each change. A
  // copy that still shared storage with it would alter this text.
  const std::string text = table.GetResponseBlockAsString();
  CResponseBlock copy = table;
  EXPECT_TRUE(copy.SameDefinition(table));
  // Each way of changing a copy leaves the original as it was.
  const std::vector<std::function<void(CResponseBlock&)>> changes = {
      [](CResponseBlock& b) { b.SetRBRows(4); },
      [](CResponseBlock& b) { b.SetRBTopLeft("x"); },
      [](CResponseBlock& b) { b.RBStyle(CResponseBlock::kRows, 2).m_bold = true; },
      [](CResponseBlock& b) { b.SetRBStyleAlignment(CResponseBlock::kStyles, CResponseBlock::kDefault, 2); },
      [](CResponseBlock& b) { b.SetRBColumnWidth(1, 30); },
      [](CResponseBlock& b) { ASSERT_TRUE(b.SetResponseBlockFromString(CResponseBlock().GetResponseBlockAsString())); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // A fresh copy each time, so that each change has to separate the copy by itself and the index
    // in the message names the one that failed.
    CResponseBlock changed = table;
    changes[i](changed);
    EXPECT_FALSE(changed.SameDefinition(table)) << i;
    EXPECT_EQ(table.GetResponseBlockAsString(), text) << i;
  }
  CResponseBlock plain;
  plain.SetRBColumnWidth(2, -1);  // removing what is not there changes nothing
  EXPECT_TRUE(plain.HasDefaultDefinition());
  plain.SetRBRowHeight(1, 10);
  EXPECT_FALSE(plain.HasDefaultDefinition());
  // Removing the height must leave no empty entry behind, otherwise the block would no longer
  // count as default.
  plain.SetRBRowHeight(1, -1);
  EXPECT_TRUE(plain.HasDefaultDefinition());
  EXPECT_TRUE(plain.SameDefinition(CResponseBlock()));
}

TEST(Screens, ResponseBlockTextRejectsMalformedText) {
  const char* bad[] = {
      "Rows=1;",                        // no format
      "Format=2;Rows=1;",               // newer format
      "Format=1;Rows=x;",               // not a number
      "Format=1;Rows=-1;",              // negative
      "Format=1;Colour=3;",             // unknown property
      "Format=1;Style.0=Format\\=1;",   // style without an index pair
      "Format=1;Style.0.0=Bold\\=2;",   // style text without its format
      "Format=1;Rows=1=2;",             // second '='
      "Format=1;Rows",                  // no '='
      "Format=1;Rows=1\\",              // ends inside an escape
  };
  // Starting from a filled block makes a partial read visible. Some of the texts above begin well
  // and go wrong later, so nothing may be applied before the whole text has been accepted.
  CResponseBlock b = CResponseBlock::VerticalTable();
  std::string before = b.GetResponseBlockAsString();
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(b.SetResponseBlockFromString(text, &error)) << text;
    EXPECT_NE(error.find("response block"), std::string::npos) << error;
    EXPECT_EQ(b.GetResponseBlockAsString(), before) << "a rejected text changes nothing";
  }
}

TEST(Screens, NuvraControlStreamRoundTrips) {
  CEcran screen = MakeScreen();
  // The clipboard form: the version, then the selected elements.
  const std::int32_t version = CQuestionnaire::kNewestFileVersion;
  ObArray<CElement> selection;
  // Positions are out of order on purpose, since the stream has to keep the order of the
  // selection; position 17 is the response block. The list owns its elements, so it gets copies
  // and the screen keeps its own.
  for (int i : {17, 0, 5}) selection.push_back(std::make_unique<CElement>(*screen.GetAdrElement(i)));
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    ar.m_version = version;
    // Setting m_version does not put the number in the stream. It is written as data as well,
    // ahead of the elements, so that the reader can learn it first.
    ar << version;
    ar.SerializeArray(selection);
    ar.Close();
  }
  stream.Rewind();
  CArchiveVersion in(&stream, CArchiveVersion::load);
  std::int32_t readVersion = 0;
  in >> readVersion;
  // The archive has to be given the version it just read before SerializeArray, which then reads
  // the elements under it.
  in.m_version = readVersion;
  ObArray<CElement> pasted;
  in.SerializeArray(pasted);
  EXPECT_EQ(readVersion, version);
  ASSERT_EQ(pasted.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(*pasted[i], *selection[i]);
  EXPECT_EQ(pasted[0]->GetType(), kElemResponseBlock);
}

TEST(Screens, ScreenCopiesAndRoundTripsWithItsElements) {
  CEcran s = MakeScreen();
  // The count equals the last kind because the kinds run from 1 without a gap.
  EXPECT_EQ(s.GetNbreElement(), kElemLastKind);
  EXPECT_EQ(s.GetAdrElement(25)->GetCodeElement(), 26) << "new elements are numbered in the screen";
  CEcran copy(s);
  EXPECT_EQ(copy, s);
  copy.GetAdrElement(0)->SetLibelle("changed");
  EXPECT_FALSE(copy == s) << "the copy is deep";

  CMarkup xml;
  xml.AddElem("Screens");
  s.WriteXML(xml);
  CMarkup back;
  ASSERT_TRUE(back.SetDoc(xml.GetDoc()));
  // SetDoc does not leave the position on the screen. The root has to be found and then its child,
  // because ReadXML reads the element at the current position.
  back.FindElem("Screens");
  ASSERT_TRUE(back.FindChildElem("Screen"));
  CEcran read;
  int warnings = 0;
  read.ReadXML(back, warnings);
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(read, s);
  EXPECT_TRUE(read.IsThemePropertyDefined(CInternetTheme::Primary));
  // Only Primary was set, so reading must not mark the other theme properties as defined.
  EXPECT_FALSE(read.IsThemePropertyDefined(CInternetTheme::Secondary));
  EXPECT_TRUE(read.IsKvpPropertyDefined("Layout"));

  auto archived = partstest::ThroughArchive(s);
  ASSERT_TRUE(archived);
  EXPECT_EQ(*archived, s);
}

TEST(Screens, ScreenPropertiesCaptionsAndQuestions) {
  CQuestionnaire q;
  for (auto [id, shortcut] : {std::pair{11, "AGE"}, std::pair{12, "SEXE"}}) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, shortcut);
    question->SetCodeQuestion(id);
    q.AddQuestion(std::move(question));
  }
  CEcran s;
  s.SetCodeEcran(3);
  // With no caption and no elements, the text is built from the screen's code.
  EXPECT_EQ(s.GetCaption(q), "Ecran 3");
  for (int id : {12, 11, 12}) {
    auto e = std::make_unique<CElement>(kElemSingle);
    e->SetCodeQuestion(id);
    s.AddElement(std::move(e));
  }
  // The elements were added for 12, 11 and 12, and the ids come back sorted and without the
  // repeat. The caption built from them below therefore names AGE first.
  EXPECT_EQ(s.GetUsedQuestionIDs(), (std::vector<std::int32_t>{11, 12}));
  EXPECT_EQ(s.GetCaption(q), "AGE, SEXE");
  EXPECT_TRUE(s.EstPourCodeQuestion(11));
  // Position 1 holds the only element for question 11, and a deleted element no longer counts as
  // using its question.
  s.GetAdrElement(1)->SetDeleted();
  EXPECT_FALSE(s.EstPourCodeQuestion(11));
  // A caption of its own takes the place of the one built from shortcuts, and is cut to
  // kMaxCaption characters.
  s.SetCaption(std::string(80, 'x'), true);
  EXPECT_EQ(s.GetCaption(q).size(), CEcran::kMaxCaption);

  CEcran other = MakeScreen();
  // Brings over the toolbar position and the web settings, while the screen's own code and its
  // three elements remain.
  s.CopyProperties(other);
  EXPECT_EQ(s.GetCodeEcran(), 3);
  EXPECT_EQ(s.GetNbreElement(), 3) << "the elements stay";
  EXPECT_EQ(s.m_toolbarPosition, 4);
  EXPECT_EQ(s.GetWebOptions(), other.GetWebOptions());
}

TEST(Screens, CopiesShareWebSettingsUntilOneChanges) {
  CEcran plain;
  // Addresses are compared, not values: a new screen refers to the one common default object.
  EXPECT_EQ(&plain.GetWebOptions(), &CEcran::DefaultWebOptions());
  const CEcran original = MakeScreen();
  CEcran copy = original;
  EXPECT_EQ(&copy.GetWebOptions(), &original.GetWebOptions()) << "shared, not copied";
  // Asking to edit gives the copy its own settings before anything is written. Without that step
  // the new name would also appear in the original.
  copy.EditWebOptions().SetName("changed");
  copy.SetKvpProperty("Layout", "narrow", false);
  EXPECT_NE(&copy.GetWebOptions(), &original.GetWebOptions());
  EXPECT_EQ(original.GetWebOptions().Name, CEcran().GetWebOptions().Name) << "the original keeps its own";
  EXPECT_EQ(original.GetWebOptions().MainCss, "body { color: red; }");
  EXPECT_TRUE(original.IsKvpPropertyDefined("Layout"));
  EXPECT_FALSE(copy == original);
  CEcran back = copy;
  // Equal values are what counts here; the test does not say whether the two screens share the
  // object again.
  back.SetWebOptions(original.GetWebOptions());
  back.SetKvpProperty("Layout", "wide", false);
  EXPECT_EQ(back.GetWebOptions(), original.GetWebOptions());
  // A screen read with the default settings holds none of its own; one with its own reads them back.
  const CEcran* const screens[] = {&plain, &original};
  for (const CEcran* s : screens) {
    CMarkup xml;
    xml.AddElem("Screens");
    s->WriteXML(xml);
    CMarkup back;
    ASSERT_TRUE(back.SetDoc(xml.GetDoc()));
    back.FindElem("Screens");
    ASSERT_TRUE(back.FindChildElem("Screen"));
    CEcran read;
    int warnings = 0;
    read.ReadXML(back, warnings);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(read.GetWebOptions(), s->GetWebOptions());
    // Both sides are true for plain and false for original, so a screen with default settings must
    // come back referring to the common object and not to an equal one of its own.
    EXPECT_EQ(&read.GetWebOptions() == &CEcran::DefaultWebOptions(), s == &plain);
  }
}

TEST(Screens, GenerationSettingsTextFormsReadBack) {
  CGenerationSettings g;
  g.SetID(9);
  g.SetTemplateName("Ecrans");
  g.SetPolice(GenerationLabel, CPolice("Tahoma", 8));
  g.SetGenerationControlWidth(GenerationNumerical, 4500);
  // The text ends in a semicolon and an equals sign, which would end the value or start another if
  // they were not escaped.
  g.SetGenerationHTMLBefore(GenerationCaption, "<div class=\"q\">;=");
  // This value is a list in the same notation, holding block texts that are already escaped once.
  // Writing it adds another level of escaping, which reading has to undo.
  g.SetResponseBlocksGenerationSettings("RBSingle=Format\\=1\\;Rows\\=1\\;;Name=Tableau vertical;");
  g.m_internetOptions.SetFinalPage("<p>Merci</p>");
  std::string text = g.ToString();
  CGenerationSettings read;
  std::string error;
  ASSERT_TRUE(read.FromString(text, &error)) << error;
  EXPECT_EQ(read, g);
  EXPECT_EQ(read.GetPolice(GenerationLabel).GetFaceName(), "Tahoma");

  EXPECT_TRUE(g.CompareSettings(read));
  // A different id and a raised changed flag do not count in CompareSettings, but a changed edit
  // height does.
  read.SetID(10);
  read.m_changed = true;
  EXPECT_TRUE(g.CompareSettings(read)) << "identity and flags are not compared";
  read.SetEditHeight(GenerationOpen, 7);
  EXPECT_FALSE(g.CompareSettings(read));

  std::string bad = text;
  // The settings of each block are a text inside the text, hence the escaped equals sign. The 19
  // characters replaced are exactly the searched string, so only the version digit changes, from 1
  // to 9.
  bad.replace(bad.find("Numerical=Format\\=1"), 19, "Numerical=Format\\=9");
  EXPECT_FALSE(read.FromString(bad, &error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
  EXPECT_FALSE(read.FromString("Format=1;Unknown=1;", &error));
  EXPECT_NE(error.find("Unknown"), std::string::npos) << error;
}

TEST(Screens, GroupsCarryTheirSettingsAndScreens) {
  CScreenGroup g;
  g.SetName("Ecrans");
  g.GetGenerationSettings().SetID(5);
  g.GetGenerationSettings().SetResolution("1024x768");
  g.AddScreen(0);
  g.AddScreen(2);
  auto back = partstest::ThroughArchive(g);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, g);
  EXPECT_EQ(partstest::ThroughXml(g), g);

  CGenerationSettings other;
  other.SetID(99);
  other.SetBrowser("Firefox");
  // All settings come from the other object except the id: 5 stays although the source has 99.
  g.CopyGenerationSettings(other);
  EXPECT_EQ(g.GetID(), 5) << "the group keeps its id";
  EXPECT_EQ(g.GetGenerationSettings().GetBrowser(), "Firefox");
  // The deletion is passed on to the settings that belong to the group.
  g.SetDeleted();
  EXPECT_TRUE(g.GetGenerationSettings().m_deleted);
}

TEST(Screens, TemplateGenerationSettingsAreARowOfTheirOwn) {
  CGenerationSettings g;
  g.SetTemplateName("Web");
  g.SetResolution("1280x1024");
  g.SetGenerationMaxResponses(4);
  g.SetEditWidth(GenerationOpen, 77);
  std::string text = g.GetTemplateGenerationSettings();
  CGenerationSettings row;
  row.SetEditWidth(GenerationOpen, 12);
  // The template text also names the browser when it is blank, so this value is overwritten.
  row.SetBrowser("kept only when the text names it");
  std::string error;
  ASSERT_TRUE(row.SetTemplateGenerationSettings(text, &error)) << error;
  EXPECT_EQ(row.GetTemplateName(), "Web");
  EXPECT_EQ(row.GetResolution(), "1280x1024");
  EXPECT_EQ(row.GetGenerationMaxResponses(), 4);
  EXPECT_EQ(row.GetBrowser(), "") << "the text's value";
  EXPECT_EQ(row.GetEditWidth(GenerationOpen), 12) << "the blocks are not part of the template text";
  // Nothing is kept from the earlier read for a key that is absent: the template name was Web and
  // goes back to its default.
  ASSERT_TRUE(row.SetTemplateGenerationSettings("Format=1;Resolution=640x480;", &error));
  EXPECT_EQ(row.GetTemplateName(), "Ecrans") << "a missing key takes its default";
  // Open is a block key and is refused here. The resolution from the previous text is still there
  // afterwards, so the failed call left it unchanged.
  EXPECT_FALSE(row.SetTemplateGenerationSettings("Format=1;Open=1;", &error));
  EXPECT_EQ(row.GetResolution(), "640x480");
}
