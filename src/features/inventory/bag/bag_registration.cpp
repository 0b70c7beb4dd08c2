/*
 * Hooks the bag into the session: Mod_Item_Base replies go to DispatchItemReply, four steps run
 * after each login, and the panel's buttons reach PressBagButton on whichever session is current
 * at the press. Until RegisterBag has run, the press hook is empty and the panel's buttons do
 * nothing.
 */
#include "features/inventory/bag/bag_registration.h"

#include <optional>

#include "features/inventory/bag/bag_actions.h"
#include "features/inventory/bag/item_handlers.h"
#include "features/inventory/bag/item_requests.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {
namespace {

struct LoginStep {
  const char* name;
  void (*run)(SessionContext&);
};

// Registered in this order: both list requests come before the two panel fills.
constexpr LoginStep kLoginSteps[] = {
    {"RequestItemGetPlayerPackItemList", [](SessionContext& s) { RequestItemGetPlayerPackItemList(s); }},
    {"RequestItemGetPlayerWarehouseGrids", [](SessionContext& s) { RequestItemGetPlayerWarehouseGrids(s); }},
    {"FillBagList", [](SessionContext& s) { FillBagList(s); }},
    {"FillWarehouseList", [](SessionContext& s) { FillWarehouseList(s); }},
};

}  // namespace

void RegisterBag() {
  RegisterReplyDispatcher("Mod_Item_Base", DispatchItemReply);
  for (const LoginStep& step : kLoginSteps) {
    // The login step's optional number is ignored; each step needs only the session.
    RegisterPostLoginRequest(step.name, [run = step.run](SessionContext& s, std::optional<int32_t>) { run(s); });
  }
  TheBagPanelHooks().press = [](BagButton button, const PanelSelection& panel) {
    PressBagButton(CurrentSession(), button, panel);
  };
}

}  // namespace yz
