/*
 * Writes byte counts through one cached Simplified Chinese locale, with one decimal place.
 */
#include "platform/data_size.h"

#include <QLocale>

namespace yz {

QString DataSizeText(qint64 bytes) {
  static const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
  return chinese.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

}  // namespace yz
