#pragma once

#include <QString>

// The text of a ZIP reader result code; the code 1 stands for the last result.
QString ZipResultText(int code);
