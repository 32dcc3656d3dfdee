#pragma once

#include "core/image/QMImageBuffer.h"
#include "platform/ImageIO.h"

#include <QString>

#include <memory>

// A copy of an image buffer, standing in for a render's result.
std::shared_ptr<QMImageBuffer> CopyOfBuffer(const QMImageBuffer& source);

// The photo at path loaded, with a copy of its pixels as the result to save.
std::unique_ptr<ImageIO> Loaded(const QString& path);

// The 16-bit sample of pixel (x, y), channel c, of a loaded buffer.
uint32_t Sample(const QMImageBuffer& buffer, int x, int y, int c);

// Expected message texts of the error codes.
QString CodeText(int code);
