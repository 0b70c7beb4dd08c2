#include "features/daily/pet/pet.h"

#include <string>

#include "platform/pump.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {
namespace {

enum class PetRequest { Info, Up, Feed };
// In the order of PetRequest.
constexpr RequestRow kPetRequests[] = {
    {"Mod_PetAnimal_Base", "pet_animal_info", 3},
    {"Mod_PetAnimal_Base", "up_pet_animal", 3},
    {"Mod_PetAnimal_Base", "feed_pet_animal", 3},
};

// A feed costs coins: the pet is fed only while the player holds more.
constexpr int64_t kFeedingCoinFloor = 100000;
constexpr int kMostPassesPerTick = 30;
constexpr int32_t kEvolvingStage = 10;
constexpr int kPassPauseMs = 500;

// The experience the pet needs at its level and stage; nothing when the
// PetExp table has no number for them.
std::optional<int32_t> ExperienceNeeded(int32_t level, int32_t stage) {
  const Json row = G().gameDatabase.Table("PetExp").Get(std::to_string(level));
  if (stage < 0 || !row.IsArray() || static_cast<std::size_t>(stage) >= row.Size()) return std::nullopt;
  const Json needed = row.At(static_cast<std::size_t>(stage));
  if (!needed.IsNumber()) return std::nullopt;
  return needed.AsInt32();
}

}  // namespace

int RequestPetAnimalPetAnimalInfo(SessionContext& session, std::optional<int32_t> playerId) {
  return SendRequestRow(session, kPetRequests, PetRequest::Info,
                        ArgumentText().Number(playerId.value_or(session.player.playerId)));
}
int RequestPetAnimalUpPetAnimal(SessionContext& session) {
  return SendRequestRow(session, kPetRequests, PetRequest::Up);
}
int RequestPetAnimalFeedPetAnimal(SessionContext& session, std::optional<int32_t> first,
                                  std::optional<int32_t> second) {
  return SendRequestRow(session, kPetRequests, PetRequest::Feed,
                        ArgumentText().Number(first.value_or(0)).Number(second.value_or(0)));
}

void RunPetFeeding(SessionContext& session) {
  if (!session.settings.autoDragonPet || session.counters.petFeedsLeft <= 0) return;
  const SessionWatch watch;
  RequestPetAnimalPetAnimalInfo(session);
  // Coins and feeds are read afresh before every pass: pushes and replies
  // during the waits change them.
  for (int pass = 0; pass < kMostPassesPerTick; ++pass) {
    if (watch.Ended()) return;
    if (session.player.coins <= kFeedingCoinFloor || session.counters.petFeedsLeft <= 0) return;
    PetState& pet = session.petState;
    const std::optional<int32_t> needed = ExperienceNeeded(pet.petLevel, pet.petStage);
    pet.petExpNeeded = needed.value_or(0);
    // Without a known need the pet is fed: an evolution the server refuses
    // would be asked for on every pass.
    if (needed && pet.petStage == kEvolvingStage && pet.petExp >= *needed) {
      RequestPetAnimalUpPetAnimal(session);
    } else {
      RequestPetAnimalFeedPetAnimal(session, 0, 0);
    }
    WaitPumping(kPassPauseMs);
  }
}

void RegisterPetFeeding() {
  RegisterRoutine("RunPetFeeding", RunPetFeeding);
  RegisterReplyDispatcher("Mod_PetAnimal_Base", DispatchPetAnimalReply);
}

}  // namespace yz
