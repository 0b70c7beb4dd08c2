#include "engine/boss_key_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "engine/account_settings.h"
#include "engine/boss_key_controls.h"
#include "engine/settings_fields.h"
#include "engine/settings_window/tool_window.h"
#include "platform/dialogs.h"
#include "platform/hotkey.h"
#include "platform/ini.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/main_surface.h"

namespace yz {
namespace {

QPointer<BossKeyWindow> g_bossKeyWindow;

constexpr int kMargin = 4;

// The file's other sections and keys stay as they are. A failed write is
// only logged: the choice still holds for this session.
void WriteSection(const char* section, std::initializer_list<std::pair<const char*, std::string>> values) {
  const std::string& path = G().session.settings.iniPath;
  IniFile ini = IniFile::Load(path);
  for (const auto& [key, value] : values) ini.Write(section, key, value);
  if (!ini.SaveAs(path))
    AppendLog(G().session, std::string("[系统]") + section + "设置保存失败：" + OneLogLineText(path));
}

}  // namespace

BossKeyWindow::BossKeyWindow(QWidget* owner) : QWidget(owner), generation_(G().sessionGeneration) {
  SetUpToolWindow(this, "BossKeyWindow", "设置老板键", 324, 224);
  // Narrow margins: the two groups and the wrapped note fill the window's
  // designed height.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kMargin);
  for (QWidget* group : BuildFormGroups(BossKeyControls(), this)) {
    group->layout()->setContentsMargins(2 * kMargin, kMargin / 2, 2 * kMargin, kMargin);
    layout->addWidget(group);
  }
  controls_.hotkeyGroup = RequireControl<QGroupBox>(this, "HotkeyGroup");
  controls_.hotkeyBox = RequireControl<QComboBox>(this, "HotkeyBox");
  controls_.hideTrayIconCheck = RequireControl<QCheckBox>(this, "HideTrayIconCheck");
  controls_.hotkeyOkButton = RequireControl<QPushButton>(this, "HotkeyOkButton");
  controls_.hotkeyCancelButton = RequireControl<QPushButton>(this, "HotkeyCancelButton");
  controls_.autoShutdownCheck = RequireControl<QCheckBox>(this, "AutoShutdownCheck");
  controls_.shutdownTimeBox = RequireControl<QComboBox>(this, "ShutdownTimeBox");
  controls_.forceShutdownCheck = RequireControl<QCheckBox>(this, "ForceShutdownCheck");
  controls_.shutdownOkButton = RequireControl<QPushButton>(this, "ShutdownOkButton");
  fields_ = FormControls(this, BossKeyControls());

  connect(controls_.hotkeyOkButton, &QPushButton::clicked, this, [this] { OnHotkeyOkButtonClicked(); });
  connect(controls_.hotkeyCancelButton, &QPushButton::clicked, this, [this] { OnHotkeyCancelButtonClicked(); });
  connect(controls_.shutdownOkButton, &QPushButton::clicked, this, [this] { OnShutdownOkButtonClicked(); });
}

void BossKeyWindow::OnBossKeyWindowCreated() { fields_.LoadAll(G().session.settings); }

void BossKeyWindow::OnHotkeyOkButtonClicked() {
  if (!SessionStillOurs(this, generation_)) return;
  QPointer<BossKeyWindow> self(this);
  AppInfoRecord& app = G().appInfo;
  const MainSurface& surface = TheMainSurface();
  HotkeyService& hotkeys = CurrentHotkeys();
  if (app.hotkeyId != 0 && !hotkeys.Release(surface.window, app.hotkeyId)) {
    CurrentDialogs().Message(this, "提示", "原热键撤销失败！", DialogIcon::Information);
    // The box is the window's own: the user may quit, or log in anew, while
    // it is open.
    if (self && !SessionWatch(generation_).Ended()) controls_.hotkeyGroup->hide();
    return;
  }
  const int position = controls_.hotkeyBox->currentIndex();
  const bool hideTrayIcon = controls_.hideTrayIconCheck->isChecked();
  const char* outcome = nullptr;
  if (position <= 0) {
    if (app.hotkeyId != 0) {
      app.hotkeyId = 0;
      outcome = "原热键已撤销！";
    }
  } else {
    app.hotkeyId = hotkeys.Register(surface.window, surface.hotkeyLabel, 0, kVirtualKeyF1 - 1 + position);
    outcome = app.hotkeyId != 0 ? "设置热键成功！" : "设置热键失败！";
  }
  // The file records the choice even when registering failed, so the next
  // login tries the key again. It is written before the box: while the box
  // is open a new login may take over, and the choice belongs to the
  // account this window was opened for, not to whichever is current when
  // the user answers.
  WriteSection(kHotkeySection, {{"KEY", std::to_string(position)}, {"图标", SettingBoolText(hideTrayIcon)}});
  if (outcome) CurrentDialogs().Message(this, "提示", outcome, DialogIcon::Information);
}

void BossKeyWindow::OnHotkeyCancelButtonClicked() { close(); }

void BossKeyWindow::OnShutdownOkButtonClicked() {
  if (!SessionStillOurs(this, generation_)) return;
  AppInfoRecord& app = G().appInfo;
  app.autoShutdown = controls_.autoShutdownCheck->isChecked() ? 1 : 0;
  app.shutdownTimeIndex = controls_.shutdownTimeBox->currentIndex();
  app.forceShutdown = controls_.forceShutdownCheck->isChecked() ? 1 : 0;
  WriteSection("关机", {{"自动关机", SettingBoolText(app.autoShutdown != 0)},
                        {"关机时间", std::to_string(app.shutdownTimeIndex)},
                        {"关机强制", SettingBoolText(app.forceShutdown != 0)}});
}

void ShowBossKeyWindow(QWidget* owner) {
  if (!AccountSettingsReady(owner)) return;
  if (g_bossKeyWindow) {
    RaiseToolWindow(g_bossKeyWindow);
    return;
  }
  auto* window = new BossKeyWindow(owner);
  g_bossKeyWindow = window;
  window->OnBossKeyWindowCreated();
  window->show();
}

BossKeyWindow* TheBossKeyWindow() { return g_bossKeyWindow.data(); }

}  // namespace yz
