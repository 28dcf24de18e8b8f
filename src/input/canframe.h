#pragma once

#include <QString>

#include <optional>

namespace velmo::canframe {

// Frame lines look like "t1D62E000": "t", three identifier digits, one length
// digit, then two upper-case hexadecimal digits per data byte. Readers never
// look past the end of the text: a short or malformed line gives no value.

// The two characters of data byte n (from 0), or nothing when the line is too short.
std::optional<QString> byteText(const QString &line, int n);
// Data byte n as a number; nothing when missing or not two hexadecimal digits.
std::optional<int> dataByte(const QString &line, int n);
// The car's signed 16-bit form: one's complement, so FF FF reads as 0.
int signed16(int low, int high);
// A whole number typed into a settings field; nothing when it is not one.
std::optional<int> wholeNumber(const QString &text);
// Recognition helpers: an empty recognition text matches nothing.
bool equalsText(const QString &line, const QString &text);
bool startsWithText(const QString &line, const QString &text);
bool containsText(const QString &line, const QString &text);
// Two hexadecimal digits as eight binary digits ("81" -> "10000001").
QString bitsOf(const QString &twoHexDigits);
// One whole data frame text the adapter sends as it is: "t" and three or "T"
// and eight identifier digits, a length digit 0 to 8, then exactly two
// digits per byte; hexadecimal in either case, nothing before or after.
// Anything else ("C", "S8", a short frame) would command the adapter.
bool isFrameText(const QString &text);

} // namespace velmo::canframe
