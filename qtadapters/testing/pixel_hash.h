// The fingerprint of a 32-bit image's pixels, for tests that hold a drawing
// to the pixels it had when the fingerprint was taken.
#pragma once

#include <QCryptographicHash>
#include <QImage>

#include <string>

namespace cnc::testing {

// SHA-1 in hex over the pixels row by row (no padding, no metadata).
inline std::string PixelHash(const QImage& image) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (int y = 0; y < image.height(); ++y) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                static_cast<qsizetype>(image.width()) * 4));
  }
  return hash.result().toHex().toStdString();
}

}  // namespace cnc::testing
