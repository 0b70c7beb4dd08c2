/*
 * Opens a URL with the desktop's default handler through QDesktopServices, parsed strictly.
 * DesktopUrlOpener returns one shared instance.
 */
#include "platform/site_opener_view.h"

#include <QDesktopServices>
#include <QUrl>

namespace yz {
namespace {

class QtUrlOpener final : public UrlOpener {
 public:
  bool Open(const std::string& url) override {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
  }
};

}  // namespace

UrlOpener& DesktopUrlOpener() {
  static QtUrlOpener opener;
  return opener;
}

}  // namespace yz
