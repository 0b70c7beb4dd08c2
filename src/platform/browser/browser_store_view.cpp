#include "platform/browser/browser_store_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QWebEngineProfile>
#include <utility>

namespace yz {

namespace {

constexpr char kLockName[] = "yanzhou.lock";

struct StoreState {
  QString folder;
  std::function<void(const QString& line)> refused;
  // The store of the folder given; the one that keeps nothing, for a
  // browser with no folder, lives until the end, as pages of it may.
  BrowserStore* kept = nullptr;
  BrowserStore* passing = nullptr;
  bool releasedAtTheEnd = false;
};

StoreState& State() {
  static StoreState state;
  return state;
}

void ReleaseStores() {
  CloseBrowserStore();
  delete State().passing;
  State().passing = nullptr;
}

QString Refused(const QString& folder, bool held) {
  const QString why = held ? QStringLiteral("正由另一个程序使用") : QStringLiteral("无法写入");
  return QStringLiteral("浏览器数据目录 %1 %2：本次运行不保存网站的登录状态（Cookie 与网页存储）")
      .arg(QDir::toNativeSeparators(folder), why);
}

}  // namespace

BrowserStore::BrowserStore(const QString& folder) {
  if (!folder.isEmpty()) {
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QString::fromLatin1(kLockName)));
    // The program runs for hours: its lock goes stale only with the program
    // that holds it, never by its age (which is all Qt would go by where the
    // file system takes no native lock).
    lock->setStaleLockTime(0);
    if (QDir().mkpath(folder) && lock->tryLock(0)) {
      lock_ = std::move(lock);
    } else {
      refusal_ = Refused(folder, lock->error() == QLockFile::LockFailedError);
    }
  }
  if (lock_) {
    profile_ = new QWebEngineProfile(QStringLiteral("yanzhou"));
    profile_->setPersistentStoragePath(folder);
    profile_->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  } else {
    profile_ = new QWebEngineProfile();
  }
  profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  // The program speaks Chinese whatever the desktop's language.
  profile_->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
}

BrowserStore::~BrowserStore() {
  // The profile writes what it keeps as it goes; the lock is let go after it.
  delete profile_;
}

void KeepBrowserStoreIn(const QString& folder, std::function<void(const QString& line)> refused) {
  State().folder = folder;
  State().refused = std::move(refused);
}

QWebEngineProfile& BrowserProfile() {
  StoreState& state = State();
  BrowserStore*& store = state.folder.isEmpty() ? state.passing : state.kept;
  if (!store) {
    store = new BrowserStore(state.folder);
    if (!state.releasedAtTheEnd) {
      // Qt runs its post routines in the reverse order of their adding: this
      // one, added before any page is made, runs after the routine that lets
      // the pages kept for the player's downloads go, and before the engine's
      // own teardown, which the profiles must not outlive.
      qAddPostRoutine(ReleaseStores);
      state.releasedAtTheEnd = true;
    }
    if (!store->Refusal().isEmpty() && state.refused) state.refused(store->Refusal());
  }
  return store->Profile();
}

void CloseBrowserStore() {
  delete State().kept;
  State().kept = nullptr;
}

}  // namespace yz
