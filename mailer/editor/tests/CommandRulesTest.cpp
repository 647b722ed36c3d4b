/*
 * Checks IsCommandEnabled as a plain function from a command's name and a CommandState to live or
 * greyed, so no window or display is needed. One test runs a table of names through five states,
 * and the other flips a single flag and watches which commands follow it.
 */
#include <gtest/gtest.h>

#include "mailer/editor/CommandRules.h"

using namespace postrel;

TEST(CommandRulesTest, EachCommandActsOnlyWhenWhatItNeedsIsOpen) {
  // Relies on each flag starting false. From here plain, html and field each copy the one before
  // and add one flag, while tray starts afresh and so has no mail.
  const CommandState none;
  CommandState plain;
  plain.hasMail = true;
  CommandState html = plain;
  html.isHtml = true;
  CommandState field = html;
  field.fieldSelected = true;
  CommandState tray;
  tray.taskArea = true;
  struct Case {
    const char* name;
    bool none, plain, html, field, tray;
  };
  // Menu and tool bar names for one action, such as mnuSave and cmdSave, must agree, and a name
  // the rules do not know comes out greyed.
  const Case cases[] = {
      {"mnuNew", true, true, true, true, true},
      {"mnuSave", false, true, true, true, false},
      {"cmdSave", false, true, true, true, false},
      {"mnuCopy", false, true, true, true, false},
      {"mnuBold", false, false, true, true, false},
      {"cmdList", false, false, true, true, false},
      {"mnuMergeWithSubject", false, false, false, true, false},
      {"mnuInTask", false, false, false, false, true},
      {"mnuFind", false, true, true, true, false},
      {"mnuOption", true, true, true, true, true},
      {"mnuArrangeWindow", false, false, false, false, false},
      {"cmdFontColor", false, false, true, true, false},
      {"cmdBodyColor", false, false, true, true, false},
      {"mnuNoSuchCommand", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCommandEnabled(c.name, none), c.none) << c.name;
    EXPECT_EQ(IsCommandEnabled(c.name, plain), c.plain) << c.name;
    EXPECT_EQ(IsCommandEnabled(c.name, html), c.html) << c.name;
    EXPECT_EQ(IsCommandEnabled(c.name, field), c.field) << c.name;
    EXPECT_EQ(IsCommandEnabled(c.name, tray), c.tray) << c.name;
  }
}

// A mailing that would note its tracking in a list this user cannot write
// is greyed on the menu and the tool bar; the test send, which notes
// nothing, stays.
TEST(CommandRulesTest, AMailingIsGreyedWhileItWouldWriteAnUnwritableList) {
  CommandState unwritable;
  unwritable.hasMail = true;
  unwritable.trackingUnwritable = true;
  for (const char* name : {"mnuSendMailing", "cmdSend"}) EXPECT_FALSE(IsCommandEnabled(name, unwritable)) << name;
  for (const char* name : {"mnuSendTest", "cmdSendTest", "mnuSave"}) EXPECT_TRUE(IsCommandEnabled(name, unwritable)) << name;
  // Only this flag changes, so it alone accounts for the mailing commands coming back.
  unwritable.trackingUnwritable = false;
  for (const char* name : {"mnuSendMailing", "cmdSend"}) EXPECT_TRUE(IsCommandEnabled(name, unwritable)) << name;
}
