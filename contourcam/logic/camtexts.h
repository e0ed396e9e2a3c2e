// Every text the contour CAM editor shows or writes, byte for byte (UTF-8).
#pragma once

namespace cam::texts {

// ---- Window ----------------------------------------------------------------
inline constexpr char kCaption[] = "CAM-Morvik";
inline constexpr char kCaptionFilePrefix[] = "CAM-Morvik | ";
inline constexpr char kCodeEdit[] = "G-Code";
inline constexpr char kCodeMenuButton[] = "...";
inline constexpr char kNew[] = "Новый";
inline constexpr char kOpen[] = "Открыть";
inline constexpr char kSave[] = "Сохранить";
inline constexpr char kRelative[] = "В отн. коорд.";
inline constexpr char kDepthLabel[] = "Глубина";
inline constexpr char kContourMenuButton[] = "Контур...";
inline constexpr char kToFile[] = "В файл";
inline constexpr char kToContour[] = "В контур";
inline constexpr char kContourToFile[] = "Конт->файл";
inline constexpr char kParameters[] = "Параметры";
inline constexpr char kG40[] = "G40";
inline constexpr char kG41[] = "G41";
inline constexpr char kG42[] = "G42";
// The zoom step: "Шаг " + mm + " мм" at start, "Шаг " + mm + "мм" after a zoom.
inline constexpr char kStepPrefix[] = "Шаг ";
inline constexpr char kStepSuffixStart[] = " мм";
inline constexpr char kStepSuffix[] = "мм";
inline constexpr char kMinus[] = "-";
inline constexpr char kPlus[] = "+";

// Line menu pmCode.
inline constexpr char kMenuApply[] = "Применить";
inline constexpr char kMenuInsert[] = "Добавить";
inline constexpr char kMenuDelete[] = "Удалить";
// Contour menu pmCont.
inline constexpr char kMenuClose[] = "Замкнуть";
inline constexpr char kMenuContourToFile[] = "В файл";
inline constexpr char kMenuErase[] = "Стереть";
inline constexpr char kMenuParameters[] = "Параметры";
inline constexpr char kMenuAllContours[] = "Контуры...";

// Shape panel: the buttons' hints.
inline constexpr char kHintLater[] = "Выполнять позднее";
inline constexpr char kHintEarlier[] = "Выполнять раньше";
inline constexpr char kHintDeleteShape[] = "Удалить контур";
inline constexpr char kHintCentre[] = "Фреза по центру";
inline constexpr char kHintLeft[] = "Фреза слева";
inline constexpr char kHintRight[] = "Фреза справа";
inline constexpr char kHintRefresh[] = "Применить  текущие\nпараметры";
inline constexpr char kHintHide[] = "Закрыть окно";

// ---- Parameter panel -------------------------------------------------------
inline constexpr char kOK[] = "OK";
inline constexpr char kHeights[] = "Высоты, мм";
inline constexpr char kToolChange[] = "Смена фрезы";
inline constexpr char kSignMinus[] = "Знак минус";
inline constexpr char kEnterParameter[] = "Введите параметр";
// The ten captions (label text with its line break) and long names, e1..e10.
inline constexpr const char* kParamCaptions[] = {
    "Диаметр\nфрезы",   "Обороты",         "Горизонт.\nподача", "Вертик.\nподача",
    "Начать\nфрезер.",  "Глубина\nфрезер.", "Снимать\nза проход", "Подъем\nдля G0",
    "Диап.\nкоорд",     "Медл.\nподъем",
};
inline constexpr const char* kParamNames[] = {
    "Диаметр фрезы,мм",
    "Оборотов в минуту",
    "Горизонтальная подача,мм/мин",
    "Вертикальная подача,мм/мин",
    "Начать фрезерование с высоты,мм",
    "Глубина фрезерования,мм",
    "Снимать за проход,мм",
    "Подъем для быстрого перемещения ,мм",
    "Максимум координат,мм",
    "Медленный подъем до высоты,мм",
};
// lGlub after the panel's OK: prefix + depth + suffix.
inline constexpr char kDepthPrefix[] = "Глубина ";
inline constexpr char kDepthSuffix[] = " мм";

// ---- Files -----------------------------------------------------------------
inline constexpr char kGcodeFolder[] = "gcode";
inline constexpr char kUstFolder[] = "ust";
inline constexpr char kCamParFile[] = "cam.par";
inline constexpr char kProgramExtension[] = "nc";
inline constexpr char kRelativeSuffix[] = ".rel";

// ---- Program text ----------------------------------------------------------
inline constexpr char kStampPrefix[] = "(* CAM Morvik ";
inline constexpr char kEditorMarker[] = "Morv";
inline constexpr char kAbsolute[] = "G90(Abs coord)";
inline constexpr char kModes[] = "G21(mm) G64 (Default cutting) G17(XY plane)";
inline constexpr char kCancelLengthComp[] = "G49 (Cancel length comp.)";
inline constexpr char kHeaderLiftPrefix[] = "G0 Z ";
inline constexpr char kSpindleStop[] = "M5 (Spindle stop)";
inline constexpr char kCoolingOff[] = "M9 (Cooling off)";
inline constexpr char kToolChangeSuffix[] = " M6 (Tool change)";
inline constexpr char kCoolingOn[] = "M8 (Cooling on)";
inline constexpr char kSpindleOn[] = "M3 (Spindle clockwise)";
inline constexpr char kShapePrefix[] = "(* Shape # ";
inline constexpr char kShapeMarker[] = "(* S";
inline constexpr char kOriginMove[] = "G0 X0 Y0";
inline constexpr const char* kTrailer[] = {"M5 M9", "G40", "G0 X0 Y0", "M2 (program end)"};
// Save adds the trailer only when the last line lacks this.
inline constexpr char kProgramEnd[] = "M2";
inline constexpr char kRelativeMode[] = "G91(Rel. Coord)";
inline constexpr const char* kRelativeClosing[] = {"G1 Z0", "M5 M9", "M2 (program end)"};
inline constexpr char kDrill[] = "Drill";


// ---- Element entry ---------------------------------------------------------
// ComboBox1's items, by element kind 0..7.
inline constexpr const char* kKindNames[] = {
    "G0 -Перемещение",       "G1-Фрезерование отрезка", "G2 - Дуга по часовой",
    "G3 -Дуга против часовой", "Прямоугольник",          "Прям. со скруглением углов",
    "Окружность из центра",  "Сверление",
};
// pmTool's kind items, by element kind 0..7.
inline constexpr const char* kKindMenuItems[] = {
    "G0 Перемещение", "G1 Фрезерование", "G2 Дуга по часовой", "G3 Дуга против часовой",
    "Прямоугольник",  "Сглаженный прям.", "Окружность из центра", "Цикл сверления",
};
inline constexpr char kKindPrompt[] = "Элемент: правая кнопка мыши";
inline constexpr char kMenuDialog[] = "Диалог";
inline constexpr char kMenuContourOut[] = "Контур- >в  файл";
inline constexpr char kMenuCloseContour[] = "Замкнуть контур";
inline constexpr char kMenuCancel[] = "Отмена";
inline constexpr char kMenuInFile[] = "В Файл";
inline constexpr char kMenuInContour[] = "В контур";
// Stage panels.
inline constexpr char kStageArcEnd[] = "Конец дуги...";
inline constexpr char kStageArcCentre[] = "Центр дуги...";
inline constexpr char kStageCircleCentre[] = "Центр ...";
inline constexpr char kStageRadius[] = "Радиус ..";
// The coordinate grid's titles and row captions.
inline constexpr const char* kGridTitles[] = {"", "X", "Y", "Z"};
inline constexpr const char* kGridRows[] = {"", "Старт абс", "Цель абс", "Цель отн старта",
                                            "Центр дуги IJK"};
// The coordinate dialog.
inline constexpr char kX[] = "X";
inline constexpr char kY[] = "Y";
inline constexpr char kR[] = "R";
inline constexpr char kCancel[] = "Отмена";
inline constexpr char kMsgBadInput[] = "Неверный ввод";

// ---- Messages --------------------------------------------------------------
inline constexpr char kMsgBadParameter[] = "Неверный ввод параметра";
// Passes: a depth per pass of 0 or less would never reach the depth.
inline constexpr char kMsgDepthPerPass[] =
    "Снимать за проход: нужно число больше 0, проходы не записаны.";
// %1 the number of passes.
inline constexpr char kMsgTooManyPasses[] =
    "Слишком много проходов (%1): увеличьте съём за проход, проходы не записаны.";
// Passes: a depth at or above the start height (most often typed without
// its minus) would cut nothing.
inline constexpr char kMsgDepthNotBelowStart[] =
    "Глубина фрезерования должна быть ниже высоты начала фрезерования "
    "(глубину набирают со знаком минус), проходы не записаны.";
// Opening: %1 the line numbers, comma-separated.
inline constexpr char kMsgExponentLines[] =
    "Контроллер не примет строки с числами в виде с порядком (например, 1E1): %1. "
    "Запишите эти числа обычной десятичной записью.";
// The list of line numbers ends with this when it is longer than shown; %1
// the number not shown.
inline constexpr char kMsgMoreLines[] = " и ещё %1";
// The coordinate dialog: %1 the largest coordinate in millimetres.
inline constexpr char kMsgCoordTooLarge[] =
    "Координата больше, чем вмещают счётчики шагов станка (не больше %1 мм по модулю).";
// Unsaved work: the question and its three answers.
inline constexpr char kAskSaveChanges[] = "Программа изменена. Сохранить изменения?";
inline constexpr char kAnswerSave[] = "Сохранить";
inline constexpr char kAnswerDiscard[] = "Не сохранять";
inline constexpr char kAnswerCancel[] = "Отмена";
// A failed save is worded by the shared save (cnc::SaveErrorText).
inline constexpr char kMsgCannotOpen[] = "Не удалось прочитать %1";
// The contour being drawn before it would be dropped (close, "Новый",
// "Открыть"): the question and its two answers.
inline constexpr char kAskDropContour[] =
    "Контур не записан в программу (Конт->файл) и будет потерян. Сбросить контур?";
inline constexpr char kAnswerDropContour[] = "Сбросить контур";
// Opening a program that is not in UTF-8: %1 the encoding.
inline constexpr char kMsgProgramEncoding[] =
    "Программа записана не в UTF-8, а в кодировке %1. При сохранении строки, которых вы не "
    "меняли, останутся как были, а изменённые будут записаны в той же кодировке.";
// A line typed into a program whose encoding has no bytes for some of its
// characters: %1 the encoding.
inline constexpr char kMsgLineNotInEncoding[] =
    "В кодировке программы (%1) нет некоторых знаков этой строки. Строка не изменена.";
// Saving such lines (a typed contour, say): %1 the line numbers, %2 the
// encoding.
inline constexpr char kMsgLinesNotInEncoding[] =
    "Строки %1 нельзя записать в кодировке программы (%2): в них есть знаки, которых в ней нет. "
    "Программа не сохранена.";
// cam.par not in UTF-8: %1 the file, %2 the encoding.
inline constexpr char kMsgCamParEncoding[] =
    "Файл параметров %1 записан не в UTF-8, а в кодировке %2. Параметры прочитаны из него; при "
    "выходе он будет записан в той же кодировке.";
// Why cam.par was not written: a parameter's text has characters its
// encoding lacks; the encoding's name follows.
inline constexpr char kMsgParamNotInEncoding[] =
    "в параметрах набраны знаки, которых нет в кодировке файла ";

}  // namespace cam::texts
