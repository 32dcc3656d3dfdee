#pragma once

#include <cstdint>

// Rows in file form as the codecs exchange them with their callers: samples red, green, blue,
// 8-bit or 16-bit (host byte order, full scale 65535), width * 3 samples without padding.
// The codecs call these from several threads at once, each with different rows.

// Where a reader puts the rows it decodes.
class RgbRowTarget
{
public:
    virtual ~RgbRowTarget() = default;
    // Called once, before any row; throws std::bad_alloc when memory runs out.
    virtual void Allocate(uint32_t width, uint32_t height, int bytesPerSample) = 0;
    virtual void StoreRow(uint32_t y, const unsigned char* row) const = 0;
};

// What a writer encodes.
class RgbRowSource
{
public:
    virtual ~RgbRowSource() = default;
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual int BytesPerSample() const = 0;
    virtual void LoadRow(uint32_t y, unsigned char* row) const = 0;
};
