// The three forms of post-execute delegate behave alike.
#include <gtest/gtest.h>

#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/commands/tests/TestCommands.h"

using namespace tidetest;

namespace {

std::vector<std::string>* g_calls = nullptr;
void FreeUndone(tide::CallBackInfoPtr info) {
  g_calls->push_back("free " + dynamic_cast<CCallBackInfoTest&>(*info).name);
}

struct CView {
  std::vector<std::string> calls;
  void OnExecuted(tide::CallBackInfoPtr info) {
    calls.push_back("member " + dynamic_cast<CCallBackInfoTest&>(*info).name);
  }
};

}  // namespace

TEST(PostExecuteDelegates, MemberFreeAndGlobalFormsCallWithTheRecord) {
  int alive = 0;
  CView view;
  g_calls = &view.calls;
  tide::CPostExecuteDelegates member(tide::CPostExecuteDelegates::Member(&view, &CView::OnExecuted),
                                     tide::CPostExecuteDelegates::Free(&FreeUndone), {});
  EXPECT_TRUE(member.HasExecutedHandler());
  EXPECT_TRUE(member.HasUndoneHandler());
  EXPECT_FALSE(member.HasRedoneHandler());
  tide::NotifyExecuted(&member, std::make_unique<CCallBackInfoTest>("a", &alive));
  tide::NotifyUndone(&member, std::make_unique<CCallBackInfoTest>("b", &alive));
  tide::NotifyRedone(&member, std::make_unique<CCallBackInfoTest>("c", &alive));

  tide::CPostExecuteGlobalDelegates global(nullptr, &FreeUndone, nullptr);
  EXPECT_FALSE(global.HasExecutedHandler());
  EXPECT_TRUE(global.HasUndoneHandler());
  tide::NotifyExecuted(&global, std::make_unique<CCallBackInfoTest>("d", &alive));
  tide::NotifyUndone(&global, std::make_unique<CCallBackInfoTest>("e", &alive));

  tide::CPostExecuteDelegates empty(
      tide::CPostExecuteDelegates::Member<CView, void>(nullptr, nullptr), {}, {});
  EXPECT_FALSE(empty.HasExecutedHandler());
  tide::NotifyExecuted(nullptr, std::make_unique<CCallBackInfoTest>("f", &alive));

  EXPECT_EQ(view.calls, (std::vector<std::string>{"member a", "free b", "free e"}));
  EXPECT_EQ(alive, 0) << "records without a handler are deleted";
}
