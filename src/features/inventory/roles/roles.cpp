/*
 * Keeps session.roles and session.partners current from replies of the role and partner modules;
 * each module's registered dispatcher looks the reply's action name up in its own action table and
 * hands the body to the matching handler. The role and partner lists are rebuilt whole from the
 * entry list in their reply and stored only when ReadRecords yields a list. The simple role reply
 * updates one stored role found by id, so it changes nothing until a role list has arrived. Two
 * role actions are accepted and ignored.
 */
#include "features/inventory/roles/roles.h"

#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The role list reply: eighteen values about the player, then the list of
// role entries.
constexpr std::size_t kRoleListMinValues = 19;
// The entries sit after the eighteen player values, which is why the reply needs at least
// nineteen.
constexpr std::size_t kRoleEntriesElement = 18;
// Columns of each role entry: 1 to 6 and 10 to 14 are numbers and 0, 7 and 8 are texts; column 9
// is not read.
constexpr NumberColumn<RoleRecord> kRoleNumbers[] = {
    {1, &RoleRecord::entryValue1},   {2, &RoleRecord::roleId},        {3, &RoleRecord::entryValue3},
    {4, &RoleRecord::entryValue4},   {5, &RoleRecord::level},         {6, &RoleRecord::entryValue6},
    {10, &RoleRecord::entryValue10}, {11, &RoleRecord::entryValue11}, {12, &RoleRecord::entryValue12},
    {13, &RoleRecord::entryValue13}, {14, &RoleRecord::entryValue14},
};
constexpr TextColumn<RoleRecord> kRoleTexts[] = {
    {0, &RoleRecord::roleName},
    {7, &RoleRecord::entryText7},
    {8, &RoleRecord::entryText8},
};

// One role's changing values, the role named by its id at element 1.
constexpr std::size_t kSimpleMinValues = 10;
// Unlike the role list, this reply is one flat entry, and the role id is read from the body
// itself.
constexpr std::size_t kSimpleRoleIdElement = 1;
// The flat elements land on fields that the role list fills from other columns: element 4, for
// example, goes to entryValue10, which the role list reads from its column 10.
constexpr NumberColumn<RoleRecord> kSimpleNumbers[] = {
    {2, &RoleRecord::entryValue3},  {3, &RoleRecord::entryValue4},  {4, &RoleRecord::entryValue10},
    {5, &RoleRecord::entryValue11}, {6, &RoleRecord::entryValue12}, {7, &RoleRecord::entryValue13},
    {8, &RoleRecord::entryValue14}, {9, &RoleRecord::simpleValue9},
};

// The partner entries are read from element 0, yet the reply must still hold at least four values.
constexpr std::size_t kPartnerListMinValues = 4;
// Columns of each partner entry: 0 to 3 and 6 to 14 are numbers and 4 and 5 are texts.
constexpr NumberColumn<PartnerRecord> kPartnerNumbers[] = {
    {0, &PartnerRecord::partnerId},     {1, &PartnerRecord::entryValue1},   {2, &PartnerRecord::entryValue2},
    {3, &PartnerRecord::entryValue3},   {6, &PartnerRecord::entryValue6},   {7, &PartnerRecord::entryValue7},
    {8, &PartnerRecord::entryValue8},   {9, &PartnerRecord::entryValue9},   {10, &PartnerRecord::entryValue10},
    {11, &PartnerRecord::entryValue11}, {12, &PartnerRecord::entryValue12}, {13, &PartnerRecord::entryValue13},
    {14, &PartnerRecord::entryValue14},
};
constexpr TextColumn<PartnerRecord> kPartnerTexts[] = {
    {4, &PartnerRecord::entryText4},
    {5, &PartnerRecord::entryText5},
};

// The invitation's outcome is a plain number; 2 is the one success.
constexpr int64_t kInviteAccepted = 2;

constexpr ActionRow kRoleActions[] = {
    {"get_role_id_list", OnRoleGetRoleIdList},
    {"get_role_list", OnRoleGetRoleList},
    {"get_role_list_simpe", OnRoleGetRoleListSimpe},
    {"exp_change_notify", OnRoleExpChangeNotify},
};

constexpr ActionRow kPartnersActions[] = {
    {"partners_invite", OnPartnersPartnersInvite},
    {"partners_list", OnPartnersPartnersList},
};

}  // namespace

// These two actions are accepted and have no effect.
void OnRoleGetRoleIdList(SessionContext&, const Json&) {}
void OnRoleExpChangeNotify(SessionContext&, const Json&) {}

void OnRoleGetRoleList(SessionContext& session, const Json& body) {
  // A short reply is ignored and the previous roles stay.
  if (body.Size() < kRoleListMinValues) return;
  std::optional<std::vector<RoleRecord>> roles =
      ReadRecords<RoleRecord>(body.At(kRoleEntriesElement), {kRoleNumbers, kRoleTexts});
  // When the entries do not read, the previous roles are kept rather than cleared.
  if (roles) session.roles = std::move(*roles);
}

void OnRoleGetRoleListSimpe(SessionContext& session, const Json& body) {
  if (body.Size() < kSimpleMinValues) return;
  const EntryLayout<RoleRecord> layout{kSimpleNumbers, {}};
  const Json roleId = body.At(kSimpleRoleIdElement);
  // The body is checked against the layout before the search, so a body that does not fit leaves
  // every stored role untouched.
  if (!ReadsAsNumber(roleId) || !EntryFits(body, layout)) return;
  // Only the first role with a matching id is updated; an unknown id adds no role.
  for (RoleRecord& role : session.roles) {
    if (ReplyNumberIs(roleId, role.roleId)) {
      FillRecord(role, body, layout);
      return;
    }
  }
}

void OnPartnersPartnersList(SessionContext& session, const Json& body) {
  if (body.Size() < kPartnerListMinValues) return;
  std::optional<std::vector<PartnerRecord>> partners =
      ReadRecords<PartnerRecord>(body.At(0), {kPartnerNumbers, kPartnerTexts});
  if (partners) session.partners = std::move(*partners);
}

void OnPartnersPartnersInvite(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  // Any number other than 2 is logged as a failed invitation.
  AppendLog(session, ReplyNumberIs(body.At(0), kInviteAccepted) ? "[伙伴]邀请成功" : "[伙伴]邀请失败");
}

void DispatchRoleReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kRoleActions, session, actionName, body);
}

void DispatchPartnersReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kPartnersActions, session, actionName, body);
}

// Both modules' replies are handled only after this has run.
void RegisterRolesAndPartners() {
  RegisterReplyDispatcher("Mod_Role_Base", DispatchRoleReply);
  RegisterReplyDispatcher("Mod_Partners_Base", DispatchPartnersReply);
}

}  // namespace yz
