// Every text of the Setup tab's tables: the apply's messages, the file
// messages and the cell hints, byte for byte (UTF-8, trailing blanks and
// "\r\n" included).
#pragma once

namespace cncctl::setuptexts {

// ---- Apply --------------------------------------------------------------------

// + row number + " " + the cell's text.
inline constexpr char kBadMachineCell[] = "Ошибка в таблице! строка ";
// + the title of the spindle row (its column-0 cell).
inline constexpr char kBadSpindleCell[] = "Ошибка в таблице Шпиндель строка ";
inline constexpr char kRpmMaxBelowMin[] = "Макс. скорость шпинделя должна быть больше Мин.";
inline constexpr char kSpinUpMaxBelowMin[] = "Макс. время разгона шпинделя должно быть больше Мин.";
// kFeedTooHighHead + axis letter + kFeedTooHighTail.
inline constexpr char kFeedTooHighHead[] = "Подача по ";
inline constexpr char kFeedTooHighTail[] = " запредельна!\r\nМожно ли уменьшить микрошаг?";
// A table that would divide by zero in the planner is not applied at all:
// head + axis letter + tail.
inline constexpr char kZeroStepsHead[] = "Шагов на мм по ";
inline constexpr char kZeroStepsTail[] = " должно быть больше 0!\r\nУставки не применены.";
inline constexpr char kZeroFeedHead[] = "Макс. подача по ";
inline constexpr char kZeroFeedTail[] = " должна быть больше 0!\r\nУставки не применены.";

// ---- Table files ----------------------------------------------------------------

// + file name.
inline constexpr char kCannotRead[] = "Не удалось прочитать файл ";
// kShortFileHead + file name + kShortFileLines + lines found + kShortFileOf +
// rows needed + kShortFileTail.
inline constexpr char kShortFileHead[] = "Файл уставок неполон: ";
inline constexpr char kShortFileLines[] = "\r\nСтрок в файле: ";
inline constexpr char kShortFileOf[] = ", нужно: ";
inline constexpr char kShortFileTail[] = ".\r\nТаблица не загружена, файл не изменён.";
// + file name + "\r\n" + the system's reason.
inline constexpr char kCannotWrite[] = "Не удалось записать файл ";
// + folder name + "\r\n" + the system's reason.
inline constexpr char kCannotCreateFolder[] = "Не удалось создать папку ";

// ---- Hints of the Setup tab ---------------------------------------------------------

// Machine table, rows 1 to 11.
inline constexpr char kHintTableMax[] = "Правый дальний верхний угол рабочего поля";
inline constexpr char kHintTableMin[] = "Левый ближний нижний угол рабочего поля";
inline constexpr char kHintStepsPerMm[] =
    " [Шагов на оборот ШД] x [режим деления шагов контроллера] / [Шаг ходового винта]";
inline constexpr char kHintMaxFeed[] = "Указано в мануале станка";
inline constexpr char kHintAccel[] = "Зависит от массы подвижных частей и мощности ШД";
inline constexpr char kHintBacklash[] = "Используйте целые значения ";
inline constexpr char kHintFixPoint[] =
    "Виртуальные позиции для отображение на экране особых точек. Устанавливаются на вкладке Джойстик";
inline constexpr char kHintSavedPos[] =
    "Используется для сохранения текущих координат при выходе из программы. Не редактируйте";

// Spindle table: rows 1 to 3, columns 1 (minimum) and 2 (maximum).
inline constexpr char kHintRpmMin[] = "Указана на шильдике шпинделя. Обычно не менее 6000 (100гц)";
inline constexpr char kHintRpmMax[] = "Указана на шильдике шпинделя.Обычно не более 24000 (400гц)";
inline constexpr char kHintPwmMin[] =
    "Скважность на управляющем входе скорости на минимальных оборотах (64)";
inline constexpr char kHintPwmMax[] =
    "Скважность на управляющем входе скорости на максимальных оборотах (255)";
inline constexpr char kHintSpinUpMin[] = "Время разгона шпинделя до минимальных оборотов ";
inline constexpr char kHintSpinUpMax[] =
    "Время разгона шпинделя до максимума. Если 0-Шпиндель не управляется из программы "
    "(включается вручную). ";

// Output polarities, rows 1 to 12.
inline constexpr char kHintStepLines[] = "От схемотехники. 0 это +5 вольт на разъеме ";
inline constexpr char kHintDirLines[] =
    "От схемотехники и подключения обмоток ШД Проверьте на вкладке Джойстик";
inline constexpr char kHintRelayLines[] =
    "От схемотехники. 0 это +5 вольт на разъеме. Проверьте на вкладке Джойстик";
inline constexpr char kHintSpindleCw[] =
    "Вращение шпинделя по часовой. 1 соответствует замыканию ключа на землю";
inline constexpr char kHintSpindleCcw[] =
    "Вращение шпинделя против часовой. 1 соответствует замыканию ключа на землю";
inline constexpr char kHintCooling[] = "Включение охдаждения. 1 соответствует замыканию ключа на землю";

// Input polarities, every cell.
inline constexpr char kHintInputs[] =
    "Для нормально замкнутых датчиков Active=1 разомкнутых или неподключенных  Active=0 ";

}  // namespace cncctl::setuptexts
