// Every text the spindle command-set editor shows, byte for byte (UTF-8).
// Some Russian words begin with a Latin letter ("Mножитель", "Eсли"): the
// editor has always shown them that way.
#pragma once

namespace spindlesetup::texts {

// Window.
inline constexpr char kCaptionStart[] = "Form11";
inline constexpr char kCaptionConnected[] = "Настройка MODBUS";
inline constexpr char kLabel1[] = "Кодовые посылки для  команд управления шпинделем";
inline constexpr char kLabel6[] = "Модель шпинделя";
inline constexpr char kNoModel[] = "Шпиндель не загружен";
inline constexpr char kChoose[] = "Выбрать";
inline constexpr char kSaveAs[] = "Сохранить как";
inline constexpr char kSent[] = "Отправлено";
inline constexpr char kReceived[] = "Получено";
inline constexpr char kRunCommand[] = "Выполнить команду";
inline constexpr char kM3[] = "M3";
inline constexpr char kM4[] = "M4";
inline constexpr char kM5[] = "M5";
inline constexpr char kSpeed[] = "Speed";
inline constexpr char kHz[] = "Гц";
inline constexpr char kRpmSuffix[] = " об/мин";
inline constexpr char kPoll[] = "Опрос";
inline constexpr char kDone[] = "Готово =>";
inline constexpr char kHandOver[] = "Использовать эту модель в программе управления станком";
inline constexpr char kDialogFilter[] = "Spin param (*.sp)";
inline constexpr char kDefaultSuffix[] = "sp";

// Files.
inline constexpr char kModbusFolder[] = "modbus";
inline constexpr char kUstFolder[] = "ust";
inline constexpr char kModelFile[] = "mySpindel.sp";

// The grid as the window first shows it.
inline constexpr const char* kColumnTitles[] = {"M-command", "M3 FOR", "M4 REV", "M5 STOP", "SPEED", "Опрос"};
inline constexpr char kRowEnabled[] = "Разрешено";
inline constexpr char kRowBytePrefix[] = "(hex) Байт ";
inline constexpr const char* kExampleM3[] = {"1", "3A", "1", "3", "1", "3", "CRCL", "CRCH"};
inline constexpr const char* kCommandPickList[] = {"CRCL", "CRCH"};
inline constexpr const char* kSpeedPickList[] = {"S0 (Low)", "S1", "S2", "S3 (Hight)", "CRCL", "CRCH"};

// Hints for the selected cell.
inline constexpr char kHintMultiplier[] = "Mножитель. Если 100 то 50,00Гц передается как 5000";
inline constexpr char kHintEnable[] = "Eсли 0, то команда не будет отправляться по RS485";
inline constexpr char kHintAddress[] = "Адрес на RS485 - запишите в ячейку инвертора";
inline constexpr char kHintCommand[] = "Команда - см. мануал на инвертор";
inline constexpr char kHintDataSize[] = "Размер блока данных в байтах-см. мануал на инвертор";
inline constexpr char kHintEmpty[] = "Не посылается";
inline constexpr char kHintCrcHigh[] = "Старший байт КС по правилам MODBUS";
inline constexpr char kHintCrcLow[] = "Младший байт КС по правилам MODBUS";
inline constexpr char kHintSpeed[] = "Частота = (S0 +S1*256 *S2*65536 )/множитель";
inline constexpr char kHintDataByte[] = "Байт данных";
inline constexpr char kHintDataByteBits[] = "Байт данных bin= ";

// Messages.
inline constexpr char kMsgNotConnected[] = "Плата не подключена";
inline constexpr char kMsgHandedOver[] = "Файл mySpindel.sp сохранен в /ust";
// A failed save is worded by the shared save (cnc::SaveErrorText), which
// names the file. When "Сохранить как" wrote the chosen file (%1) but not
// the working copy, this comes first.
inline constexpr char kMsgModelSavedTo[] = "Модель сохранена в файл %1.\r\n";
// A frame that cannot go out as the drive must receive it; the column and
// row numbers are the grid's, as in the messages of bad cells.
inline constexpr char kMsgEmptyCell[] = "Пустая ячейка в строке ";
inline constexpr char kMsgInColumn[] = " в столбце ";
inline constexpr char kMsgFrameEmpty[] = "Кадр пуст и не будет отправлен";
inline constexpr char kMsgFrameTooShort[] = "В кадре из одного байта нет места для КС, кадр не будет отправлен";
inline constexpr char kMsgNoMark[] = "Нет метки ";
inline constexpr char kMsgInRows[] = " в строках 2..";
inline constexpr char kMsgFrameNoCrc[] = "Кадр без КС не будет отправлен";
inline constexpr char kMsgSpeedPrefix[] = "Скорость ";
inline constexpr char kMsgSpeedOverflow[] =
    " не помещается в байты S0..S3, отмеченные в столбце 4";
inline constexpr char kMsgNotSent[] = "Кадр не будет отправлен";
inline constexpr char kLineBreak[] = "\r\n";

}  // namespace spindlesetup::texts
