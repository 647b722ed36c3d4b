#include "campaign/commands/PostExecuteDelegates.h"

namespace tide {

void NotifyExecuted(CPostExecuteDelegatesBase* delegates, CallBackInfoPtr info) {
  if (delegates && delegates->HasExecutedHandler()) delegates->OnExecuted(std::move(info));
}

void NotifyUndone(CPostExecuteDelegatesBase* delegates, CallBackInfoPtr info) {
  if (delegates && delegates->HasUndoneHandler()) delegates->OnUndone(std::move(info));
}

void NotifyRedone(CPostExecuteDelegatesBase* delegates, CallBackInfoPtr info) {
  if (delegates && delegates->HasRedoneHandler()) delegates->OnRedone(std::move(info));
}

}  // namespace tide
