#pragma once
// A number of bytes as the program writes it everywhere, in Chinese:
// "500 字节", "100.0 kB", "20.0 MB" (units of 1024).

#include <QString>
#include <QtGlobal>

namespace yz {

QString DataSizeText(qint64 bytes);

}  // namespace yz
