// Standard headers, GoogleTest and GoogleMock, compiled once for every
// headless test program.
#pragma once
#include "pch_std.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
