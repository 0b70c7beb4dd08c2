#include "engine/settings_window/merchant_groups.h"

#include <QListWidget>
#include <QPlainTextEdit>

#include "engine/settings_window/form_builder.h"
#include "engine/settings_window/game_tables.h"
#include "platform/json.h"

namespace yz {

const char* MerchantGroupTable() {
  return R"({"1":[382,86,383,221,385,222,228,395,397,223,399,224,411,413,415],)"
         R"("2":[386,233,237,238,242,387,245,246,401,244,403,252,417,420],)"
         R"("3":[389,249,252,253,255,257,262,405,246,261,422,254],)"
         R"("4":[390,219,220,234,258,263,406,424],"5":[391,407,427],"6":[393,409,429],)"
         R"("7":[985,254,257,986,987,262,990,991,992,995,996,997],)"
         R"("8":[988,9,225,247,251,989,256,260,993,994,998,999],)"
         R"("9":[],"10":[],"11":[],"12":[],"13":[222,223,230,215,224,227],"14":[240,242,245,233,244],)"
         R"("15":[257,262,264,225],"16":[9,248,260,256],"17":[235,236,239,96,241],"18":[220,258,263,219,234],)"
         R"("19":[216,243,1190,250],"20":[1258,1260,1267,1259,1268],"21":[1329,1330,1331,1332,1333],)"
         R"("22":[1347,1348,1349,1350,1351],"23":[1375,1376,1377,1378,1379],"24":[1416,1417,1418,1419,1420],)"
         R"("25":[1461,1462,1463,1464,1465],"26":[1528,1529,1531,1530,1527],"27":[1613,1614,1617,1615,1616],)"
         R"("28":[1701,1703,1704,1702,1705],"29":[1760,1761,1762,1759,1763],"30":[1795,1796,1798,1794,1797]})";
}

std::string MerchantGroupNames(const std::vector<bool>& ticked) {
  const Json table = Json::Parse(MerchantGroupTable());
  std::string names;
  for (std::size_t group = 1; group <= ticked.size(); ++group) {
    if (!ticked[group - 1]) continue;
    const Json ids = table.Get(std::to_string(group));
    for (std::size_t i = 0; i < ids.Size(); ++i) names += ItemName(ids.At(i).AsInt32()) + "|";
  }
  return names;
}

void OnMerchantGroupListCheckStateChanged(QWidget* window) {
  const QListWidget* list = FormControl<QListWidget>(window, "MerchantGroupList");
  std::vector<bool> ticked;
  for (int i = 0; i < list->count(); ++i) ticked.push_back(list->item(i)->checkState() == Qt::Checked);
  FormControl<QPlainTextEdit>(window, "MerchantNamesEdit")->setPlainText(QString::fromStdString(MerchantGroupNames(ticked)));
}

}  // namespace yz
