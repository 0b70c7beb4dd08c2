#include "engine/boss_key_controls.h"

namespace yz {
namespace {

using namespace form;

enum : int { kHotkeys, kShutdown };

// clang-format off
constexpr FormGroup kGroups[] = {
    {0, "HotkeyGroup", "热键设置", true},
    {0, "ShutdownGroup", "关机设置", true},
};
// clang-format on

constexpr const char* kShutdownTimes =
    "00:00|01:00|02:00|03:00|04:00|05:00|06:00|07:00|08:00|09:00|10:00|11:00|"
    "12:00|13:00|14:00|15:00|16:00|17:00|18:00|19:00|20:00|21:00|22:00|23:00";

// The window shows the boss key that was loaded at login; it never stores
// into the settings record, only into the file. Lines are packed two
// controls deep so the window keeps its small designed size.
// clang-format off
constexpr ControlRow kRows[] = {
    Label("选择热键：", {kHotkeys, 0, 0}),
    Combo("HotkeyBox", "无|F1|F2|F3|F4|F5|F6|F7|F8|F9|F10|F11|F12", {kHotkeys, 0, 0}, Index(Slot::HotkeyIndex)),
    Check("HideTrayIconCheck", "隐藏右下角图标", {kHotkeys, 0, 0}, Tick(Slot::HideTrayIcon)),
    Button("HotkeyCancelButton", "取消", {kHotkeys, 0, 1}),
    Button("HotkeyOkButton", "确定", {kHotkeys, 0, 1}),
    Check("AutoShutdownCheck", "自动关机", {kShutdown, 0, 0}),
    Label("关机时间：", {kShutdown, 0, 0}),
    Combo("ShutdownTimeBox", kShutdownTimes, {kShutdown, 0, 0}),
    Check("ForceShutdownCheck", "是否强制执行", {kShutdown, 0, 1}),
    Button("ShutdownOkButton", "确定", {kShutdown, 0, 1}),
    Note("强制执行指:是否不等待当前正在运行的所有软件正常结束而立即执行指定的操作", {kShutdown, 0, 2}),
};
// clang-format on

const FormTable kTable{kGroups, kRows};

}  // namespace

const FormTable& BossKeyControls() { return kTable; }

}  // namespace yz
