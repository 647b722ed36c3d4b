/*
 * Checks how a drop effect is chosen, how CDropTargetCore filters a drag before its handler sees
 * it, and that packed clipboard data comes back unchanged. The core works on format ids, key flags
 * and coordinates, so no window or real drag is needed. A call to Over or Drop first narrows the
 * formats to those the target takes, then asks the handler, and finally limits the effect to what
 * the source allows. The recording handler keeps what reached it, so a test can also show that it
 * was not asked.
 */
#include "platform/ui/ClipboardData.h"
#include "platform/ui/DragDrop.h"

#include <gtest/gtest.h>
#include <wx/dataobj.h>

#include <string>

using namespace platform::ui;

namespace {

TEST(DragDrop, TheStandardEffectFollowsTheKeysWithinWhatTheSourceAllows) {
  const unsigned all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  struct Case {
    unsigned allowed, keys, expected;
  };
  // Without a modifier the result is a move, or a copy if that is all the source allows. A
  // modifier is a firm request: Shift on a copy-only source gives none rather than falling back to
  // copy.
  const Case cases[] = {
      {all, 0, DROPEFFECT_MOVE},
      {all, MK_LBUTTON, DROPEFFECT_MOVE},
      {all, MK_CONTROL, DROPEFFECT_COPY},
      {all, MK_SHIFT, DROPEFFECT_MOVE},
      {all, MK_CONTROL | MK_SHIFT, DROPEFFECT_LINK},
      {DROPEFFECT_COPY, 0, DROPEFFECT_COPY},
      {DROPEFFECT_COPY, MK_SHIFT, DROPEFFECT_NONE},
      {DROPEFFECT_MOVE, MK_CONTROL, DROPEFFECT_NONE},
      {DROPEFFECT_NONE, 0, DROPEFFECT_NONE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StandardDropEffect(c.allowed, c.keys), c.expected) << c.allowed << "/" << c.keys;
}

// Records what the core hands over; answers with a fixed effect when told.
class CRecordingHandler : public CDropHandler {
 public:
  unsigned OnDragOver(const std::vector<unsigned>& offered, int x, int y, unsigned keys,
                      unsigned allowed) override {
    ++m_overs;
    m_offered = offered;
    // A fixed effect is returned as it is, even one the source does not allow, which lets a test
    // see the core correct it. Zero leaves the choice to the base class and its key rules.
    return m_effect ? m_effect : CDropHandler::OnDragOver(offered, x, y, keys, allowed);
  }
  void OnDragLeave() override { ++m_leaves; }
  bool OnDrop(const CDragData& data, unsigned effect, int x, int y) override {
    // Recorded before m_take is considered, so a refused drop still shows that the handler was
    // asked.
    m_dropped = data.Formats();
    m_effectGiven = effect;
    m_at = {x, y};
    return m_take;
  }

  unsigned m_effect = 0;
  bool m_take = true;
  int m_overs = 0, m_leaves = 0;
  std::vector<unsigned> m_offered, m_dropped;
  unsigned m_effectGiven = 0;
  std::pair<int, int> m_at;
};

class DropTargetCore : public testing::Test {
 protected:
  unsigned m_question = RegisterClipboardFormat("NuvraQuestion");
  unsigned m_routing = RegisterClipboardFormat("NuvraRouting");
  unsigned m_control = RegisterClipboardFormat("NuvraControl");
  CRecordingHandler m_handler;
  // Must be declared after m_handler and the format ids, since members are initialised in that
  // order. m_control is left out of the list and serves as the format this target does not take.
  CDropTargetCore m_core{m_handler, {m_question, m_routing}};
  const unsigned m_all = DROPEFFECT_COPY | DROPEFFECT_MOVE;
};

TEST_F(DropTargetCore, AFormatTheWindowDoesNotTakeIsRefusedWithoutAskingIt) {
  EXPECT_EQ(m_core.Over({m_control, CF_UNICODETEXT}, 5, 5, 0, m_all), DROPEFFECT_NONE);
  EXPECT_EQ(m_handler.m_overs, 0);
  CDragData data(std::vector<CClipboardItem>{{m_control, {1, 2}}});
  EXPECT_EQ(m_core.Drop(data, 5, 5, 0, m_all), DROPEFFECT_NONE);
  EXPECT_TRUE(m_handler.m_dropped.empty());
}

TEST_F(DropTargetCore, TheHandlerSeesOnlyTheFormatsItTakes) {
  EXPECT_EQ(m_core.Over({m_control, m_routing}, 1, 2, MK_CONTROL, m_all), DROPEFFECT_COPY);
  EXPECT_EQ(m_handler.m_offered, (std::vector<unsigned>{m_routing}));
  CDragData data(std::vector<CClipboardItem>{{m_control, {9}}, {m_question, {1, 0, 2}}});
  // No Over came before with this data: Drop works out the effect itself, and without keys that is
  // a move. Of the two formats the handler gets m_question alone.
  EXPECT_EQ(m_core.Drop(data, 30, 40, 0, m_all), DROPEFFECT_MOVE);
  EXPECT_EQ(m_handler.m_dropped, (std::vector<unsigned>{m_question}));
  EXPECT_EQ(m_handler.m_effectGiven, DROPEFFECT_MOVE);
  EXPECT_EQ(m_handler.m_at, (std::pair<int, int>{30, 40}));
}

TEST_F(DropTargetCore, AnEffectTheSourceDoesNotAllowBecomesNone) {
  m_handler.m_effect = DROPEFFECT_MOVE;
  EXPECT_EQ(m_core.Over({m_question}, 0, 0, 0, DROPEFFECT_COPY), DROPEFFECT_NONE);
  CDragData data(std::vector<CClipboardItem>{{m_question, {1}}});
  EXPECT_EQ(m_core.Drop(data, 0, 0, 0, DROPEFFECT_COPY), DROPEFFECT_NONE);
  // The empty list shows that OnDrop was not called: with no effect left, the drop ends in the
  // core.
  EXPECT_TRUE(m_handler.m_dropped.empty());
  // Several effects at once: the core keeps one.
  m_handler.m_effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  // Copy and move are both allowed here, and move is the one kept.
  EXPECT_EQ(m_core.Over({m_question}, 0, 0, 0, m_all), DROPEFFECT_MOVE);
}

TEST_F(DropTargetCore, ARefusedDropHasNoEffect) {
  m_handler.m_take = false;
  CDragData data(std::vector<CClipboardItem>{{m_question, {1}}});
  // None, although a move was on offer. By convention a source deletes its data after a move, so
  // reporting one for a refused drop would lose it.
  EXPECT_EQ(m_core.Drop(data, 0, 0, 0, m_all), DROPEFFECT_NONE);
  EXPECT_EQ(m_handler.m_dropped, (std::vector<unsigned>{m_question}));
}

TEST_F(DropTargetCore, LeavingIsToldOnceAfterTheDragWasOver) {
  // No drag has been over the target yet, so there is nothing to tell the handler.
  m_core.Leave();
  EXPECT_EQ(m_handler.m_leaves, 0);
  m_core.Over({m_question}, 0, 0, 0, m_all);
  m_core.Over({m_question}, 1, 0, 0, m_all);
  // The handler may hear of the leaving here or at Leave, but the total has to be one.
  m_core.Over({m_control}, 2, 0, 0, m_all);  // onto a part that takes nothing
  m_core.Leave();
  EXPECT_EQ(m_handler.m_leaves, 1);
}

TEST(DragPackaging, EveryFormatOfADragKeepsItsBytes) {
  unsigned question = RegisterClipboardFormat("NuvraQuestion");
  unsigned response = RegisterClipboardFormat("NuvraResponse");
  // The zeros and the 255 would be damaged by anything treating the bytes as text, and the final 0
  // would be lost. The 5000 bytes repeat i * 7 modulo 256, so i = 37 gives 3.
  std::vector<std::uint8_t> q{0, 1, 2, 255, 0}, r(5000);
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 7);
  std::string text = "Café\r\n";
  auto object = MakeDataObject({{question, q}, {response, r},
                                {CF_UNICODETEXT, {text.begin(), text.end()}}});
  for (const auto& [format, bytes] :
       {std::pair{question, q}, std::pair{response, r}}) {
    wxDataFormat wx = WxFormat(format);
    ASSERT_TRUE(object->IsSupported(wx, wxDataObject::Get));
    // The size comes from the object, so the comparison below also catches bytes added or lost at
    // the end.
    std::vector<std::uint8_t> got(object->GetDataSize(wx));
    ASSERT_TRUE(object->GetDataHere(wx, got.data()));
    EXPECT_EQ(got, bytes);
  }
  EXPECT_TRUE(object->IsSupported(WxFormat(CF_UNICODETEXT), wxDataObject::Get));
  // Registering a format is not enough: the object offers only what was packed into it.
  EXPECT_FALSE(object->IsSupported(WxFormat(RegisterClipboardFormat("NuvraControl")), wxDataObject::Get));
}

}  // namespace
