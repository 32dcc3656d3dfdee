/*
 * Turns a ZIP reader result code into a short English text for messages. The code 1 is first
 * replaced by the result of the reader's last operation, so after a failed OpenZipFromMemory the
 * text for 1 is "Couldn't create/open file". A code with no case gets a general text instead of
 * failing.
 */
#include "installer/ZipResultText.h"

#include "installer/ZipArchive.h"

QString ZipResultText(int code)
{
    // No case below uses 1, so it can serve as this marker.
    if (code == 1)
        code = LastZipResult();
    switch (code) {
    case 0:
        return QStringLiteral("Success");
    case 0x100:
        return QStringLiteral("Culdn't duplicate handle");
    case 0x200:
        return QStringLiteral("Couldn't create/open file");
    case 0x300:
        return QStringLiteral("Failed to allocate memory");
    case 0x400:
        return QStringLiteral("Error writing to file");
    case 0x500:
        return QStringLiteral("File not found in the zipfile");
    case 0x600:
        return QStringLiteral("Still more data to unzip");
    case 0x700:
        return QStringLiteral("Zipfile is corrupt or not a zipfile");
    case 0x800:
        return QStringLiteral("Error reading file");
    case 0x1000:
        return QStringLiteral("Correct password required");
    case 0x10000:
        return QStringLiteral("Caller: faulty arguments");
    case 0x20000:
        return QStringLiteral("Caller: can only get memory of a memory zipfile");
    case 0x30000:
        return QStringLiteral("Caller: not enough space allocated for memory zipfile");
    case 0x40000:
        return QStringLiteral("Caller: there was a previous error");
    case 0x50000:
        return QStringLiteral("Caller: additions to the zip have already been ended");
    case 0x60000:
        return QStringLiteral("Zip-bug: the anticipated size turned out wrong");
    case 0x70000:
        return QStringLiteral("Caller: the file had already been partially unzipped");
    case 0x80000:
        return QStringLiteral("Caller: mixing creation and opening of zip");
    case 0x1000000:
        return QStringLiteral("Zip-bug: internal initialisation not completed");
    case 0x2000000:
        return QStringLiteral("Zip-bug: trying to seek the unseekable");
    case 0x4000000:
        return QStringLiteral("Zip-bug: tried to change mind, but not allowed");
    case 0x5000000:
        return QStringLiteral("Zip-bug: an internal error during flation");
    // Any code not listed above falls through to here.
    default:
        return QStringLiteral("unknown zip result code");
    }
}
