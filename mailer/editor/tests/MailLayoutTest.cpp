/*
 * Checks the mail editor's pane geometry as numbers. Each test starts from MailLayout::Initial()
 * and calls Resize before reading a box; the first then switches modes on one layout, the second
 * takes a fresh layout per size.
 */
#include "mailer/editor/MailLayout.h"

#include <gtest/gtest.h>

using namespace postrel;

TEST(MailLayout, PlainTextMovesTheSourceUpAndHidesPreviewToolbarListsAndTags) {
  MailLayout l = MailLayout::Initial();
  l.Resize(12000, 9000);
  l.GetAppearence(false);
  EXPECT_TRUE(l.plainTextTicked);
  EXPECT_FALSE(l.presentationMenuShown);
  EXPECT_EQ(l.frViewSource.top, 1440);
  EXPECT_EQ(l.frViewSource.height, 9000 - (1440 + 500));
  EXPECT_EQ(l.txtMailBody.top, 240);
  // At height 9000 the frame is 7060 high and the body 6660; starting at 240, the body ends 160
  // above the frame's bottom.
  EXPECT_EQ(l.txtMailBody.height, l.frViewSource.height - 400);
  for (const Box* b : {&l.frViewWeb, &l.frTag, &l.cmbTitle, &l.cmbFont, &l.cmbSize, &l.tbHTML})
    EXPECT_FALSE(b->visible);
  EXPECT_EQ(l.frDatabase.height, l.frViewSource.height);
  EXPECT_EQ(l.lstFields.height, l.frDatabase.height - (l.lstFields.top + 100));

  // Same object as above, so this also proves that the panes hidden for plain text come back.
  l.GetAppearence(true);
  EXPECT_FALSE(l.plainTextTicked);
  EXPECT_TRUE(l.presentationMenuShown);
  EXPECT_EQ(l.frViewSource.top, 5760);
  EXPECT_EQ(l.frViewSource.height, 9000 - (5760 + 500));
  for (const Box* b : {&l.frViewWeb, &l.frTag, &l.cmbTitle, &l.cmbFont, &l.cmbSize, &l.tbHTML})
    EXPECT_TRUE(b->visible);
  EXPECT_EQ(l.frDatabase.height, l.tbHTML.height + l.frViewWeb.height);
  EXPECT_EQ(l.attachmentColumn1, l.lstAttachment.width - 300);
  EXPECT_EQ(l.tagColumn1, 700);
  EXPECT_EQ(l.tagColumn2, l.lstTag.width - 800);
}

TEST(MailLayout, ResizingKeepsThePanesRightAndShrinksTheRest) {
  struct Case {
    int w, h;
  } cases[] = {{12000, 9000}, {9000, 7000}, {15000, 11000}};
  for (const Case& c : cases) {
    MailLayout l = MailLayout::Initial();
    l.Resize(c.w, c.h);
    SCOPED_TRACE(c.w);
    EXPECT_EQ(l.frHeader.width, c.w - 300);
    EXPECT_EQ(l.frDatabase.left + l.frDatabase.width, c.w - 200);
    EXPECT_EQ(l.frViewWeb.width, c.w - (l.frDatabase.width + 400));
    EXPECT_EQ(l.wbViewHTML.width, l.frViewWeb.width - 200);
    EXPECT_EQ(l.tbHTML.width + l.cmbTitle.width + l.cmbFont.width + l.cmbSize.width + 100, l.frViewWeb.width);
    // With the width sum above, this leaves the 100 spare units at the right end and no net gap
    // between the four controls.
    EXPECT_EQ(l.cmbSize.left + l.cmbSize.width, l.tbHTML.left + l.frViewWeb.width - 100);
    EXPECT_EQ(l.frViewSource.width, l.frViewWeb.width);
    EXPECT_EQ(l.frViewSource.height, c.h - (l.frViewSource.top + 500));
    EXPECT_EQ(l.txtMailBody.width, l.frViewSource.width - 200);
    EXPECT_EQ(l.frTag.left, l.frDatabase.left);
    EXPECT_EQ(l.frTag.height, l.frViewSource.height);
    EXPECT_EQ(l.lstTag.height, l.frTag.height - (l.cmdTagLibrary.height + 400));
    // The button thus ends 100 above the frame's bottom, whatever its own height.
    EXPECT_EQ(l.cmdTagLibrary.top, l.lstTag.height + 300);
  }
}
