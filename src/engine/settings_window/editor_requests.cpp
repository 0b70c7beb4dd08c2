/*
 * Keeps one process-wide EditorRequests. It is created on first use with three requests that send
 * nothing and return 0; modules replace them, and ResetEditorRequests puts those back.
 */
#include "engine/settings_window/editor_requests.h"

namespace yz {
namespace {

EditorRequests Unsent() {
  EditorRequests requests;
  requests.farmRoleList = [](SessionContext&) { return 0; };
  requests.missionSections = [](SessionContext&, int32_t) { return 0; };
  requests.superDeployList = [](SessionContext&) { return 0; };
  return requests;
}

}  // namespace

EditorRequests& TheEditorRequests() {
  static EditorRequests requests = Unsent();
  return requests;
}

void ResetEditorRequests() { TheEditorRequests() = Unsent(); }

}  // namespace yz
