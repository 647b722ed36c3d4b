// Card/column/punch positions and the column-binary layouts: the index
// numbering, the texts, the refused inputs, and every punch of every format
// against bytes written out by hand from the bit table.
#include <gtest/gtest.h>

#include <random>

#include "tools/datamap/CardPunch.h"

using namespace nuvratools;

TEST(CardPunch, IndexesAndTexts) {
  const struct {
    std::int32_t index;
    int card, column;
    char16_t punch;
    const char* text;
  } cases[] = {
      {0, 1, 1, u'1', "001.01.1"},   {11, 1, 1, u'Y', "001.01.Y"},   {12, 1, 2, u'1', "001.02.1"},
      {960, 2, 1, u'1', "002.01.1"}, {2458, 3, 45, u'X', "003.45.X"}, {9, 1, 1, u'0', "001.01.0"},
      {959, 1, 80, u'Y', "001.80.Y"},
  };
  for (const auto& c : cases) {
    aCCP p;
    p.SetIndex(c.index);
    EXPECT_EQ(p.m_card, c.card) << c.index;
    EXPECT_EQ(p.m_column, c.column) << c.index;
    EXPECT_EQ(p.m_punch, c.punch) << c.index;
    EXPECT_EQ(p.Format(), c.text);
    EXPECT_EQ(p.GetIndex(), c.index);
    EXPECT_TRUE(p.IsValid());
    const aCCP back(c.text);
    EXPECT_EQ(back.GetIndex(), c.index) << c.text;
  }
  aCCP negative;
  negative.SetIndex(-5);
  EXPECT_EQ(negative.m_card, 0);
  EXPECT_EQ(negative.m_punch, u'1');
  EXPECT_FALSE(negative.IsValid());
  EXPECT_FALSE(aCCP(1, 81, u'1').IsValid());
  EXPECT_FALSE(aCCP(1, 1, u'Z').IsValid());
  EXPECT_FALSE(aCCP(0, 1, u'1').IsValid());
  // Row values both ways.
  EXPECT_EQ(aCCP::GetPunchValue(u'x'), 11);
  EXPECT_EQ(aCCP::GetPunchValue(u'y'), 12);
  EXPECT_EQ(aCCP::GetPunchValue(u'Q'), 0);
  EXPECT_EQ(aCCP::PunchOfValue(0), u'Y');
  EXPECT_EQ(aCCP::PunchOfValue(10), u'0');
  EXPECT_EQ(aCCP::PunchOfValue(13), u' ');
}

TEST(CardPunch, MalformedTextsAndPunchesAreRefused) {
  for (const char* text : {"", "12", "1.2", "a.b.c", "1..1", ".2.3", "-1.2.3"}) {
    const aCCP p(text);
    EXPECT_FALSE(p.IsValid()) << text;
    EXPECT_EQ(p.m_card, 0) << text;
  }
  const aCCP noPunch("2.7.");
  EXPECT_EQ(noPunch.m_card, 2);
  EXPECT_EQ(noPunch.m_column, 7);
  EXPECT_EQ(noPunch.m_punch, u'1');
  // MoveToPunch: the next position with the punch; refused for anything else.
  aCCP p(1, 1, u'3');
  ASSERT_TRUE(p.MoveToPunch(u'1'));
  EXPECT_EQ(p.Format(), "001.02.1");
  ASSERT_TRUE(p.MoveToPunch(u'Y'));
  EXPECT_EQ(p.Format(), "001.02.Y");
  const std::int32_t before = p.GetIndex();
  for (char16_t bad : {u'Z', u'x', u'y', u' ', u'\0', u'é'}) {
    EXPECT_FALSE(p.MoveToPunch(bad));
    EXPECT_EQ(p.GetIndex(), before);
  }
}

