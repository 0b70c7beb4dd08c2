/*
 * Reads a script from the program's Qt resources and fills its placeholders by plain text
 * replacement.
 */
#include "platform/browser/page_scripts.h"

#include <QFile>

namespace yz {

QString PageScriptSource(const char* name, const std::vector<std::pair<QString, QString>>& values) {
  QFile file(QStringLiteral(":/scripts/%1.js").arg(QString::fromLatin1(name)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString source = QString::fromUtf8(file.readAll());
  // Pairs apply in order, so a value containing a later key's placeholder gets that placeholder
  // replaced too.
  for (const auto& [key, value] : values) source.replace(QStringLiteral("{{%1}}").arg(key), value);
  return source;
}

}  // namespace yz
