// Every text the shared window pieces show, byte for byte (UTF-8). A
// program whose window speaks another language hands its own texts to the
// piece (see TCalcTexts).
#pragma once

namespace qtc::texts {

// The calculator: %1 is the field's label (the dialog's title), %2 what
// was typed.
inline constexpr char kCalcNotANumber[] = "%1: \"%2\" — не число.";
// Shown on the calculator's display after a division by zero, an overflow
// or an operation on a display holding no number.
inline constexpr char kCalcError[] = "Ошибка";
// The button beside a calculator edit.
inline constexpr char kCalcButton[] = "…";
inline constexpr char kCalcButtonHint[] = "Калькулятор";

}  // namespace qtc::texts
