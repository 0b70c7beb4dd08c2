#pragma once
// Research (奇术): the player's tree of permanent bonuses bought with skill
// points. The research module's replies keep researchEntries current; the
// daily routine upgrades every research the server offers that the player's
// level and skill points allow, one level per pass.

#include <cstdint>
#include <span>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// One row of the built-in research catalog.
struct ResearchCatalogRow {
  int32_t researchId;
  const char* name;
  int32_t kind;   // 1 an attribute bonus, 2 a formation
  int32_t level;  // the player level that opens it
  const char* description;
};

std::span<const ResearchCatalogRow> ResearchCatalog();
// The catalog's name of a research; "" for an id it lacks.
std::string ResearchName(int32_t researchId);

// The scheduler's routine.
void RunResearchUpgrade(SessionContext& session);

// Waits up to 3 s; 1 once sent, 0 when nothing went out.
int RequestResearchResearchUpgrade(SessionContext& session, int32_t researchId);

// Reply dispatcher of Mod_Research_Base and its handlers.
void DispatchResearchReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnResearchResearchList(SessionContext& session, const Json& body);
void OnResearchResearchUpgrade(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterResearch();

}  // namespace yz
