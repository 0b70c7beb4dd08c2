#pragma once
// The login that starts from the game page: the page's parameters become
// the program's own game session, connected and logged in as the page's
// player, with the account's settings loaded and the first information of
// every module asked for.

#include <vector>

namespace yz {

struct RoleRecord;
struct SessionContext;

inline constexpr const char* kLogConnectServerOk = "[系统]连接游戏服务器成功";
inline constexpr const char* kLogConnectServerFailed = "[系统]连接游戏服务器失败";
inline constexpr const char* kLogLoginFailed = "[系统]登陆游戏失败";
inline constexpr const char* kLogLoginOk = "[系统]登陆游戏成功";
inline constexpr const char* kLogSettingsRead = "[系统]读入设置完成";
inline constexpr const char* kLogReadingData = "[系统]正在读入数据...";
inline constexpr const char* kLogDataRead = "[系统]读入数据完成";

// Runs the whole login for a session parsed from the game page; returns
// when it has ended. On failure a blank session is current again and the
// browser window stays hidden for another try. A login asked for while one
// runs is ignored.
void LoginFromPage(SessionContext& parsedSession);

// Makes the current session an independent copy of source (texts and lists
// copied; JSON values and the TCP client shared) and closes the client of
// the session it replaces, unless the copy keeps it.
void ReplaceSessionContext(const SessionContext& source);

// Once the player is in: the account's settings, then the first requests of
// every module in their fixed order, then the panels.
void PostLoginSetup(SessionContext& session);

// Stable: roles of equal level keep their order.
void SortRolesByLevel(std::vector<RoleRecord>& roles, bool descending);

// Installs LoginFromPage as what the browser window runs for a game page.
void RegisterLogin();

}  // namespace yz
