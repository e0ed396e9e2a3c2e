// Every text of the controller, byte for byte (UTF-8, trailing blanks and
// "\r\n" included): the main window's built-in captions that replace the
// designed English ones at start, the designed texts that stay, the start-up
// and tab-switch messages, then the texts of the setup tables, the loader,
// the run, its M codes and the dialogs, each below its heading.
#pragma once

namespace cncctl::texts {

// ---- Window -------------------------------------------------------------------
inline constexpr char kAppTitle[] = "CNC-Morvik";
inline constexpr char kVersionSuffix[] = " Ver. 1.L_64 ";

// ---- Built-in captions, in the order they are set at start ----------------
inline constexpr char kTabPrev[] = "G-код";
inline constexpr char kTabJoy[] = "Джойстик";
inline constexpr char kTabWork[] = "Работа";
inline constexpr char kTabSetup[] = "Уставки";
inline constexpr char kLoad[] = "Файл";
inline constexpr char kAnimate[] = "Кино";
inline constexpr char kStop0[] = "Стоп";
inline constexpr char kGroupTime0[] = "Время исполнения";
inline constexpr char kGroupPosition[] = "Позиция";
inline constexpr char kGo[] = "Старт";
inline constexpr char kUp1mm[] = "На 1мм";
inline constexpr char kResume[] = "Продолжим";
inline constexpr char kPause[] = "Пауза";
inline constexpr char kGroupTime[] = "Время работы";
inline constexpr char kReserve[] = "Резервирование уставок";
inline constexpr char kSaveRes[] = "Зарезервировать";
inline constexpr char kLoadRes[] = "Восстановить из резерва";
inline constexpr char kCoarse[] = "Грубо";
inline constexpr char kFine[] = "Точно";
inline constexpr char kDigital[] = "В мм";
inline constexpr char kReal[] = "Карта";
inline constexpr char kOrigin[] = "Ноль XY";
inline constexpr char kMax[] = "Макс.XY";
inline constexpr char kMin[] = "Мин. XY";
inline constexpr char kFix[] = "Крепл. №";
inline constexpr char kMousec[] = "Рулим мышью";
inline constexpr char kPosIs[] = "Стоим в точке...";
inline constexpr char kJoysp[] = "Обороты шпинделя";
inline constexpr char kJoyTarget[] = "Цель";
inline constexpr char kJoyHere[] = "Здесь";
inline constexpr char kApply[] = "Применить";
inline constexpr char kUstTitle[] = "Параметры фрезерного станка";
inline constexpr char kSpindelTitle[] = "Параметры шпинделя";
inline constexpr char kSignalsTitle[] = "Полярность сигналов";

// Title files in the settings folder: column 0 of the time grids, row 0 of
// the position grids.
inline constexpr char kTimeFile[] = "time.rus";
inline constexpr char kTime1File[] = "time1.rus";
inline constexpr char kPositionFile[] = "position.rus";
inline constexpr char kHelpFile[] = "HelpR.txt";

// ---- Designed texts that stay as they are ------------------------------------
inline constexpr char kTabHelp[] = "Help";
inline constexpr char kCancel[] = "Не сохранять";
inline constexpr char kReserve1[] = "Подтвердить изменения";
inline constexpr char kLhelp[] = "Подсказка появится при выборе ячеки таблицы";
inline constexpr const char* kLabel14[] = {
    "Управление шпинделем по RS-485",
    "настраивается программой",
    "spindlesetup: она передает",
    "таблицу команд шпинделя сюда.",
};
inline constexpr char kOption[] = "Опции..";
inline constexpr char kPauseTitle[] = "Выполнение программы приостановлено";
inline constexpr char kUp1mmLabel[] = "Временно приподнять фрезу ";
inline constexpr char kResumeLabel[] = "Вернуть фрезу на место\nи продолжить работу";
inline constexpr char kSession[] = "Отложить";
inline constexpr char kSessionLabel[] = "Отложить работу \nи выйти из программы";
inline constexpr char kSession1[] = "Останов";
inline constexpr char kSession1Label[] = "Быстрый выход из программы";
inline constexpr char kCorrTitle[] = "Коррекция координат\n(до 1 мм)";
inline constexpr char kStopSession[] = "Подготовка к останову";
inline constexpr char kSessionQuestion[] = "Работа была приостановлена.\nПродолжить с места останова? ";
inline constexpr char kLoad1[] = "Продолжить";
inline constexpr char kLoad2[] = "Начать новую";
inline constexpr char kRazgon[] = "Разгон шпинделя";
inline constexpr char kFors[] = "Форсаж";
inline constexpr char kForsNorm[] = "Норма = 100";
inline constexpr char kForsHint[] =
    "Используйте форсаж для \nизменения подачи F от \nзаданной в файле G-кода.\nРазгоняйтесь с оторожностью!";
inline constexpr char kSpon[] = "Шпиндель включаю без напоминаний";
inline constexpr char kArrStep1[] = "Путь, мм";
inline constexpr char kArrStep2[] = "Путь";
inline constexpr char kGotoW[] = "Идти в 0 XY";
inline constexpr char kGotoWZ[] = "Поиск 0 Z";
inline constexpr char kMiRight[] = "Правый Х";
inline constexpr char kMiFar[] = "Дальний Y";
inline constexpr char kMiTop[] = "Верхний Z";
inline constexpr char kMLeft[] = "Левый X";
inline constexpr char kMNear[] = "Ближний Y";
inline constexpr char kMBot[] = "Нижний Z";

// ---- Start-up and tab switching -------------------------------------------
inline constexpr char kNoBoard[] = "Не вижу станок\r\nРежим Демо";
inline constexpr char kWheelHint[] = "Используйте колесо мыши для масштабирования.";
inline constexpr char kWorkHint[] = "После старта, остальные вкладки недоступны";
inline constexpr char kHintReal[] =
    "Кликните по карте, чтобы переместить шпиндель. Кнопками слева установите контрольные точки. ";
inline constexpr char kHintFine[] =
    "Нажмите и удерживайте левую кнопку мыши на картинке. Шпиндель будет перемещаться вместе с мышью. ";
inline constexpr char kHintCoarse[] =
    " В графе ПУТЬ отображается планируемое смещения. Клик левой кнопкой мыши переместит шпиндель";
inline constexpr char kHintDigital[] = "Движками слева установите нужное перемещение, движком справа-скорость ";
inline constexpr char kForsBadge[] = "Форсаж ";  // + override + kPercent
inline constexpr char kPercent[] = "%";
// A file the start-up needs cannot be read; %1 is its path.
inline constexpr char kCannotRead[] = "Не удалось прочитать файл \"%1\"";
// The exit could not write these files: kExitNotSaved, then one line per
// file: its path, kExitFileSep and what it held.
inline constexpr char kExitNotSaved[] =
    "При выходе не сохранены файлы (проверьте, что в папку можно записывать и на диске есть место):";
inline constexpr char kExitFileSep[] = " — ";
inline constexpr char kExitPosition[] = "положение станка";
inline constexpr char kExitSession[] = "сеанс: последняя программа, размер окна, форсаж";
// %1: the stop line, which the operator needs to resume the job by hand.
inline constexpr char kExitStopLine[] = "сеанс с отложенной работой, строка останова %1";
inline constexpr char kExitHelp[] = "правки справки";


// ---- Setup tables: apply --------------------------------------------------------------------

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

// ---- Setup tables: files ----------------------------------------------------------------

// A grid's title file: its name + this; its reserve copies: in this folder
// of the settings folder.
inline constexpr char kTitleFileSuffix[] = "R.0";
inline constexpr char kReserveFolder[] = "reserve/";
// + file name.
inline constexpr char kTableCannotRead[] = "Не удалось прочитать файл ";
// kShortFileHead + file name + kShortFileLines + lines found + kShortFileOf +
// rows needed + kShortFileTail.
inline constexpr char kShortFileHead[] = "Файл уставок неполон: ";
inline constexpr char kShortFileLines[] = "\r\nСтрок в файле: ";
inline constexpr char kShortFileOf[] = ", нужно: ";
inline constexpr char kShortFileTail[] = ".\r\nТаблица не загружена, файл не изменён.";
// A table column that cannot be written is told by the shared save's
// message (cnc::SaveErrorText), which names the file and says why.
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

// ---- Loading a program ---------------------------------------------------------
inline constexpr char kFileNotFound[] = "File not found  \r\n";
inline constexpr char kUnknownFormat[] = "Uncnown file format : line ";
inline constexpr char kToolOutOfTable[] = "Номер инструмента при G41/G42 вне 0..1023 : строка ";
inline constexpr char kToolTooLarge[] = "Фреза больше внутреннего угла или дуги : строка ";
inline constexpr char kFilePrefix[] = "Файл ";
inline constexpr char kToolPrompt[] = "Введите диаметр \r\nинструмента № ";
inline constexpr char kDepth[] = "Глубина реза ";
inline constexpr char kLift[] = "Подъем шпинделя ";
inline constexpr char kAboveSetting[] = " больше уставки ";
inline constexpr char kCorrectSettings[] = "Скорректируйте уставки или ноль детали W ! ";
inline constexpr char kMinutes[] = " min";  // after the estimate, and the times of a run
inline constexpr char kCaption[] = "CNC-Morvik  Ver. 1.L_64 | G-code: ";
inline constexpr char kNotANumber[] = "Должно быть число\r\nс десятичной точкой!";

// Labels of the Work tab: a letter and the value (F1200, S12000, M8).
inline constexpr char kFeedPrefix[] = "F";
inline constexpr char kSpindlePrefix[] = "S";
inline constexpr char kCoolantPrefix[] = "M";

// ---- A run ------------------------------------------------------------------------
// kMoveRefusedHead + line number (1-based) + kMoveRefusedTail.
inline constexpr char kMoveRefusedHead[] = "Строка ";
inline constexpr char kMoveRefusedTail[] =
    ": ход не выполним (нет подачи F, нет центра дуги, дуга вне плоскости XY или G10/G52/G53/G92 с координатами), "
    "работа остановлена";

// Start refused before anything moves: %1 the program's lines, %2 the
// megabytes its run needs.
inline constexpr char kRunNoMemory[] =
    "Недостаточно памяти для старта: программе из %1 строк нужно ещё %2 МБ.\r\nСтарт отменён, станок не двигался.";

// ---- M codes of a run -----------------------------------------------------------
inline constexpr char kPumpOn[] = "Включите насос";
inline constexpr char kPumpOff[] = "Выключите насос";
inline constexpr char kSpindleOnCw[] = "Включите шпиндель!\r\nпо часовой ";
inline constexpr char kSpindleOnCcw[] = "Включите шпиндель!\r\nпротив часовой ";
inline constexpr char kSpindleOff[] = "Выключите шпиндель!";
// kSpindleOnCw/Ccw + rpm + kRpm + kHzHead + rpm / 60 + kHzTail.
inline constexpr char kRpm[] = " об/мин";
inline constexpr char kHzHead[] = " (";
inline constexpr char kHzTail[] = "hz)";
inline constexpr char kToolChange[] = "Закрепите фрезу № ";
inline constexpr char kProgramEnd[] = "Программа завершена";  // M2, M30
// M0, M1: %1 the 1-based line; the run goes on when the window is closed.
inline constexpr char kProgramPaused[] = "Программа приостановлена на строке %1.\r\nНажмите Готово, чтобы продолжить.";
inline constexpr char kSpinUp[] = "Разгон шпинделя";
inline constexpr char kRunDown[] = "Останов шпинделя";

// ---- Dialogs ---------------------------------------------------------------------
inline constexpr char kAttention[] = "Внимание!";  // the message and alarm windows
inline constexpr char kReady[] = "Готово";
inline constexpr char kZSearchTitle[] = "Поиск 0 по Z";

// ---- The spindle command table (hidden): its design content -------------------
inline constexpr const char* kSpindleGridTitles[] = {"M-command", "M3 FOR", "M4 REV", "M5 STOP", "SPEED", "Опрос"};
inline constexpr char kSpindleGridEnabled[] = "Разрешено";
inline constexpr char kSpindleGridByte[] = "(hex) Байт ";  // + byte number 1..16

// ---- Designed captions: what the window shows until the built-in captions
// replace them at start, or for good where there is none --------------------
inline constexpr char kDesignTabPrev[] = "G-code";
inline constexpr char kDesignTabWork[] = "Work";
inline constexpr char kDesignTabJoy[] = "Joystick";
inline constexpr char kDesignTabSetup[] = "Setup";
inline constexpr char kDesignTabHidden[] = "TabSheet1";
inline constexpr char kDesignLoad[] = "Load";
inline constexpr char kDesignAnimate[] = "Animate";
inline constexpr char kDesignStop0[] = "Stop";
inline constexpr char kDesignRunTime[] = "Run time";
inline constexpr char kDesignPosition[] = "Position";
inline constexpr char kDesignGo[] = "Go";
inline constexpr char kDesignPause[] = "Pause";
inline constexpr char kCompG40[] = "G40";
inline constexpr char kCompG41[] = "G41";
inline constexpr char kCompG42[] = "G42";
inline constexpr char kIconCw[] = "\xE2\x86\xBB";
inline constexpr char kIconCcw[] = "\xE2\x86\xBA";
inline constexpr char kIconStopped[] = "\xE2\x96\xA0";
inline constexpr char kIconCoolant[] = "\xE2\x89\x88";
inline constexpr char kSpindleLabel0[] = "S0";
inline constexpr char kFeedLabel0[] = "F0";
inline constexpr char kCoolantLabel0[] = "M9";
inline constexpr char kDesignUp1mm[] = "Up 1mm";
inline constexpr char kDesignResume[] = "Resume";
inline constexpr char kOk[] = "OK";
inline constexpr char kZeroMm[] = "0";
inline constexpr char kForsPercent0[] = "100%";
inline constexpr char kCloseOptions[] = "x";
inline constexpr char kDesignWorkingTime[] = "Working time";
inline constexpr char kDesignMousec[] = "Mouse";
inline constexpr char kDesignReal[] = "Map";
inline constexpr char kDesignCoarse[] = "Coarse";
inline constexpr char kDesignFine[] = "Fine";
inline constexpr char kDesignDigital[] = "Digital";
inline constexpr char kDesignJoyHere[] = "Here";
inline constexpr char kDesignJoyTarget[] = "Target";
inline constexpr char kDesignPosIs[] = "Position is...";
inline constexpr char kDesignOrigin[] = "Origin XY";
inline constexpr char kLetterZ[] = "Z";
inline constexpr char kDesignMax[] = "Max XY";
inline constexpr char kDesignMin[] = "Min XY";
inline constexpr char kDesignFix[] = "Fix No";
inline constexpr char kJogXUp[] = "X \xE2\x86\x92";
inline constexpr char kJogXDown[] = "\xE2\x86\x90 X";
inline constexpr char kJogYUp[] = "Y \xE2\x86\x91";
inline constexpr char kJogYDown[] = "Y \xE2\x86\x93";
inline constexpr char kJogZUp[] = "Z \xE2\x86\x91";
inline constexpr char kJogZDown[] = "Z \xE2\x86\x93";
inline constexpr char kJogStop[] = "STOP";
inline constexpr char kJogStepMm0[] = "1";
inline constexpr char kDesignJoysp[] = "Spindle speed";
inline constexpr char kSpindleM3[] = "M3";
inline constexpr char kSpindleM4[] = "M4";
inline constexpr char kSpindleM5[] = "M5";
inline constexpr char kJogSpeed0[] = "1 mm/s";
inline constexpr char kJogFeed0[] = "F60 ";
inline constexpr char kDesignUstTitle[] = "Machine";
inline constexpr char kDesignSpindelTitle[] = "Spindle";
inline constexpr char kDesignSignalsTitle[] = "Signals";
inline constexpr char kPolarityTitle[] = "Active";
inline constexpr char kDesignApply[] = "Apply";
inline constexpr char kDesignReserve[] = "Reserve";
inline constexpr char kDesignSaveRes[] = "Save reserve";
inline constexpr char kDesignLoadRes[] = "Load reserve";
inline constexpr char kStateFile[] = "Fname,NS,Zsens";
inline constexpr char kStateStartSess[] = "StartSess";
inline constexpr char kStateForm[] = "Form H W";
inline constexpr char kStateStartExe[] = "StartExe";
inline constexpr char kLetterX[] = "X";
inline constexpr char kLetterY[] = "Y";
// The pause panel's corrections of X (a Cyrillic Х, as designed), Y and Z.
inline constexpr char kCorrX[] = "Х+";
inline constexpr char kCorrY[] = "Y+";
inline constexpr char kCorrZ[] = "Z+";
// Folders beside the executable.
inline constexpr char kGcodeFolder[] = "gcode/";
inline constexpr char kUstFolder[] = "ust/";
// The tool dialog.
inline constexpr char kToolDialogTitle[] = "G41-42";
inline constexpr char kToolStep[] = "0.01";
// The calculator's title over the diameter field.
inline constexpr char kToolDiameterTitle[] = "Диаметр инструмента, мм";
// ---- Loader refusals of what the run could not cut ---------------------------
// + the 1-based line number: the planner's reason for refusing the line's move.
inline constexpr char kReasonNoFeed[] = "Рабочий ход без подачи (F) : строка ";
inline constexpr char kReasonNoArcCentre[] = "Дуга без центра в плоскости XY (нет I и J, слово R не читается) : строка ";
// + the 1-based line number: a G2/G3 move after G18 or G19.
inline constexpr char kArcOutsideXY[] = "Дуга вне плоскости XY (G18/G19), станок режет дуги только в G17 : строка ";
// %1 the code (10, 52, 53 or 92), %2 the 1-based line: its axis words would
// be cut as a move in the work's coordinates.
inline constexpr char kCoordSystemAxisWords[] =
    "G%1 с координатами не выполняется: станок не ведёт машинных координат и смещений нуля : строка %2";
inline constexpr char kReasonTooManySteps[] = "Перемещение больше, чем вмещают счётчики шагов : строка ";
inline constexpr char kReasonNotFinite[] = "Число вне допустимого диапазона : строка ";
inline constexpr char kReasonNoMotionTables[] = "Уставки станка не допускают движения : строка ";
// A program file the controller cannot hold: %1 its size, %2 the limit (MB).
inline constexpr char kProgramTooLarge[] = "Программа слишком велика: %1 МБ, допустимо не более %2 МБ";
// + percent + "%": the status line during a long load and the run's
// preparation of a long program.
inline constexpr char kLoadProgress[] = "Загрузка программы ";
inline constexpr char kParseProgress[] = "Подготовка программы ";
// + the 1-based line number: X1E-5 would be read as X1.
inline constexpr char kExponentNumber[] = "Число с показателем степени (E или e) : строка ";

// Session restore: the status line names the remembered program.
inline constexpr char kLastFile[] = "Последний файл ";
inline constexpr char kLastFileLine[] = " :line ";

// ---- Preview --------------------------------------------------------------------
inline constexpr char kMarkW[] = "W";
inline constexpr char kMarkC[] = "C";
inline constexpr char kXBelowMin[] = "X < MIN !";
inline constexpr char kYBelowMin[] = "Y < MIN !";
inline constexpr char kXAboveMax[] = "X > MAX !";
inline constexpr char kYAboveMax[] = "Y > MAX !";
inline constexpr char kSeconds[] = " s";  // after the time of one animated block

// ---- End-switch alarm (Form4); its buttons reuse kSession1 ("Останов") and
// kResume ("Продолжим"), its title kAttention.
inline constexpr char kAlarmLeft[] = "Левый";
inline constexpr char kAlarmRight[] = "Правый";
inline constexpr char kAlarmNear[] = "Ближний";
inline constexpr char kAlarmFar[] = "Дальний";
inline constexpr char kAlarmTop[] = "Верхний";
inline constexpr char kAlarmBottom[] = "Нижний";
inline constexpr char kAlarmStopButton[] = "Кнопка СТОП";
inline constexpr char kAlarmSwitch[] = "Сработал концевой датчик!\r\nДля продолжения прокрутите оси\r\nдо отпускания датчика";
inline constexpr char kAlarmFalse[] = "Это ложная сработка";
inline constexpr char kAlarmRollBack[] = "Откат";
// "Продолжим" while an input is still made: + the names of the inputs
// (the check boxes' captions, comma-separated) + kAlarmStillMadeTail.
inline constexpr char kAlarmStillMade[] = "Датчик ещё не отпущен: ";
inline constexpr char kAlarmStillMadeTail[] = ".\r\nПока он нажат, продолжать нельзя: станок пойдёт дальше на датчик.";
// ---- Z-zero search and the hand controls
// The Z-zero dialog's procedure, line by line (line 4 is spelt with a Latin e,
// as the operators have always read it).
inline constexpr const char* kZSearchProcedure[] = {
    "Остановите шпиндель!",
    "Подключите датчик нуля Z в параллель ",
    "к  НР кнопке СТОП.",
    "Проверьте сработку, замкнув на фрeзу.",
    "Прижмите датчик к заготовке под фрезой.",
    "Нажмите Старт.",
    "Шпиндель медленно опустится на 1 мм.",
    "Нажимайте  Старт до касания фрезой датчика.",
    "После сработки датчика нажмите Готово.",
    "Шпиндель приподнимется на 2 мм",
    "и окно закроется.",
};
inline constexpr char kZSensorHeight[] = "Высота датчика ";
inline constexpr char kZStart[] = "   Старт";
inline constexpr char kZPrefix[] = "Z=";  // + Z in mm
inline constexpr char kZSensorNotANumber[] = "Введите высоту Z-Датчика\r\nиспользуя десятичную точку \".\"";
// The jog speed: + mm/s; the feed: kFeedPrefix + mm/min.
inline constexpr char kMmPerS[] = "mm/s";
// ---- Work zero, table limits and FIX points ----------------------------------------
// "Макс. " + axis letter + kLimitOrderMid + axis letter + kLimitOrderTail: a
// table limit from the position that would put the maximum below the minimum.
inline constexpr char kLimitOrderHead[] = "Макс. ";
inline constexpr char kLimitOrderMid[] = " стола не может быть меньше Мин. ";
inline constexpr char kLimitOrderTail[] = ". Таблица не изменена.";
// ---- Mouse joystick and map
// Title of the target column while it shows a relative path (Coarse, Fine):
// the same word as the step label of the arrow panel.
inline constexpr const char* kJoyPath = kArrStep2;
// ---- Button and keyboard jogging ---------------------------------------------
// A coordinate correction of the pause panel beyond 1 mm.
inline constexpr char kBigMove[] = " Большое перемещение!!!";
// The status line when a jog key or Go does nothing because a move is still
// being sent to the board.
inline constexpr char kWaitForMove[] = "Дождитесь окончания перемещения";
// The status line when a tab change is refused: the board still reports a
// move after the jog was stopped, and its counters cannot be rewritten.
inline constexpr char kTabKeptMoving[] = "Станок ещё движется: вкладка не переключена. Повторите, когда он остановится.";
// The status line when a map click was stopped: the board took no packet
// for a second while the jog's packets waited.
inline constexpr char kBoardNotTaking[] = "Станок не принимает перемещение: оно остановлено.";

// ---- USB link --------------------------------------------------------------------
// The status line when the board stops answering: the commands wait and go
// out, the stop first among what follows, once it answers again.
inline constexpr char kBoardSilent[] = "Станок не отвечает: команды будут отправлены, когда он ответит";
// The run's message when the board took part of a block or stayed silent
// past the link's bound: the run was stopped and is not complete.
inline constexpr char kLinkLost[] =
    "Связь со станком нарушена: программа остановлена. Положение инструмента может быть неверным, проверьте его перед продолжением.";
// The status line when a press of the pause panel is dropped because the
// board does not answer.
inline constexpr char kPressDropped[] = "Станок не отвечает: нажатие не выполнено, повторите его, когда станок ответит";
// The exit's last message when the board did not take the stop and the
// spindle's switch-off.
inline constexpr char kExitNotStopped[] =
    "Станок не подтвердил останов и выключение шпинделя. Остановите станок его собственным выключателем.";

}  // namespace cncctl::texts
