#include "CodePage.h"

namespace kw {

const QList<CodePage>& CodePages() {
    // Every name uchardet can give that both systems read; those it cannot (ISO-8859-10 and
    // -16, EUC-TW, VISCII) are left to the fallback.
    static const QList<CodePage> codings = {
        {"WINDOWS-1250", 1250},  {"WINDOWS-1251", 1251},
        {"WINDOWS-1252", 1252},  {"WINDOWS-1253", 1253},
        {"WINDOWS-1254", 1254},  {"WINDOWS-1255", 1255},
        {"WINDOWS-1256", 1256},  {"WINDOWS-1257", 1257},
        {"WINDOWS-1258", 1258},  {"KOI8-R", 20866},
        {"KOI8-U", 21866},       {"IBM866", 866},
        {"IBM852", 852},         {"IBM855", 855},
        {"MAC-CYRILLIC", 10007}, {"MAC-CENTRALEUROPE", 10029},
        {"ISO-8859-1", 28591},   {"ISO-8859-2", 28592},
        {"ISO-8859-3", 28593},   {"ISO-8859-4", 28594},
        {"ISO-8859-5", 28595},   {"ISO-8859-6", 28596},
        {"ISO-8859-7", 28597},   {"ISO-8859-8", 28598},
        {"ISO-8859-9", 28599},   {"ISO-8859-13", 28603},
        {"ISO-8859-15", 28605},  {"TIS-620", 874},
        {"SHIFT_JIS", 932},      {"EUC-JP", 20932},
        {"ISO-2022-JP", 50220},  {"GB18030", 54936},
        {"BIG5", 950},           {"EUC-KR", 949},
    };
    return codings;
}

const CodePage* CodePageNamed(QByteArrayView name) {
    for (const CodePage& coding : CodePages()) {
        if (QByteArrayView(coding.name).compare(name, Qt::CaseInsensitive) == 0) return &coding;
    }
    return nullptr;
}

}  // namespace kw
