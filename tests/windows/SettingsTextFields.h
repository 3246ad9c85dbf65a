#pragma once

#include <QByteArray>
#include <algorithm>

#include "codecsettings/SettingsRecord.h"

namespace kw::test {

// A text field holding `bytes`, filled up with spaces as the record keeps it.
inline SettingsRecord::Text FieldOf(const QByteArray& bytes) {
    SettingsRecord::Text field;
    field.fill(' ');
    std::copy(bytes.begin(), bytes.end(), field.begin());
    return field;
}

// The bytes of a text field without its filling.
inline QByteArray BytesOf(const SettingsRecord::Text& field) {
    QByteArray bytes(field.data(), field.size());
    while (bytes.endsWith(' ')) bytes.chop(1);
    return bytes;
}

}  // namespace kw::test
