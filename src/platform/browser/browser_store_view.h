#pragma once
// Where the browser keeps what a desktop browser keeps from one start to the
// next: its cookies and the pages' local storage, in a folder of the run
// directory, so a platform the player logged into still knows them at the
// next start. The HTTP cache stays in memory: no page is ever served from an
// earlier run.
//
// One program at a time keeps a folder: the first holds a lock file in it
// for as long as it runs. A second program on the same folder, or a folder
// that cannot be written, browses with a store that keeps nothing, so what
// the folder holds stays as the first program leaves it.

#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

class QWebEngineProfile;

namespace yz {

class BrowserStore {
 public:
  // The store kept in folder (made when missing); an empty folder keeps
  // nothing and says nothing.
  explicit BrowserStore(const QString& folder);
  // Every page of the profile must have gone.
  ~BrowserStore();
  BrowserStore(const BrowserStore&) = delete;
  BrowserStore& operator=(const BrowserStore&) = delete;

  QWebEngineProfile& Profile() const { return *profile_; }
  // Why the folder keeps nothing this time, as the player reads it; empty
  // when it keeps the store, or when it was never asked to.
  const QString& Refusal() const { return refusal_; }

 private:
  std::unique_ptr<QLockFile> lock_;
  QWebEngineProfile* profile_ = nullptr;
  QString refusal_;
};

// From now on the browser keeps its store in folder: opened when its first
// page is made, and let go once the program ends, after every page. A store
// that cannot be kept is told once, through refused.
void KeepBrowserStoreIn(const QString& folder, std::function<void(const QString& line)> refused);
// The profile every page of the browser is made of: the store's, or, where
// no folder was given, one that keeps nothing.
QWebEngineProfile& BrowserProfile();
// Lets the folder's store go now (its pages must have gone): the next page opens it
// anew, as the next start of the program would.
void CloseBrowserStore();

}  // namespace yz
