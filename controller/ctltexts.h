// Texts the controller's main window shows, byte for byte (UTF-8): the
// built-in captions that replace the designed English ones at start, the
// designed texts that stay, and the start-up and tab-switch messages.
// Other units of the controller add their own texts below their heading.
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
inline constexpr char kForsBadge[] = "Форсаж ";  // + override + "%"
// A file the start-up needs cannot be read; %1 is its path.
inline constexpr char kCannotRead[] = "Не удалось прочитать файл \"%1\"";
// A file the exit saves cannot be written; %1 is its path, %2 the reason.
inline constexpr char kCannotWrite[] = "Не удалось записать файл \"%1\":\n%2";

// ---- Loader refusals of what the run could not cut ---------------------------
// + the 1-based line number: the planner's reason for refusing the line's move.
inline constexpr char kReasonNoFeed[] = "Feed move without a feed (F) : line ";
inline constexpr char kReasonNoArcCentre[] = "Arc without a centre in the XY plane (R word or G18/G19 plane) : line ";
inline constexpr char kReasonTooManySteps[] = "Move longer than the step counters hold : line ";
inline constexpr char kReasonNotFinite[] = "Number out of range : line ";
inline constexpr char kReasonNoMotionTables[] = "Machine settings allow no motion : line ";
// A program file the controller cannot hold: %1 its size, %2 the limit (MB).
inline constexpr char kProgramTooLarge[] = "Program too large: %1 MB, the controller holds up to %2 MB";
// + percent + "%": the status line during a long load and the run's
// preparation of a long program.
inline constexpr char kLoadProgress[] = "Загрузка программы ";
inline constexpr char kParseProgress[] = "Подготовка программы ";
// + the 1-based line number: X1E-5 would be read as X1.
inline constexpr char kExponentNumber[] = "Number written with an exponent : line ";

}  // namespace cncctl::texts
