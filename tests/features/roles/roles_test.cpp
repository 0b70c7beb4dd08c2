// Roles and partners: the list replies that fill them, the one-role update
// and the invitation's outcome.

#include <string>
#include <vector>

#include "features/services_support/services_fixture.h"
#include "session/requests.h"

namespace yz::test {
namespace {

// A role entry as the list reply gives it.
std::string RoleEntry(const std::string& name, int id, int level, const std::string& seventh = "\"t7\"") {
  // The slots sit so that each index matches the field name the tests check: name at 0, 1 at 1, id
  // at 2, 4294967299 (4294967296 + 3) at 3, 4 at 4, level at 5, 6 at 6, the seventh value at 7,
  // "t8" at 8 and 9 to 15 after it. The seventh is quoted text by default; passing a bare number
  // makes that slot a number instead.
  return "[\"" + name + "\",1," + std::to_string(id) + ",4294967299,4," + std::to_string(level) + ",6," + seventh +
         ",\"t8\",9,10,11,12,13,14,15]";
}

// Eighteen values about the player, then the role entries.
std::string RoleList(const std::string& entries) { return "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,[" + entries + "]]"; }

using RoleReplies = ServiceReplyTest;

// Two entries are expected to become two records in reply order, each field filled from the entry
// slot of the same index.
TEST_F(RoleReplies, TheRoleListFillsEveryRole) {
  DispatchRoleReply(session, "get_role_list",
                    Json::Parse(RoleList(RoleEntry("主角", 1, 60) + "," + RoleEntry("张三", 2, 50))));
  ASSERT_EQ(Column(session.roles, &RoleRecord::roleName), (std::vector<std::string>{"主角", "张三"}));
  const RoleRecord& role = session.roles[0];
  EXPECT_EQ(role.roleId, 1);
  EXPECT_EQ(role.entryValue1, 1);
  EXPECT_EQ(role.entryValue3, 3);  // the low half of a 64-bit value
  EXPECT_EQ(role.entryValue4, 4);
  EXPECT_EQ(role.level, 60);
  EXPECT_EQ(role.entryValue6, 6);
  EXPECT_EQ(role.entryText7, "t7");
  EXPECT_EQ(role.entryText8, "t8");
  EXPECT_EQ(role.entryValue10, 10);
  EXPECT_EQ(role.entryValue14, 14);
  // The list reply is expected to leave these two at 0; simpleValue9 is filled by the one-role
  // reply tested below.
  EXPECT_EQ(role.spareValue, 0);
  EXPECT_EQ(role.simpleValue9, 0);
}

TEST_F(RoleReplies, ListsOfAnotherShapeLeaveTheRolesAlone) {
  DispatchRoleReply(session, "get_role_list", Json::Parse(RoleList(RoleEntry("主角", 1, 60))));
  // Thirteen zeros put the entries at element 13 instead of 18, so this reply is expected to be
  // ignored.
  const std::string fourteen = "[0,0,0,0,0,0,0,0,0,0,0,0,0,[" + RoleEntry("别人", 9, 1) + "]]";
  DispatchRoleReply(session, "get_role_list", Json::Parse(fourteen));
  // The second entry's seventh slot is the number 7, not text. The whole reply is expected to be
  // dropped, the well-formed 甲 with it, so the roles stay as the first reply left them.
  DispatchRoleReply(session, "get_role_list",
                    Json::Parse(RoleList(RoleEntry("甲", 3, 1) + "," + RoleEntry("乙", 4, 1, "7"))));
  EXPECT_EQ(Column(session.roles, &RoleRecord::roleName), (std::vector<std::string>{"主角"}));

  // A reply of the right shape with no entries empties the roles, unlike the malformed replies
  // above.
  DispatchRoleReply(session, "get_role_list", Json::Parse(RoleList("")));
  EXPECT_TRUE(session.roles.empty());
}

// Both entries share role id 5, so the one-role reply is expected to change only the first record
// with that id.
TEST_F(RoleReplies, OneRolesValuesChangeInItsFirstRecord) {
  DispatchRoleReply(session, "get_role_list",
                    Json::Parse(RoleList(RoleEntry("甲", 5, 30) + "," + RoleEntry("乙", 5, 40))));
  // Element 1 is the role id. Elements 2 to 9 land, as traced below, in entryValue3, 4, 10, 11,
  // 12, 13, 14 and simpleValue9, so 102 goes to entryValue3 and 109 to simpleValue9. Level is not
  // among them and keeps 30.
  DispatchRoleReply(session, "get_role_list_simpe", Json::Parse("[0,5,102,103,104,105,106,107,108,109]"));
  const RoleRecord& first = session.roles[0];
  EXPECT_EQ(first.entryValue3, 102);
  EXPECT_EQ(first.entryValue4, 103);
  EXPECT_EQ(first.entryValue10, 104);
  EXPECT_EQ(first.entryValue11, 105);
  EXPECT_EQ(first.entryValue12, 106);
  EXPECT_EQ(first.entryValue13, 107);
  EXPECT_EQ(first.entryValue14, 108);
  EXPECT_EQ(first.simpleValue9, 109);
  EXPECT_EQ(first.level, 30);
  EXPECT_EQ(session.roles[1].entryValue3, 3);

  // An id with no role (77) and a body of nine elements instead of ten are both expected to change
  // nothing, so entryValue3 keeps 102.
  DispatchRoleReply(session, "get_role_list_simpe", Json::Parse("[0,77,1,1,1,1,1,1,1,1]"));
  DispatchRoleReply(session, "get_role_list_simpe", Json::Parse("[0,5,1,1,1,1,1,1,1]"));
  EXPECT_EQ(session.roles[0].entryValue3, 102);
}

TEST_F(RoleReplies, PartnersAndInvitations) {
  const std::string entry = R"([31,1,2,3,"名","号",6,7,8,9,10,11,12,13,14,15])";
  // A body of three elements is expected to be ignored, leaving the first partner's id at 0.
  DispatchPartnersReply(session, "partners_list", Json::Parse("[[" + entry + "],0,0]"));
  EXPECT_EQ(session.partners[0].partnerId, 0);  // three values: ignored
  // With four elements the entry is read by index: 31 becomes partnerId, index 3 entryValue3,
  // indices 4 and 5 the two texts. spareText has no slot and stays empty.
  DispatchPartnersReply(session, "partners_list", Json::Parse("[[" + entry + "],0,0,0]"));
  ASSERT_EQ(session.partners.size(), 1u);
  const PartnerRecord& partner = session.partners[0];
  EXPECT_EQ(partner.partnerId, 31);
  EXPECT_EQ(partner.entryValue3, 3);
  EXPECT_EQ(partner.entryText4, "名");
  EXPECT_EQ(partner.entryText5, "号");
  EXPECT_EQ(partner.entryValue6, 6);
  EXPECT_EQ(partner.entryValue14, 14);
  EXPECT_EQ(partner.spareText, "");

  // A first value of 2 is expected to log the success line and 0 the failure line; after the
  // failure, lastActionOk reads 0.
  DispatchPartnersReply(session, "partners_invite", Json::Parse("[2]"));
  DispatchPartnersReply(session, "partners_invite", Json::Parse("[0]"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[伙伴]邀请成功", "[伙伴]邀请失败"}));
  EXPECT_EQ(session.runState.lastActionOk, 0);
}

using RoleWire = ServiceRoutineTest;

// The fake server answers the request with the same body the reply tests use, so the round trip
// must also find the entries at element 18.
TEST_F(RoleWire, TheRoleListTravelsWithItsEntriesAtElementEighteen) {
  server->On("get_role_list").Reply("Mod_Role_Base", "get_role_list", RoleList(RoleEntry("主角", 1, 60)));
  RequestRoleGetRoleList(Session());
  EXPECT_EQ(Column(Session().roles, &RoleRecord::roleName), (std::vector<std::string>{"主角"}));
  EXPECT_EQ(Session().roles[0].entryValue3, 3);
  EXPECT_EQ(Session().roles[0].level, 60);
}

}  // namespace
}  // namespace yz::test
