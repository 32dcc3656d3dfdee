#pragma once

#include <QString>

// The name of the program's default locale ("en_US", "ja_JP") that picks a setting's texts.
// The "C" and "POSIX" locales name no language; they count as "en_US".
QString CurrentLocaleName();
