#include "ctlglobals.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "loader.h"
#include "mcodes.h"
#include "mousejog.h"
#include "notices.h"
#include "pause.h"
#include "previewview.h"
#include "run.h"
#include "status.h"

namespace cncctl::ctlglobals_test {
namespace {

// What one test (or a window closed in the middle of a drag) leaves behind
// must not reach the next: a joystick still held would turn the next
// mouse move into a jog, a stale stop line would offer a resume, a modal
// handler bound to a gone test would answer the next run's messages.
TEST(ControllerState, ResetLetsGoOfTheJoystickAndForgetsTheRunPauseAndMessages) {
  JoyPressXY(50, 80);
  ASSERT_TRUE(JoyMoveXY(53, -20));
  DragFlag = true;
  WheelCount = 3;
  LastMapPos = {10, 5, -1};
  StopLine = 7;
  StopPoint = {1, 2, 3};
  ProgramEnding = true;
  Rs485Spindle = true;
  LiftCount = 2;
  ToolDiameter = 6.0;
  int answered = 0;
  SetModalHandler([&](const QStringList&) {
    ++answered;
    return true;
  });
  AppendMessage(QStringLiteral("Закрепите фрезу"));

  ResetControllerState();

  EXPECT_FALSE(JoyActive);
  EXPECT_FALSE(JoyMoveXY(60, -30));  // no joystick held: the mouse moves nothing
  EXPECT_EQ(JoyOffset, cnc::TPositionI{});
  EXPECT_FALSE(DragFlag);
  EXPECT_EQ(WheelCount, 0);
  EXPECT_EQ(LastMapPos, cnc::TPosition{});
  EXPECT_EQ(StopLine, 0);
  EXPECT_EQ(StopPoint, cnc::TPosition{});
  EXPECT_FALSE(ProgramEnding);
  EXPECT_FALSE(Rs485Spindle);
  EXPECT_EQ(LiftCount, 0);
  EXPECT_EQ(ToolDiameter, 0.0);
  EXPECT_TRUE(Messages().isEmpty());
  AppendMessage(QStringLiteral("Готово?"));
  ShowMessagesModal();
  EXPECT_EQ(answered, 0);  // the old handler is gone; no window: the line stays
  EXPECT_EQ(Messages().size(), 1);
  ResetControllerState();
}

}  // namespace
}  // namespace cncctl::ctlglobals_test
