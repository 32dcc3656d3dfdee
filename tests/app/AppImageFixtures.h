#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Small RGB image files written directly with libtiff and libjpeg.
void WriteRgbTiff(const QString& path, int width, int height, int bits,
                  const std::function<uint16_t(int x, int y, int c)>& sample, const QByteArray& iccProfile = {});
void WriteRgbJpeg(const QString& path, int width, int height);
