#pragma once
// What the settings window and the boss-key window share: each is a window
// of its own owned by the main window, deleted when closed, opened for the
// account that was logged in at the time.

#include <QWidget>
#include <cstdint>

namespace yz {

// Shown when a window opened for one account is used after a new login.
inline constexpr const char* kSessionReplacedMessage = "游戏已重新登录，此窗口中的修改没有保存。请重新打开窗口再设置。";
// Shown when a new login overtakes a window that is still opening: the user
// has not seen it, so there were no changes to lose.
inline constexpr const char* kSessionReplacedWhileOpeningMessage = "游戏已重新登录。";

// Shown when a window is asked for before the player is fully logged in.
inline constexpr const char* kNotLoggedInMessage = "游戏未正常登陆";

void SetUpToolWindow(QWidget* window, const char* name, const char* title, int width, int height);
// Brings an open window to the front.
void RaiseToolWindow(QWidget* window);
// True once the current login has read the account's settings; otherwise
// tells the user the player is not fully logged in and is false. A window
// opened before would show blanks where the account's values belong and
// could only fail to save them.
bool AccountSettingsReady(QWidget* owner);
// True while the session the window was opened with (its generation) is the
// current one; otherwise tells the user, closes the window and is false, so
// nothing of the old account's window reaches the new account.
bool SessionStillOurs(QWidget* window, uint64_t generation);

}  // namespace yz
