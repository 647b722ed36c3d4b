// The scripted prompter lives in the test support library; this path stays
// for the tests that include it from here.
#pragma once

#include "platform/ui/testing/TestPrompter.h"
