#pragma once
// The nine regions (九界): the panel is opened and the layers of one region
// after another are fought, two seconds apart, until too many fights in a
// row fail. Where the climb stands lives in NineRegionsState for the
// session's life.

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine.
void RunNineRegions(SessionContext& session);

// Each waits up to 3 s; 1 once sent, 0 when nothing went out. The
// start-challenge request for region 0 asks for region 1, layer 1.
int RequestNineRegionsOpenPanel(SessionContext& session);
int RequestNineRegionsStartChallenge(SessionContext& session, int32_t region, int32_t layer);
int RequestNineRegionsFightRegion(SessionContext& session, int32_t region, int32_t layer);

// Reply dispatcher of Mod_NineRegions_Base: an opened panel and a won
// fight set lastActionOk.
void DispatchNineRegionsReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnNineRegionsOutcome(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterNineRegions();

}  // namespace yz
