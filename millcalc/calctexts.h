// Every text the cutting-data calculator shows or stores, byte for byte
// (UTF-8), trailing blanks included.
#pragma once

namespace millcalc::texts {

inline constexpr char kCaption[] = "Morvik-Rira Расчет параметров фрезерования";

// Input grid: labels and designed initial values, rows 0 to 5.
inline constexpr const char* kSg1Labels[] = {
    "Материал",           "Диаметр фрезы,мм",        "Число заходов фрезы",
    "Скорость резания, м/мин", "Подача на зуб,мм", "Снимать за проход,мм"};
inline constexpr const char* kSg1Initial[] = {"Фторопласт", "2", "2", "25", "0.03", "1"};
// Result grid, rows 0 to 3.
inline constexpr const char* kSg2Labels[] = {"Оборотов в минуту", "Оборотов в секунду",
                                             "Горизонтальная подача,мм/мин",
                                             "Вертикальная подача,мм/мин"};
inline constexpr const char* kSg2Initial[] = {"3", "4", "300", "0.15"};

inline constexpr char kLabel1[] = "Примечание";
inline constexpr char kL1Initial[] = "<-Ввод данных";
inline constexpr char kBitBtn3[] = "Таблица";
inline constexpr char kBitBtn3Hint[] = "Показать\nбазу данных";
inline constexpr char kBitBtn4Hint[] = "Изменить запись\nв базе данных";
inline constexpr char kBAddHint[] = "Новая запись\nв базе данных";
inline constexpr char kSpeedButton1Hint[] = "Фильтр";
inline constexpr char kBitBtn5[] = "Скрыть";

// One-line messages for a value that is not a number (and, in the same
// words, for one the formulas cannot divide by).
inline constexpr char kBadDiameter[] = "Неверный ввод диаметра";
inline constexpr char kBadFlutes[] = "Неверный ввод числа заходов";
inline constexpr char kBadSpeed[] = "Неверный ввод скорости";
inline constexpr char kBadToothFeed[] = "Неверный ввод подачи на зуб";
inline constexpr char kBadRpm[] = "Неверный ввод обор/мин";
inline constexpr char kBadRevPerSec[] = "Неверный ввод числа частоты";
inline constexpr char kBadHorizFeed[] = "Неверный ввод горизонтальной подачи";
inline constexpr char kBadVertFeed[] = "Неверный ввод вертикальной подачи ";
// A depth per pass that is no number, met only in a stored row.
inline constexpr char kBadDepth[] = "Неверный ввод глубины прохода";

// The table file beside the executable.
inline constexpr char kTableName[] = "rira.db";

// Message boxes of the table. %1 is the file, %2 the reason or field.
inline constexpr char kTableUnreadable[] =
    "Файл таблицы %1 не является таблицей dBase (%2). Файл не изменён; записи в таблицу не "
    "сохраняются.";
inline constexpr char kTableNotOpen[] = "Таблица не открыта; запись не сохранена.";
inline constexpr char kTableSaveFailed[] = "Не удалось записать таблицу %1: %2. Таблица не изменена.";
inline constexpr char kTableMissingField[] = "В таблице нет поля %1; запись не сохранена.";
inline constexpr char kFilterBad[] = "Неверное выражение фильтра: %1";
inline constexpr char kConfirmDelete[] = "Удалить запись?";

// Reasons for kTableUnreadable.
inline constexpr char kWhyTooShort[] = "файл короче заголовка";
inline constexpr char kWhyVersion[] = "неизвестная версия формата";
inline constexpr char kWhyHeader[] = "повреждён заголовок";
inline constexpr char kWhyTruncated[] = "файл обрезан: записей меньше, чем указано в заголовке";
inline constexpr char kWhyRecordFlag[] = "повреждена запись";
inline constexpr char kWhyRead[] = "файл не читается";

// The reference picture of starting cutting data behind the table panel.
inline constexpr char kRefTitle[] = "Справочные режимы резания";
inline constexpr char kRefMaterial[] = "Материал";
inline constexpr char kRefSpeed[] = "V, м/мин";
inline constexpr char kRefFeed[] = "fz, мм, при диаметре фрезы, мм";
inline constexpr char kRefNote[] =
    "Исходные значения для твердосплавных концевых фрез; на лёгком станке их следует снизить.";

}  // namespace millcalc::texts
