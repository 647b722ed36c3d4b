/*
 * Checks the texts through the public functions: both languages must cover the same numbers with
 * the same placeholders, and lookups must give Windows-1252 bytes.
 */
#include "nuvsai/TextesRessource.h"

#include <gtest/gtest.h>

#include <set>

using namespace nuvsai;

TEST(TextesRessource, EveryNumberHasAFrenchAndAnEnglishTextWithTheSamePlaceholders) {
  int nombres = 0;
  for (std::int32_t n = 0; n < 70000; ++n) {
    const bool fr = NUVTexteExiste(n, kLangueFrancais), en = NUVTexteExiste(n, kLangueAnglais);
    EXPECT_EQ(fr, en) << "text " << n;
    if (!fr || !en) continue;
    ++nombres;
    std::string textes[2];
    NUVDefinirLangue(kLangueFrancais);
    NUVLireChaineRessource(textes[0], n);
    NUVDefinirLangue(kLangueAnglais);
    NUVLireChaineRessource(textes[1], n);
    for (const char* marque : {"|1", "|2", "|3"})
      EXPECT_EQ(textes[0].find(marque) == std::string::npos, textes[1].find(marque) == std::string::npos)
          << "text " << n << " " << marque;
  }
  // The language is process-wide, so French is set again for whatever runs next.
  NUVDefinirLangue(kLangueFrancais);
  // Two empty tables would agree on every number; this makes sure that texts were really compared.
  EXPECT_GT(nombres, 20);
}

TEST(TextesRessource, TextsAreWindows1252AndUnknownNumbersEmpty) {
  NUVDefinirLangue(kLangueFrancais);
  std::string t = "avant";
  EXPECT_EQ(NUVLireChaineRessource(t, 3), 0);
  EXPECT_EQ(t, "Non r\xE9ponse");
  NUVLireChaineRessource(t, -12);
  EXPECT_EQ(t, "");
  NUVDefinirLangue(kLangueAnglais);
  NUVLireChaineRessource(t, 3);
  EXPECT_EQ(t, "No answer");
  EXPECT_EQ(NUVLangue(), kLangueAnglais);
  // 0 is neither language number, so it must select French.
  NUVDefinirLangue(0);
  EXPECT_EQ(NUVLangue(), kLangueFrancais);
}
