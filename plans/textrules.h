#pragma once

#include <concepts>

#include <QByteArray>
#include <QString>

// The program's text rules, shared by every folder. Texts are shown and sized as GBK byte strings;
// the texts these helpers cut (draw digits, issue numbers, differences) are ASCII, where a
// character is one byte, so they count QString characters (UTF-16 code units).
namespace plans {

// The first n characters of text; the whole text when it is shorter, empty when n <= 0.
QString firstChars(const QString &text, qsizetype n);

// The last n characters of text; the whole text when it is shorter, empty when n <= 0.
QString lastChars(const QString &text, qsizetype n);

// The numeric value of a text. A text that is a plain decimal number (an optional "+" or "-",
// ASCII digits, optionally a "." and more digits, nothing else, not even spaces) has its decimal
// value; every other text, the empty text included, has the value 0. So a single character
// that is not a digit counts as 0.
double numericValue(const QString &text);

// The numeric value truncated toward zero; values beyond the 64-bit range saturate.
qint64 integerValue(const QString &text);

// A number in its shortest decimal form: a leading minus for negative values, no leading zeros,
// no exponent and no fraction for whole numbers (9, never 9.0).
QString decimalText(double value);

template <std::integral Integer> QString decimalText(Integer value)
{
    return QString::number(value);
}

// The text as GBK bytes, the form in which the window shows it and lengths are counted.
QByteArray toGbk(const QString &text);

} // namespace plans
