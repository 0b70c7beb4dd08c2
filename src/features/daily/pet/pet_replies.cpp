// Replies of the pet module: feeding, the pet's state and its evolution.

#include <string>

#include "features/daily/pet/pet.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The least value counts of the feed, info and upgrade replies; a shorter reply is ignored.
constexpr std::size_t kFeedValues = 8;
constexpr std::size_t kInfoValues = 5;
constexpr std::size_t kUpValues = 3;

constexpr ActionRow kPetAnimalActions[] = {
    {"feed_pet_animal", OnPetAnimalFeedPetAnimal},
    {"pet_animal_info", OnPetAnimalPetAnimalInfo},
    {"up_pet_animal", OnPetAnimalUpPetAnimal},
};

constexpr StatusText kFeedRefusals[] = {
    {"PetAnimal.TOO_MUCH_EXP", "[龙王]需要进化"},
    {"PetAnimal.NOENOUGH_COIN", "[龙王]培养失败,铜币不足"},
};

// Level, stage and experience from three positions in a row.
void StorePet(PetState& pet, const Json& body, std::size_t first) {
  // Three consecutive positions starting at first. Feed and info replies start at 1 after their
  // leading value, and the upgrade reply starts at 0.
  pet.petLevel = body.At(first).AsInt32();
  pet.petStage = body.At(first + 1).AsInt32();
  pet.petExp = body.At(first + 2).AsInt32();
}

}  // namespace

void OnPetAnimalFeedPetAnimal(SessionContext& session, const Json& body) {
  // Positions 5 and 7 are counted in the size but not checked or read.
  if (body.Size() < kFeedValues || !PositionsReadAsNumbers(body, {0, 1, 2, 3, 4, 6})) return;
  const Json status = body.At(0);
  if (StatusIs(status, "PetAnimal.SUCCESS")) {
    StorePet(session.petState, body, 1);
    // Feeds left come from position 6, and the experience gained from position 4.
    session.counters.petFeedsLeft = body.At(6).AsInt32();
    AppendLog(session, "[龙王]培养成功,EXP+" + StatusNumberText(body.At(4)));
    return;
  }
  // Unlisted statuses log the generic failure prefix.
  LogStatusOutcome(session, kFeedRefusals, status, "[龙王]培养失败");
}

void OnPetAnimalPetAnimalInfo(SessionContext& session, const Json& body) {
  if (body.Size() < kInfoValues || !PositionsReadAsNumbers(body, {1, 2, 3, 4})) return;
  StorePet(session.petState, body, 1);
  // In the info reply the feeds left sit at position 4, right after the pet's three values.
  session.counters.petFeedsLeft = body.At(4).AsInt32();
}

void OnPetAnimalUpPetAnimal(SessionContext& session, const Json& body) {
  if (body.Size() < kUpValues || !PositionsReadAsNumbers(body, {0, 1, 2})) return;
  AppendLog(session, "[龙王]进化龙王");
  // The upgrade reply has no status: level, stage and experience start at position 0.
  StorePet(session.petState, body, 0);
}

void DispatchPetAnimalReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kPetAnimalActions, session, actionName, body);
}

}  // namespace yz
