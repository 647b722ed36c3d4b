// wxWidgets, GoogleTest and GoogleMock, compiled once for every test program
// that uses wx.
#pragma once
#include "pch_wx.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
