#include "mailer/sending/Captions.h"
#include "mailer/sending/Texts.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/strings/StringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace postrel;
namespace strings = platform::strings;

TEST(PostrelTexts, EveryNumberHasATextInBothLanguages) {
  CTestLanguage language("fr_FR.UTF-8");
  for (int lang : {strings::kLangFrench, strings::kLangEnglish}) {
    strings::SetLanguage(lang);
    for (unsigned id = kFirstText; id <= kLastText; ++id)
      EXPECT_FALSE(LoadResString(id).empty()) << "text " << id << " language " << lang;
  }
}

TEST(PostrelTexts, TheUsersLanguagePicksTheBlockAndTheFlagStaysFrench) {
  struct Case {
    const char* locale;
    int block;
  } cases[] = {{"en_US.UTF-8", strings::kLangEnglish}, {"en_GB", strings::kLangEnglish},
               {"en", strings::kLangEnglish},          {"fr_FR.UTF-8", strings::kLangFrench},
               {"fr_CA", strings::kLangFrench},        {"de_DE.UTF-8", strings::kLangFrench},
               {"gu_IN", strings::kLangFrench},        {"C", strings::kLangFrench},
               {"eo", strings::kLangFrench},           {"", strings::kLangFrench}};
  for (const Case& c : cases) EXPECT_EQ(LanguageForLocale(c.locale), c.block) << c.locale;

  CTestLanguage language("fr_FR.UTF-8");
  EXPECT_EQ(LoadResString(269), "L'application va être fermée.");
  EXPECT_EQ(LoadResString(306), "Espace");
  ::setenv("LANG", "en_US.UTF-8", 1);
  InitTexts();
  EXPECT_EQ(LoadResString(269), "Application is about to be closed.");
  EXPECT_EQ(LoadResString(270), "Your SMTP Server must be declared!");
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  InitTexts();
  EXPECT_EQ(LoadResString(269), "L'application va être fermée.");
}

TEST(PostrelTexts, BlanksAndWordingsThatMatterAreKept) {
  CTestLanguage language("en_US.UTF-8");
  EXPECT_EQ(LoadResString(126), "Insert si&gn ");
  EXPECT_EQ(LoadResString(177), "Subject : ");
  EXPECT_EQ(LoadResString(203), " e_mails isn't sent");
  EXPECT_EQ(LoadResString(369), "Capitalize");
  EXPECT_EQ(LoadResString(371), "Capitalize");
  EXPECT_EQ(LoadResString(370), "Uppercale");
  EXPECT_EQ(LoadResString(214).rfind("Postrel", 0), 0u);
  EXPECT_EQ(LoadResString(244).find("Obligatoire"), std::string::npos);
  strings::SetLanguage(strings::kLangFrench);
  EXPECT_NE(LoadResString(244).find("(Champ Obligatoire)"), std::string::npos);
  EXPECT_EQ(LoadResString(214), "Rapport - Postrel");
  EXPECT_EQ(LoadResString(201), " adresses présentes dans la base de données ");
  EXPECT_NE(LoadResString(369), LoadResString(370));
  EXPECT_NE(LoadResString(369), LoadResString(371));
  EXPECT_EQ(LoadResString(319), "<!--Début de l'en-tête-->");
}

TEST(PostrelCaptions, TheNineWindowsCarryTheirListsAndStripOnlyWhereMarked) {
  CTestLanguage language("en_US.UTF-8");
  for (const char* p : {"SetCaptionsMdiMenu", "SetCaptionsMail", "SetCaptionsSendMail",
                        "SetCaptionsFindReplace", "SetCaptionsSelDatabase", "SetCaptionsOptions",
                        "SetCaptionsCreateHtmlTable", "SetCaptionsLinkAppearence", "SetCaptionsSQLQuery"})
    EXPECT_FALSE(CaptionsOf(p).empty()) << p;
  auto find = [](const char* proc, const char* control, CaptionKind kind, int index) {
    for (const CaptionEntry& e : CaptionsOf(proc))
      if (std::string(e.control) == control && e.kind == kind && e.index == index) return CaptionText(e);
    return std::string("<none>");
  };
  EXPECT_EQ(find("SetCaptionsMdiMenu", "tbMenu", CaptionKind::ButtonTip, 1), "New");
  EXPECT_EQ(find("SetCaptionsMdiMenu", "mnuNew", CaptionKind::Menu, -1), "&New");
  EXPECT_EQ(find("SetCaptionsSendMail", "cmdClose", CaptionKind::Caption, -1), "Close");
  EXPECT_EQ(find("SetCaptionsOptions", "cmdClose", CaptionKind::Caption, -1), "Close");
  EXPECT_EQ(find("SetCaptionsCreateHtmlTable", "cmdClose", CaptionKind::Caption, -1), "&Close");
  EXPECT_EQ(find("SetCaptionsLinkAppearence", "cmdClose", CaptionKind::Caption, -1), "&Close");
  EXPECT_EQ(find("SetCaptionsSQLQuery", "cmdClose", CaptionKind::Caption, -1), "Close");
  EXPECT_EQ(find("SetCaptionsMail", "lstTag", CaptionKind::Column, 1), "Tag : ");
  EXPECT_EQ(find("SetCaptionsOptions", "sstabOptions", CaptionKind::Tab, 1), "Tags library");
  EXPECT_EQ(StripAccessKeys("&a&&b&"), "ab");
}
