// The deployment and library requests from one table, the deployment
// module's replies, the live formation they keep, and the registration.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "engine/formation.h"
#include "engine/settings_window/editor_requests.h"
#include "session/connection/request_wait.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// Each deployment or library request waits at most this long for its reply.
constexpr int32_t kDeployBudgetSeconds = 3;
constexpr const char* kGridList = "GridList";
constexpr const char* kPlayList = "PlayList";
// The list reply names no formation id; the one in force is kept as 0.
constexpr int32_t kFormationInForceId = 0;
// A grid entry is [position, role id]; a role entry has at least fourteen values.
constexpr std::size_t kGridEntryValues = 2;
constexpr std::size_t kRoleEntryValues = 14;
// A role entry's id is its first value and its name its fifth.
constexpr std::size_t kRoleIdValue = 0;
constexpr std::size_t kRoleNameValue = 4;

struct DeployRequest {
  const char* module;
  const char* action;
};

// Indexes kDeployRequests, so the two must list the requests in the same order.
enum class Deploy { List, Down, Up, LibraryInfo, UseSkill };

// In the order of Deploy.
constexpr DeployRequest kDeployRequests[] = {
    {"Mod_SuperDeploy_Base", "super_deploy_list"}, {"Mod_SuperDeploy_Base", "down_deploy"},
    {"Mod_SuperDeploy_Base", "up_deploy"},         {"Mod_Library_Base", "get_library_info"},
    {"Mod_Library_Base", "use_stunt_skill"},
};

// Builds the argument text from numbers in the order given, so Up with role 12 and position 3
// sends 12 then 3, and waits for the reply. afterSend is handed to the wait so it can act on the
// session once the request has gone out; the result is the sent flag, 1 or 0.
int SendDeploy(SessionContext& session, Deploy which, std::initializer_list<int32_t> numbers = {},
               const std::function<void(SessionContext&)>& afterSend = {}) {
  const DeployRequest& row = kDeployRequests[static_cast<std::size_t>(which)];
  ArgumentText arguments;
  for (const int32_t number : numbers) arguments.Number(number);
  return SentFlag(RequestAndWait(session, {row.module, row.action, arguments.Str(), kDeployBudgetSeconds}, afterSend));
}

// The live formation to change: an object, made when there is none yet.
Json LiveFormation(SessionContext& session) {
  // A live formation that is not yet an object is replaced by an empty one before it is returned.
  Json& live = session.runState.liveFormation;
  if (!live.IsObject()) live = Json::Object();
  return live;
}

// A reply with no elements is ignored. Only a success status sets lastActionOk to 1, which is what
// makes SwitchFormation ask for the list again. A failure leaves lastActionOk as the caller set it
// and logs the status number after the text, e.g. "[布阵]布阵失败" followed by the number.
void ReportDeploy(SessionContext& session, const Json& body, const char* done, const char* failed) {
  if (body.Size() < 1) return;
  const Json status = body.At(0);
  if (StatusIs(status, "SuperDeploy.SUCCEED")) {
    session.runState.lastActionOk = 1;
    AppendLog(session, done);
  } else {
    AppendLog(session, failed + std::to_string(status.AsInt64()));
  }
}

// DispatchByAction looks a reply's action name up in this table.
constexpr ActionRow kSuperDeployActions[] = {
    {"up_deploy", OnSuperDeployUpDeploy},
    {"super_deploy_list", OnSuperDeploySuperDeployList},
    {"down_deploy", OnSuperDeployDownDeploy},
    {"deploy_research_and_first_attack", OnSuperDeployDeployResearchAndFirstAttack},
};

}  // namespace

int RequestSuperDeploySuperDeployList(SessionContext& session) { return SendDeploy(session, Deploy::List); }

int RequestSuperDeployDownDeploy(SessionContext& session, int32_t position) {
  return SendDeploy(session, Deploy::Down, {position});
}

