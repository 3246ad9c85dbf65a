// The reader of kestrelwave.ini on arbitrary bytes. Whatever it read is written and read back
// as the same values, and a typed accessor gives a value in its range or the fallback.
#include <cstdlib>

#include "FuzzFile.h"
#include "codecsettings/ProgramSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kw::fuzz::FuzzFile input("kestrelwave.ini");
    static const kw::fuzz::FuzzFile output("written.ini");
    input.write(data, size);
    const kw::ProgramSettings read = kw::ProgramSettings::Read(input.path());
    if (!read.write(output.path())) std::abort();
    if (!(kw::ProgramSettings::Read(output.path()) == read)) std::abort();
    const int number = read.number(QStringLiteral("toolbar"), QStringLiteral("filter"), -7, 0, 9);
    if (number != -7 && (number < 0 || number > 9)) std::abort();
    return 0;
}
