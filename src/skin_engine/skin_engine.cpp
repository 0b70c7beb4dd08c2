// The skin engine: a library of its own that the program carries inside
// itself and maps from memory at start-up. It knows nothing of the program;
// its one export takes a skin (a Qt style sheet in UTF-8) and applies it to
// the whole application.

#include <QApplication>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <cstdint>

// Applies the skin of size bytes at data and returns 1; returns 0 and changes
// nothing for an empty skin, one that is not UTF-8, or a process without
// windows. The password and the colour shifts are accepted for the caller's
// sake and not used: a style sheet carries its own colours.
extern "C" __attribute__((visibility("default"))) int32_t AttachSkinResource(const void* data, int32_t size,
                                                                             const char* password, int32_t hue,
                                                                             int32_t saturation, int32_t brightness) {
  (void)password;
  (void)hue;
  (void)saturation;
  (void)brightness;
  if (!data || size <= 0) return 0;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return 0;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString sheet = decoder.decode(QByteArrayView(static_cast<const char*>(data), size));
  if (decoder.hasError() || sheet.isEmpty()) return 0;
  app->setStyleSheet(sheet);
  return 1;
}
