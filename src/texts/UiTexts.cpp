#include "UiTexts.h"

namespace kw {

namespace {
struct RowTexts {
    const char* english;
    const char* russian;
};

// Index 0 is row 1.
constexpr RowTexts kRows[kUiRowCount] = {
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
}  // namespace

QString UiText(UiLanguage language, UiRow row) {
    const RowTexts& texts = kRows[static_cast<int>(row) - 1];
    return QString::fromUtf8(language == UiLanguage::English ? texts.english : texts.russian);
}

QStringList UiTextRange(UiLanguage language, UiRow first, UiRow last) {
    QStringList texts;
    for (int row = static_cast<int>(first); row <= static_cast<int>(last); ++row) {
        texts << UiText(language, static_cast<UiRow>(row));
    }
    return texts;
}

TextEntries TextEntries::of(UiLanguage language) {
    const bool en = language == UiLanguage::English;
    const auto t = [en](const char* english, const char* russian) {
        return QString::fromUtf8(en ? english : russian);
    };
    TextEntries e;
    e.TxtJobInProgress = t("In Progress", "Кодируется");
    e.TxtJobDone = t("Done", "Готово");
    e.TxtJobBreak = t("Break", "Прервано");
    e.TxtJobReadOnly = t("Read only", "Только чтение");
    e.TxtJobError = t("Error", "Ошибка");
    e.TxtFinished = t("Finished ", "Выполнено ");
    e.TxtOf = t(" of ", " из ");
    e.TxtPanelCpu = t("CPU: ", "Процессоров: ");
    e.TxtPanelFreeDisk = t("Free Disk Space: ", "Свободно: ");
    e.TxtPanelFiles = t("Files: ", "Файлов: ");
    e.TxtPanelSize = t("Size: ", "Размер: ");
    e.TxtUnitMb = t(" MB", " МБ");
    e.TxtPanelDuration = t("Duration: ", "Время: ");
    e.TxtPanelAvgBitrate = t("Average bitrate: ", "Поток: ");
    e.TxtUnitKb = t(" KB", " КБ");
    e.TxtUnitKbps = t(" kbps  ", " Кб/с  ");
    e.TxtDriveNotReady =
        t("Drive is not ready, change another drive", "Диск недоступен, выберите другой диск");
    e.TxtRestoreDefaults =
        t("Restore default codec settings?", "Восстановить настройки кодеков по умолчанию?");
    e.TxtJobExitCode = t("The coder ended with exit code %1", "Кодер завершился с кодом %1");
    e.TxtJobSignal = t("The coder was ended by signal %1", "Кодер остановлен сигналом %1");
    e.TxtJobReplacesFile = t("Replaces an existing file, which goes to the trash",
                             "Заменяет существующий файл, он будет перемещён в корзину");
    e.TxtJobNotTrashed =
        t("The existing file could not be moved to the trash, so it was left as it is",
          "Существующий файл не удалось переместить в корзину, он оставлен как есть");
    e.TxtNoteToTrashOne =
        t("%1 existing file goes to the trash", "Существующих файлов, перемещаемых в корзину: %1");
    e.TxtNoteToTrashMany =
        t("%1 existing files go to the trash", "Существующих файлов, перемещаемых в корзину: %1");
    e.TxtNoteLeftOutOne = t("%1 file left out: %2", "Пропущено файлов: %1 (%2)");
    e.TxtNoteLeftOutMany = t("%1 files left out: %2", "Пропущено файлов: %1 (%2)");
    e.TxtLeftOutMpcRate = t("Musepack needs 44100 Hz", "для Musepack нужно 44100 Гц");
    e.TxtLeftOutCbrRate = t("a constant bitrate above 160 kbps needs 32000 Hz or more",
                            "для постоянного потока выше 160 Кб/с нужно не меньше 32000 Гц");
    return e;
}

namespace {
std::array<const QString*, 6> prefixesOf(const TextEntries& t) {
    return {&t.TxtPanelCpu,  &t.TxtPanelFreeDisk, &t.TxtPanelFiles,
            &t.TxtPanelSize, &t.TxtPanelDuration, &t.TxtPanelAvgBitrate};
}
// Characters of unit and blanks that follow the value, by panel (panels 2, 4 and 6).
constexpr std::array<int, 6> kSuffixLength = {0, 5, 0, 5, 0, 7};
}  // namespace

StatusPanelTexts TakePanelValues(const StatusPanelTexts& panels, const TextEntries& current) {
    StatusPanelTexts values;
    const auto prefixes = prefixesOf(current);
    for (int i = 0; i < 6; ++i) {
        QString rest = panels[i].mid(prefixes[i]->size());
        if (rest.size() >= kSuffixLength[i]) rest.chop(kSuffixLength[i]);
        values[i] = rest;
    }
    return values;
}

StatusPanelTexts RebuildPanels(const StatusPanelTexts& values, const TextEntries& next) {
    const QString twoBlanks = QStringLiteral("  ");
    return {next.TxtPanelCpu + values[0],
            next.TxtPanelFreeDisk + values[1] + next.TxtUnitMb + twoBlanks,
            next.TxtPanelFiles + values[2],
            next.TxtPanelSize + values[3] + next.TxtUnitMb + twoBlanks,
            next.TxtPanelDuration + values[4],
            next.TxtPanelAvgBitrate + values[5] + next.TxtUnitKbps};
}

}  // namespace kw
