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
// A typed speed or feed that even 5 decimals of V or Fz cannot hold.
inline constexpr char kCutSpeedTooFine[] = "Скорость резания получается меньше 0.00001 м/мин; значения не изменены";
inline constexpr char kToothFeedTooFine[] = "Подача на зуб получается меньше 0.00001 мм; значения не изменены";
// A depth per pass that is no number, met only in a stored row.
inline constexpr char kBadDepth[] = "Неверный ввод глубины прохода";

// The table file beside the executable.
inline constexpr char kTableName[] = "rira.db";

// Message boxes of the table. %1 is the file, %2 the reason or field.
inline constexpr char kTableUnreadable[] =
    "Файл таблицы %1 не является таблицей dBase (%2). Файл не изменён; записи в таблицу не "
    "сохраняются.";
inline constexpr char kTableNotOpen[] = "Таблица не открыта; запись не сохранена.";
inline constexpr char kTableReadOnly[] =
    "Файл таблицы %1 повреждён (%2). Таблица открыта только для чтения: записи в неё не "
    "сохраняются, файл не изменяется.";
// %1 the file, %2 the code page's name.
inline constexpr char kTableForeignCodePage[] =
    "Файл таблицы %1 записан в кодировке %2, которую программа не умеет записывать. Таблица "
    "открыта только для чтения: записи в неё не сохраняются, файл не изменяется.";
inline constexpr char kTableReadOnlyNotSaved[] = "Таблица открыта только для чтения; запись не сохранена.";
inline constexpr char kTableNotLocked[] =
    "Таблицу %1 не удалось заблокировать для записи (%2); запись не сохранена.";
inline constexpr char kRowGone[] = "Запись удалена в другом окне; изменение не сохранено.";
// %1 the field's label, %2 how many characters it kept, %3 the stored text.
inline constexpr char kFieldShortened[] =
    "Поле \"%1\" не помещается в таблицу и сохранено сокращённым до %2 знаков: \"%3\"";
// %1 the field's label, %2 the table's code page, %3 the stored text.
inline constexpr char kFieldReplaced[] =
    "В поле \"%1\" есть знаки, которых нет в кодировке таблицы %2; они сохранены как \"?\": \"%3\"";
// %1 the shared save's message, which names the file and says why.
inline constexpr char kTableSaveFailed[] = "%1 Таблица не изменена.";
inline constexpr char kTableMissingField[] = "В таблице нет поля %1; запись не сохранена.";
inline constexpr char kFilterBad[] = "Неверное выражение фильтра: %1";
inline constexpr char kConfirmDelete[] = "Удалить запись?";

// Reasons for kTableUnreadable.
inline constexpr char kWhyTooShort[] = "файл короче заголовка";
inline constexpr char kWhyVersion[] = "неизвестная версия формата";
inline constexpr char kWhyHeader[] = "повреждён заголовок";
inline constexpr char kWhyTruncated[] = "файл обрезан внутри заголовка";
inline constexpr char kWhyRecordFlag[] = "повреждена запись";
inline constexpr char kWhyRead[] = "файл не читается";
// Reasons for kTableReadOnly; %1 the header's count, %2 the whole records.
inline constexpr char kWhyUndercount[] = "в заголовке записей %1, а в файле %2";
inline constexpr char kWhyOvercount[] = "в заголовке записей %1, а целых в файле только %2";
inline constexpr char kWhyPartialRecord[] = "последняя запись обрезана";

// The reference picture of starting cutting data behind the table panel.
inline constexpr char kRefTitle[] = "Справочные режимы резания";
inline constexpr char kRefMaterial[] = "Материал";
inline constexpr char kRefSpeed[] = "V, м/мин";
inline constexpr char kRefFeed[] = "fz, мм, при диаметре фрезы, мм";
inline constexpr char kRefNote[] =
    "Исходные значения для твердосплавных концевых фрез; на лёгком станке их следует снизить.";

}  // namespace millcalc::texts