int RequestSuperDeployUpDeploy(SessionContext& session, int32_t roleId, int32_t position) {
  return SendDeploy(session, Deploy::Up, {roleId, position});
}

int RequestLibraryGetLibraryInfo(SessionContext& session) { return SendDeploy(session, Deploy::LibraryInfo); }

int RequestLibraryUseStuntSkill(SessionContext& session, int32_t skillId) {
  // Recording the skill lets SwitchFormation skip a later request for the skill already in use.
  return SendDeploy(session, Deploy::UseSkill, {skillId},
                    [skillId](SessionContext& s) { s.runState.currentStuntSkill = skillId; });
}

void DispatchSuperDeployReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kSuperDeployActions, session, actionName, body);
}

void OnSuperDeploySuperDeployList(SessionContext& session, const Json& body) {
  // A reply with fewer than two elements is dropped, though only the first, the merged entry list,
  // is read.
  if (body.Size() < 2) return;
  // Both lists of the reply arrive merged; their entries differ in length.
  const Json entries = body.At(0);
  Json grid = Json::Object();
  Json inForce = Json::Object();
  Json roles = Json::Array();
  for (std::size_t k = 0; k < entries.Size(); ++k) {
    const Json entry = entries.At(k);
    // ["3", 1021] sets GridList "3" to 1021 and keeps the whole pair under the in-force formation.
    // Entries of other lengths below fourteen are dropped.
    if (entry.Size() == kGridEntryValues) {
      const std::string position = entry.At(0).AsString();
      grid.Set(position, entry.At(1));
      inForce.Set(position, entry);
    } else if (entry.Size() >= kRoleEntryValues) {
      roles.Append(entry);
    }
  }
  // All three lists are rebuilt from this reply, so nothing from an earlier list survives.
  Json live = LiveFormation(session);
  live.Set(kGridList, grid);
  live.Set(kPlayList, roles);
  live.Set(kLiveFormationInForce, Json::FromInt(kFormationInForceId));
  live.Set(std::to_string(kFormationInForceId), inForce);
}

void OnSuperDeployUpDeploy(SessionContext& session, const Json& body) {
  ReportDeploy(session, body, "[布阵]布阵成功", "[布阵]布阵失败");
}

void OnSuperDeployDownDeploy(SessionContext& session, const Json& body) {
  ReportDeploy(session, body, "[布阵]下阵成功", "[布阵]下阵失败");
}

// Replies to this action are accepted and do nothing.
void OnSuperDeployDeployResearchAndFirstAttack(SessionContext&, const Json&) {}

// A linear search compares each entry's first value with roleId. No match gives an empty Json,
// which LiveRoleName reads as "".
Json LiveRoleEntry(const Json& live, int32_t roleId) {
  const Json roles = live.Get(kPlayList);
  for (std::size_t k = 0; k < roles.Size(); ++k) {
    const Json entry = roles.At(k);
    if (ReplyNumberIs(entry.At(kRoleIdValue), roleId)) return entry;
  }
  return {};
}

// A position that is missing from GridList reads as 0.
int32_t LiveRoleAt(const Json& live, int position) {
  // Whatever formation a plan names, deploying changes the one in force, so
  // that is what a position is compared with.
  return live.Get(kGridList).Get(std::to_string(position)).AsInt32();
}

std::string LiveRoleName(const Json& roleEntry) { return roleEntry.At(kRoleNameValue).AsString(); }

void RegisterFormation() {
  RegisterReplyDispatcher("Mod_SuperDeploy_Base", DispatchSuperDeployReply);
  RegisterPostLoginRequest("RequestSuperDeploySuperDeployList", [](SessionContext& session, std::optional<int32_t>) {
    RequestSuperDeploySuperDeployList(session);
  });
  // The settings window asks for the deployment list through this same request.
  TheEditorRequests().superDeployList = RequestSuperDeploySuperDeployList;
}

}  // namespace yz
