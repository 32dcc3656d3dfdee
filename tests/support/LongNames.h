#pragma once

#include <QString>

#include <vector>

namespace velarix::test {

// A name of exactly that many bytes in UTF-8: the letter as often as it fits before the suffix,
// filled up with "a".
QString NameOfBytes(const QString& letter, qsizetype bytes, const QString& suffix);

// The names of the tests of long names, each ending in the suffix: 234 bytes (the longest whose
// hidden new file beside it fitted whole), 235 and 255 (the longest a folder takes), in ASCII,
// Cyrillic (two bytes a letter) and Chinese (three) letters.
std::vector<QString> LongNames(const QString& suffix);

// A Cyrillic and a Chinese letter.
QString CyrillicLetter();
QString ChineseLetter();

} // namespace velarix::test
