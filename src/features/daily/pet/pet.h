#pragma once
// The dragon-king pet (龙王): fed with coins on every pass while feeds
// remain, and evolved once its experience is full at stage 10.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine.
void RunPetFeeding(SessionContext& session);

// Each waits up to 3 s; 1 once sent (also when the wait ran out), 0 when
// nothing went out. The pet info asks for the player's own pet unless an
// id is given; the feed writes an absent value as 0.
int RequestPetAnimalPetAnimalInfo(SessionContext& session, std::optional<int32_t> playerId = std::nullopt);
int RequestPetAnimalUpPetAnimal(SessionContext& session);
int RequestPetAnimalFeedPetAnimal(SessionContext& session, std::optional<int32_t> first = std::nullopt,
                                  std::optional<int32_t> second = std::nullopt);

// Reply dispatcher of Mod_PetAnimal_Base and its handlers.
void DispatchPetAnimalReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnPetAnimalFeedPetAnimal(SessionContext& session, const Json& body);
void OnPetAnimalPetAnimalInfo(SessionContext& session, const Json& body);
void OnPetAnimalUpPetAnimal(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterPetFeeding();

}  // namespace yz
