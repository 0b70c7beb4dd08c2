#pragma once
// The three game requests the settings window's lists may send while it
// opens or while the user works in it. They belong to the farm, mission and
// deployment modules, which install them here when they register; until
// then nothing is sent and the lists keep what the session already holds.
// Each returns 1 once its packet went out (also when the wait ran out) and
// 0 when it could not be sent.

#include <cstdint>
#include <functional>

namespace yz {

struct SessionContext;

struct EditorRequests {
  std::function<int(SessionContext&)> farmRoleList;              // get_player_roleinfo_list
  std::function<int(SessionContext&, int32_t)> missionSections;  // get_sections of a town
  std::function<int(SessionContext&)> superDeployList;           // super_deploy_list
};

EditorRequests& TheEditorRequests();
// Puts back the requests that send nothing.
void ResetEditorRequests();

}  // namespace yz
