// Training: the saved and proposed values and their log lines.

#include <array>
#include <string>
#include <vector>

#include "features/services_support/services_fixture.h"

namespace yz::test {
namespace {

using Training = ServiceReplyTest;

using Values = std::array<int32_t, 3>;

// Three actions write the values: modify_role_data saves them, panel_show shows the saved ones and
// training proposes new ones; lastActionOk records whether a save or proposal was taken.
TEST_F(Training, RepliesRecordTheValues) {
  // The success and failure codes come from the description's constants, so the cases follow
  // whatever numbers it holds.
  const std::string succeed = Status("Training.SUCCEED");
  const std::string failed = Status("Training.FAILED");
  struct Case {
    const char* name;
    const char* action;
    std::string body;
    Values trained;   // before: {1, 2, 3}
    Values proposed;  // before: {4, 5, 6}
    int32_t lastActionOk;
    std::vector<std::string> logged;
  } cases[] = {
      {"saved",
       "modify_role_data",
       "[" + succeed + ",[[10,20,30]]]",
       {10, 20, 30},
       {4, 5, 6},
       1,
       {"[培养]武力:10;绝技:20;法术:30;"}},
      {"saved without values", "modify_role_data", "[" + succeed + ",[]]", {1, 2, 3}, {4, 5, 6}, 1, {}},
      {"saving refused", "modify_role_data", "[7,[[10,20,30]]]", {1, 2, 3}, {4, 5, 6}, 0, {"[培养]保存培养失败7"}},
      {"saved with a text among the values",
       "modify_role_data",
       "[" + succeed + ",[[10,\"x\",30]]]",
       {1, 2, 3},
       {4, 5, 6},
       0,
       {}},
      {"the panel",
       "panel_show",
       "[0,0,0,0,0,0,0,0,[[11,21,31]]]",
       {11, 21, 31},
       {4, 5, 6},
       0,
       {"[培养]武力:11;绝技:21;法术:31;"}},
      {"a panel of eight values", "panel_show", "[0,0,0,0,0,0,0,[[11,21,31]]]", {1, 2, 3}, {4, 5, 6}, 0, {}},
      {"a panel with two values", "panel_show", "[0,0,0,0,0,0,0,0,[[11,21]]]", {1, 2, 3}, {4, 5, 6}, 0, {}},
      {"a proposal", "training", "[" + succeed + ",40,50,60]", {1, 2, 3}, {40, 50, 60}, 1, {}},
      {"a failed draw", "training", "[" + failed + ",40,50,60]", {1, 2, 3}, {4, 5, 6}, 0, {"[培养]培养失败" + failed}},
      {"any other outcome", "training", "[9,40,50,60]", {1, 2, 3}, {4, 5, 6}, 0, {}},
      {"a short draw", "training", "[" + succeed + ",40,50]", {1, 2, 3}, {4, 5, 6}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Known starting arrays and a 0 flag let each case show whether the reply wrote anything.
    session.runState.trainedValues = {1, 2, 3};
    session.runState.proposedTrainingValues = {4, 5, 6};
    session.runState.lastActionOk = 0;
    ClearLog();
    // Worked examples: success with [[10,20,30]] writes all three and sets the flag; an empty list
    // sets the flag and keeps {1,2,3}; a text among the values writes nothing and leaves the flag
    // 0; panel_show reads the list only as the ninth value, so eight values or a two-value list
    // change nothing; a proposal needs three values after success, and [succeed,40,50] is
    // rejected.
    DispatchTrainingReply(session, c.action, Json::Parse(c.body));
    EXPECT_EQ(session.runState.trainedValues, c.trained);
    EXPECT_EQ(session.runState.proposedTrainingValues, c.proposed);
    EXPECT_EQ(session.runState.lastActionOk, c.lastActionOk);
    EXPECT_EQ(LogLines(), c.logged);
  }
}

}  // namespace
}  // namespace yz::test
