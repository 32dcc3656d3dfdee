#pragma once

#include <QtGlobal>

#include <ioapi.h>

// Bytes in memory as a read-only, seekable file for minizip's unzip: no copy is made.
struct ZipMemorySource
{
    const uchar* data = nullptr;
    quint64 size = 0;
    quint64 position = 0;
};

// The callbacks that read the source; minizip passes the source itself as the file name to open.
zlib_filefunc64_def ZipMemoryFunctions(ZipMemorySource* source);
