#pragma once

#include <QString>

#include <tiffio.h>

#include <cstdint>
#include <vector>

// An open libtiff handle, on a file or on bytes in memory, whose errors are collected instead of
// printed. tif is null when opening failed.
class TiffHandle
{
public:
    TiffHandle(const QString& path, const char* mode);
    // Reads or writes bytes ("r" or "w"); written data grows it. bytes must outlive the handle.
    TiffHandle(std::vector<unsigned char>& bytes, const char* mode);
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;
    ~TiffHandle();

    // Writes what is pending and closes; false when that or anything before it failed.
    bool Close();

    TIFF* tif = nullptr;
    bool failed = false;

private:
    static int OnError(TIFF*, void* self, const char*, const char*, va_list);
    static int OnWarning(TIFF*, void*, const char*, const char*, va_list);
    static TIFFOpenOptions* Options(TiffHandle* self);

    std::vector<unsigned char>* memory = nullptr;
    uint64_t position = 0;

    static tmsize_t MemoryRead(thandle_t self, void* to, tmsize_t size);
    static tmsize_t MemoryWrite(thandle_t self, void* from, tmsize_t size);
    static toff_t MemorySeek(thandle_t self, toff_t offset, int whence);
    static int MemoryClose(thandle_t);
    static toff_t MemorySize(thandle_t self);
    static int NoMap(thandle_t, void**, toff_t*);
    static void NoUnmap(thandle_t, void*, toff_t);
};
