// Every text the facing generator shows or writes, byte for byte (UTF-8).
#pragma once

namespace snakegen::texts {

inline constexpr char kCaption[] = "Snake Generator";
// The X of this caption is the Cyrillic letter Ha; the window has always
// shown it that way.
inline constexpr char kGroupX[] = "coord \xD0\xA5";
inline constexpr char kGroupY[] = "coord Y";
inline constexpr char kGroupZ[] = "coord Z";
inline constexpr char kLeft[] = "Left";
inline constexpr char kRight[] = "Right";
inline constexpr char kStepX[] = "StepX";
inline constexpr char kNear[] = "Near";
inline constexpr char kFar[] = "Far";
inline constexpr char kStepY[] = "StepY";
inline constexpr char kTop[] = "Top";
inline constexpr char kBottom[] = "Botton";
inline constexpr char kStepZ[] = "Step Z";
inline constexpr char kF1000[] = "F1000";
inline constexpr char kS6000[] = "S6000";
inline constexpr char kGenerate[] = "Generate";

// The memo's note before the first generation, one entry per line.
inline constexpr const char* kInitialNote[] = {
    "Milling rectangular surface",
    "info:",
    "Zig-zag passes level by level; the steps are shortened to fill the rectangle exactly.",
    "",
    "G-code in file /gcode/snake.nc",
};

// Program text.
inline constexpr char kHeaderStampPrefix[] = "(* Snake Morvik ";
inline constexpr const char* kHeaderModes[] = {
    "G90(Abs coord)",
    "G21(mm) G64 (Default cutting) G17(XY plane)",
    "G49 (Cancel length comp.)",
    "G0 Z 10 ",
    "S6000",
    "M3 M9",
};
inline constexpr char kHeaderOrigin[] = "G0 X0 Y0";
inline constexpr char kHeaderFeed[] = "F100";
inline constexpr char kHeaderSurfaceZero[] = "G1 Z0";
inline constexpr const char* kFooter[] = {"G0 Z10", "M5 M9", "G0 X0 Y0", "M2"};

// Messages. The window's labels are English, as its operators know them;
// what it tells them is Russian, like the rest of the suite and the
// buttons of the message boxes. %1 is the field's label, %2 what was typed.
inline constexpr char kMsgNotANumber[] = "%1: \"%2\" — не число.";
// The calculator's display after a division by zero or an overflow.
inline constexpr char kCalcError[] = "Ошибка";
inline constexpr char kMsgNotAWholeNumber[] = "%1: \"%2\" — не целое число.";
inline constexpr char kMsgStepZZero[] = "Step Z не может быть равен 0.";
inline constexpr char kMsgNoStep[] =
    "StepX и StepY не больше 0: программа не сняла бы ни одного прохода. Задайте шаг больше 0 в поле "
    "StepX или StepY.";
// Top at or below Botton leaves no depth to take off: the program would only
// go down to the surface and up again, and replace the last one that cut.
inline constexpr char kMsgNoDepth[] =
    "Botton не ниже Top: программа не сняла бы ни одного слоя. Задайте в поле Botton высоту ниже, чем "
    "в поле Top.";
inline constexpr char kMsgTopAboveSafeZ[] =
    "Top должен быть ниже Z10 — высоты, на которой идут холостые перемещения.";
inline constexpr char kMsgTooLong[] =
    "В программе было бы больше 1000000 строк; увеличьте шаги.";
// A failed save is worded by the shared save (qtc::SaveFileAtomically).

}  // namespace snakegen::texts
