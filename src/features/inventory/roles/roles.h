#pragma once
// The player's roles and partners, kept current from the role and partner
// modules' replies. The settings window offers the roles for the formation;
// the quest routine looks partners up by id.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Reply dispatchers of Mod_Role_Base and Mod_Partners_Base and their
// handlers.
void DispatchRoleReply(SessionContext& session, const std::string& actionName, const Json& body);
void DispatchPartnersReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnRoleGetRoleIdList(SessionContext& session, const Json& body);
void OnRoleGetRoleList(SessionContext& session, const Json& body);
void OnRoleGetRoleListSimpe(SessionContext& session, const Json& body);
void OnRoleExpChangeNotify(SessionContext& session, const Json& body);
void OnPartnersPartnersInvite(SessionContext& session, const Json& body);
void OnPartnersPartnersList(SessionContext& session, const Json& body);

// Registers the two dispatchers.
void RegisterRolesAndPartners();

}  // namespace yz
