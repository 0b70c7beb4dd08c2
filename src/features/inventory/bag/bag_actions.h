#pragma once
// What the bag and warehouse panel does: filling its two lists and capacity
// bars from the session, and the actions of its six buttons. Every action
// does nothing while no player is logged in. Prompts are message boxes
// captioned "提示"; each comes before any request is sent.

#include "features/inventory/bag/bag_hooks.h"

namespace yz {

struct SessionContext;

// Shows a store's capacity and its records, in array order, on the panel.
void FillBagList(const SessionContext& session);
void FillWarehouseList(const SessionContext& session);

// Ask for the store's list, then show whatever the session holds.
void OnBagRefreshButtonClicked(SessionContext& session);
void OnWarehouseRefreshButtonClicked(SessionContext& session);
// Move the selected record to the other store: onto a stack of the same item
// with room for it, else into the first free grid; after a successful move
// both lists are asked for and shown again.
void OnMoveToWarehouseButtonClicked(SessionContext& session, const PanelSelection& panel);
void OnMoveToBagButtonClicked(SessionContext& session, const PanelSelection& panel);
// Use or sell the selected bag grid; the reply reports in the log. A row of
// a list filled for an earlier session only asks for a refresh.
void OnUseItemButtonClicked(SessionContext& session, const PanelSelection& panel);
void OnSellItemButtonClicked(SessionContext& session, const PanelSelection& panel);

// The handler of a button.
void PressBagButton(SessionContext& session, BagButton button, const PanelSelection& panel);

}  // namespace yz