TEST(CardPunch, EveryPunchOfEveryFormatMatchesTheBitTable) {
  // Per format: lead, trail bytes of rows Y X 0 1 2 3 4 5 6 7 8 9, by hand.
  const std::uint8_t table[3][12][2] = {
      {{0x20, 0}, {0x10, 0}, {0x08, 0}, {0x04, 0}, {0x02, 0}, {0x01, 0},
       {0, 0x20}, {0, 0x10}, {0, 0x08}, {0, 0x04}, {0, 0x02}, {0, 0x01}},
      {{0x80, 0}, {0x40, 0}, {0x20, 0}, {0x10, 0}, {0x08, 0}, {0x04, 0},
       {0x02, 0}, {0x01, 0}, {0, 0x80}, {0, 0x40}, {0, 0x20}, {0, 0x10}},
      {{0x08, 0}, {0x04, 0}, {0x02, 0}, {0x01, 0}, {0, 0x80}, {0, 0x40},
       {0, 0x20}, {0, 0x10}, {0, 0x08}, {0, 0x04}, {0, 0x02}, {0, 0x01}},
  };
  const char16_t rows[] = u"YX0123456789";
  for (int format = 0; format < 3; ++format) {
    for (bool swapped : {true, false}) {
      SColBinaryType s;
      s.type = format;
      s.swapped = swapped;
      const CColBinaryType t(s);
      EXPECT_TRUE(t.IsPunchFormat());
      for (int r = 0; r < 12; ++r) {
        SCardCell cell;
        t.SetCell(rows[r], cell);
        const std::uint8_t lead = table[format][r][0], trail = table[format][r][1];
        SCardCell expected;
        expected.bytes[swapped ? 0 : 1] = lead;
        expected.bytes[swapped ? 1 : 0] = trail;
        EXPECT_EQ(cell, expected) << format << swapped << char(rows[r]);
        EXPECT_EQ(t.GetCellPunches(cell), std::u16string(1, rows[r]));
      }
      // Seeded sets of punches read back as the same set, whatever order.
      std::mt19937 rng(static_cast<unsigned>(format * 2 + swapped));
      for (int k = 0; k < 200; ++k) {
        SCardCell cell;
        std::u16string chosen;
        for (int r = 0; r < 12; ++r)
          if (rng() % 3 == 0) {
            t.PunchCell(rows[r], cell);
            chosen += rows[r];
          }
        std::u16string got = t.GetCellPunches(cell);
        std::sort(got.begin(), got.end());
        std::sort(chosen.begin(), chosen.end());
        EXPECT_EQ(got, chosen);
      }
    }
  }
  // IBM 360 with swapped bytes: '5' sets 0x10 in the second byte; without, in the first.
  SColBinaryType s;
  SCardCell cell;
  CColBinaryType(s).SetCell(u'5', cell);
  EXPECT_EQ(cell.bytes[1], 0x10);
  s.swapped = false;
  CColBinaryType(s).SetCell(u'5', cell);
  EXPECT_EQ(cell.bytes[0], 0x10);
  // '3' and 'X' read back as "X3": the first punch is X.
  const CColBinaryType ibm{SColBinaryType{}};
  cell = {};
  ibm.PunchCell(u'3', cell);
  ibm.PunchCell(u'X', cell);
  EXPECT_EQ(ibm.GetCellPunches(cell), u"X3");
  EXPECT_EQ(ibm.GetFirstPunch(cell), u'X');
  // V, v, x, y punch as Y and X; other characters leave the cell alone.
  for (char16_t c : {u'V', u'v', u'y'}) {
    SCardCell a;
    ibm.SetCell(c, a);
    EXPECT_EQ(ibm.GetCellPunches(a), u"Y");
  }
  SCardCell a;
  ibm.SetCell(u'x', a);
  EXPECT_EQ(ibm.GetCellPunches(a), u"X");
  ibm.SetCell(u'Q', a);
  EXPECT_EQ(a, SCardCell{});
}

TEST(CardPunch, CardsOfCellsAndTheirNumbers) {
  for (int format = 0; format <= 3; ++format) {
    SColBinaryType s;
    s.type = format;
    const CColBinaryType t(s);
    std::vector<SCardCell> cells(2 * 80);
    t.SetCells(u"  7", aCCP(2, 13, u'1'), cells);    // card number in 13..15
    t.SetCells(u"000042", aCCP(2, 1, u'1'), cells);  // the id in 1..12
    t.SetCells(u"1234", aCCP(2, 79, u'1'), cells);   // past the last card: cut
    if (t.IsPunchFormat()) {
      t.PunchAt(u'3', aCCP(1, 5, u'3'), cells);
      t.PunchAt(u'X', aCCP(1, 5, u'X'), cells);
      // PDP 11 lists the trail-byte rows first.
      const std::u16string both = format == CColBinaryType::kPdp11 ? u"3X" : u"X3";
      EXPECT_EQ(t.GetCellsText(aCCP(1, 5, u'1').GetIndex(), 1, cells), both);
      EXPECT_EQ(t.GetPunchAt(aCCP(1, 5, u'Y').GetIndex(), cells), both[0]);
      EXPECT_EQ(t.ReadCardNumber(&cells[80]), 7);
      EXPECT_DOUBLE_EQ(t.ReadId(&cells[80]), 42);
      EXPECT_EQ(t.ReadCardNumber(&cells[0]), 0);
    } else {
      t.PunchAt(u'é', aCCP(1, 5, u'1'), cells);
      EXPECT_EQ(t.GetCellsText(aCCP(1, 5, u'1').GetIndex(), 1, cells), u"é");
      EXPECT_EQ(t.GetCellsText(aCCP(2, 79, u'1').GetIndex(), 5, cells), u"12");
      EXPECT_TRUE(t.GetCellPunches(cells[4]).empty());
    }
  }
}
