#pragma once

#include <QString>
#include <exception>
#include <new>

namespace kw {

// The few top-level handlers that cannot go on show "Код ошибки: ", the failure's number,
// a blank and a two-digit place code, then end the program without saving. The wording is
// Russian in both interface languages.
namespace FailurePlace {
inline constexpr const char* Preview = "01";
inline constexpr const char* GoToFolder = "09";
inline constexpr const char* WindowCreation = "10";
inline constexpr const char* WindowLayout = "11";
}  // namespace FailurePlace

// Failure numbers in the classic runtime's numbering: 7 out of memory, 5 anything else.
inline int FailureNumberOf(const std::exception& failure) {
    return dynamic_cast<const std::bad_alloc*>(&failure) ? 7 : 5;
}

inline QString FailureMessage(int number, const char* place) {
    return QString::fromUtf8("Код ошибки: ") + QString::number(number) + QLatin1Char(' ') +
           QLatin1String(place);
}

}  // namespace kw
