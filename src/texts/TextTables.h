/*
 * Holds the interface's texts as constants in three tables that are reached in two different ways.
 * The caption table and the table by id are positional: the enum value picks the row, less one for
 * captions because UiRow counts from 1, and the language picks the column. The table of named
 * entries instead ties each row to a member of TextEntries, which is filled by walking the rows. A
 * row put into or taken out of the middle of a positional table shifts the texts after it, so the
 * enum must change at the same place.
 */
#pragma once

// Every text the interface shows in more than one language, a column per UiLanguage. The
// lookups of UiTexts.h read them; a new language is one more column in each table.

#include "UiTexts.h"

namespace kw {

// Index 0 is row 1.
inline constexpr LanguageTexts kUiRowTexts[kUiRowCount] = {
    {"Stop", "Остановить"},
    {"Close", "Закрыть"},
    {"Preset", "Предустановки"},
    {"Variable bitrate", "Переменный поток"},
    {"Average bitrate", "Средний поток"},
    {"Constant bitrate", "Постоянный поток"},
    {"Command line", "Командная строка"},
    {"Quality mode", "Качество"},
    {"Average bitrate", "Средний поток"},
    {"Command line", "Командная строка"},
    {"Preset", "Предустановки"},
    {"Quality", "Качество"},
    {"Command line", "Командная строка"},
    {"Default", "Исходные"},
    {"Encode Options", "Параметры сжатия"},
    {"File Name", "Имя файла"},
    {"Status", "Статус"},
    {"File Size", "Исходный"},
    {"Size", "Размер"},
    {"%", "%"},
    {"Encoding time", "Время работы"},
    {"File Name", "Имя файла"},
    {"File Size, KB", "Размер, КБ"},
    {"Duration", "Время"},
    {"Bitrate, kbps", "Поток, Кб/с"},
    {"Sampling, Hz", "Частота, Гц"},
    {"Channel", "Каналы"},
    {"Compress ratio", "Сжатие:"},
    {"Compress ratio", "Сжатие:"},
    {"Insane", "Самое сильное"},
    {"Extra High", "Очень сильное"},
    {"High", "Сильное"},
    {"Normal", "Нормальное"},
    {"Fast", "Быстрое"},
    {"High", "Сильное"},
    {"Normal", "Нормальное"},
    {"Fast", "Быстрое"},
    {"Quality", "Лучше звук"},
    {"File size", "Меньше файл"},
    // The Russian "Speed" captions begin with a Latin capital C, as they always have.
    {"Speed", "C\u043A\u043E\u0440\u043E\u0441\u0442\u044C"},
    {"File size", "Сжатие"},
    {"Speed", "C\u043A\u043E\u0440\u043E\u0441\u0442\u044C"},
    {"File size", "Сжатие"},
    {"Nothing to config", "Нет параметров для настройки"},
    {"All files", "Все файлы"},
    {"Lossless", "Сжатые"},
    {"Help", "Справка"},
    {"English", "Русский"},
    {"Help", "Справка"},
    {"Selected:", "Выделено файлов:"},
    {"Size:", "Размер файлов:"},
    {"Average Wav File Size:", "Прогноз - Размер Wav:"},
    {"Average Mp3 File Size:", "Прогноз - Размер Mp3:"},
    {"Average Ogg File Size:", "Прогноз - Размер Ogg:"},
    {"Average Mpc File Size:", "Прогноз - Размер Mpc:"},
};

// Joins a member of TextEntries with its texts, so the order of the rows carries no meaning and a
// row can be moved freely. TextEntries::of assigns the rows in turn: with two rows for one member
// the later would win, and the compiler would not object.
struct EntryTexts {
    // A pointer to member, not to a string: it says which field to fill and needs an object to act
    // on. With &TextEntries::TxtJobDone here, e.*row.entry is e.TxtJobDone.
    QString TextEntries::*entry;
    // Indexed by UiLanguage: for TxtJobDone, column 0 is "Done" and column 1 "Готово". A text
    // beyond the number of languages does not compile, but an omitted last one does and leaves a
    // null pointer.
    LanguageTexts texts;
};

// Blanks at the ends of these texts count, since the panels are built by plain joining and taken
// apart by length. TakePanelValues cuts a fixed number of characters for the unit, whatever the
// language: " MB" and " МБ" are 3 each, 5 with the two blanks RebuildPanels adds, and " kbps  "
// and " Кб/с  " are 7 each. A unit of another length needs kSuffixLength changed with it, and one
// length must fit both languages.
inline constexpr EntryTexts kEntryTexts[] = {
    {&TextEntries::TxtJobInProgress, {"In Progress", "Кодируется"}},
    {&TextEntries::TxtJobDone, {"Done", "Готово"}},
    {&TextEntries::TxtJobBreak, {"Break", "Прервано"}},
    {&TextEntries::TxtJobReadOnly, {"Read only", "Только чтение"}},
    {&TextEntries::TxtJobError, {"Error", "Ошибка"}},
    {&TextEntries::TxtFinished, {"Finished ", "Выполнено "}},
    {&TextEntries::TxtOf, {" of ", " из "}},
    {&TextEntries::TxtPanelCpu, {"CPU: ", "Процессоров: "}},
    {&TextEntries::TxtPanelFreeDisk, {"Free Disk Space: ", "Свободно: "}},
    {&TextEntries::TxtPanelFiles, {"Files: ", "Файлов: "}},
    {&TextEntries::TxtPanelSize, {"Size: ", "Размер: "}},
    {&TextEntries::TxtUnitMb, {" MB", " МБ"}},
    {&TextEntries::TxtPanelDuration, {"Duration: ", "Время: "}},
    {&TextEntries::TxtPanelAvgBitrate, {"Average bitrate: ", "Поток: "}},
    {&TextEntries::TxtUnitKb, {" KB", " КБ"}},
    {&TextEntries::TxtUnitKbps, {" kbps  ", " Кб/с  "}},
    {&TextEntries::TxtDriveNotReady,
     {"Drive is not ready, change another drive", "Диск недоступен, выберите другой диск"}},
    {&TextEntries::TxtRestoreDefaults,
     {"Restore default codec settings?", "Восстановить настройки кодеков по умолчанию?"}},
    {&TextEntries::TxtJobExitCode,
     {"The coder ended with exit code %1", "Кодер завершился с кодом %1"}},
    {&TextEntries::TxtJobSignal,
     {"The coder was ended by signal %1", "Кодер остановлен сигналом %1"}},
    {&TextEntries::TxtJobReplacesFile,
     {"Replaces an existing file, which goes to the trash",
      "Заменяет существующий файл, он будет перемещён в корзину"}},
    {&TextEntries::TxtJobNotTrashed,
     {"The existing file could not be moved to the trash, so it was left as it is",
      "Существующий файл не удалось переместить в корзину, он оставлен как есть"}},
    {&TextEntries::TxtNoteToTrashOne,
     {"%1 existing file goes to the trash", "Существующих файлов, перемещаемых в корзину: %1"}},
    {&TextEntries::TxtNoteToTrashMany,
     {"%1 existing files go to the trash", "Существующих файлов, перемещаемых в корзину: %1"}},
    {&TextEntries::TxtNoteLeftOutOne, {"%1 file left out: %2", "Пропущено файлов: %1 (%2)"}},
    {&TextEntries::TxtNoteLeftOutMany, {"%1 files left out: %2", "Пропущено файлов: %1 (%2)"}},
    {&TextEntries::TxtLeftOutMpcRate, {"Musepack needs 44100 Hz", "для Musepack нужно 44100 Гц"}},
    {&TextEntries::TxtLeftOutCbrRate,
     {"a constant bitrate above 160 kbps needs 32000 Hz or more",
      "для постоянного потока выше 160 Кб/с нужно не меньше 32000 Гц"}},
};

// In TextId order.
inline constexpr LanguageTexts kIdTexts[kTextIdCount] = {
    {"Kestrelwave: batch finished", "Kestrelwave: преобразование завершено"},
    {"%1 converted, %2 failed", "Готово: %1, с ошибкой: %2"},
    {", %1 not started", ", не начато: %1"},
    {"Not available: the codec folder has no %1 encoder",
     "Недоступно: в папке codec нет кодера %1"},
    {"Not available: the %1 coder on this system can only decode",
     "Недоступно: кодер %1 в этой системе умеет только декодировать"},
    {"Play", "Воспроизвести"},
    {"Stop", "Стоп"},
    {"Previous", "Предыдущий"},
    {"Next", "Следующий"},
    {"Kestrelwave Help", "Kestrelwave: справка"},
    {"english", "russian"},
};

}  // namespace kw
